// The archived boards pane offscreen: an archived board's options button and menu show their symbols. With
// VARNIK_SIDEBAR_SCENES naming a folder, the open options menu is also written there as a PNG, light and
// dark (scripts/screenshots does so).

#include "App/AppTestSupport.h"
#include "App/SceneSupport.h"
#include "Features/Sidebar/ArchivedBoardsView.h"
#include "Support/DrawnSymbol.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace varnik;
using namespace varnik::test;

namespace {

const QColor destructiveRed(255, 59, 48);

struct ArchivedFixture {
    ArchivedBoardsView view{[]() -> ModelContext* { return nullptr; }};

    ArchivedFixture() {
        view.setBoards({SidebarBoardItem{.id = QUuid::createUuid(),
                                         .name = QStringLiteral("Garden"),
                                         .iconSystemName = QStringLiteral("leaf.fill"),
                                         .isArchived = true}});
    }
    QToolButton* options() const {
        return view.findChild<QToolButton*>(QStringLiteral("archivedBoardOptions"));
    }
};

} // namespace

class ArchivedBoardsViewTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionsButtonIsTheEllipsisSymbol() {
        ArchivedFixture f;
        QToolButton* options = f.options();
        QVERIFY(options);
        QVERIFY(options->text().isEmpty());
        QVERIFY(drawsSymbol(options->icon(), QStringLiteral("ellipsis.circle"),
                            f.view.palette().color(QPalette::WindowText)));
        QCOMPARE(options->accessibleName(), QStringLiteral("Options for Garden"));
    }

    void optionsMenuItemsCarryTheirSymbols_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("destructive");
        QTest::newRow("open") << "Open"
                              << "arrow.up.right" << false;
        QTest::newRow("restore") << "Restore Board"
                                 << "arrow.uturn.backward" << false;
        QTest::newRow("delete") << "Delete Board"
                                << "trash" << true;
    }
    void optionsMenuItemsCarryTheirSymbols() {
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(bool, destructive);
        ArchivedFixture f;
        QVERIFY(f.options() && f.options()->menu());
        QMenu& menu = *f.options()->menu();
        Q_EMIT menu.aboutToShow(); // filled as it opens
        const QList<QAction*> actions = menu.actions();
        const auto found = std::find_if(actions.begin(), actions.end(),
                                        [&](const QAction* action) { return action->text() == title; });
        QVERIFY(found != actions.end());
        const QColor color = destructive ? destructiveRed : menu.palette().color(QPalette::WindowText);
        QVERIFY(drawsSymbol((*found)->icon(), symbol, color));
    }

    // Last: it draws from then on in the application's style and palette.
    void scenes_data() { addAppearanceRows(); }
    void scenes() {
        QFETCH(bool, dark);
        const QString suffix = useAppearance(dark);
        ArchivedFixture f;
        f.view.resize(560, 260);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QMenu* menu = f.options()->menu();
        menu->popup(f.options()->mapToGlobal(QPoint(0, f.options()->height())));
        QVERIFY(menu->isVisible());
        QVERIFY(saveScene(f.view, "VARNIK_SIDEBAR_SCENES", QStringLiteral("archived-options-menu") + suffix,
                          {menu}, {.margin = 12, .background = QPalette::Mid}));
        menu->close();
    }
};

VARNIK_WIDGET_TEST_MAIN(ArchivedBoardsViewTests)
#include "tst_archived_boards_view.moc"
