/*
 * Runs the desktop widgets of one plug-in. The records in m_records are what is stored;
 * m_instances holds the face and window for a record's identifier. Requests from the windows
 * change a record, save the list and, where the content is affected, ask m_scheduler for a reload,
 * which comes back through reload() to fetch a timeline and show it on the face. The order of
 * m_records is also the stacking order, later widgets above earlier ones. Moves are saved after a
 * delay, other changes at once.
 */
#include "VarnikWidget/Host/WidgetHostController.h"

#include "Shared/WindowPlacement.h"
#include "VarnikWidget/Host/WidgetEditDialog.h"
#include "VarnikWidget/Host/WidgetHostBus.h"
#include "VarnikWidget/Host/WidgetHostWindow.h"
#include "VarnikWidget/Host/WidgetLinkOpener.h"
#include "VarnikWidget/Host/WidgetPlacement.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QUuid>

#include <algorithm>

namespace varnik {

Q_LOGGING_CATEGORY(logWidgetHost, "varnik.WidgetHost")

struct WidgetHostController::Instance {
    // Declared before the window, so when an Instance is destroyed whole the window goes first,
    // while the face still exists.
    std::unique_ptr<WidgetFace> face;
    std::unique_ptr<WidgetHostWindow> window;
};

namespace {

// Each move restarts this delay, so a drag ends in one write, half a second after its last step.
constexpr int saveDelayMs = 500;

// The free area of the screen that shows `near`, else of the primary screen.
QRect screenArea(const std::optional<QRect>& near) {
    const QScreen* screen = near ? QGuiApplication::screenAt(near->center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen a fixed area stands in, so placement still has something to work with.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

QList<QRect> availableScreens() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    return screens;
}

} // namespace

// The scheduler takes its clock from m_options because the parameter has been moved from by then.
// This needs m_options to be declared before m_scheduler, since members are initialised in
// declaration order.
WidgetHostController::WidgetHostController(WidgetPlugin& plugin, Options options, QObject* parent)
    : QObject(parent)
    , m_plugin(plugin)
    , m_options(std::move(options))
    , m_scheduler(m_options.clock) {
    // Before anything else: the plug-in's intents rely on what it sets up here.
    m_plugin.prepareProcess();
    if (!m_options.openLink)
        m_options.openLink = [](const QUrl& link) { WidgetLinkOpener().open(link); };
    connect(&m_scheduler, &WidgetReloadScheduler::reloadDue, this, &WidgetHostController::reload);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &WidgetHostController::save);
    // After the press or focus event has returned: a window manager may raise the window only then.
    m_restackTimer.setSingleShot(true);
    m_restackTimer.setInterval(0);
    connect(&m_restackTimer, &QTimer::timeout, this, &WidgetHostController::restack);
    if (m_options.bus.isConnected()) {
        // An empty service name accepts the signal from any sender on the bus.
        m_options.bus.connect(QString(), WidgetHostBus::reloadPath(), WidgetHostBus::reloadInterface(),
                              WidgetHostBus::reloadMember(), this, SLOT(onReloadTimelines(QString)));
    }
}

WidgetHostController::~WidgetHostController() {
    // The dialog has no parent, so destroying the controller would not take it along.
    delete m_editDialog;
    // A move still waiting for its delayed write would be lost here.
    if (m_saveTimer.isActive())
        save();
    if (m_options.bus.isConnected()) {
        m_options.bus.disconnect(QString(), WidgetHostBus::reloadPath(), WidgetHostBus::reloadInterface(),
                                 WidgetHostBus::reloadMember(), this, SLOT(onReloadTimelines(QString)));
    }
}

void WidgetHostController::start() {
    watchScreens();
    m_records = m_options.settings.load();
    // With nothing stored, one medium widget is added; addWidget also saves it and installs the
    // autostart file.
    if (m_records.isEmpty()) {
        addWidget(WidgetFamily::systemMedium);
        return;
    }
    // A widget remembered without a place gets a free one, as a new widget does, so the next widget is
    // placed knowing where it stands.
    bool placed = false;
    for (WidgetInstanceRecord& record : m_records) {
        if (!record.position) {
            record.position = placement(record.family, {});
            placed = true;
        }
        showInstance(record);
    }
    if (placed)
        save();
}

// Where a widget goes on the present screens, leaving the record itself unchanged. A widget 300
// wide saved at x 2000 on a screen now gone, with only a primary area from 0 to 1920 left, is
// shown at 1620; once the screen is back, the saved 2000 applies again.
std::optional<QPoint> WidgetHostController::shownPlace(const WidgetInstanceRecord& record) {
    if (!record.position)
        return std::nullopt;
    const QList<QRect> screens = availableScreens();
    if (screens.isEmpty())
        return record.position;
    // Empty margins: the saved position and the family's size are taken as the whole frame.
    const QRect saved(*record.position, WidgetFamilies::size(record.family));
    return WindowPlacement::onScreen(saved, {}, screens, screenArea({})).topLeft();
}

// Works from the saved places, not the current ones, so widgets pushed aside by a lost screen can
// return. Windows already in place are left alone, and a record whose face could not be made has
// no window to move.
void WidgetHostController::placeOnScreens() {
    for (const WidgetInstanceRecord& record : std::as_const(m_records)) {
        WidgetHostWindow* shown = window(record.id);
        if (const auto place = shownPlace(record); shown && place && shown->pos() != *place)
            shown->place(*place);
    }
}

void WidgetHostController::watchScreens() {
    const auto watch = [this](const QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &WidgetHostController::placeOnScreens);
    };
    for (const QScreen* screen : QGuiApplication::screens())
        watch(screen);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, [this, watch](const QScreen* screen) {
            watch(screen);
            // The new screen may be the one that saved places lie on.
            placeOnScreens();
        });
        // Once the screen has left the list.
        connect(app, &QGuiApplication::screenRemoved, this, &WidgetHostController::placeOnScreens,
                Qt::QueuedConnection);
    }
}

