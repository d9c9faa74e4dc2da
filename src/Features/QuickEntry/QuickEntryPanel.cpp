#include "Features/QuickEntry/QuickEntryPanel.h"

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
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || !isVisible())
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
