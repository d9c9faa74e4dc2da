/*
 * Turns clicks and keys into calls on the list's controller and draws what the controller signals
 * back. A click only sets the selection there; the rows change when selectionChanged reaches
 * selectionMoved. buildFrame has to run before any of this, since the handlers use the controller
 * it stores.
 */
#include "Features/Upcoming/TodoListPane.h"

#include "Features/Common/AlertDialog.h"
#include "Features/Sidebar/PaneTitleWidget.h"
#include "Features/Upcoming/TodoListController.h"
#include "Features/Upcoming/TodoListScrollView.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace varnik {

TodoListPane::TodoListPane(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void TodoListPane::buildFrame(TodoListController& controller, const Frame& frame) {
    m_listController = &controller;
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(32, 32, 32, 32);
    m_layout->setSpacing(16);
    m_layout->addWidget(new PaneTitleWidget(frame.symbolName, frame.title, this, frame.tint));
    // The pane's title names the window it is shown in.
    setWindowTitle(frame.title);
    if (frame.aboveList)
        m_layout->addWidget(frame.aboveList);
    // The list takes rowsPerPage as its row spacing, 4 unless the pane sets another.
    m_list = new TodoListScrollView(frame.rowsPerPage, this);
    m_layout->addWidget(m_list, 1);
    connect(m_list, &TodoListScrollView::clickedOutsideRows, this,
            [this] { m_listController->setSelectedEntryID(std::nullopt); });
    connect(&controller, &TodoListController::selectionChanged, this, &TodoListPane::selectionMoved);
}

void TodoListPane::selectionMoved() {
    const std::optional<QUuid>& selected = m_listController->selectedEntryID();
    // Moving from A to B unmarks A and marks B; clearing the selection only unmarks. Nothing is
    // redrawn if selectionDrawn already recorded this selection.
    if (m_highlighted != selected) {
        if (m_highlighted)
            markSelected(*m_highlighted, false);
        if (selected)
            markSelected(*selected, true);
        m_highlighted = selected;
    }
    m_followLater.request();
}

void TodoListPane::keyPressEvent(QKeyEvent* event) {
    const std::optional<BoardKeyboardAction> action = BoardKeyboardAction::fromEvent(*event);
    // Keys that map to no action, or that handleKey turns down, go on to QWidget.
    if (action && handleKey(*action)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TodoListPane::mousePressEvent(QMouseEvent* event) {
    // A click on the pane outside every row drops the selection.
    m_listController->setSelectedEntryID(std::nullopt);
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TodoListPane::showErrorIfAny() {
    // The flag keeps a second alert from opening over the first.
    if (m_alertShown || m_listController->errorMessage().isEmpty())
        return;
    m_alertShown = true;
    AlertDialog::show(this, tr("Unable to Complete Action"), m_listController->errorMessage(),
                      {{.title = tr("OK"), .role = AlertDialog::Button::Role::cancel, .action = [this] {
                            // Lowered before clearError, which emits changed: a showErrorIfAny
                            // call made during that signal is not held back by the old alert.
                            m_alertShown = false;
                            m_listController->clearError();
                        }}});
}

} // namespace varnik
