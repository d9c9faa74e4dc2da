#pragma once

#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Shared/Result.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace varnik {

class EditorCommitView;
class EntryAttachmentButton;
class OversizedEntryView;
class RichTextEditor;
class TodoCompletionButton;
class TodoScheduleButton;
class TodoScheduleMetadataView;

// One todo in a row: its completion control, its text (edited in place), schedule line and attachment
// button.
class TodoRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        BoardEntrySnapshot entry;
        bool isEditing = false;
        std::function<void()> onBeginEditing = [] {};
        std::function<void()> onFinishEditing = [] {};
        std::function<Status()> onComplete = [] { return Status(); };
        std::function<Status(const QString&)> onUpdate = [](const QString&) { return Status(); };
        std::function<void(const QString&)> onContinue = {};
    };

    explicit TodoRow(Options options, QWidget* parent = nullptr);
    ~TodoRow() override;

    void setEntry(const BoardEntrySnapshot& entry);
    void setEditing(bool editing);

    // What the window's commit-before-leave runs: saves the draft while editing.
    void commitEditing();
    // Whether the row may be left: false after a failed save until a save succeeds or editing is cancelled.
    bool canLeave() const { return !m_didFailToSave; }
    const QString& editingContent() const { return m_editingContent; }

    // How far below the row's top the middle of its text lies (of all its lines), as last laid out: the
    // line its circle and buttons, and a host's controls beside the row, stand level with.
    double textCenter() const;
    // The width the completion circle and the spacing after it take before the text, when beside it.
    int textInset() const;
    // The width the attachment and the schedule button each take beside the text, spacing included.
    int attachmentWidth() const;
    int scheduleWidth() const;
    struct TrailingButtons {
        bool attachment = true;
        bool schedule = true;
    };
    // Shows or hides the attachment and schedule buttons; hidden, they leave their room to the text. The
    // schedule button stays while its popover is open.
    void setTrailingButtonsShown(TrailingButtons shown);
    // Puts the completion circle on a line of its own above the text, which then takes the row's whole
    // width: for a row too narrow for a long word beside the circle. `lead` leaves room before the circle
    // on that line for the host's own control.
    void setCompletionAboveText(bool above, int lead = 0);
    // Where the circle stands, in the row's coordinates.
    QRect completionGeometry() const;

Q_SIGNALS:
    // The text's middle moved: the text wrapped anew, grew a line, or the Font Size changed.
    void textCenterChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showText();
    void showEditor();
    void removeEditor();
    void submit(const QString& before, const QString& after);
    void cancelEditing();
    void showError(const Error& error);
    void updateControls();
    void updateNotificationHint();
    QWidget* textArea() const;
    void alignToText();

    Options m_options;
    QString m_editingContent;
    std::optional<QByteArray> m_base; // what the todo was as its editing began
    bool m_didFailToSave = false;
    bool m_showingError = false;
    bool m_draftPending = false; // edited since the editor opened or the last save
    bool m_acceptsEditorCallbacks = true;

    TodoCompletionButton* m_complete = nullptr;
    QHBoxLayout* m_trailing = nullptr;
    bool m_completionAbove = false;
    QHBoxLayout* m_aboveLine = nullptr; // the circle's line above the text, and the room before it
    double m_placedTextCenter = -1;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_text = nullptr;
    RichTextEditor* m_editor = nullptr;
    OversizedEntryView* m_oversized = nullptr;
    TodoScheduleMetadataView* m_schedule = nullptr;
    QLabel* m_notificationHint = nullptr;
    EntryAttachmentButton* m_attach = nullptr;
    TodoScheduleButton* m_scheduleButton = nullptr;
    EditorCommitView* m_commitView = nullptr;
};

} // namespace varnik
