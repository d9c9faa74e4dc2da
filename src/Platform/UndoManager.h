#pragma once

#include "Shared/Error.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace varnik {

// Undo and redo stacks with the desktop's rules: an action registered while undoing goes onto the redo
// stack, one registered while redoing onto the undo stack, and any other registration clears the redo
// stack. Each action has a target (the object it acts on) so that all actions of a target can be dropped,
// for example when a model context is replaced. Main thread only.
class UndoManager : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit UndoManager(QObject* parent = nullptr);

    void registerUndo(const void* target, Handler handler);
    // Names the most recently registered action (on whichever stack it went).
    void setActionName(const QString& name);

    bool canUndo() const { return !m_undoStack.empty(); }
    bool canRedo() const { return !m_redoStack.empty(); }
    QString undoActionName() const { return m_undoStack.empty() ? QString() : m_undoStack.back().name; }
    QString redoActionName() const { return m_redoStack.empty() ? QString() : m_redoStack.back().name; }
    bool isUndoing() const { return m_state == State::undoing; }
    bool isRedoing() const { return m_state == State::redoing; }

    void undo();
    void redo();

    void removeAllActions();
    void removeAllActions(const void* target);

    // Lets whoever ran a failed undo or redo tell the user; the stacks stay as they are.
    void reportFailure(const QString& actionName, const Error& error);

Q_SIGNALS:
    // The stacks or their names changed (menus update their Undo and Redo items).
    void changed();
    void actionFailed(const QString& actionName, const varnik::Error& error);

private:
    struct Action {
        const void* target;
        Handler handler;
        QString name;
    };
    enum class State { idle, undoing, redoing };
    void run(std::vector<Action>& from, State state);

    std::vector<Action> m_undoStack;
    std::vector<Action> m_redoStack;
    std::vector<Action>* m_lastRegisteredOn = nullptr;
    State m_state = State::idle;
};

} // namespace varnik
