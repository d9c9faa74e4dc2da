#include "App/AppTestSupport.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/LeavingRowView.h"
#include "Shared/ListMotion.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <numeric>

using namespace varnik;

namespace {

constexpr int rowHeight = 30;

class FixedRow final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {100, height}; }
    int height = rowHeight;
    QList<int> widths; // every width the row was given, in order

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        widths.append(width());
    }
};

// A list of fixed-height rows named by number, shown in a scroll area; the rows in `fading` leave with
// their transition.
struct ListFixture {
    QScrollArea scroll;
    BoardEntryListView* list = new BoardEntryListView(scroll);
    QList<QUuid> keys;
    QSet<QUuid> fading;

    explicit ListFixture(int count) {
        for (int i = 0; i < count; ++i)
            keys.append(QUuid::createUuid());
        list->buildWidget = [this](const QUuid& key) {
            auto* row = new FixedRow(list);
            row->setObjectName(QString::number(keys.indexOf(key)));
            return row;
        };
        list->leavesWithTransition = [this](const QUuid& key) { return fading.contains(key); };
        scroll.setWidgetResizable(true);
        scroll.setWidget(list);
        scroll.resize(300, 400);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        show({0, 1, 2, 3});
    }
    void show(const QList<int>& rows) {
        QList<BoardEntryListView::Slot> slots;
        for (const int row : rows)
            slots.append({keys.at(row)});
        list->setSlots(slots);
    }
    int top(int row) const { return list->widget(keys.at(row))->y(); }
    QList<LeavingRowView*> leaving() const {
        QList<LeavingRowView*> views;
        for (LeavingRowView* view : list->findChildren<LeavingRowView*>()) {
            if (view->isVisible())
                views.append(view);
        }
        return views;
    }
};

} // namespace

class BoardEntryListViewTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A row that leaves with its transition keeps its place at first, takes no clicks, and gives its height
    // back as it goes; any other row's place closes at once.
    void removedRowsLeave_data() {
        QTest::addColumn<bool>("fades");
        QTest::newRow("with the transition") << true;
        QTest::newRow("at once") << false;
    }
    void removedRowsLeave() {
        QFETCH(bool, fades);
        ListFixture f(4);
        if (fades)
            f.fading.insert(f.keys.at(1));
        f.show({0, 2, 3});
        if (!fades) {
            QVERIFY(f.leaving().isEmpty());
            QCOMPARE(f.top(2), rowHeight);
            return;
        }
        QCOMPARE(f.leaving().size(), 1);
        const LeavingRowView* view = f.leaving().first();
        QVERIFY(view->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(view->y(), rowHeight);
        QVERIFY(f.top(2) >= rowHeight * 2 - 2);
        // Half-way the row below has moved up part of the way, never over the leaving row.
        QTest::qWait(ListMotion::durationMs / 2);
        f.list->layoutNow();
        QVERIFY(f.top(2) > rowHeight && f.top(2) < rowHeight * 2);
        QCOMPARE(f.top(2), view->geometry().bottom() + 1);
        QTRY_VERIFY_WITH_TIMEOUT(f.leaving().isEmpty(), ListMotion::durationMs * 4);
        f.list->layoutNow();
        QCOMPARE(f.top(2), rowHeight);
        QCOMPARE(f.list->minimumHeight(), rowHeight * 3);
    }

    // When the desktop asks for less motion the leaving row only fades: the rows below keep their place
    // until it is gone, then take its place at once.
    void reducedMotionOnlyFades() {
        ListMotion::setReduced(true);
        const auto fullMotion = qScopeGuard([] { ListMotion::setReduced(false); });
        ListFixture f(4);
        f.fading.insert(f.keys.at(1));
        f.show({0, 2, 3});
        QCOMPARE(f.leaving().size(), 1);
        QTest::qWait(ListMotion::durationMs / 2);
        f.list->layoutNow();
        QCOMPARE(f.top(2), rowHeight * 2);
        QTRY_VERIFY_WITH_TIMEOUT(f.leaving().isEmpty(), ListMotion::durationMs * 4);
        f.list->layoutNow();
        QCOMPARE(f.top(2), rowHeight);
    }

    // Rows leaving together, or when the row a leaving row follows leaves too, leave from where they were,
    // one after the other.
    void rowsLeavingTogetherStayInOrder_data() {
        QTest::addColumn<bool>("together");
        QTest::newRow("in one change") << true;
        QTest::newRow("one after the other") << false;
    }
    void rowsLeavingTogetherStayInOrder() {
        QFETCH(bool, together);
        ListFixture f(4);
        f.fading = {f.keys.at(0), f.keys.at(1)};
        if (!together)
            f.show({0, 2, 3});
        f.show({2, 3});
        // The pictures in the order they were taken.
        const QList<LeavingRowView*> views = f.leaving();
        QCOMPARE(views.size(), 2);
        const LeavingRowView* first = together ? views.at(0) : views.at(1);
        const LeavingRowView* second = together ? views.at(1) : views.at(0);
        QCOMPARE(first->y(), 0);
        QCOMPARE(second->y(), first->geometry().bottom() + 1);
        QCOMPARE(f.top(2), second->geometry().bottom() + 1);
        QTRY_VERIFY_WITH_TIMEOUT(f.leaving().isEmpty(), ListMotion::durationMs * 4);
        f.list->layoutNow();
        QCOMPARE(f.top(2), 0);
    }

    // A list given its rows before it is shown builds them once it is shown and its scroll bar has
    // appeared, each at the one width it keeps: first those in view, then, after that frame, those near it.
    void rowsAreBuiltOnceShownAtTheirWidth() {
        QScrollArea scroll;
        auto* list = new BoardEntryListView(scroll);
        QList<QUuid> keys;
        QList<BoardEntryListView::Slot> slots;
        for (int i = 0; i < 60; ++i) {
            keys.append(QUuid::createUuid());
            slots.append({keys.last()});
        }
        list->buildWidget = [list](const QUuid&) { return new FixedRow(list); };
        scroll.setWidgetResizable(true);
        scroll.setWidget(list);
        scroll.resize(300, 400);
        list->setSlots(slots);
        QVERIFY(list->widgets().isEmpty());
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        QTRY_VERIFY(list->widget(keys.at(20))); // 600 px down: near the 400 px view
        QCoreApplication::processEvents();
        QVERIFY(scroll.verticalScrollBar()->isVisible());
        QVERIFY(!list->widget(keys.at(30)));
        for (const QPointer<QWidget>& widget : list->widgets())
            QCOMPARE(static_cast<FixedRow*>(widget.data())->widths, QList<int>{list->width()});
    }

    // A layout measures and places the rows near the view, as many on a board of 10,000 entries as on one
    // of 100, at the top and after a jump to the end; the rows in view stand where their heights put them.
    void aLayoutCostsTheRowsNearTheView() {
        QList<qsizetype> laidOut;
        for (const int count : {100, 10000}) {
            ListFixture f(count);
            QList<int> all(count);
            std::iota(all.begin(), all.end(), 0);
            f.show(all);
            QCOMPARE(f.list->minimumHeight(), count * rowHeight);
            QScrollBar* bar = f.scroll.verticalScrollBar();
            for (const bool atEnd : {false, true}) {
                bar->setValue(atEnd ? bar->maximum() : 0);
                f.list->layoutNow();
                laidOut.append(f.list->slotsLaidOutLastTime());
                const int shown = atEnd ? count - 1 : 0;
                QCOMPARE(f.top(shown), shown * rowHeight);
                QVERIFY(f.list->widget(f.keys.at(shown))->isVisible());
            }
        }
        QCOMPARE(laidOut.mid(2), laidOut.mid(0, 2));
        QVERIFY2(laidOut.at(0) < 60, qPrintable(QString::number(laidOut.at(0))));
    }

    // Rows taller than the list reckoned before building them: the scroll bar taken to the end shows the
    // last row at the view's bottom edge, and scrolling up from there moves the rows in view by the
    // distance scrolled, however tall the rows measured above them turn out.
    void measuredRowsMoveNothingInView() {
        ListFixture f(2000);
        f.list->buildWidget = [&f](const QUuid&) {
            auto* row = new FixedRow(f.list);
            row->height = rowHeight + 14;
            return row;
        };
        QList<int> all(2000);
        std::iota(all.begin(), all.end(), 0);
        f.show(all);
        QScrollBar* bar = f.scroll.verticalScrollBar();
        const auto settle = [&] {
            f.list->layoutNow();
            QCoreApplication::processEvents();
        };
        bar->setValue(bar->maximum());
        settle();
        const QWidget* last = f.list->widget(f.keys.last());
        QVERIFY(last);
        QCOMPARE(last->geometry().bottom() + 1 - bar->value(), f.scroll.viewport()->height());
        const QWidget* top = f.list->childAt(10, bar->value() + 1);
        QVERIFY(top);
        const int shownAt = top->y() - bar->value();
        const int distance = 300; // the rows now in view were built with the last; those above were not
        bar->setValue(bar->value() - distance);
        settle();
        QCOMPARE(top->y() - bar->value(), shownAt + distance);
    }

    // Showing another board drops every row at once, those leaving included.
    void resetDropsLeavingRows() {
        ListFixture f(4);
        f.fading.insert(f.keys.at(1));
        f.show({0, 2, 3});
        QCOMPARE(f.leaving().size(), 1);
        f.list->reset();
        QCoreApplication::processEvents();
        QVERIFY(f.leaving().isEmpty());
        QCOMPARE(f.list->minimumHeight(), 0);
    }
};

VARNIK_WIDGET_TEST_MAIN(BoardEntryListViewTests)
#include "tst_board_entry_list_view.moc"
