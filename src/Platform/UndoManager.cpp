/*
 * Keeps undoable work as closures on two stacks and runs the newest on request. undo() and redo()
 * both go through run(), which sets m_state while the handler works; registerUndo() reads that
 * state to choose the stack for the reverse action. Names are added after registering, through
 * m_lastRegisteredOn.
 */
#include "Platform/UndoManager.h"

#include <algorithm>

namespace varnik {

UndoManager::UndoManager(QObject* parent)
    : QObject(parent) {}

void UndoManager::registerUndo(const void* target, Handler handler) {
    std::vector<Action>* stack = &m_undoStack;
    if (m_state == State::undoing) {
        stack = &m_redoStack;
    } else if (m_state == State::idle) {
        m_redoStack.clear(); // a new change makes what was undone unreachable
    }
    stack->push_back(Action{target, std::move(handler), {}});
    m_lastRegisteredOn = stack;
    Q_EMIT changed();
}

void UndoManager::setActionName(const QString& name) {
    if (!m_lastRegisteredOn || m_lastRegisteredOn->empty())
        return;
    m_lastRegisteredOn->back().name = name;
    Q_EMIT changed();
}

void UndoManager::run(std::vector<Action>& from, State state) {
    if (from.empty() || m_state != State::idle)
        return;
    // Taken off the stack before it runs, so the handler can register or remove actions while its
    // own closure stays alive.
    Action action = std::move(from.back());
    from.pop_back();
    // Otherwise setActionName() in a handler that has registered nothing would rename an older
    // action.
    m_lastRegisteredOn = nullptr;
    m_state = state;
    action.handler();
    m_state = State::idle;
    Q_EMIT changed();
}

void UndoManager::undo() {
    run(m_undoStack, State::undoing);
}

void UndoManager::redo() {
    run(m_redoStack, State::redoing);
}

void UndoManager::removeAllActions() {
    m_undoStack.clear();
    m_redoStack.clear();
    m_lastRegisteredOn = nullptr;
    Q_EMIT changed();
}

void UndoManager::removeAllActions(const void* target) {
    const auto matches = [target](const Action& action) { return action.target == target; };
    std::erase_if(m_undoStack, matches);
    std::erase_if(m_redoStack, matches);
    // The top entry may now belong to another target, and a later setActionName() must not rename
    // it.
    m_lastRegisteredOn = nullptr;
    Q_EMIT changed();
}

void UndoManager::reportFailure(const QString& actionName, const Error& error) {
    Q_EMIT actionFailed(actionName, error);
}

} // namespace varnik
