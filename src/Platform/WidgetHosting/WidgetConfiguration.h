#pragma once

#include "Platform/WidgetHosting/WidgetChoice.h"

#include <optional>

namespace varnik {

// The configuration of one widget instance as the host keeps it: the chosen value, or none (the plug-in's
// default).
struct WidgetConfiguration {
    std::optional<WidgetChoice> choice;

    friend bool operator==(const WidgetConfiguration&, const WidgetConfiguration&) = default;
};

} // namespace varnik