WidgetContext WidgetHostController::contextFor(const WidgetInstanceRecord& record) const {
    return {.family = record.family, .isPreview = false};
}

// The pointer goes into m_records, so it holds only until a record is added or removed. Null when
// the identifier is unknown, which callers use to ignore late requests for a removed widget.
WidgetInstanceRecord* WidgetHostController::record(const QString& instanceID) {
    for (WidgetInstanceRecord& record : m_records) {
        if (record.id == instanceID)
            return &record;
    }
    return nullptr;
}

WidgetHostWindow* WidgetHostController::window(const QString& instanceID) const {
    const auto found = m_instances.find(instanceID);
    return found == m_instances.end() ? nullptr : found->second->window.get();
}

void WidgetHostController::setReduceMotion(bool reduce) {
    // Kept for faces made later, which get it in showInstance.
    m_reduceMotion = reduce;
    for (const auto& [id, instance] : m_instances)
        instance->face->setReduceMotion(reduce);
}

void WidgetHostController::showInstance(const WidgetInstanceRecord& record) {
    auto instance = std::make_unique<Instance>();
    instance->face = m_plugin.makeFace(record.family);
    auto* view = instance->face ? qobject_cast<QWidget*>(instance->face->view()) : nullptr;
    // Without a usable view the record stays in the list, but there is no instance; the other
    // methods cope with a missing window.
    if (!view) {
        qCWarning(logWidgetHost, "The widget plug-in made no face");
        return;
    }
    // A copy, because the callbacks below outlive the reference, whose record may move in memory
    // as the list grows.
    const QString id = record.id;
    instance->face->onAction = [this, id](const WidgetAction& action) { perform(id, action); };
    instance->face->onOpenLink = [this](const QUrl& link) { m_options.openLink(link); };
    instance->face->setReduceMotion(m_reduceMotion);
    // Something to show at once; the real timeline follows within this turn of the event loop.
    instance->face->show(m_plugin.placeholder(contextFor(record)));

    instance->window = std::make_unique<WidgetHostWindow>(id, record.family, view);
    WidgetHostWindow* window = instance->window.get();
    // Placed before the moved signal is connected, so a place adjusted to the present screens is
    // not recorded by this call over the saved one.
    if (const auto shown = shownPlace(record))
        window->place(*shown);
    connect(window, &WidgetHostWindow::addRequested, this,
            [this, id](WidgetFamily family) { addWidget(family, placement(family, id)); });
    connect(window, &WidgetHostWindow::editRequested, this, &WidgetHostController::editWidget);
    // Queued, so that the window has returned from its own signal before removeWidget takes it
    // apart.
    connect(window, &WidgetHostWindow::removeRequested, this, &WidgetHostController::removeWidget,
            Qt::QueuedConnection);
    connect(window, &WidgetHostWindow::moved, this, &WidgetHostController::recordPosition);
    connect(window, &WidgetHostWindow::mayHaveBeenRaised, this,
            &WidgetHostController::keepPlacementOrderAbove);
    window->show();
    // Stored before the reload is requested: reload() skips identifiers without an instance.
    m_instances[id] = std::move(instance);
    m_scheduler.requestReload(id);
}

