#pragma once

#include "Platform/WidgetHosting/WidgetAction.h"
#include "Platform/WidgetHosting/WidgetTimelineEntry.h"

#include <QUrl>

#include <functional>

class QObject;

namespace varnik {

// The drawn face of one widget instance, made by the plug-in and embedded by the host. The view is a
// widget of the plug-in's toolkit; this interface only names it as an object, so the hosting layer needs
// nothing beyond Qt Gui.
class WidgetFace {
public:
    virtual ~WidgetFace() = default;

    // The object that draws the face (a QWidget); owned by the face until the host reparents it.
    virtual QObject* view() = 0;
    // Shows an entry the same plug-in made.
    virtual void show(const WidgetTimelineEntryPointer& entry) = 0;
    // The desktop asks for less motion (or no longer does): later changes of the face follow it.
    virtual void setReduceMotion(bool reduce) = 0;

    // Set by the host: a control on the face asks for an intent to run.
    std::function<void(const WidgetAction&)> onAction;
    // Set by the host: a click elsewhere on the face asks to open the link.
    std::function<void(const QUrl&)> onOpenLink;
};

} // namespace varnik
