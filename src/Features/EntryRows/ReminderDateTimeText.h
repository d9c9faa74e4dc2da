#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace varnik {

// What a person may type into the reminder's date and time field.
namespace ReminderDateTimeText {

// The moment `text` names: a whole date and time in the field's form (`dateFormat`, `timeFormat`) or the
// locale's short forms; a time alone, on the day of `current`; a date alone, at the time of `current`.
// None when the text is none of these.
std::optional<QDateTime> parse(const QString& text, const QDateTime& current, const QString& dateFormat,
                               const QString& timeFormat, const QLocale& locale = QLocale());

} // namespace ReminderDateTimeText

} // namespace varnik
