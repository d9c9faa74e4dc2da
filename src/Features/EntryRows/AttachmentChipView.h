#pragma once

#include "Features/EntryRows/AttachmentDropTarget.h"
#include "Shared/EntryAttachment.h"

#include <QWidget>

class QLabel;

namespace varnik {

class EntryAttachmentsView;

// One attachment in the strip: its icon, name and size, a remove button; a click opens a copy, a drag
// takes it out, and files dropped on it are attached next to it.
class AttachmentChipView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryAttachmentsView* strip = nullptr;
        QUuid id;
        QString filename;
        qsizetype size = 0;
        bool canMoveEarlier = false;
        bool canMoveLater = false;
    };

    explicit AttachmentChipView(Options options, QWidget* parent = nullptr);

    const QUuid& attachmentID() const { return m_options.id; }
    void setDropIndicator(std::optional<EntryPlacement> placement);

protected:
    void paintEvent(QPaintEvent* event) override;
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

private:
    AttachmentDropTarget dropTarget() const;

    Options m_options;
    bool m_hovered = false;
    std::optional<QPoint> m_pressPosition;
    std::optional<EntryPlacement> m_indicator;
};

} // namespace varnik