QString WidgetHostController::addWidget(WidgetFamily family, std::optional<QPoint> position) {
    // Read before the record is appended; the first widget is what installs the autostart file.
    const bool first = m_records.isEmpty();
    WidgetInstanceRecord record;
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.family = family;
    record.position = position ? *position : placement(family, {});
    m_records.append(record);
    showInstance(record);
    save();
    if (first) {
        if (const Status installed = m_options.autostart.install(); !installed)
            qCWarning(logWidgetHost, "Could not write the autostart file: %s",
                      qUtf8Printable(installed.error().errorDescription()));
    }
    return record.id;
}

// Finds a free place among the widgets as they are shown now, not as saved. With an empty or
// unknown nearID there is no neighbour, and the primary screen is used.
QPoint WidgetHostController::placement(WidgetFamily family, const QString& nearID) const {
    QList<QRect> others;
    std::optional<QRect> near;
    for (const WidgetInstanceRecord& placed : m_records) {
        if (!placed.position)
            continue;
        // Dereferencing is valid here: shownPlace is empty only for a record without a position,
        // and those were skipped.
        others.append(QRect(*shownPlace(placed), WidgetFamilies::size(placed.family)));
        if (placed.id == nearID)
            near = others.constLast();
    }
    return WidgetPlacement::position(screenArea(near), others, WidgetFamilies::size(family), near);
}

void WidgetHostController::editWidget(const QString& instanceID) {
    const WidgetInstanceRecord* current = record(instanceID);
    if (!current)
        return;
    if (m_editDialog)
        m_editDialog->close();
    // A window of its own: as a child of a widget kept below the others it could open hidden behind them.
    auto* dialog = new WidgetEditDialog(instanceID, m_plugin, current->configuration);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (const WidgetHostWindow* widget = window(instanceID))
        dialog->move(widget->pos());
    connect(dialog, &WidgetEditDialog::choiceAccepted, this, &WidgetHostController::setChoice);
    m_editDialog = dialog;
    // Returns at once; a new choice arrives later through setChoice.
    dialog->open();
}

void WidgetHostController::setChoice(const QString& instanceID, const WidgetChoice& choice) {
    WidgetInstanceRecord* changed = record(instanceID);
    // The widget may have been removed while its dialog was open.
    if (!changed)
        return;
    changed->configuration.choice = choice;
    save();
    m_scheduler.requestReload(instanceID);
}

