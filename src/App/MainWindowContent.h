#pragma once

#include <QWidget>

namespace varnik {

class AppPreferences;
class AppWindowCoordinator;
class ContentView;
class StoreHub;

// What the main window shows when the store opened: the split view, plus the opening of an entry from a
// clicked reminder, carried out as soon as the content is on screen.
class MainWindowContent final : public QWidget {
    Q_OBJECT
public:
    MainWindowContent(StoreHub& store, AppWindowCoordinator& windows, AppPreferences& preferences,
                      QWidget* parent = nullptr);

    ContentView& contentView() { return *m_contentView; }

    // A clicked reminder asked to open its entry: open it, bring the main window forward, clear the request.
    void handleNotificationOpenRequest();

protected:
    void showEvent(QShowEvent* event) override;

private:
    StoreHub& m_store;
    AppWindowCoordinator& m_windows;
    ContentView* m_contentView = nullptr;
};

} // namespace varnik
