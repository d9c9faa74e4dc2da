#include "Platform/HotKeys/X11HotKeyBackend.h"

#include "Platform/HotKeys/X11KeySymbols.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace varnik {

namespace {

Q_LOGGING_CATEGORY(logHotkey, "varnik.Hotkey", QtInfoMsg)

constexpr quint32 numLockSymbol = 0xff7f;
constexpr quint8 badAccess = 10;
// The keyboard extension's events that replace the key map: a new keyboard (a layout switch) and a
// changed map.
constexpr quint8 xkbNewKeyboardNotify = 0;
constexpr quint8 xkbMapNotify = 1;
// Longer than any key repeat's delay before its first repeat.
constexpr quint32 repeatGapMs = 1000;
// Every key event of an active grab goes to the root window, also while one of the application's own
// windows has the focus: otherwise the release (and the next press) would go to that window instead.
constexpr quint8 reportToGrabWindow = 0;

Error x11Error(qint64 code, const QString& description) {
    return Error(QStringLiteral("X11"), code, description);
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A new key map: the core protocol's notice, or the keyboard extension's (whose first event number is
// `xkbFirstEvent`, 0 without the extension).
bool isKeyboardMappingChange(const xcb_generic_event_t& event, quint8 xkbFirstEvent) {
    const quint8 type = event.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        return mapping.request == XCB_MAPPING_KEYBOARD || mapping.request == XCB_MAPPING_MODIFIER;
    }
    // The keyboard extension's events carry their kind in the second byte.
    return xkbFirstEvent != 0 && type == xkbFirstEvent &&
           (event.pad0 == xkbNewKeyboardNotify || event.pad0 == xkbMapNotify);
}

} // namespace

X11HotKeyBackend::X11HotKeyBackend(xcb_connection_t* connection, quint32 rootWindow, QObject* parent)
    : GlobalHotKeyBackend(parent)
    , m_connection(connection)
    , m_root(rootWindow)
    , m_numLock(numLockMask()) {
    static constexpr char xkbName[] = "XKEYBOARD";
    Reply<xcb_query_extension_reply_t> xkb(
        xcb_query_extension_reply(m_connection,
                                  xcb_query_extension(m_connection, sizeof(xkbName) - 1, xkbName), nullptr),
        &std::free);
    if (xkb && xkb->present)
        m_xkbFirstEvent = xkb->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyBackend::~X11HotKeyBackend() {
    // Qt's connection closes with the application; without it there is nothing left to release.
    if (!QCoreApplication::instance())
        return;
    for (const auto& [handle, grab] : m_grabs)
        ungrab(grab, grab.keyCodes.size());
    xcb_flush(m_connection);
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::unique_ptr<X11HotKeyBackend> X11HotKeyBackend::forApplication() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return nullptr;
    return std::make_unique<X11HotKeyBackend>(connection, screen->root);
}

std::vector<quint8> X11HotKeyBackend::keyCodesFor(quint32 symbol) const {
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const quint8 first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> reply(
        xcb_get_keyboard_mapping_reply(m_connection, xcb_get_keyboard_mapping(m_connection, first, count),
                                       nullptr),
        &std::free);
    std::vector<quint8> codes;
    if (!reply)
        return codes;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perCode = reply->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        // Only the unshifted and shifted levels: a symbol reached through AltGr is not what the user pressed.
        for (int level = 0; level < std::min(perCode, 2); ++level) {
            if (symbols[code * perCode + level] == symbol) {
                codes.push_back(static_cast<quint8>(first + code));
                break;
            }
        }
    }
    return codes;
}

quint16 X11HotKeyBackend::numLockMask() const {
    const std::vector<quint8> numLockCodes = keyCodesFor(numLockSymbol);
    Reply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr),
        &std::free);
    if (reply) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const quint8 code = codes[modifier * perModifier + i];
                if (code != 0 && std::ranges::find(numLockCodes, code) != numLockCodes.end())
                    return static_cast<quint16>(1u << modifier);
            }
        }
    }
    return X11KeySymbols::mod2Mask;
}

std::vector<quint16> X11HotKeyBackend::lockVariants() const {
    return {0, X11KeySymbols::lockMask, m_numLock, static_cast<quint16>(X11KeySymbols::lockMask | m_numLock)};
}

Result<quint32> X11HotKeyBackend::grab(QKeyCombination keys) {
    const auto symbol = X11KeySymbols::keySymbol(keys.key());
    if (!symbol)
        return x11Error(0, QStringLiteral("the key has no X11 key symbol"));
    Grab grab{*symbol, keyCodesFor(*symbol), X11KeySymbols::modifierMask(keys.keyboardModifiers())};
    VARNIK_TRY(grabKeys(grab));
    const quint32 handle = m_nextHandle++;
    m_grabs.emplace(handle, std::move(grab));
    return handle;
}

Status X11HotKeyBackend::grabKeys(const Grab& grab) {
    if (grab.keyCodes.empty())
        return x11Error(0, QStringLiteral("no key of the current keyboard map produces this key"));
    for (std::size_t done = 0; done < grab.keyCodes.size(); ++done) {
        for (const quint16 lock : lockVariants()) {
            const xcb_void_cookie_t cookie =
                xcb_grab_key_checked(m_connection, reportToGrabWindow, m_root, grab.modifiers | lock,
                                     grab.keyCodes[done], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie), &std::free);
            if (error) {
                const quint8 code = error->error_code;
                ungrab(grab, done + 1);
                xcb_flush(m_connection);
                return x11Error(code, code == badAccess
                                          ? QStringLiteral("another application holds this key combination")
                                          : QStringLiteral("the X server refused the key grab"));
            }
        }
    }
    xcb_flush(m_connection);
    return {};
}

