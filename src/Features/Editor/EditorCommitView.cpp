#include "Features/Editor/EditorCommitView.h"

#include "Features/Common/FocuslessScrollBar.h"
#include "Features/Common/PressOnMenuBar.h"

#include <QApplication>
#include <QMouseEvent>

namespace varnik {

EditorCommitView::EditorCommitView(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &EditorCommitView::flush);
    watchWindow();
}

EditorCommitView::~EditorCommitView() {
    if (m_monitoring)
        qApp->removeEventFilter(this);
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void EditorCommitView::setEndsEditingOnOutsideClick(bool ends) {
    m_endsEditingOnOutsideClick = ends;
    updateMonitor();
}

void EditorCommitView::updateMonitor() {
    const bool wanted = m_endsEditingOnOutsideClick && window() && window() != this;
    if (wanted == m_monitoring)
        return;
    m_monitoring = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void EditorCommitView::watchWindow() {
    QWidget* current = window() != this ? window() : nullptr;
    if (current == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = current;
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
}

bool EditorCommitView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        updateMonitor();
    }
    return QWidget::event(event);
}

void EditorCommitView::flush() {
    if (commit)
        commit();
}

bool EditorCommitView::isOutside(QWidget* target, QPoint globalPosition) const {
    QWidget* own = window();
    if (!target)
        return true;
    // The menu bar's commands act on the editor.
    if (PressOnMenuBar::hits(target))
        return false;
    // A scroll bar only scrolls: the editor stays open with its text, wherever it scrolls to.
    if (FocuslessScrollBar::isScrollBar(target))
        return false;
    QWidget* targetWindow = target->window();
    // Menus, the formatting panel and other windows that belong to this one, and its sheets, are inside.
    if (targetWindow->windowType() == Qt::Popup)
        return false;
    if (targetWindow != own) {
        for (QWidget* parent = targetWindow->parentWidget(); parent; parent = parent->parentWidget()) {
            if (parent->window() == own)
                return false;
        }
        return true;
    }
    // The observer covers its parent, the editor it stands beside.
    const QWidget* area = parentWidget() ? parentWidget() : this;
    return !area->rect().contains(area->mapFromGlobal(globalPosition));
}

void EditorCommitView::finishEditingIfClickedOutside(QWidget* target, QPoint globalPosition) {
    if (!m_endsEditingOnOutsideClick || !isOutside(target, globalPosition))
        return;
    flush();
    if (canLeave && canLeave()) {
        if (QWidget* focused = window()->focusWidget();
            focused && parentWidget() && parentWidget()->isAncestorOf(focused))
            focused->clearFocus();
    }
}

bool EditorCommitView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Close) {
        flush();
        return false;
    }
    if (m_monitoring && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* target = static_cast<QWidget*>(watched);
        // A press passes the filter once per receiver up the parent chain; it is judged at the first.
        const auto press = std::make_pair(mouse->timestamp(), mouse->globalPosition().toPoint());
        if (press != m_lastPress) {
            m_lastPress = press;
            finishEditingIfClickedOutside(target, press.second);
        }
    }
    return false;
}

} // namespace varnik
