#pragma once

#include <QPointer>
#include <QString>

#include <memory>

namespace varnik {

class UndoManager;

// Gathers the undo actions that several service calls register and offers them to the window's undo
// manager as one action: one Undo puts everything back, one Redo does it all again. Hand collector() to the
// services in place of the window's manager, then commit().
class UndoGroup {
public:
    // `target` is the window's undo manager (may be null: nothing is offered); `owner` is the object the
    // actions act on, as the undo manager's target.
    UndoGroup(UndoManager* target, const void* owner);
    ~UndoGroup();
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

    UndoManager* collector() const;
    // Registers the gathered actions on the window's manager under `name`; nothing when none was gathered.
    void commit(const QString& name);

private:
    QPointer<UndoManager> m_target;
    const void* m_owner;
    std::shared_ptr<UndoManager> m_collector;
};

} // namespace varnik
