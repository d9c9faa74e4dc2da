#pragma once

#include "Platform/HotKeys/GlobalHotKeyBackend.h"

#include <QAbstractNativeEventFilter>

#include <map>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace varnik {

// Global hot keys as passive key grabs on the X root window. Each combination is grabbed four times, with
// and without NumLock and CapsLock, so that the lock keys never disable it; presses arrive through Qt's
// native event filter. A change of the keyboard map (another layout, a remapped key) grabs every
// combination again on the keys that now produce it; a combination that can no longer be had is revoked.
// Holding the keys reports one press: the presses the key repeat sends are ignored, while every press a
// person makes is reported (the grab's events go to the root window whatever has the focus, and releases
// are read on every window of the application). Works in X11 sessions and for X11 clients under XWayland.
class X11HotKeyBackend final : public GlobalHotKeyBackend, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `connection` is Qt's own (QNativeInterface::QX11Application), used on the main thread.
    X11HotKeyBackend(xcb_connection_t* connection, quint32 rootWindow, QObject* parent = nullptr);
    ~X11HotKeyBackend() override;

    // Qt's X11 connection and the default screen's root window; none when Qt does not run on X11.
    static std::unique_ptr<X11HotKeyBackend> forApplication();

    Result<quint32> grab(QKeyCombination keys) override;
    void release(quint32 handle) override;
    QString name() const override { return QStringLiteral("X11"); }

private:
    struct Grab {
        quint32 symbol = 0;
        std::vector<quint8> keyCodes;
        quint16 modifiers = 0;
        bool operator==(const Grab&) const = default;
    };
    // The last release of a grabbed key: a press at the same moment is the key repeat's.
    struct Release {
        quint8 keyCode = 0;
        quint32 time = 0;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Grabs every key code of `grab` in every lock variant; on a refusal nothing of it stays grabbed.
    Status grabKeys(const Grab& grab);
    void grabAgain();
    std::vector<quint8> keyCodesFor(quint32 symbol) const;
    quint16 numLockMask() const;
    std::vector<quint16> lockVariants() const;
    void ungrab(const Grab& grab, std::size_t keyCodes);
    bool isHeldByAnother(quint32 handle, const Grab& grab) const;

    xcb_connection_t* m_connection;
    quint32 m_root;
    quint16 m_numLock;
    quint8 m_xkbFirstEvent = 0; // 0: the server has no keyboard extension
    std::map<quint32, Grab> m_grabs;
    quint32 m_nextHandle = 1;
    bool m_grabAgainPending = false;
    std::optional<quint8> m_heldKeyCode;
    quint32 m_lastPressTime = 0;
    std::optional<Release> m_lastRelease;
};

} // namespace varnik
