#include "App/AppTestSupport.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Upcoming/TodoListScrollView.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

using namespace varnik;

namespace {

// A row of wrapped text: its height follows its width, as a todo's lines do, and is far from what the lists
// estimate, or measured at another width (every 11th row is a long one).
class WrappedRow final : public QWidget {
public:
    WrappedRow(int words, QWidget* parent)
        : QWidget(parent)
        , m_words(words) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const double lines = std::ceil(m_words * 40.0 / std::max(40, width));
        return int(12 + lines * 18);
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    int m_words;
};

int wordsOf(int row) {
    return row % 11 == 0 ? 120 : 30;
}

// One list with rows of `WrappedRow`, as one of the containers shows them.
class Lists {
public:
    virtual ~Lists() = default;
    virtual QAbstractScrollArea& area() = 0;
    virtual QWidget& content() = 0;
    // The rows `rows` (indices of `keys`), in order.
    virtual void show(const QList<int>& rows) = 0;
    QList<QUuid> keys;
};

// Upcoming and Completed.
class TodoLists final : public Lists {
public:
    explicit TodoLists(int count)
        : m_list(4) {
        for (int i = 0; i < count; ++i)
            keys.append(QUuid::createUuid());
        m_list.setRowBuilder([this](const QUuid& id, QWidget* existing) -> QWidget* {
            return existing ? existing : new WrappedRow(wordsOf(int(keys.indexOf(id))), nullptr);
        });
    }
    QAbstractScrollArea& area() override { return m_list; }
    QWidget& content() override { return *m_list.content(); }
    void show(const QList<int>& rows) override {
        QList<TodoListScrollView::Item> items{{.title = QStringLiteral("Overdue")}};
        for (const int row : rows)
            items.append({.id = keys.at(row)});
        m_list.setItems(items);
    }

private:
    TodoListScrollView m_list;
};

// A board and the Desktop Board.
class BoardLists final : public Lists {
public:
    explicit BoardLists(int count) {
        for (int i = 0; i < count; ++i)
            keys.append(QUuid::createUuid());
        m_list->buildWidget = [this](const QUuid& key) {
            return new WrappedRow(wordsOf(int(keys.indexOf(key))), m_list);
        };
        m_scroll.setWidgetResizable(true);
        m_scroll.setWidget(m_list);
    }
    QAbstractScrollArea& area() override { return m_scroll; }
    QWidget& content() override { return *m_list; }
    void show(const QList<int>& rows) override {
        QList<BoardEntryListView::Slot> slots;
        for (const int row : rows)
            slots.append({keys.at(row)});
        m_list->setSlots(slots);
    }

private:
    QScrollArea m_scroll;
    BoardEntryListView* m_list = new BoardEntryListView(m_scroll);
};

void settle() {
    for (int turn = 0; turn < 6; ++turn) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

// Where the view of the list is not covered by a shown row (or title), from its top down to its bottom or
// the list's end: empty when rows reach the bottom. Gaps of a few pixels are the rows' spacing.
QString blankIn(Lists& lists) {
    const int top = lists.area().verticalScrollBar()->value();
    const int bottom = std::min(top + lists.area().viewport()->height(), lists.content().height());
    QList<QRect> shown;
    for (QWidget* child : lists.content().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->geometry().bottom() >= top && child->geometry().top() < bottom)
            shown.append(child->geometry());
    std::sort(shown.begin(), shown.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    int reached = top;
    for (const QRect& rect : std::as_const(shown)) {
        if (rect.top() > reached + 5)
            return QStringLiteral("blank from %1 to %2 (view %3 to %4)")
                .arg(reached)
                .arg(rect.top())
                .arg(top)
                .arg(bottom);
        reached = std::max(reached, rect.bottom() + 1);
    }
    return reached + 5 >= bottom ? QString()
                                 : QStringLiteral("blank from %1 to the bottom at %2 (view from %3)")
                                       .arg(reached)
                                       .arg(bottom)
                                       .arg(top);
}

} // namespace

class ListsFillTheViewTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every list shows its rows down to the bottom of its view in the first frame after it is opened (its
    // rows given while it was hidden, shown narrow before its pane gives it its size) or widened (its window
    // resized or maximised), at its top or scrolled down, over rows whose real height is far from what the
    // list measured before or estimates; and again once settled.
    void rowsReachTheBottomOfTheView_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("change");
        for (const char* list : {"todo list", "board"})
            for (const char* change : {"opened", "widened", "scrolled, widened"})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(list), QLatin1String(change))))
                    << QString::fromLatin1(list) << QString::fromLatin1(change);
    }
    void rowsReachTheBottomOfTheView() {
        QFETCH(QString, list);
        QFETCH(QString, change);
        const int count = 400;
        std::unique_ptr<Lists> lists = list == QLatin1String("board")
                                           ? std::unique_ptr<Lists>(new BoardLists(count))
                                           : std::unique_ptr<Lists>(new TodoLists(count));
        QList<int> all(count);
        std::iota(all.begin(), all.end(), 0);
        QAbstractScrollArea& area = lists->area();
        area.resize(60, 700);
        if (change == QLatin1String("opened"))
            lists->show(all);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        if (change != QLatin1String("opened"))
            lists->show(all);
        settle();
        if (change.startsWith(QLatin1String("scrolled"))) {
            area.verticalScrollBar()->setValue(3000);
            settle();
        }
        // A resize is laid out at once: the next frame shows the list as it stands now.
        area.resize(1200, 700);
        QString blank = blankIn(*lists);
        QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("first frame: ") + blank));
        settle();
        blank = blankIn(*lists);
        QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("settled: ") + blank));
    }
};

VARNIK_WIDGET_TEST_MAIN(ListsFillTheViewTests)
#include "tst_lists_fill_the_view.moc"
