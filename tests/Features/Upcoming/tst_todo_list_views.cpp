#include "Entries/EntryFixtures.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/Completed/CompletedView.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Features/Upcoming/UpcomingView.h"

#include <QtTest>

#include <algorithm>

using namespace varnik;
using namespace varnik::test;

namespace {

// One of the two panes on a store of three listed todos (A, B, C in display order) and some it leaves out.
struct Pane {
    EntryStore store;
    std::unique_ptr<QWidget> widget;
    std::function<std::optional<QUuid>()> selected;
    QList<QWidget*> rows; // top to bottom

    explicit Pane(bool completed)
        : store(completed
                    ? QStringList{"C A todo 0 c 100", "B B todo 1 c 200", "A A todo 2 c 300", "open A todo 3"}
                    : QStringList{"A A todo 0 - - 20400101", "B A todo 1 - - 20400102",
                                  "C A todo 2 - - 20400103", "note A text 4"}) {
        const EntryViewEnvironment environment{.contextSource = [this] { return store.context.get(); },
                                               .undoManager = &store.undo};
        if (completed) {
            auto* view = new CompletedView({.environment = environment});
            selected = [view] { return view->controller().selectedEntryID(); };
            widget.reset(view);
        } else {
            auto* view = new UpcomingView({.environment = environment});
            selected = [view] { return view->controller().selectedEntryID(); };
            widget.reset(view);
        }
        widget->resize(900, 600);
        widget->show();
        for (QWidget* row : widget->findChildren<QWidget*>())
            if (qobject_cast<UpcomingEntryRow*>(row) || qobject_cast<CompletedTodoRow*>(row))
                rows.append(row);
        std::sort(rows.begin(), rows.end(), [this](const QWidget* left, const QWidget* right) {
            return left->mapTo(widget.get(), QPoint()).y() < right->mapTo(widget.get(), QPoint()).y();
        });
    }

    QUuid id(const QString& label) { return store[label]->id(); }
    // Where the keys of the window go.
    QWidget* keyTarget() const { return widget->window()->focusWidget(); }
};

} // namespace

class TodoListViewTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A click on a row selects it and gives the keys to the pane, so the arrows go on from there; a click on
    // the pane outside every row drops the selection.
    void clickSelectsRowAndGivesKeysToPane_data() {
        QTest::addColumn<bool>("completed");
        QTest::newRow("Upcoming") << false;
        QTest::newRow("Completed") << true;
    }
    void clickSelectsRowAndGivesKeysToPane() {
        QFETCH(bool, completed);
        Pane pane(completed);
        QVERIFY(QTest::qWaitForWindowExposed(pane.widget.get()));
        QCOMPARE(pane.rows.size(), 3);

        QWidget* middle = pane.rows[1];
        QTest::mouseClick(middle, Qt::LeftButton, {}, QPoint(middle->width() - 4, middle->height() / 2));
        QCOMPARE(pane.selected(), std::optional(pane.id("B")));
        QCOMPARE(pane.keyTarget(), pane.widget.get());

        QTest::keyClick(pane.keyTarget(), Qt::Key_Down);
        QCOMPARE(pane.selected(), std::optional(pane.id("C")));

        QTest::mouseClick(pane.widget.get(), Qt::LeftButton, {}, QPoint(pane.widget->width() - 8, 8));
        QCOMPARE(pane.selected(), std::nullopt);
    }
};

QTEST_MAIN(TodoListViewTests)
#include "tst_todo_list_views.moc"
