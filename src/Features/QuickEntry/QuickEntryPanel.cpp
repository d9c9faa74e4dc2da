#include "Features/QuickEntry/QuickEntryPanel.h"

#include "Features/Common/FrontWindow.h"
#include "Features/QuickEntry/QuickEntryKeys.h"
#include "Shared/Translate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>

namespace varnik {

QuickEntryPanel::QuickEntryPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("quick-entry-panel"));
    setWindowTitle(tr("Quick Entry"));
    // The panel's keys come first, wherever the focus is inside it.
    qApp->installEventFilter(this);
}

QuickEntryPanel::~QuickEntryPanel() {
    qApp->removeEventFilter(this);
}

bool QuickEntryPanel::handleShortcut(const QKeyEvent& event) {
    switch (QuickEntryKeys::panelAction(event.key(), event.modifiers(), isComposing())) {
    case QuickEntryKeys::PanelAction::none:
        return false;
    case QuickEntryKeys::PanelAction::cancel:
        onCancel();
        return true;
    case QuickEntryKeys::PanelAction::switchToTodo:
        onType(EntryType::todo);
        return true;
    case QuickEntryKeys::PanelAction::switchToText:
        onType(EntryType::text);
        return true;
    case QuickEntryKeys::PanelAction::save:
        onSave();
        return true;
    }
    return false;
}

bool QuickEntryPanel::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide || FrontWindow::isRequest(*event)) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || window == this)
            return false;
        if (type == QEvent::Hide) {
            if (isOwnDialog(*window))
                ownDialogClosed(*window);
            else
                windowInFrontClosed(*window);
        } else if (isVisible() && !opensAbove(*window)) {
            // Opened, or asked for by the person while already open (its activation may come while the
            // panel is still taking the keyboard back, and would be refused then).
            giveWayTo(*window);
        }
        return false;
    }
    if (type == QEvent::WindowActivate) {
        if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow())
            windowActivated(*window);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::MouseButtonPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || !isVisible())
        return false;
    // The person works in the panel: it has the keyboard.
    m_takingKeyboard = false;
    if (type == QEvent::MouseButtonPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so no application shortcut takes it; the key press then comes here.
        if (QuickEntryKeys::panelAction(key.key(), key.modifiers(), isComposing()) !=
            QuickEntryKeys::PanelAction::none) {
            event->accept();
            return true;
        }
        return false;
    }
    return handleShortcut(key);
}

namespace {

bool isPopup(const QWidget& window) {
    switch (window.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return true;
    default:
        return false;
    }
}

} // namespace

bool QuickEntryPanel::isOwnWindow(const QWidget& window) const {
    for (const QWidget* parent = window.parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent == this)
            return true;
    }
    return false;
}

bool QuickEntryPanel::isOwnDialog(const QWidget& window) const {
    return !isPopup(window) && isOwnWindow(window);
}

bool QuickEntryPanel::opensAbove(const QWidget& window) const {
    return isPopup(window) || isOwnWindow(window);
}

void QuickEntryPanel::ownDialogClosed(const QWidget& closed) {
    if (!isVisible())
        return;
    m_inFront.removeAll(nullptr);
    if (!m_inFront.isEmpty())
        return;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &closed && window->isVisible() && isOwnDialog(*window))
            return;
    }
    // The window manager hands the keyboard of a closed dialog (an alert, the file chooser) to a window of
    // its choosing, often one behind the panel: the panel takes it back, and stays on top.
    takeKeyboard();
}

void QuickEntryPanel::giveWayTo(QWidget& window) {
    m_takingKeyboard = false;
    m_inFront.removeAll(nullptr);
    if (!m_inFront.contains(&window))
        m_inFront.append(&window);
    // A window manager keeps an always-on-top window above every other: the panel steps down, so the
    // window that just opened (and activates itself) comes up over it with the keyboard.
    setOnTop(false);
}

void QuickEntryPanel::windowActivated(QWidget& window) {
    if (!isVisible())
        return;
    if (&window == this) {
        // Clicked or brought back, the panel is in front again.
        if (!m_inFront.isEmpty()) {
            m_inFront.clear();
            setOnTop(true);
        }
        return;
    }
    if (opensAbove(window))
        return;
    if (m_inFront.contains(&window)) {
        window.raise();
        return;
    }
    if (m_takingKeyboard) {
        // The window manager passes the keyboard on by itself (to the window under one that closed) while the
        // panel takes it back: the panel asks again, so the keys never go to a window behind it.
        raise();
        activateWindow();
        return;
    }
    // A window already open (Settings asked for again, a window clicked) comes up over the panel, which has
    // just left the always-on-top layer above it.
    giveWayTo(window);
    window.raise();
}

void QuickEntryPanel::windowInFrontClosed(QWidget& window) {
    if (!m_inFront.removeAll(&window))
        return;
    m_inFront.removeAll(nullptr);
    if (!m_inFront.isEmpty() || !isVisible())
        return;
    // The draft is still here: the panel comes back on top with the keyboard.
    takeKeyboard();
}

void QuickEntryPanel::bringForward() {
    m_inFront.clear();
    takeKeyboard();
}

void QuickEntryPanel::takeKeyboard() {
    setOnTop(true);
    m_takingKeyboard = true;
    raise();
    activateWindow();
}

void QuickEntryPanel::setOnTop(bool onTop) {
    // On the native window alone: changing the widget's own flags would hide and show the panel again.
    if (QWindow* handle = windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

void QuickEntryPanel::showEvent(QShowEvent* event) {
    // Shown again (the shortcut), it is in front of everything once more.
    m_inFront.clear();
    setOnTop(true);
    QWidget::showEvent(event);
}

void QuickEntryPanel::hideEvent(QHideEvent* event) {
    m_inFront.clear();
    m_takingKeyboard = false;
    setOnTop(true);
    QWidget::hideEvent(event);
}

void QuickEntryPanel::closeEvent(QCloseEvent* event) {
    // Never closed, only hidden, so the next showing reuses it.
    event->ignore();
    onCancel();
}

void QuickEntryPanel::mousePressEvent(QMouseEvent* event) {
    // Dragging the background moves the panel.
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove())
        return;
    QWidget::mousePressEvent(event);
}

} // namespace varnik
