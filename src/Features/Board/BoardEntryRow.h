#pragma once

#include "AppState/AppPreferences.h"
#include "Features/Board/EntryFileDropState.h"
#include "Features/Board/EntryRowControlRules.h"
#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/Common/DragPicture.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Services/EntryOrdering.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;
class QWindow;

namespace varnik {

class BoardController;
class EntryDragHandleView;
class FileDropHintView;
class EntryInsertionMenu;
class TodoCompletionPresentation;

// One entry of a board's list: check box, drag handle, insert-below menu, the entry's own view and its
// attachments, with the selection and file-drop highlights and the landing line of an entry drag. It
// draws from the snapshot and flags it is given and forwards every action to the board's controller.
class BoardEntryRow final : public QWidget {
    Q_OBJECT
public:
    struct Flags {
        bool isSelected = false;
        bool isEditing = false;
        bool canReorder = true;
        bool isChecked = false;
        bool canMoveUp = true;
        bool canMoveDown = true;
        bool isDragging = false;                     // an entry of this list is being dragged
        std::optional<EntryPlacement> dropPlacement; // the landing line on this row
        bool isLingering = false;                    // a just-completed todo shown a moment longer
        friend bool operator==(const Flags&, const Flags&) = default;
    };

    struct Options {
        EntryViewEnvironment environment;
        BoardController* controller = nullptr;
        TodoCompletionPresentation* completion = nullptr;
        AppPreferences::BoardSpacing spacing = AppPreferences::BoardSpacing::compact;
        BoardEntrySnapshot entry;
        BoardEntrySnapshot::Heavy heavy;
        Flags flags;
    };

    explicit BoardEntryRow(Options options, QWidget* parent = nullptr);
    ~BoardEntryRow() override;

    const QUuid& entryID() const { return m_options.entry.id; }
    EntryType entryType() const { return m_options.entry.type; }
    const Flags& flags() const { return m_options.flags; }
    const BoardEntrySnapshot::Heavy& heavy() const { return m_options.heavy; }
    const EntryFileDropState& fileDrop() const { return m_fileDrop; }
    void setEntry(const BoardEntrySnapshot& entry, const BoardEntrySnapshot::Heavy& heavy);
    void setFlags(const Flags& flags);
    void setSpacing(AppPreferences::BoardSpacing spacing);
    // Shows a failed action's sentence in the row's alert.
    void showError(const QString& message);
    bool isHovered() const { return m_isHovered; }
    // Looks where the pointer is now: a row that moved away from a still pointer, or under which a drag
    // ended, gets no leave event and would keep its hover handles.
    void refreshHover();
    // The picture a drag of the row carries, held where its handle was grabbed.
    DragPicture::Carried dragPicture();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOversized() const;
    void rebuildContent();
    void updateAccessories();
    // Puts the check box, handle, "+" and trailing buttons level with the middle of a todo's text, the
    // first line of another entry's.
    void alignControls();
    // The controls shown beside the entry's text at the row's width: those that leave the text room for a
    // long word (EntryRowControlRules).
    EntryRowControlRules::Shown shownControls() const;
    EntryRowControlRules::Shown shownControls(bool active) const;
    // Puts the attachment strip under the entry's text.
    void indentAttachments();
    // Moves the check box onto a line above the entry's text, or back beside it.
    void setCheckAbove(bool above);
    void placeCheckAbove();
    void updateFileDropLine();
    // Watches the window's own drag events while files hover over the row: the row itself may be told
    // nothing when the drag moves on, leaves the window or ends after the row refused it.
    void watchWindowDrags(bool watch);
    void startDrag();
    void handleDrag(QDropEvent* event, bool isDrop);
    void setHoveringFiles(std::optional<int> count);
    void report(const Status& status);

    Options m_options;
    EntryFileDropState m_fileDrop;
    bool m_isHovered = false;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_line = nullptr;
    QHBoxLayout* m_checkSlot = nullptr;   // the check box where it stands beside the text
    QHBoxLayout* m_accessories = nullptr; // the handle and "+"
    bool m_checkAbove = false;
    QHBoxLayout* m_trailing = nullptr; // the row's own attachment button, level with the first line
    QCheckBox* m_check = nullptr;
    EntryDragHandleView* m_handle = nullptr;
    EntryInsertionMenu* m_insert = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_attachmentButton;
    QPointer<QWidget> m_attachments;
    QWidget* m_fileLine = nullptr; // made for the first files dragged over the row
    FileDropHintView* m_fileHint = nullptr;
    QPointer<QWindow> m_watchedWindow;
    // What the content view was built for; another kind needs another view.
    enum class ContentKind { text, todo, oversized };
    std::optional<ContentKind> m_contentKind;
};

} // namespace varnik
