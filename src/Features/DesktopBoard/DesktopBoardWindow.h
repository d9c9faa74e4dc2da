#pragma once

#include <QWidget>

namespace varnik {

class AppPreferences;
class AppWindowCoordinator;
class DesktopBoardView;
class StoreHub;

// The floating Desktop Board window. It registers with the window coordinator, which keeps its frame on a
// screen and remembers it, follows the Always on Top preference, and shows the Desktop Board view (or,
// without data, says so).
class DesktopBoardWindow final : public QWidget {
    Q_OBJECT
public:
    DesktopBoardWindow(AppWindowCoordinator& windows, StoreHub& store, AppPreferences& preferences,
                       QWidget* parent = nullptr);

    DesktopBoardView* view() const { return m_view; }

protected:
    bool event(QEvent* event) override;

private:
    AppWindowCoordinator& m_windows;
    AppPreferences& m_preferences;
    DesktopBoardView* m_view = nullptr;
};

} // namespace varnik
