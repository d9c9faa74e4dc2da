#pragma once

#include "Features/Common/UnsavedEdit.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace varnik {

// An invisible marker placed beside an open editor. Before anything leaves or replaces what the editor
// shows, the window coordinator finds these in the window and asks each to commit its pending edit and
// whether it may be left. It also commits when its window closes and when the application quits, and,
// with endsEditingOnOutsideClick, when the person clicks anywhere outside it (the click still reaches its
// target; hosts that rebuild views in `commit` remove widgets with deleteLater).
class EditorCommitView final : public QWidget {
    Q_OBJECT
public:
    explicit EditorCommitView(QWidget* parent = nullptr);
    ~EditorCommitView() override;

    std::function<void()> commit = [] {};
    std::function<bool()> canLeave = [] { return true; };
    // The text the editor holds that is not in the store: what an ending session keeps for the next start.
    std::function<std::optional<UnsavedEdit>()> unsaved = [] { return std::nullopt; };

    bool endsEditingOnOutsideClick() const { return m_endsEditingOnOutsideClick; }
    void setEndsEditingOnOutsideClick(bool ends);

    // Whether a press at a global position in a widget counts as outside the editor.
    bool isOutside(QWidget* target, QPoint globalPosition) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateMonitor();
    void watchWindow();
    void flush();
    void finishEditingIfClickedOutside(QWidget* target, QPoint globalPosition);

    bool m_endsEditingOnOutsideClick = false;
    bool m_monitoring = false;
    QPointer<QWidget> m_watchedWindow;
    std::pair<quint64, QPoint> m_lastPress;
};

} // namespace varnik
