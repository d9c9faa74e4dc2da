#pragma once

#include "Features/EntryRows/AttachmentDropTarget.h"
#include "Shared/EntryAttachment.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QToolButton;
class QMimeData;

namespace varnik {

// One attachment in the strip: its icon, name and size, a remove button; a click opens a copy, a drag
// takes it out, and files dropped on it are attached next to it. What it is asked to do goes out as signals
// for the strip; the strip answers whether drops are taken and carries them out.
class AttachmentChipView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<bool()> acceptsDrops;
        // Attaches what was dropped next to the attachment; false when nothing was taken.
        std::function<bool(const QMimeData& mime, const QUuid& relativeTo, EntryPlacement placement)> drop;
        QUuid id;
        QString filename;
        qsizetype size = 0;
        bool canMoveEarlier = false;
        bool canMoveLater = false;
    };

    explicit AttachmentChipView(Options options, QWidget* parent = nullptr);

    const QUuid& attachmentID() const { return m_options.id; }
    void setDropIndicator(std::optional<EntryPlacement> placement);
    // Gives the chip its width, and arranges its texts for it at once, so the chip is measured as it shows:
    // a narrow chip puts the size below the name.
    void setChipWidth(int width);

Q_SIGNALS:
    void openRequested(const QUuid& id);
    void saveAsRequested(const QUuid& id);
    void moveRequested(const QUuid& id, int by);
    void removeRequested(const QUuid& id);
    void dragRequested(const QUuid& id);
    // Where a drag over the chip would drop (none: no indicator).
    void dropIndicatorRequested(const std::optional<AttachmentDropIndicator>& indicator);
    void dragLeft(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether at `width` the size goes below the name.
    bool stacksTexts(int width) const;
    void arrangeTexts();
    AttachmentDropTarget dropTarget() const;
    // The file's icon, the open arrow and the remove cross, in the palette's secondary colour.
    void drawPictures();

    Options m_options;
    QBoxLayout* m_texts = nullptr; // the name, and the size beside it or, in a narrow chip, below it
    QLabel* m_name = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_arrow = nullptr;
    QToolButton* m_remove = nullptr;
    bool m_hovered = false;
    std::optional<QPoint> m_pressPosition;
    std::optional<EntryPlacement> m_indicator;
};

} // namespace varnik
