#include "Features/Common/PickerMenu.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>

namespace varnik {

namespace {

// The keys the open list acts on during the shortcut check: choose, close, or close choosing nothing.
bool isListKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        return true;
    case Qt::Key_Down:
        return key.modifiers() & Qt::AltModifier;
    default:
        return key.matches(QKeySequence::Cancel);
    }
}

} // namespace

PickerMenu::PickerMenu(QWidget* parent)
    : QComboBox(parent) {
    // The list's own filter comes with the view; this one, installed later, runs before it.
    view()->installEventFilter(this);
}

bool PickerMenu::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched != view() || m_handing || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) ||
        !view()->isVisible())
        return QComboBox::eventFilter(watched, event);
    auto& key = static_cast<QKeyEvent&>(*event);
    if (!isListKey(key))
        return QComboBox::eventFilter(watched, event);
    key.accept();
    if (type == QEvent::ShortcutOverride)
        return true; // no shortcut takes it, and the list waits for the key press
    // The list's own handling, now that the key press is here to be taken.
    QKeyEvent check(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text());
    m_handing = true;
    QCoreApplication::sendEvent(watched, &check);
    m_handing = false;
    return true;
}

} // namespace varnik
