#pragma once

#include "Shared/Result.h"

#include <QString>

namespace varnik {

// The application's XDG autostart file ($XDG_CONFIG_HOME/autostart/varnik.desktop), which desktops read
// at login to start the programs it names. The file itself is the only record of the choice.
class AutostartEntry {
public:
    enum class State {
        absent,   // no file, or the desktop's settings turned it off (Hidden=true,
                  // X-GNOME-Autostart-enabled=false)
        enabled,  // the file starts an executable that exists
        notFound, // the file names a program that no longer exists (the application moved or was removed)
    };

    // `executable`: the absolute path the file starts (the running program's own by default).
    explicit AutostartEntry(QString path = defaultPath(), QString executable = {});

    static QString defaultPath();

    const QString& path() const { return m_path; }
    const QString& executable() const { return m_executable; }

    State state() const;
    // Writes the file atomically (mode 0600), replacing one the desktop turned off.
    Status install() const;
    // Removes the file; a missing file is no error.
    Status remove() const;

    // The file's text for `executable`, quoted as desktop entries require.
    static QByteArray contents(const QString& executable);
    // The program a desktop entry's Exec value starts: its first argument, unquoted (empty when malformed).
    static QString programOf(const QString& execValue);

private:
    QString m_path;
    QString m_executable;
};

} // namespace varnik
