#pragma once

#include "Platform/WidgetHosting/WidgetPlugin.h"
#include "VarnikWidget/Host/WidgetEditDialog.h"
#include "VarnikWidget/Host/WidgetHostAutostart.h"
#include "VarnikWidget/Host/WidgetHostSettings.h"
#include "VarnikWidget/Host/WidgetReloadScheduler.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace varnik {

class WidgetHostWindow;

// Runs the widgets on the desktop: one window per remembered instance, each showing its plug-in timeline,
// reloaded when the scheduler says; the faces' intents run in the plug-in and their links open in the
// desktop's handler. The plug-in's process set-up runs first of all, in the constructor.
class WidgetHostController : public QObject {
    Q_OBJECT
public:
    struct Options {
        WidgetHostSettings settings;
        WidgetHostAutostart autostart;
        WidgetReloadScheduler::Clock clock = &QDateTime::currentDateTimeUtc;
        // Opens a face's link (the desktop's URL handler by default).
        std::function<void(const QUrl&)> openLink;
        QDBusConnection bus = QDBusConnection::sessionBus();
    };

    WidgetHostController(WidgetPlugin& plugin, Options options, QObject* parent = nullptr);
    ~WidgetHostController() override;

    // Shows the remembered widgets; with none remembered, puts a first medium widget on the desktop.
    void start();

    // A new widget at `position`, else at a free place on the screen (see WidgetPlacement).
    QString addWidget(WidgetFamily family, std::optional<QPoint> position = std::nullopt);
    void editWidget(const QString& instanceID);
    void setChoice(const QString& instanceID, const WidgetChoice& choice);
    void removeWidget(const QString& instanceID);

    const QList<WidgetInstanceRecord>& instances() const { return m_records; }
    WidgetHostWindow* window(const QString& instanceID) const;
    WidgetReloadScheduler& scheduler() { return m_scheduler; }
    // The edit dialog while it is open.
    WidgetEditDialog* editDialog() const { return m_editDialog; }

Q_SIGNALS:
    // The last widget was removed: nothing is left to show.
    void lastWidgetRemoved();

public Q_SLOTS:
    // The application asks hosts to reload the timelines of a widget kind.
    void onReloadTimelines(const QString& kind);
    // Resume from suspend, a set clock or a new time zone.
    void onTimeChanged();
    // The desktop asks for less motion, or no longer does: every face, and those made later, follow.
    void setReduceMotion(bool reduce);

private:
    struct Instance;

    void showInstance(const WidgetInstanceRecord& record);
    // A free place for a new widget, beside the widget `nearID` when it names one.
    QPoint placement(WidgetFamily family, const QString& nearID) const;
    // Where a widget stands: its saved place, moved by the least distance onto the screens as they are now.
    // The saved place stays as it is, for when a larger screen comes back.
    static std::optional<QPoint> shownPlace(const WidgetInstanceRecord& record);
    // Each widget put at its shown place again, after the screens changed.
    void placeOnScreens();
    void watchScreens();
    void reload(const QStringList& instanceIDs);
    void perform(const QString& instanceID, const WidgetAction& action);
    void recordPosition(const QString& instanceID, const QPoint& position);
    // The window manager raises a widget it passes a click to, over the widgets placed after it, which then
    // cover its header: those are raised again, in the order they were placed.
    void keepPlacementOrderAbove(const QString& instanceID);
    void restack();
    void save();
    WidgetContext contextFor(const WidgetInstanceRecord& record) const;
    WidgetInstanceRecord* record(const QString& instanceID);

    WidgetPlugin& m_plugin;
    Options m_options;
    QList<WidgetInstanceRecord> m_records;
    std::map<QString, std::unique_ptr<Instance>> m_instances;
    WidgetReloadScheduler m_scheduler;
    QPointer<WidgetEditDialog> m_editDialog;
    QTimer m_saveTimer;
    QTimer m_restackTimer;
    // The earliest placed widget that may have been raised since the last restack.
    std::optional<qsizetype> m_restackAbove;
    bool m_reduceMotion = false;
};

} // namespace varnik
