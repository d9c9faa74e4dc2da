#pragma once

#include "Platform/WidgetHosting/WidgetPlugin.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace varnik::test {

// A widget plug-in that records what the host asks of it and answers with fixed timelines.
class FakeWidgetPlugin final : public WidgetPlugin {
public:
    struct Entry final : WidgetTimelineEntry {
        QDateTime when;
        QString label;
        QDateTime date() const override { return when; }
    };

    class Face final : public WidgetFace {
    public:
        explicit Face(FakeWidgetPlugin& plugin)
            : m_plugin(plugin)
            , m_view(new QWidget) {
            m_view->setFixedSize(100, 100);
        }
        ~Face() override {
            if (m_view && !m_view->parent())
                delete m_view;
        }
        QObject* view() override { return m_view; }
        void show(const WidgetTimelineEntryPointer& entry) override {
            const auto* fake = dynamic_cast<const Entry*>(entry.get());
            shown = fake ? fake->label : QString();
        }
        void setReduceMotion(bool reduce) override { reducesMotion = reduce; }
        QString shown;
        bool reducesMotion = false;

    private:
        FakeWidgetPlugin& m_plugin;
        QPointer<QWidget> m_view;
    };

    QString kind() const override { return QStringLiteral("Varnik.BoardTodos"); }
    QString displayName() const override { return QStringLiteral("Fake"); }
    QString widgetDescription() const override { return {}; }
    QList<WidgetFamily> supportedFamilies() const override { return WidgetFamilies::all(); }

    void prepareProcess() override { calls << QStringLiteral("prepareProcess"); }
    Result<QList<WidgetChoice>> suggestedChoices() override {
        calls << QStringLiteral("suggestedChoices");
        return choices;
    }
    Result<std::optional<QString>> shownChoiceID(const WidgetConfiguration& configuration) override {
        calls << QStringLiteral("shownChoiceID");
        return configuration.choice ? std::optional(configuration.choice->id) : defaultChoiceID;
    }
    WidgetTimelineEntryPointer placeholder(const WidgetContext&) override {
        calls << QStringLiteral("placeholder");
        return make(QStringLiteral("placeholder"));
    }
    WidgetTimelineEntryPointer snapshot(const WidgetConfiguration&, const WidgetContext&) override {
        calls << QStringLiteral("snapshot");
        return make(QStringLiteral("snapshot"));
    }
    WidgetTimeline timeline(const WidgetConfiguration& configuration, const WidgetContext& context) override {
        const QString board = configuration.choice ? configuration.choice->id : QStringLiteral("inbox");
        calls << QStringLiteral("timeline %1 %2").arg(WidgetFamilies::name(context.family), board);
        ++timelines;
        return {make(QStringLiteral("timeline %1").arg(timelines)), reloadAfter};
    }
    std::unique_ptr<WidgetFace> makeFace(WidgetFamily) override {
        auto face = std::make_unique<Face>(*this);
        faces.append(face.get());
        return face;
    }
    void perform(const WidgetAction& action, std::function<void(bool)> done) override {
        calls << QStringLiteral("perform %1 %2").arg(action.intent, action.argument);
        if (done)
            done(performSucceeds);
    }

    // Calls whose text starts with `prefix`.
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& call : calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }

    QStringList calls;
    int timelines = 0;
    QDateTime reloadAfter;
    bool performSucceeds = true;
    Result<QList<WidgetChoice>> choices = QList<WidgetChoice>{};
    // What a widget without a choice shows.
    std::optional<QString> defaultChoiceID;
    QList<Face*> faces;

private:
    WidgetTimelineEntryPointer make(const QString& label) const {
        auto entry = std::make_shared<Entry>();
        entry->label = label;
        return entry;
    }
};

} // namespace varnik::test
