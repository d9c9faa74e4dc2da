// A stand-in for a file manager in end-to-end runs: a small window titled "File Drag Source" from which a
// press and a move of the mouse (xdotool's, as a person's) drag the files named on the command line to any
// application, as a list of file links. It prints "ended" with the action the target took when the drag is
// over.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QUrl>
#include <QWidget>

namespace {

class FileDragSource final : public QWidget {
public:
    explicit FileDragSource(QList<QUrl> files)
        : m_files(std::move(files)) {
        setWindowTitle(QStringLiteral("File Drag Source"));
        resize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressedAt = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* data = new QMimeData;
        data->setUrls(m_files);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        QTextStream(stdout) << "ended " << int(action) << Qt::endl;
    }

private:
    QList<QUrl> m_files;
    QPoint m_pressedAt;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QList<QUrl> files;
    for (const QString& path : QApplication::arguments().mid(1))
        files.append(QUrl::fromLocalFile(path));
    FileDragSource window(files);
    window.show();
    return QApplication::exec();
}
