#pragma once

#include <QWidget>

namespace varnik {

class AppWindowCoordinator;

// The floating Desktop Board window. It registers with the window coordinator, which keeps its frame on a
// screen and remembers it; its board list comes with the Desktop Board view.
class DesktopBoardWindow final : public QWidget {
    Q_OBJECT
public:
    DesktopBoardWindow(AppWindowCoordinator& windows, bool alwaysOnTop, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    AppWindowCoordinator& m_windows;
    bool m_alwaysOnTop;
};

} // namespace varnik
