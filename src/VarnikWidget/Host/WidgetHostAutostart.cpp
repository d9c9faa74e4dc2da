#include "VarnikWidget/Host/WidgetHostAutostart.h"

#include "Platform/Autostart/AutostartEntry.h"
#include "Shared/FileSafety.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace varnik {

WidgetHostAutostart::WidgetHostAutostart(QString path, QString executable)
    : m_path(std::move(path))
    , m_executable(executable.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executable)) {}

QString WidgetHostAutostart::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/varnik-widget-host.desktop");
}

QByteArray WidgetHostAutostart::contents(const QString& executable) {
    // The application's entry with the host's own name, so the two read apart in the desktop's settings.
    QByteArray text = AutostartEntry::contents(executable);
    text.replace("Name=Varnik\n", "Name=Varnik Widgets\n");
    text.replace("Comment=Notes and todos\n", "Comment=Varnik board todos on the desktop\n");
    return text;
}

Status WidgetHostAutostart::install() const {
    // The autostart folder is the desktop's: made private only when we create it.
    const QString folder = QFileInfo(m_path).path();
    if (!QFileInfo::exists(folder))
        VARNIK_TRY(FileSafety::ensurePrivateDirectory(folder));
    return FileSafety::writeFileAtomically(m_path, contents(m_executable));
}

Status WidgetHostAutostart::remove() const {
    return AutostartEntry(m_path, m_executable).remove();
}

} // namespace varnik
