#include "Features/Common/FrontWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace varnik::FrontWindow {

namespace {

QEvent::Type requestType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

void bring(QWidget& window) {
    QEvent request(requestType());
    QCoreApplication::sendEvent(&window, &request);
    // A minimised window comes back as it was left: maximised or full screen stays so, and so does the
    // frame kept for it.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

bool isRequest(const QEvent& event) {
    return event.type() == requestType();
}

} // namespace varnik::FrontWindow
