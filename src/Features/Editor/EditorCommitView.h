#pragma once

#include <QWidget>

#include <functional>

namespace varnik {

// An invisible marker placed beside an open editor. Before anything leaves or replaces what the editor
// shows, the window coordinator finds these in the window and asks each to commit its pending edit and
// whether it may be left.
class EditorCommitView final : public QWidget {
    Q_OBJECT
public:
    explicit EditorCommitView(QWidget* parent = nullptr);

    std::function<void()> commit = [] {};
    std::function<bool()> canLeave = [] { return true; };
};

} // namespace varnik
