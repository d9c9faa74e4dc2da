// The widget host: its instances, its settings file and when it asks the plug-in for timelines.

#include "App/AppTestSupport.h"
#include "Services/WidgetRefreshService.h"
#include "Support/ForeignFile.h"
#include "VarnikWidget/FakeWidgetPlugin.h"
#include "VarnikWidget/Host/WidgetEditDialog.h"
#include "VarnikWidget/Host/WidgetHostController.h"
#include "VarnikWidget/Host/WidgetHostWindow.h"
#include "VarnikWidget/Host/WidgetPlacement.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

namespace {

QDateTime fakeNow;

QDateTime fakeClock() {
    return fakeNow;
}

} // namespace

class WidgetHostTests : public QObject {
    Q_OBJECT

    struct Host {
        QString folder = homePath(QStringLiteral("host-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
        FakeWidgetPlugin plugin;
        QList<QUrl> opened;
        std::unique_ptr<WidgetHostController> controller;

        explicit Host(QDBusConnection bus = QDBusConnection(QString())) {
            QDir().mkpath(folder);
            WidgetHostController::Options options{
                .settings = WidgetHostSettings(settingsPath()),
                .autostart = WidgetHostAutostart(autostartPath(), QStringLiteral("/usr/bin/true")),
                .clock = &fakeClock,
                .openLink = [this](const QUrl& link) { opened << link; },
                .bus = bus,
            };
            controller = std::make_unique<WidgetHostController>(plugin, std::move(options));
        }
        QString settingsPath() const { return folder + QStringLiteral("/widget-host.json"); }
        QString autostartPath() const {
            return folder + QStringLiteral("/autostart/varnik-widget-host.desktop");
        }
        // Lets queued reloads run.
        void settle() {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
    };

private Q_SLOTS:
    void init() { fakeNow = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC); }

    void theProcessIsPreparedBeforeAnythingElse() {
        Host host;
        QCOMPARE(host.plugin.calls, QStringList{QStringLiteral("prepareProcess")});
    }

    void aFirstStartPutsOneWidgetUpAndRegistersAutostart() {
        Host host;
        QVERIFY(!QFile::exists(host.autostartPath()));
        host.controller->start();
        QCOMPARE(host.controller->instances().size(), 1);
        QCOMPARE(host.controller->instances().first().family, WidgetFamily::systemMedium);
        QVERIFY(QFile::exists(host.autostartPath()));
        QVERIFY(QFile(host.autostartPath()).open(QIODevice::ReadOnly));
        host.settle();
        QCOMPARE(host.plugin.count(QStringLiteral("timeline systemMedium inbox")), 1);
        QCOMPARE(host.plugin.faces.first()->shown, QStringLiteral("timeline 1"));
        const WidgetHostWindow* window = host.controller->window(host.controller->instances().first().id);
        QVERIFY(window);
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    }

    // The desktop's wish for less motion reaches every face, and the faces made afterwards.
    void facesFollowReduceMotion() {
        Host host;
        host.controller->start();
        QVERIFY(!host.plugin.faces.first()->reducesMotion);
        host.controller->setReduceMotion(true);
        QVERIFY(host.plugin.faces.first()->reducesMotion);
        host.controller->addWidget(WidgetFamily::systemSmall, QPoint(10, 10));
        QCOMPARE(host.plugin.faces.size(), 2);
        QVERIFY(host.plugin.faces.last()->reducesMotion);
        host.controller->setReduceMotion(false);
        QVERIFY(!host.plugin.faces.first()->reducesMotion && !host.plugin.faces.last()->reducesMotion);
    }

    void instancesComeBackFromTheSettingsFile() {
        QList<WidgetInstanceRecord> saved;
        {
            Host host;
            host.controller->start();
            const QString id = host.controller->addWidget(WidgetFamily::systemLarge, QPoint(40, 50));
            host.controller->setChoice(id, {QStringLiteral("B0A4D"), QStringLiteral("Work")});
            saved = host.controller->instances();
            // A second host over the same file.
            FakeWidgetPlugin plugin;
            WidgetHostController again(plugin, {.settings = WidgetHostSettings(host.settingsPath()),
                                                .autostart = WidgetHostAutostart(host.autostartPath()),
                                                .clock = &fakeClock,
                                                .openLink = {},
                                                .bus = QDBusConnection(QString())});
            again.start();
            QCOMPARE(again.instances(), saved);
            host.settle();
            QCOMPARE(plugin.count(QStringLiteral("timeline systemLarge B0A4D")), 1);
        }
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.last().position, std::optional<QPoint>(QPoint(40, 50)));
    }

