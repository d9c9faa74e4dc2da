/*
 * Answers from the platform name on Wayland, and on X11 by asking the server who owns the
 * compositing manager's selection. That takes two blocking round trips, first for the atom of the
 * selection's name and then for its owner. A step that fails gives false.
 */
#include "Platform/Appearance/DesktopCompositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace varnik {

namespace {

// xcb allocates replies with malloc, so they must go to free() and not to delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The X screen the application runs on: the number after the dot of DISPLAY (":0.1"), else 0.
int x11ScreenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // Searching from the last colon skips dots in a host name: "my.host:0.1" gives 1, and
    // "my.host:0" has no dot left and gives 0.
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    bool ok = false;
    const int number = dot < 0 ? 0 : display.mid(dot + 1).toInt(&ok);
    return ok && number >= 0 ? number : 0;
}

} // namespace

bool DesktopCompositing::isCompositing() {
    if (!qGuiApp)
        return false;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    // Null when the application does not run on X11.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    // Only an existing atom: one nobody ever named has no owner.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace varnik
