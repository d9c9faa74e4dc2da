#pragma once

#include "Shared/Result.h"

#include <QString>

namespace varnik {

// The host's own XDG autostart file ($XDG_CONFIG_HOME/autostart/varnik-widget-host.desktop), so the
// widgets come back at login once a person has put one on the desktop.
class WidgetHostAutostart {
public:
    explicit WidgetHostAutostart(QString path = defaultPath(), QString executable = {});

    static QString defaultPath();
    const QString& path() const { return m_path; }

    Status install() const;
    Status remove() const;

    static QByteArray contents(const QString& executable);

private:
    QString m_path;
    QString m_executable;
};

} // namespace varnik