    void aCorruptSettingsFileIsKeptAside() {
        Host host;
        QFile file(host.settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"version\": 1, \"widgets\": [");
        file.close();
        host.controller->start();
        // The host starts afresh with one widget; the unreadable file is still there under another name.
        QCOMPARE(host.controller->instances().size(), 1);
        const QStringList aside =
            QDir(host.folder).entryList({QStringLiteral("widget-host.json.broken-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(host.folder + QLatin1Char('/') + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{\"version\": 1, \"widgets\": ["));
    }

    // A pipe, a device or a link in place of the settings never stalls the host: set aside, and it starts
    // afresh.
    void somethingElseInPlaceOfTheSettingsIsSetAside_data() {
        ForeignFile::addColumn();
        ForeignFile::addRows();
    }
    void somethingElseInPlaceOfTheSettingsIsSetAside() {
        QFETCH(int, kind);
        Host host;
        WidgetInstanceRecord large;
        large.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        large.family = WidgetFamily::systemLarge;
        ForeignFile foreign(ForeignFile::Kind(kind), host.settingsPath(),
                            WidgetHostSettings::encode({large}));
        host.controller->start();
        QVERIFY(!foreign.pipeWasOpened());
        QCOMPARE(host.controller->instances().size(), 1);
        QCOMPARE(host.controller->instances().first().family, WidgetFamily::systemMedium);
        const QStringList aside = foreign.keptAside();
        QCOMPARE(aside.size(), 1);
        QVERIFY2(foreign.isWhatWasPut(aside.front()), qPrintable(aside.front()));
    }

    void settingsDecoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records"); // -1: not a settings document
        QTest::newRow("not JSON") << QByteArray("widgets") << -1;
        QTest::newRow("an array") << QByteArray("[]") << -1;
        QTest::newRow("another version") << QByteArray(R"({"version":2,"widgets":[]})") << -1;
        QTest::newRow("empty") << QByteArray(R"({"version":1,"widgets":[]})") << 0;
        QTest::newRow("unknown family and bad id skipped")
            << QByteArray(
                   R"({"version":1,"widgets":[{"id":"6f1c2a8e-0b9e-4a43-9c39-1f2a3b4c5d6e","family":"systemSmall"},)"
                   R"({"id":"2f1c2a8e-0b9e-4a43-9c39-1f2a3b4c5d6e","family":"huge"},{"id":"x","family":"systemSmall"}]})")
            << 1;
        QTest::newRow("duplicate id once")
            << QByteArray(
                   R"({"version":1,"widgets":[{"id":"6f1c2a8e-0b9e-4a43-9c39-1f2a3b4c5d6e","family":"systemSmall"},)"
                   R"({"id":"6f1c2a8e-0b9e-4a43-9c39-1f2a3b4c5d6e","family":"systemLarge"}]})")
            << 1;
    }
    void settingsDecoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        const auto decoded = WidgetHostSettings::decode(bytes);
        QCOMPARE(decoded ? int(decoded->size()) : -1, records);
    }

