#pragma once

#include "Shared/Result.h"
#include "VarnikWidget/Host/WidgetInstanceRecord.h"

#include <QList>
#include <QString>

namespace varnik {

// The host's own settings file: the widget instances, as JSON, written atomically (0600).
class WidgetHostSettings {
public:
    explicit WidgetHostSettings(QString path = defaultPath());

    // $XDG_CONFIG_HOME/varnik/widget-host.json
    static QString defaultPath();
    const QString& path() const { return m_path; }

    // The saved instances. A missing file gives none; a file that cannot be read as ours is moved aside
    // (".corrupt" and the time appended to its name) so that nothing is lost, and gives none.
    QList<WidgetInstanceRecord> load() const;
    Status save(const QList<WidgetInstanceRecord>& instances) const;

    // The largest file read; anything bigger is not ours.
    static constexpr qint64 maximumFileSize = 1 << 20;

    static QByteArray encode(const QList<WidgetInstanceRecord>& instances);
    // Absent when the bytes are not a settings document; records with unknown values are skipped.
    static std::optional<QList<WidgetInstanceRecord>> decode(const QByteArray& bytes);

private:
    QString m_path;
};

} // namespace varnik
