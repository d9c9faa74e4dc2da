#pragma once

#include <QString>
#include <QStringList>

namespace varnik {

// The application's icon as a notification server takes it: the icon theme's name once Varnik is installed,
// else a "file://" URL of a copy of the built-in picture (servers read names and files, never our resources).
class ApplicationIcon {
public:
    static QString forNotifications();
    // `dataFolders` are searched for the installed icon; the copy goes into `copyFolder`.
    static QString forNotifications(const QStringList& dataFolders, const QString& copyFolder);

    static inline const QString themeName = QStringLiteral("varnik");
};

} // namespace varnik