    void eachTimelineReloadsAtItsDate() {
        Host host;
        host.plugin.reloadAfter = fakeNow.addSecs(10);
        host.controller->start();
        host.settle();
        QCOMPARE(host.plugin.timelines, 1);
        QVERIFY(host.controller->scheduler().pendingWaitMs() > 9'000);
        QVERIFY(host.controller->scheduler().pendingWaitMs() <= 10'001);

        fakeNow = fakeNow.addSecs(5);
        host.controller->scheduler().checkDue();
        host.settle();
        QCOMPARE(host.plugin.timelines, 1);

        host.plugin.reloadAfter = fakeNow.addDays(2);
        fakeNow = fakeNow.addSecs(5);
        host.controller->scheduler().checkDue();
        host.settle();
        QCOMPARE(host.plugin.timelines, 2);
        // A far reload date is still checked at least once a minute.
        QCOMPARE(host.controller->scheduler().pendingWaitMs(), WidgetReloadScheduler::longestWaitMs);
    }

    void reloadRequestsAreCoalesced() {
        Host host;
        host.plugin.reloadAfter = fakeNow.addDays(1);
        host.controller->start();
        host.controller->addWidget(WidgetFamily::systemSmall);
        host.settle();
        QCOMPARE(host.plugin.timelines, 2);

        host.controller->onReloadTimelines(QStringLiteral("Varnik.BoardTodos"));
        host.controller->onReloadTimelines(QStringLiteral("Varnik.BoardTodos"));
        host.controller->onTimeChanged();
        host.controller->onReloadTimelines(QStringLiteral("Someone.Else"));
        host.settle();
        QCOMPARE(host.plugin.timelines, 4); // once more for each of the two widgets

        host.controller->onReloadTimelines(QStringLiteral("Someone.Else"));
        host.settle();
        QCOMPARE(host.plugin.timelines, 4);
    }

    void theApplicationsBroadcastReachesTheHost() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            VARNIK_SKIP_WITHOUT_FACILITY("no session bus");
        Host host(bus);
        host.plugin.reloadAfter = fakeNow.addDays(1);
        host.controller->start();
        host.settle();
        QCOMPARE(host.plugin.timelines, 1);
        WidgetRefreshService::reloadTodoWidgets();
        WidgetRefreshService::reloadTodoWidgets();
        QTRY_VERIFY(host.plugin.timelines >= 2);
        // Requests are merged per turn of the event loop; a busy bus may hand the second signal over a turn
        // later, but never more reloads than signals.
        QTest::qWait(100);
        QVERIFY2(host.plugin.timelines <= 3, qPrintable(QString::number(host.plugin.timelines)));
    }

    void aToggleRunsTheIntentThenReloads() {
        Host host;
        host.plugin.reloadAfter = fakeNow.addDays(1);
        host.controller->start();
        host.settle();
        host.plugin.calls.clear();
        host.plugin.faces.first()->onAction({QStringLiteral("CompleteTodoIntent"), QStringLiteral("ABC")});
        QCOMPARE(host.plugin.calls, QStringList{QStringLiteral("perform CompleteTodoIntent ABC")});
        host.settle();
        QCOMPARE(host.plugin.calls.size(), 2);
        QVERIFY(host.plugin.calls.last().startsWith(QStringLiteral("timeline")));
    }

    void aClickOpensTheFacesLink() {
        Host host;
        host.controller->start();
        host.plugin.faces.first()->onOpenLink(QUrl(QStringLiteral("varnik://board/inbox")));
        QCOMPARE(host.opened, QList<QUrl>{QUrl(QStringLiteral("varnik://board/inbox"))});
    }

    void editingOffersTheSuggestedBoards() {
        Host host;
        host.plugin.choices = QList<WidgetChoice>{{QStringLiteral("I"), QStringLiteral("Inbox")},
                                                  {QStringLiteral("W"), QStringLiteral("Work")}};
        host.controller->start();
        const QString id = host.controller->instances().first().id;
        host.controller->editWidget(id);
        WidgetEditDialog* dialog = host.controller->editDialog();
        QVERIFY(dialog);
        auto* boards = dialog->findChild<QComboBox*>();
        QCOMPARE(boards->count(), 2);
        boards->setCurrentIndex(1);
        dialog->accept();
        QCOMPARE(host.controller->instances().first().configuration.choice,
                 std::optional<WidgetChoice>(WidgetChoice{QStringLiteral("W"), QStringLiteral("Work")}));
        host.settle();
        QCOMPARE(host.plugin.count(QStringLiteral("timeline systemMedium W")), 1);
        QVERIFY(WidgetHostSettings(host.settingsPath()).load() == host.controller->instances());
    }

    // The dialog opens on the board the widget shows, and OK without another choice keeps the configuration:
    // no choice goes on following the default, a chosen board stays, and one that is gone is not replaced.
    void editingOpensOnWhatTheWidgetShows_data() {
        QTest::addColumn<QString>("storedID");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no board chosen: the default") << QString() << QStringLiteral("Inbox");
        QTest::newRow("a chosen board") << QStringLiteral("W") << QStringLiteral("Work");
        QTest::newRow("a board that is gone: none") << QStringLiteral("X") << QString();
    }
    void editingOpensOnWhatTheWidgetShows() {
        QFETCH(QString, storedID);
        QFETCH(QString, shown);
        Host host;
        // The default is not the first board offered.
        host.plugin.choices = QList<WidgetChoice>{{QStringLiteral("H"), QStringLiteral("Home")},
                                                  {QStringLiteral("I"), QStringLiteral("Inbox")},
                                                  {QStringLiteral("W"), QStringLiteral("Work")}};
        host.plugin.defaultChoiceID = QStringLiteral("I");
        host.controller->start();
        const QString id = host.controller->instances().first().id;
        if (!storedID.isEmpty())
            host.controller->setChoice(id, {storedID, QStringLiteral("Stored")});
        const WidgetConfiguration before = host.controller->instances().first().configuration;

        host.controller->editWidget(id);
        WidgetEditDialog* dialog = host.controller->editDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QComboBox*>()->currentText(), shown);
        dialog->accept();
        QCOMPARE(host.controller->instances().first().configuration, before);
    }

