#pragma once

#include "Platform/WidgetHosting/WidgetAction.h"
#include "Platform/WidgetHosting/WidgetChoice.h"
#include "Platform/WidgetHosting/WidgetConfiguration.h"
#include "Platform/WidgetHosting/WidgetContext.h"
#include "Platform/WidgetHosting/WidgetFace.h"
#include "Platform/WidgetHosting/WidgetFamily.h"
#include "Platform/WidgetHosting/WidgetTimeline.h"
#include "Shared/Result.h"

#include <QList>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <optional>

namespace varnik {

// What a widget host asks of a widget plug-in (loaded with QPluginLoader). Every call runs on the host's
// main thread; the plug-in keeps no state between timeline requests.
class WidgetPlugin {
public:
    virtual ~WidgetPlugin() = default;

    // The widget's kind: the name reload requests carry.
    virtual QString kind() const = 0;
    virtual QString displayName() const = 0;
    virtual QString widgetDescription() const = 0;
    virtual QList<WidgetFamily> supportedFamilies() const = 0;

    // Sets up what the plug-in's intents need in this process. The host calls it once, before anything else.
    virtual void prepareProcess() = 0;

    // The values offered in the configuration, best first. Fails when they cannot be read.
    virtual Result<QList<WidgetChoice>> suggestedChoices() = 0;
    // The identifier, among the suggested choices, of what a widget with this configuration shows (the
    // plug-in's default when nothing is chosen); none when it shows none of them.
    virtual Result<std::optional<QString>> shownChoiceID(const WidgetConfiguration& configuration) = 0;

    // A stand-in entry shown while a real one is built.
    virtual WidgetTimelineEntryPointer placeholder(const WidgetContext& context) = 0;
    // One entry for a quick look (a gallery or the configuration's preview).
    virtual WidgetTimelineEntryPointer snapshot(const WidgetConfiguration& configuration,
                                                const WidgetContext& context) = 0;
    // The entry to show now and when to ask again; never fails (failures become an entry that says so).
    virtual WidgetTimeline timeline(const WidgetConfiguration& configuration,
                                    const WidgetContext& context) = 0;

    // A face for one instance.
    virtual std::unique_ptr<WidgetFace> makeFace(WidgetFamily family) = 0;

    // Runs an intent a face asked for; `done` is called once, with true when it succeeded.
    virtual void perform(const WidgetAction& action, std::function<void(bool succeeded)> done) = 0;
};

} // namespace varnik

#define VarnikWidgetPlugin_iid "org.varnik.WidgetPlugin/1"
Q_DECLARE_INTERFACE(varnik::WidgetPlugin, VarnikWidgetPlugin_iid)
