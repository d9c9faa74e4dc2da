#include "Platform/HotKeys/GlobalHotKeyBackend.h"

#include "Platform/HotKeys/X11HotKeyBackend.h"

namespace varnik {

std::unique_ptr<GlobalHotKeyBackend> GlobalHotKeyBackend::forDesktop() {
    if (auto x11 = X11HotKeyBackend::forApplication())
        return x11;
    return nullptr;
}

} // namespace varnik