    // A board named with one word of 250 letters: the chooser shows it cut with "…", whole in its tooltip,
    // and neither the dialog nor its open list grows past half the screen.
    void aLongBoardNameIsCutInTheChooser() {
        const QString name = QStringLiteral("Householdfinancesandquarterlyplanning").repeated(7).left(250);
        WidgetEditDialog dialog(QStringLiteral("widget"), QList<WidgetChoice>{{QStringLiteral("L"), name}},
                                QStringLiteral("L"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* boards = dialog.findChild<QComboBox*>();
        QVERIFY(boards->currentText().endsWith(QChar(0x2026)));
        QCOMPARE(boards->itemData(0, Qt::ToolTipRole).toString(), name);
        const int half = dialog.screen()->availableGeometry().width() / 2;
        QVERIFY2(dialog.width() <= half, qPrintable(QString::number(dialog.width())));
        boards->showPopup();
        QTRY_VERIFY(boards->view()->window()->isVisible());
        QVERIFY2(boards->view()->window()->width() <= half,
                 qPrintable(QString::number(boards->view()->window()->width())));
        boards->hidePopup();
    }

    // Widgets added from a widget's menu lie wholly on the screen, each beside the others or, once the top
    // row is full, below their headers: never on a header.
    void addedWidgetsLieOnTheScreenBesideTheOthers() {
        Host host;
        host.controller->start();
        WidgetHostWindow* first = host.controller->window(host.controller->instances().first().id);
        for (const WidgetFamily family :
             {WidgetFamily::systemMedium, WidgetFamily::systemSmall, WidgetFamily::systemSmall})
            Q_EMIT first->addRequested(family);
        QCOMPARE(host.controller->instances().size(), 4);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QList<QRect> frames;
        for (const WidgetInstanceRecord& record : host.controller->instances()) {
            QVERIFY(record.position);
            const QRect frame(*record.position, WidgetFamilies::size(record.family));
            QVERIFY2(
                screen.contains(frame),
                qPrintable(
                    QStringLiteral("a widget at %1,%2 leaves the screen").arg(frame.x()).arg(frame.y())));
            for (const QRect& other : std::as_const(frames)) {
                const QRect header(other.topLeft(), QSize(other.width(), WidgetPlacement::headerHeight));
                QVERIFY2(!header.intersects(frame),
                         qPrintable(QStringLiteral("a widget at %1,%2 covers the header of another")
                                        .arg(frame.x())
                                        .arg(frame.y())));
            }
            frames.append(frame);
            QCOMPARE(host.controller->window(record.id)->pos(), frame.topLeft());
        }
    }

    // Every way a widget gets its place. While the window manager takes a window into its frame, the
    // toolkit may report the frame's passing place (here the screen's corner) and never correct it: the
    // widget still stands, and stays recorded, where it was placed, and the next widget goes beside it. A
    // move once the widget is on the screen is where it really went, and is recorded.
    void aWidgetStandsWhereItWasPlaced_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("movedOnScreen");
        QTest::newRow("first widget") << QStringLiteral("first") << false;
        QTest::newRow("restored at start") << QStringLiteral("restored") << false;
        QTest::newRow("restored without a place") << QStringLiteral("unplaced") << false;
        QTest::newRow("added by the application") << QStringLiteral("app") << false;
        QTest::newRow("added from a widget's menu") << QStringLiteral("menu") << false;
        QTest::newRow("moved once on the screen") << QStringLiteral("menu") << true;
    }

    void aWidgetStandsWhereItWasPlaced() {
        QFETCH(QString, how);
        QFETCH(bool, movedOnScreen);
        Host host;
        if (how == QLatin1String("restored") || how == QLatin1String("unplaced")) {
            WidgetInstanceRecord saved{.id = QUuid::createUuid().toString(QUuid::WithoutBraces)};
            if (how == QLatin1String("restored"))
                saved.position = QPoint(300, 200);
            QVERIFY(WidgetHostSettings(host.settingsPath()).save({saved}));
        }
        host.controller->start();
        if (how == QLatin1String("app") || how == QLatin1String("menu")) {
            host.settle();
            if (how == QLatin1String("app"))
                host.controller->addWidget(WidgetFamily::systemLarge);
            else
                Q_EMIT host.controller->window(host.controller->instances().first().id)
                    ->addRequested(WidgetFamily::systemLarge);
        }
        const WidgetInstanceRecord placed = host.controller->instances().constLast();
        QVERIFY(placed.position);
        WidgetHostWindow* window = host.controller->window(placed.id);
        const QPoint elsewhere(0, 0);
        QVERIFY(*placed.position != elsewhere);
        if (movedOnScreen)
            host.settle();
        window->move(elsewhere);
        host.settle();
        const QPoint expected = movedOnScreen ? elsewhere : *placed.position;
        QCOMPARE(window->pos(), expected);
        QCOMPARE(host.controller->instances().constLast().position, std::optional<QPoint>(expected));

        // The next widget goes beside the others where they stand, over none of their headers.
        Q_EMIT window->addRequested(WidgetFamily::systemExtraLarge);
        host.settle();
        QList<QRect> frames;
        for (const WidgetInstanceRecord& record : host.controller->instances())
            frames.append(host.controller->window(record.id)->geometry());
        const QRect added = frames.takeLast();
        for (const QRect& other : std::as_const(frames)) {
            const QRect header(other.topLeft(), QSize(other.width(), WidgetPlacement::headerHeight));
            QVERIFY2(
                !header.intersects(added),
                qPrintable(QStringLiteral("the new widget at %1,%2 covers the header of a widget at %3,%4")
                               .arg(added.x())
                               .arg(added.y())
                               .arg(other.x())
                               .arg(other.y())));
        }
    }

    // A widget saved on a larger screen comes back whole on the screen it opens on, moved in by the least
    // distance, so a person can see and right-click it; its saved place stays for when that screen is back,
    // and the next widget goes beside where it stands.
    void aWidgetSavedPastTheScreenComesBackWhole_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QPoint>("shown");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize medium = WidgetFamilies::size(WidgetFamily::systemMedium);
        const QSize large = WidgetFamilies::size(WidgetFamily::systemLarge);
        const int lastX = screen.x() + screen.width() - medium.width();
        QTest::newRow("on the screen: where it was")
            << QStringLiteral("systemMedium") << screen.topLeft() + QPoint(20, 30)
            << screen.topLeft() + QPoint(20, 30);
        QTest::newRow("279 px past the right edge")
            << QStringLiteral("systemMedium") << QPoint(lastX + 279, screen.y() + 40)
            << QPoint(lastX, screen.y() + 40);
        QTest::newRow("17 px in sight, its header above the screen")
            << QStringLiteral("systemLarge") << QPoint(screen.x() + 10, screen.y() + 17 - large.height())
            << QPoint(screen.x() + 10, screen.y());
        QTest::newRow("17 px in sight below the screen")
            << QStringLiteral("systemLarge") << QPoint(screen.x() + 10, screen.y() + screen.height() - 17)
            << QPoint(screen.x() + 10, screen.y() + screen.height() - large.height());
        QTest::newRow("wholly off the screen, past its corner")
            << QStringLiteral("systemMedium") << screen.bottomRight() + QPoint(300, 200)
            << QPoint(lastX, screen.y() + screen.height() - medium.height());
        QTest::newRow("wholly off the screen, before its corner")
            << QStringLiteral("systemMedium") << screen.topLeft() - QPoint(900, 700) << screen.topLeft();
    }

