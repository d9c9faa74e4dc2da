// The plug-in library's entry point: QPluginLoader reads its metadata and makes one VarnikWidgetPlugin.
#include "VarnikWidget/Plugin/VarnikWidgetPlugin.h"
