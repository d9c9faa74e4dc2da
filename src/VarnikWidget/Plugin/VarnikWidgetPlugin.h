#pragma once

#include "VarnikWidget/Plugin/VarnikWidgets.h"

namespace varnik {

// The plug-in's entry point as QPluginLoader finds it.
class VarnikWidgetPlugin final : public VarnikWidgets {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VarnikWidgetPlugin_iid FILE "VarnikWidget.json")
    Q_INTERFACES(varnik::WidgetPlugin)

public:
    using VarnikWidgets::VarnikWidgets;
};

} // namespace varnik
