#include "Features/DesktopBoard/DesktopBoardWindow.h"

#include "AppState/AppPreferences.h"
#include "AppState/StoreHub.h"
#include "AppState/WindowNavigator.h"
#include "Features/Common/ContentUnavailableView.h"
#include "Features/Common/DataUnavailableText.h"
#include "Features/Common/OnScreenWindow.h"
#include "Features/DesktopBoard/DesktopBoardContentView.h"
#include "Features/DesktopBoard/DesktopBoardView.h"
#include "Shared/Translate.h"

#include <QVBoxLayout>

namespace varnik {

DesktopBoardWindow::DesktopBoardWindow(WindowNavigator& windows, StoreHub& store, AppPreferences& preferences,
                                       QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_windows(windows)
    , m_store(store)
    , m_preferences(preferences) {
    setObjectName(QStringLiteral("desktop-board"));
    setWindowTitle(tr("Desktop Board"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, preferences.desktopBoardAlwaysOnTop());
    // Its kept frame is checked against the screens by the window coordinator; the title bar the window
    // manager adds is known only once it shows.
    OnScreenWindow::keepOnScreenWhenShown(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (store.hasStore()) {
        showStore();
    } else {
        m_unavailable = new ContentUnavailableView(
            QStringLiteral("externaldrive.badge.exclamationmark"), tr("Data unavailable"),
            DataUnavailableText::description(store.unavailableReason()), this);
        layout->addWidget(m_unavailable);
    }
    // Turning Always on Top on or off takes effect at once (a changed flag hides the window: show again).
    connect(&preferences, &AppPreferences::desktopBoardAlwaysOnTopChanged, this, [this](bool onTop) {
        if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
            return;
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (visible)
            show();
    });
}

void DesktopBoardWindow::showStore() {
    if (m_view || !m_store.hasStore())
        return;
    delete m_unavailable;
    m_unavailable = nullptr;
    m_view = new DesktopBoardView(m_store, m_preferences, m_windows, this);
    layout()->addWidget(m_view);
}

bool DesktopBoardWindow::event(QEvent* event) {
    // With nothing focused yet, Qt would hand the keys to the first control after this event, the board
    // selector: the arrows and Ctrl+Return are meant for the entries.
    if (event->type() == QEvent::WindowActivate && !focusWidget() && m_view && m_view->content())
        DesktopBoardContentView::focusEntries(m_view->content());
    return QWidget::event(event);
}

} // namespace varnik