void X11HotKeyBackend::grabAgain() {
    m_grabAgainPending = false;
    const std::map<quint32, Grab> before = m_grabs;
    const std::vector<quint16> locksBefore = lockVariants();
    m_numLock = numLockMask();
    bool changed = lockVariants() != locksBefore;
    for (auto& [handle, grab] : m_grabs) {
        std::vector<quint8> keyCodes = keyCodesFor(grab.symbol);
        changed = changed || keyCodes != grab.keyCodes;
        grab.keyCodes = std::move(keyCodes);
    }
    // The server announces a new keyboard whenever another one is typed on (a second keyboard, a program
    // typing through XTEST), most often with the same map: then the grabs stay exactly as they are, so the
    // press that caused the notice still finds them.
    if (!changed)
        return;
    // The keys of the new map are grabbed before those of the old one are released, so the combination
    // never goes ungrabbed in between.
    std::vector<std::pair<quint32, Error>> lost;
    for (const auto& [handle, grab] : m_grabs) {
        if (const Status grabbed = grabKeys(grab); !grabbed)
            lost.emplace_back(handle, grabbed.error());
    }
    for (const auto& [handle, error] : lost)
        m_grabs.erase(handle);
    const auto stillGrabbed = [this](quint8 keyCode, quint16 modifiers) {
        return std::ranges::any_of(m_grabs, [&](const auto& entry) {
            const Grab& grab = entry.second;
            return std::ranges::find(grab.keyCodes, keyCode) != grab.keyCodes.end() &&
                   std::ranges::any_of(lockVariants(),
                                       [&](quint16 lock) { return (grab.modifiers | lock) == modifiers; });
        });
    };
    for (const auto& [handle, grab] : before) {
        for (const quint8 keyCode : grab.keyCodes) {
            for (const quint16 lock : locksBefore) {
                if (!stillGrabbed(keyCode, grab.modifiers | lock))
                    xcb_ungrab_key(m_connection, keyCode, m_root, grab.modifiers | lock);
            }
        }
    }
    xcb_flush(m_connection);
    m_heldKeyCode.reset();
    m_lastRelease.reset();
    qCInfo(logHotkey, "Keyboard map changed; hot keys grabbed again");
    for (const auto& [handle, error] : lost)
        Q_EMIT revoked(handle, error);
}

bool X11HotKeyBackend::isHeldByAnother(quint32 handle, const Grab& grab) const {
    return std::ranges::any_of(
        m_grabs, [&](const auto& other) { return other.first != handle && other.second == grab; });
}

void X11HotKeyBackend::ungrab(const Grab& grab, std::size_t keyCodes) {
    for (std::size_t i = 0; i < keyCodes; ++i) {
        for (const quint16 lock : lockVariants())
            xcb_ungrab_key(m_connection, grab.keyCodes[i], m_root, grab.modifiers | lock);
    }
}

void X11HotKeyBackend::release(quint32 handle) {
    const auto found = m_grabs.find(handle);
    if (found == m_grabs.end())
        return;
    // Two Qt keys can name the same physical combination; the grab stays while another handle needs it.
    if (!isHeldByAnother(handle, found->second)) {
        ungrab(found->second, found->second.keyCodes.size());
        xcb_flush(m_connection);
    }
    m_grabs.erase(found);
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (isKeyboardMappingChange(*event, m_xkbFirstEvent)) {
        // A change comes as a burst of events; the keys are grabbed again once, after it (Qt sees them too).
        if (!m_grabAgainPending && !m_grabs.empty()) {
            m_grabAgainPending = true;
            QMetaObject::invokeMethod(this, &X11HotKeyBackend::grabAgain, Qt::QueuedConnection);
        }
        return false;
    }
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share one layout.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->root != m_root)
        return false;
    // A release, or a press of another key, on any of the application's windows ends the key repeat of
    // the held hot key: the server repeats only the key pressed last, and only while it is down.
    if (type == XCB_KEY_RELEASE) {
        if (m_heldKeyCode == key->detail) {
            m_heldKeyCode.reset();
            m_lastRelease = Release{key->detail, key->time};
        }
        return false;
    }
    if (key->event != m_root) {
        if (m_heldKeyCode != key->detail)
            m_heldKeyCode.reset();
        return false;
    }
    const quint16 relevant = X11KeySymbols::shiftMask | X11KeySymbols::controlMask | X11KeySymbols::mod1Mask |
                             X11KeySymbols::mod4Mask;
    const quint16 state = key->state & relevant;
    for (const auto& [handle, grab] : m_grabs) {
        if (grab.modifiers == state && std::ranges::find(grab.keyCodes, key->detail) != grab.keyCodes.end()) {
            // The key repeat sends further presses, either without releases or each with a release at the
            // very moment of the next press. A held key whose release never came counts as released once
            // no repeat followed for a while.
            const bool repeated =
                (m_heldKeyCode == key->detail && quint32(key->time - m_lastPressTime) <= repeatGapMs) ||
                (m_lastRelease && m_lastRelease->keyCode == key->detail && m_lastRelease->time == key->time);
            m_heldKeyCode = key->detail;
            m_lastPressTime = key->time;
            if (repeated)
                return true;
            qCDebug(logHotkey, "Hot key pressed");
            Q_EMIT activated(handle);
            return true;
        }
    }
    return false;
}

} // namespace varnik
