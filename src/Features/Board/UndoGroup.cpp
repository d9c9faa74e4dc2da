#include "Features/Board/UndoGroup.h"

#include "Platform/UndoManager.h"

namespace varnik {

namespace {

enum class Step { undo, redo };

// Undoing runs the gathered actions newest first; each registers its redo in the group, and the group's
// redo goes to the window's redo stack because the window's manager is undoing meanwhile. Redoing mirrors it.
void registerStep(QPointer<UndoManager> target, const void* owner, std::shared_ptr<UndoManager> group,
                  const QString& name, Step step) {
    if (!target)
        return;
    target->registerUndo(owner, [target, owner, group, name, step] {
        const bool undoing = step == Step::undo;
        while (undoing ? group->canUndo() : group->canRedo())
            undoing ? group->undo() : group->redo();
        if (undoing ? group->canRedo() : group->canUndo())
            registerStep(target, owner, group, name, undoing ? Step::redo : Step::undo);
    });
    target->setActionName(name);
}

} // namespace

UndoGroup::UndoGroup(UndoManager* target, const void* owner)
    : m_target(target)
    , m_owner(owner)
    , m_collector(std::make_shared<UndoManager>()) {
    // A failed step is told to the window's manager, which tells the user.
    QObject::connect(m_collector.get(), &UndoManager::actionFailed, m_collector.get(),
                     [target = m_target](const QString& name, const Error& error) {
                         if (target)
                             target->reportFailure(name, error);
                     });
}

UndoGroup::~UndoGroup() = default;

UndoManager* UndoGroup::collector() const {
    return m_target ? m_collector.get() : nullptr;
}

void UndoGroup::commit(const QString& name) {
    if (m_target && m_collector->canUndo())
        registerStep(m_target, m_owner, m_collector, name, Step::undo);
}

} // namespace varnik