    void aWidgetSavedPastTheScreenComesBackWhole() {
        QFETCH(QString, family);
        QFETCH(QPoint, saved);
        QFETCH(QPoint, shown);
        Host host;
        const WidgetInstanceRecord record{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                          .family = *WidgetFamilies::fromName(family),
                                          .position = saved};
        QVERIFY(WidgetHostSettings(host.settingsPath()).save({record}));
        host.controller->start();
        host.settle();
        WidgetHostWindow* window = host.controller->window(record.id);
        QVERIFY(window);
        QCOMPARE(window->pos(), shown);
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(window->geometry()));
        QCOMPARE(host.controller->instances().constFirst().position, std::optional<QPoint>(saved));
        Q_EMIT window->addRequested(WidgetFamily::systemSmall);
        host.settle();
        const WidgetInstanceRecord added = host.controller->instances().constLast();
        const QRect header(shown, QSize(window->width(), WidgetPlacement::headerHeight));
        QVERIFY2(!header.intersects(host.controller->window(added.id)->geometry()),
                 "the next widget covers the header of the one brought onto the screen");
        host.controller.reset(); // saves at once
        const auto kept = WidgetHostSettings(host.settingsPath()).load();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.constFirst().position, std::optional<QPoint>(saved));
    }

    void editingWithoutAStoreSaysWhy() {
        Host host;
        host.plugin.choices = Error(QStringLiteral("test"), 1, QStringLiteral("The store is not ready."));
        host.controller->start();
        host.controller->editWidget(host.controller->instances().first().id);
        WidgetEditDialog* dialog = host.controller->editDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->findChild<QComboBox*>()->isEnabled());
        QVERIFY(!dialog->selectedChoice());
    }

    void removingTheLastWidgetRemovesAutostart() {
        Host host;
        host.controller->start();
        const QString second = host.controller->addWidget(WidgetFamily::systemSmall);
        QSignalSpy last(host.controller.get(), &WidgetHostController::lastWidgetRemoved);
        host.controller->removeWidget(second);
        QVERIFY(QFile::exists(host.autostartPath()));
        QCOMPARE(last.count(), 0);
        host.controller->removeWidget(host.controller->instances().first().id);
        QVERIFY(!QFile::exists(host.autostartPath()));
        QCOMPARE(last.count(), 1);
        QVERIFY(WidgetHostSettings(host.settingsPath()).load().isEmpty());
        QVERIFY(QFile::exists(host.settingsPath()));
    }

    void windowFlagsPerSession() {
        QVERIFY(WidgetHostWindow::flagsFor(QStringLiteral("xcb")) & Qt::WindowStaysOnBottomHint);
        QVERIFY(!(WidgetHostWindow::flagsFor(QStringLiteral("wayland")) & Qt::WindowStaysOnBottomHint));
        QVERIFY(WidgetHostWindow::flagsFor(QStringLiteral("wayland")) & Qt::FramelessWindowHint);
    }
};

VARNIK_WIDGET_TEST_MAIN(WidgetHostTests)
#include "tst_widget_host.moc"
