#pragma once

#include "Platform/WidgetHosting/WidgetPlugin.h"
#include "VarnikWidget/Plugin/TodoTimelineProvider.h"

#include <QObject>

namespace varnik {

// The widget plug-in: one configurable widget, "Varnik Board Todos", showing the open todos of the board
// chosen in its configuration (the Inbox when none is chosen).
class VarnikWidgets : public QObject, public WidgetPlugin {
    Q_OBJECT
    Q_INTERFACES(varnik::WidgetPlugin)

public:
    explicit VarnikWidgets(QObject* parent = nullptr);

    QString kind() const override;
    QString displayName() const override;
    QString widgetDescription() const override;
    QList<WidgetFamily> supportedFamilies() const override;

    void prepareProcess() override;
    Result<QList<WidgetChoice>> suggestedChoices() override;
    Result<std::optional<QString>> shownChoiceID(const WidgetConfiguration& configuration) override;

    WidgetTimelineEntryPointer placeholder(const WidgetContext& context) override;
    WidgetTimelineEntryPointer snapshot(const WidgetConfiguration& configuration,
                                        const WidgetContext& context) override;
    WidgetTimeline timeline(const WidgetConfiguration& configuration, const WidgetContext& context) override;

    std::unique_ptr<WidgetFace> makeFace(WidgetFamily family) override;
    void perform(const WidgetAction& action, std::function<void(bool succeeded)> done) override;

    // The board setting a host configuration stands for.
    static TodoWidgetConfiguration boardConfiguration(const WidgetConfiguration& configuration);

    // Where requests read the store; the shared store unless a test says otherwise.
    CompleteTodoIntent::ContainerFactory openStore = CompleteTodoIntent::openExistingSharedStore;
};

} // namespace varnik
