#pragma once

#include "Features/Common/BoardKeyboardAction.h"
#include "Shared/OncePerTurn.h"

#include <QColor>
#include <QWidget>

#include <QUuid>

#include <optional>

class QVBoxLayout;

namespace varnik {

class TodoListController;
class TodoListScrollView;

// The frame the Upcoming and Completed panes share: the title, the list of rows with its section
// headers, selection dropped by a click outside the rows, the keys handed to the list's controller and
// its errors shown as an alert. Each pane builds its own rows, grouping and filter.
class TodoListPane : public QWidget {
    Q_OBJECT
protected:
    struct Frame {
        QString symbolName;
        QString title;
        QColor tint;
        int rowsPerPage = 4;
        QWidget* aboveList = nullptr; // a filter bar, say; the pane takes it
    };

    explicit TodoListPane(QWidget* parent = nullptr);

    // Lays out the frame over `controller` (a child of this pane); called once by the pane's constructor.
    void buildFrame(TodoListController& controller, const Frame& frame);
    // Shows the controller's todos again (a change, or more rows wanted as the list scrolls).
    virtual void rebuild() = 0;
    // One key on the list; whether the controller handled it.
    virtual bool handleKey(const BoardKeyboardAction& action) = 0;
    // Draws the row of `id`, where it is built, as selected or not.
    virtual void markSelected(const QUuid& id, bool selected) = 0;
    // Brings the selected row into view.
    virtual void followSelection() = 0;
    // A pass drew every built row's selection: the selection it drew.
    void selectionDrawn(const std::optional<QUuid>& selected) { m_highlighted = selected; }
    void showErrorIfAny();

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    QVBoxLayout* m_layout = nullptr;
    TodoListScrollView* m_list = nullptr;

private:
    // Only the selection moved: the two rows are drawn anew at once, and the list follows once per turn,
    // however many arrow keys the turn brought (a held key's repeats that piled up move once).
    void selectionMoved();

    TodoListController* m_listController = nullptr;
    std::optional<QUuid> m_highlighted;
    OncePerTurn m_followLater{this, [this] { followSelection(); }};
    bool m_alertShown = false;
};

} // namespace varnik
