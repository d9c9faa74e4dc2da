#pragma once

#include "Features/Editor/RichTextAction.h"
#include "Features/Editor/TableControlsView.h"
#include "Models/EntryType.h"

#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <optional>

namespace varnik {

// The text view of the editor. It keeps every edit within the entry's content limits (refusals show the
// "Entry too large" alert once at a time), takes only plain text and HTML from the clipboard and never
// loads a resource, and turns keys into the editor's intents: the "/" block menu, Return to submit, the
// formatting shortcuts, Escape and Ctrl+Return to finish, Tab between table cells. The editor fills the
// hooks; the view decides nothing about the text's structure itself.
class RichTextView final : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextView(QWidget* parent = nullptr);
    ~RichTextView() override;

    struct Hooks {
        // Whether replacing the document range [from, to) with the text keeps the entry within its limits.
        std::function<bool(int from, int to, const QString& text)> allowsReplacing;
        std::function<bool()> inTableCell;
        std::function<bool()> inCodeBlock;
        std::function<void()> onEscape;
        // Return outside cells and code: true when it was taken as a submit.
        std::function<bool()> onSubmit;
        std::function<void(EntryType)> onChooseType;
        std::function<void(const RichTextAction&)> onFormattingShortcut;
        // Tab (false) or Shift+Tab (true) inside a cell: true when handled.
        std::function<bool(bool backwards)> onTab;
        // Page Down (true) or Page Up (false): true when the page around the editor scrolled instead.
        std::function<bool(bool down)> onPage;
        std::function<void(bool redo)> onUndo;
        // Pasted or dropped HTML: the editor converts it; true when taken.
        std::function<bool(const QString& html)> onPasteHtml;
        // Pasted or dropped RTF (when no HTML came with it): the editor reads it; true when taken.
        std::function<bool(const QByteArray& rtf)> onPasteRtf;
        // After the text is drawn, for the tables' grid lines and outlines; the rectangle that was exposed.
        std::function<void(const QRect& exposed)> onPaint;
        // Whether the text is drawn in dark colours (the grid of tables copied for other applications).
        std::function<bool()> isDark;
        // Ctrl+F (0) opens the find bar, F3 (1) and Shift+F3 (-1) go to the next and previous match.
        std::function<void(int step)> onFind;
        // The "Entry too large" alert closed.
        std::function<void()> onContentLimitClosed;
    };
    Hooks hooks;
    bool allowsFormatting = true;
    bool hasChooseType = false;

    // The "Entry too large" alert, as a sheet of the window; a beep without a window.
    void showContentLimit();
    bool isShowingLimit() const { return m_isShowingLimit; }
    bool hasPreedit() const { return m_hasPreedit; }

    void showBlockMenu();
    TableControlsView* tableControls() const { return m_tableControls; }
    void setTableControls(TableControlsView* controls) { m_tableControls = controls; }

    // Pasting and dropping arrive here.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    QVariant loadResource(int type, const QUrl& name) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool insertIfAllowed(const QString& text);
    void clearHandleSelection();
    void noteContentsChange(int from, int removed, int added);
    // What the document layout asks to repaint after a change (document coordinates).
    void repaintContents(const QRectF& rect);

    // The positions the change being laid out wrote (of the document after it).
    std::optional<std::pair<int, int>> m_changedPositions;

    bool m_isShowingLimit = false;
    bool m_hasPreedit = false;
    QPoint m_pressPosition;
    QPointer<TableControlsView> m_tableControls;
};

} // namespace varnik
