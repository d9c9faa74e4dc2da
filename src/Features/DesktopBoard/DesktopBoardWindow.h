#pragma once

#include <QWidget>

namespace varnik {

class AppPreferences;
class WindowNavigator;
class DesktopBoardView;
class StoreHub;

// The floating Desktop Board window. The application registers it with the window coordinator, which keeps
// its frame on a screen and remembers it; it follows the Always on Top preference and shows the Desktop
// Board view (or, without data, says so).
class DesktopBoardWindow final : public QWidget {
    Q_OBJECT
public:
    DesktopBoardWindow(WindowNavigator& windows, StoreHub& store, AppPreferences& preferences,
                       QWidget* parent = nullptr);

    DesktopBoardView* view() const { return m_view; }
    // The store opened after the window was built: the board takes the place of "Data unavailable".
    void showStore();

protected:
    bool event(QEvent* event) override;

private:
    WindowNavigator& m_windows;
    StoreHub& m_store;
    AppPreferences& m_preferences;
    DesktopBoardView* m_view = nullptr;
    QWidget* m_unavailable = nullptr;
};

} // namespace varnik
