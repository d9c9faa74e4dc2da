#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace varnik {

// The canonical text of an identifier: 36 characters, upper-case hexadecimal, no braces.
QString uuidText(const QUuid& id);

// Compares two identifiers as their canonical texts would compare (-1, 0 or 1), without making the texts.
int compareIdentifierText(const QUuid& a, const QUuid& b);

// Strict reading of an identifier from outside: exactly 36 characters in the 8-4-4-4-12 form, hexadecimal
// digits of either case, nothing before or after. QUuid::fromString is lenient (braces, trailing text).
std::optional<QUuid> parseUuid(QStringView text);

// The 16 bytes of an identifier as stored, and back.
QByteArray uuidBytes(const QUuid& id);
std::optional<QUuid> uuidFromBytes(QByteArrayView bytes);

} // namespace varnik
