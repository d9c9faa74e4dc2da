/*
 * Fills the main window with the content view and carries out requests to open an entry from a
 * notification. Both the coordinator's signal and the widget being shown lead to the same handler,
 * so a request made before this widget existed is still picked up.
 */
#include "App/MainWindowContent.h"

#include "App/AppWindowCoordinator.h"
#include "App/ContentView.h"
#include "AppState/StoreHub.h"

#include <QVBoxLayout>

namespace varnik {

MainWindowContent::MainWindowContent(StoreHub& store, AppWindowCoordinator& windows,
                                     AppPreferences& preferences, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_windows(windows) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_contentView = new ContentView(store, windows, preferences, this);
    layout->addWidget(m_contentView);
    connect(&windows, &AppWindowCoordinator::notificationOpenRequested, this,
            &MainWindowContent::handleNotificationOpenRequest);
}

void MainWindowContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    handleNotificationOpenRequest();
}

void MainWindowContent::handleNotificationOpenRequest() {
    const auto request = m_windows.takeNotificationOpenRequest();
    if (!request)
        return;
    // The optional is nested: a request without an entry, or without a store, still brings the
    // window forward.
    if (const auto& entryID = *request; entryID && m_store.hasStore())
        m_windows.openEntry(*entryID, m_store.context());
    m_windows.showMainWindow();
}

} // namespace varnik