void WidgetHostController::removeWidget(const QString& instanceID) {
    const auto removed =
        std::remove_if(m_records.begin(), m_records.end(),
                       [&](const WidgetInstanceRecord& record) { return record.id == instanceID; });
    // A second removal request for the same widget stops here, so the autostart file and
    // lastWidgetRemoved are not handled twice.
    if (removed == m_records.end())
        return;
    m_records.erase(removed, m_records.end());
    m_scheduler.remove(instanceID);
    if (const auto found = m_instances.find(instanceID); found != m_instances.end()) {
        // The window may be inside its own event: it goes once that has returned.
        Instance* instance = found->second.release();
        // Ownership was released from the map first, as erasing would otherwise destroy the window
        // at once. For the same reason the window is released from the instance before the
        // instance, and with it the face, is deleted.
        m_instances.erase(found);
        instance->window->hide();
        instance->window.release()->deleteLater();
        delete instance;
    }
    save();
    if (m_records.isEmpty()) {
        if (const Status removedFile = m_options.autostart.remove(); !removedFile)
            qCWarning(logWidgetHost, "Could not remove the autostart file: %s",
                      qUtf8Printable(removedFile.error().errorDescription()));
        Q_EMIT lastWidgetRemoved();
    }
}

void WidgetHostController::onReloadTimelines(const QString& kind) {
    // An empty kind addresses widgets of every kind.
    if (kind.isEmpty() || kind == m_plugin.kind())
        m_scheduler.requestReloadAll();
}

void WidgetHostController::onTimeChanged() {
    // Timelines and reload dates worked out before the time jumped may no longer hold.
    m_scheduler.requestReloadAll();
}

void WidgetHostController::reload(const QStringList& instanceIDs) {
    qCInfo(logWidgetHost, "Reloading %lld widget timelines", static_cast<long long>(instanceIDs.size()));
    for (const QString& id : instanceIDs) {
        const WidgetInstanceRecord* current = record(id);
        const auto found = m_instances.find(id);
        // A widget can be removed between its request and this call.
        if (!current || found == m_instances.end())
            continue;
        const WidgetTimeline timeline = m_plugin.timeline(current->configuration, contextFor(*current));
        found->second->face->show(timeline.entry);
        // Hands over the next date with each timeline, which keeps the widget reloading without
        // outside requests.
        m_scheduler.setReloadDate(id, timeline.reloadAfter);
    }
}

void WidgetHostController::perform(const QString& instanceID, const WidgetAction& action) {
    // The plug-in may report back after the controller is gone; the guarded pointer is null then
    // and the result is dropped.
    QPointer<WidgetHostController> self(this);
    m_plugin.perform(action, [self, instanceID](bool succeeded) {
        if (!self)
            return;
        if (!succeeded)
            qCWarning(logWidgetHost, "A widget action did not complete");
        // Shows the outcome either way: the completed row goes, or the row comes back unchecked.
        self->m_scheduler.requestReload(instanceID);
    });
}

void WidgetHostController::recordPosition(const QString& instanceID, const QPoint& position) {
    WidgetInstanceRecord* moved = record(instanceID);
    // A record without a position differs from any point, so its first move is recorded; a
    // repeated position causes no write.
    if (!moved || moved->position == position)
        return;
    moved->position = position;
    m_saveTimer.start();
}

void WidgetHostController::keepPlacementOrderAbove(const QString& instanceID) {
    const WidgetInstanceRecord* placed = record(instanceID);
    if (!placed)
        return;
    const qsizetype index = placed - m_records.data();
    // Several widgets may be raised before the timer fires; the lowest index covers them all.
    // After raises at 3 and then 1 it holds 1, and restack raises 2, 3 and the rest.
    m_restackAbove = std::min(index, m_restackAbove.value_or(index));
    m_restackTimer.start();
}

void WidgetHostController::restack() {
    if (!m_restackAbove)
        return;
    const qsizetype from = *m_restackAbove + 1;
    // Cleared before raising, so a request that comes in during the loop is kept for another run.
    m_restackAbove.reset();
    // Raising in list order leaves the last record on top. The size is read now, as widgets may
    // have been removed since the request.
    for (qsizetype index = from; index < m_records.size(); ++index) {
        if (WidgetHostWindow* later = window(m_records[index].id))
            later->raise();
    }
}

void WidgetHostController::save() {
    // This write includes any moved positions, so the delayed one is no longer needed.
    m_saveTimer.stop();
    if (const Status saved = m_options.settings.save(m_records); !saved)
        qCWarning(logWidgetHost, "Could not save the widgets: %s",
                  qUtf8Printable(saved.error().errorDescription()));
}

} // namespace varnik
