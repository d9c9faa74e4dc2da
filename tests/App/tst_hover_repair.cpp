// Rows and sidebar items lose their hover look when the pointer leaves them while a menu or a modal dialog
// has it: after the menu or dialog closed and the pointer moved on, they look as they did before it came.
#include "App/HoverRepair.h"
#include "Features/Board/BoardPageScene.h"
#include "Features/Sidebar/SidebarBoardListView.h"
#include "Features/Sidebar/SidebarButtonWidget.h"
#include "Features/Sidebar/SidebarView.h"
#include "Services/BoardService.h"

#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

using namespace varnik;
using namespace varnik::test;

namespace {

// What is hovered: a part of a surface, drawn with or without its hover look.
struct Hovered {
    QWidget* window = nullptr;
    QWidget* surface = nullptr;
    QRect region; // on the surface
    QPoint away;  // a point of the window away from the region, where the pointer goes in the end
    QImage look() const { return surface->grab(region).toImage(); }
};

// How the pointer reaches a point. A menu holds the pointer while it is open: the window under it hears of
// no crossing, as window-system moves without a cursor give. A modal dialog does not, but the window it
// blocks ignores its crossings; moving the test's cursor gives those.
enum class Pointer { moves, crosses };

void pointTo(QWidget& widget, const QPoint& at, Pointer pointer) {
    if (pointer == Pointer::moves)
        QTest::mouseMove(widget.window()->windowHandle(), widget.mapTo(widget.window(), at));
    else
        QCursor::setPos(widget.mapToGlobal(at));
}

// One place at a time, in a window of its own.
struct Places {
    std::optional<BoardPageScene> board;
    EntryStore sidebarStore{{}, {"Inbox 1 0 inbox - - s", "A 2 1", "C 3 2"}};
    std::optional<SidebarView> sidebar;

    Hovered place(const QString& name) {
        if (name == QStringLiteral("board row")) {
            board.emplace(QStringList{"one A todo 0", "two A todo 1", "three A todo 2"},
                          BoardPageScene::Look{QStringLiteral("A")}, nullptr);
            board->open(QStringLiteral("A"), QSize(600, 400));
            BoardEntryRow* row = board->row(QStringLiteral("two"));
            const BoardEntryRow* other = board->row(QStringLiteral("three"));
            return {board->page.get(), row, row->rect(),
                    other->mapTo(board->page.get(), other->rect().center())};
        }
        sidebar.emplace([this]() -> ModelContext* { return sidebarStore.context.get(); });
        sidebar->setBoards(
            SidebarBoardItem::of(BoardService::activeBoards(*sidebarStore.context->fetch(BoardFetch{}))));
        sidebar->resize(220, 560);
        sidebar->show();
        (void)QTest::qWaitForWindowExposed(&*sidebar);
        // Above everything the sidebar holds.
        const QPoint away(sidebar->width() / 2, 2);
        if (name == QStringLiteral("sidebar board row")) {
            SidebarBoardListView& list = sidebar->boardList();
            return {&*sidebar, list.viewport(), list.visualRect(list.model()->index(2, 0)), away};
        }
        auto* button = sidebar->findChild<SidebarButtonWidget*>(QStringLiteral("newBoard"));
        return {&*sidebar, button, button->rect(), away};
    }
};

// A menu opened away from the pointer (as a button's menu drops below the button): the pointer goes into
// it and picks its item.
void pickFromAMenu(QWidget& window) {
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Swift"));
    menu.popup(window.mapToGlobal(QPoint(10, window.height() - 80)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QPoint item = menu.actionGeometry(menu.actions().first()).center();
    pointTo(menu, item, Pointer::moves);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, item);
    QTRY_VERIFY(!menu.isVisible());
}

// A modal dialog: the pointer goes into it and presses its button.
void answerADialog(QWidget& window) {
    QDialog dialog(&window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    pointTo(*ok, ok->rect().center(), Pointer::crosses);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    QTRY_VERIFY(!dialog.isVisible());
}

} // namespace

class HoverRepairTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theHoverLookGoesWithThePointer_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("dialog");
        for (const char* place : {"board row", "sidebar board row", "sidebar button"}) {
            QTest::addRow("%s, menu", place) << QString::fromLatin1(place) << false;
            QTest::addRow("%s, dialog", place) << QString::fromLatin1(place) << true;
        }
    }
    void theHoverLookGoesWithThePointer() {
        QFETCH(QString, place);
        QFETCH(bool, dialog);
        const HoverRepair repair;
        Places places;
        const Hovered hovered = places.place(place);
        const QImage plain = hovered.look();

        const Pointer pointer = dialog ? Pointer::crosses : Pointer::moves;
        pointTo(*hovered.surface, hovered.region.center(), pointer);
        QTRY_VERIFY2(hovered.look() != plain, "the pointer shows its hover look");

        if (dialog)
            answerADialog(*hovered.window);
        else
            pickFromAMenu(*hovered.window);
        pointTo(*hovered.window, hovered.away, pointer);
        QTRY_VERIFY2(hovered.look() == plain, "the hover look went with the pointer");
    }
};

QTEST_MAIN(HoverRepairTest)
#include "tst_hover_repair.moc"
