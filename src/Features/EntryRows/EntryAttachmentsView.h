#pragma once

#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/EntryRows/AttachmentDropTarget.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Shared/EntryAttachment.h"

#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QMimeData;

namespace varnik {

class AttachmentChipView;

// The attachment strip of one entry: open, save, reorder, remove, drag; files can be dropped on it.
class EntryAttachmentsView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        BoardEntrySnapshot entry;
    };

    explicit EntryAttachmentsView(Options options, QWidget* parent = nullptr);
    ~EntryAttachmentsView() override;

    void setEntry(const BoardEntrySnapshot& entry);

    // The decoded list; none when the stored list cannot be read.
    const std::optional<QList<EntryAttachment>>& attachments() const { return m_attachments; }
    int columnCount() const;

    // The chip actions.
    void openAttachment(const QUuid& id);
    void saveAttachmentAs(const QUuid& id);
    void moveAttachment(const QUuid& id, int by);
    void removeAttachment(const QUuid& id);
    void startDrag(const QUuid& id);

    // Drops on the chips.
    bool acceptsDrops() const;
    bool isDropping() const { return m_isDropping; }
    const std::optional<AttachmentDropIndicator>& dropIndicator() const { return m_dropIndicator; }
    void setDropIndicator(std::optional<AttachmentDropIndicator> indicator);
    // Clears the indicator only when it names this chip (another chip may have taken it meanwhile).
    void clearDropIndicator(const QUuid& id);
    // Moves our own attachment drag next to the chip, or attaches dropped files after the others.
    // False when the drop is refused outright.
    bool dropAttachments(const QMimeData& mime, const QUuid& relativeTo, EntryPlacement placement);

Q_SIGNALS:
    // A drop's work finished (tests wait for it).
    void dropFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reload();
    void rebuildChips();
    void layoutChips();
    void relayoutIfNeeded();
    // The chip grid's width in a strip this wide.
    int gridWidth(int width) const;
    void showError(const Error& error);
    const EntryAttachment* attachment(const QUuid& id) const;
    void openCopy(const EntryAttachment& attachment);

    Options m_options;
    std::optional<QByteArray> m_storedData;
    std::optional<QList<EntryAttachment>> m_attachments;
    std::optional<AttachmentDropIndicator> m_dropIndicator;
    bool m_loaded = false;
    bool m_isDropping = false;
    bool m_isDragging = false;
    bool m_reloadAfterDrag = false;
    int m_columns = 1;
    double m_columnWidth = 0;

    QWidget* m_unreadable = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QLabel* m_caption = nullptr;
    QList<AttachmentChipView*> m_chips;
};

} // namespace varnik
