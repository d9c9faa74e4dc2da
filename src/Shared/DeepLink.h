#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace varnik {

// The parts of a link as written, for the application's own links. QUrl lowercases the scheme and host,
// but link parts compare case-sensitively, so a link is read from its raw text: scheme, host (without
// user information and port) and path, the host and path percent-decoded, query and fragment ignored.
struct DeepLink {
    QString scheme;
    QString host;
    QString path;

    static constexpr qsizetype maximumLength = 4096;

    // Absent for text that is no absolute URL with an authority ("scheme://host…"), that QUrl's strict
    // parser refuses, or that is longer than `maximumLength`.
    static std::optional<DeepLink> parse(QStringView text);

    // The path's components as the platform lists them: "/" for the root, then each non-empty name.
    QStringList pathComponents() const;

    // Equality of link parts: case-sensitive; canonically equivalent forms are equal.
    static bool partsEqual(const QString& a, const QString& b);
};

} // namespace varnik
