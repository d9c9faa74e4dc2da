#include "App/WindowFrameStore.h"

#include "Shared/FileSafety.h"
#include "Shared/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace varnik {

namespace {

// Frames files are tiny; anything larger is not ours.
constexpr qint64 maximumFileSize = 64 * 1024;

class MemoryFrames : public WindowFrameStore {
public:
    std::optional<QRect> frame(const QString& name) const override {
        const auto found = m_frames.constFind(name);
        return found == m_frames.cend() ? std::nullopt : std::optional<QRect>(*found);
    }
    void saveFrame(const QString& name, const QRect& frame) override {
        m_frames.insert(name, frame);
        written();
    }
    void removeFrame(const QString& name) override {
        if (m_frames.remove(name))
            written();
    }

protected:
    virtual void written() {}
    QHash<QString, QRect> m_frames;
};

class FileFrames final : public MemoryFrames {
public:
    explicit FileFrames(QString path)
        : m_path(std::move(path)) {
        QFile file(m_path);
        if (!file.exists() || file.size() > maximumFileSize || !file.open(QIODevice::ReadOnly))
            return;
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
            const QJsonArray values = it.value().toArray();
            if (values.size() != 4)
                continue;
            const QRect rect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt());
            if (rect.isValid())
                m_frames.insert(it.key(), rect);
        }
    }

private:
    void written() override {
        QJsonObject root;
        for (auto it = m_frames.constBegin(); it != m_frames.constEnd(); ++it)
            root.insert(it.key(), QJsonArray{it->x(), it->y(), it->width(), it->height()});
        const Status folder = FileSafety::ensurePrivateDirectory(QFileInfo(m_path).absolutePath());
        const Status status =
            folder
                ? FileSafety::writeFileAtomically(m_path, QJsonDocument(root).toJson(QJsonDocument::Compact))
                : folder;
        if (!status)
            qCWarning(logApplication).noquote() << QStringLiteral("Unable to save a window frame: %1 (%2)")
                                                       .arg(status.error().domain())
                                                       .arg(status.error().code());
    }

    QString m_path;
};

} // namespace

std::unique_ptr<WindowFrameStore> WindowFrameStore::inMemory() {
    return std::make_unique<MemoryFrames>();
}

std::unique_ptr<WindowFrameStore> WindowFrameStore::jsonFile(const QString& path) {
    return std::make_unique<FileFrames>(path);
}

QString WindowFrameStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnik/window-frames.json");
}

} // namespace varnik
