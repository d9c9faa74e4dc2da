// The search pane's list with many results: rows are laid out with their text only as they come into
// view, and then at the height their text needs, in the Font Size's points. A query that finds nothing is
// named inside the pane, at any length.
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Search/NavigationSearchFieldWidget.h"
#include "Features/Search/SearchResultRowDelegate.h"
#include "Features/Search/SearchView.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>

using namespace varnik;
using namespace varnik::test;

namespace {

constexpr int longRows = 1500;

// Boards A, B and C; on A, `longRows` todos whose text wraps to more than three lines in the pane, and
// one short todo.
struct Fixture {
    EntryStore store{specs()};
    StoreHub hub;
    std::unique_ptr<SearchView> pane;

    static QStringList specs() {
        QStringList list{QStringLiteral("short A todo 0"), QStringLiteral("address A todo 0"),
                         QStringLiteral("wraps A todo 0")};
        for (int row = 1; row <= longRows; ++row)
            list.append(QStringLiteral("long%1 A todo %1").arg(row));
        return list;
    }

    explicit Fixture(QSize size = {600, 500}) {
        for (int row = 1; row <= longRows; ++row)
            store[QStringLiteral("long%1").arg(row)]->setContent(
                QStringLiteral("plan review of the garden and the taxes, then the next step %1 ")
                    .repeated(4)
                    .arg(row));
        store["short"]->setContent(QStringLiteral("plan short"));
        store["wraps"]->setContent(
            QStringLiteral("plan wraps into two lines in a narrow pane but fits one in a wide one"));
        store["address"]->setContent(address());
        if (!store.context->save())
            qFatal("cannot save the fixture");
        hub.setContext(store.container, *store.context);
        pane = std::make_unique<SearchView>(hub);
        pane->resize(size);
        pane->show();
        if (!QTest::qWaitForWindowExposed(pane.get()))
            qFatal("the pane was never shown");
    }
    // One word, far wider than the pane.
    static QString address() {
        return QStringLiteral("https://example.org/") + QString(480, QLatin1Char('a'));
    }
    void search(const QString& query) {
        pane->field().setText(query);
        pane->state().refresh(); // what the pause ends in
        QCoreApplication::processEvents();
    }
    int rowHeight(int row) { return pane->list().visualRect(pane->state().results().index(row)).height(); }
};

} // namespace

class SearchViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsTakeTheirTextsHeightWhenTheyComeIntoView() {
        Fixture fixture;
        fixture.search(QStringLiteral("plan short"));
        QCOMPARE(fixture.pane->state().results().size(), std::size_t(1));
        const int oneLine = fixture.rowHeight(0);
        QVERIFY(oneLine > 0);

        fixture.search(QStringLiteral("plan review"));
        QCOMPARE(fixture.pane->state().results().size(), std::size_t(longRows));
        QListView& list = fixture.pane->list();
        const int threeLines = fixture.rowHeight(0);
        QVERIFY2(threeLines > oneLine + list.fontMetrics().height(), "the first row shows its three lines");
        // Rows far below have not been laid out with their text yet.
        QCOMPARE(fixture.rowHeight(longRows - 1), oneLine);

        list.scrollToBottom();
        QCoreApplication::processEvents();
        const QRect last = list.visualRect(fixture.pane->state().results().index(longRows - 1));
        QCOMPARE(last.height(), threeLines);
        QVERIFY2(list.viewport()->rect().contains(last), "the last row shows whole at the bottom");
        QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    }

    // A result from a board of 250 characters: its caption elides the name and keeps " · Todo" whole.
    void aLongBoardNameGivesWayToTheKind() {
        Fixture fixture;
        const QString name = QString(250, QLatin1Char('n'));
        fixture.store.board("A")->setName(name);
        QVERIFY(fixture.store.context->save());
        fixture.search(QStringLiteral("plan short"));
        QCOMPARE(fixture.pane->state().results().size(), std::size_t(1));
        const QModelIndex index = fixture.pane->state().results().index(0);
        const QFontMetrics caption(fixture.pane->list().font());
        const QString shown = SearchResultRowDelegate::boardLine(caption, index, 300);
        QVERIFY2(shown.endsWith(QStringLiteral(" · Todo")), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("nnn")) && shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(caption.horizontalAdvance(shown) <= 300);
    }

    // The keys act through the field only: neither Tab from it nor a click on a result gives the list the
    // keyboard, where its own arrow keys would move another selection than the pane's.
    void theListNeverTakesTheKeyboard() {
        Fixture fixture;
        fixture.pane->activateWindow();
        fixture.search(QStringLiteral("plan short"));
        fixture.pane->focusField();
        QTRY_VERIFY(fixture.pane->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != &fixture.pane->list());
        QListView& list = fixture.pane->list();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.model()->index(0, 0)).center());
        QVERIFY(QApplication::focusWidget() != &list);
    }

    // A word wider than the row wraps inside itself, within the preview's three lines.
    void aLongWordWrapsWithinThreeLines() {
        Fixture fixture;
        fixture.search(QStringLiteral("plan review"));
        const int threeLines = fixture.rowHeight(0);
        fixture.search(QStringLiteral("example.org"));
        QCOMPARE(fixture.pane->state().results().size(), std::size_t(1));
        QCOMPARE(fixture.rowHeight(0), threeLines);
    }

    // A query that finds nothing is named in the title, which wraps inside the pane at any width, the
    // pane asking for no more width than with nothing typed: the window's other panes keep theirs.
    void aQueryThatFindsNothingIsNamedInsideThePane_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("points");
        const QList<std::pair<const char*, QString>> queries{
            {"60 letters", QString(60, QLatin1Char('q'))},
            {"300 letters", QString(300, QLatin1Char('q'))},
            {"words", QStringLiteral("nothing of this is written anywhere ").repeated(4)}};
        for (const auto& [name, query] : queries)
            for (const int width : {300, 660})
                for (const int points : {10, 13, 24})
                    QTest::addRow("%s, %d px, %d pt", name, width, points) << query << width << points;
    }
    void aQueryThatFindsNothingIsNamedInsideThePane() {
        QFETCH(QString, query);
        QFETCH(int, width);
        QFETCH(int, points);
        Fixture fixture({width, 500});
        fixture.pane->setTextSize(points);
        const int asked = fixture.pane->minimumSizeHint().width();
        fixture.search(query);
        QCOMPARE(fixture.pane->state().content(), SearchState::Content::noResults);
        QCOMPARE(fixture.pane->minimumSizeHint().width(), asked);
        QCOMPARE(fixture.pane->width(), width);

        QLabel* title = nullptr;
        for (QLabel* label : fixture.pane->findChildren<QLabel*>(QStringLiteral("contentUnavailableTitle")))
            if (label->isVisible())
                title = label;
        QVERIFY(title);
        QVERIFY2(title->text().startsWith(QStringLiteral("No Results for “") + query.left(40)),
                 qPrintable(title->text()));
        const QRect shown(title->mapTo(fixture.pane.get(), QPoint()), title->size());
        QVERIFY2(fixture.pane->rect().contains(shown), "the title stands inside the pane");
        QVERIFY2(title->height() >= title->heightForWidth(title->width()), "every line of the title shows");
    }

    // A result's text is drawn at the Font Size in points, as the todo lists draw theirs: its letters are as
    // tall as those of the font at that point size.
    void aResultsTextIsTheFontSizeInPoints_data() {
        QTest::addColumn<int>("points");
        for (const int points : {10, 13, 24})
            QTest::addRow("%d", points) << points;
    }
    void aResultsTextIsTheFontSizeInPoints() {
        QFETCH(int, points);
        Fixture fixture;
        fixture.pane->setTextSize(points);
        fixture.search(QStringLiteral("plan short"));
        QCOMPARE(fixture.pane->state().results().size(), std::size_t(1));
        QListView& list = fixture.pane->list();
        const QRect row = list.visualRect(fixture.pane->state().results().index(0));
        const QImage shot = list.viewport()->grab(row).toImage();
        // The first band of dark rows right of the symbol: the text's line, down to the gap above the board.
        const auto inked = [&shot](int y) {
            for (int x = 40; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 180)
                    return true;
            return false;
        };
        int top = 0;
        while (top < shot.height() && !inked(top))
            ++top;
        int bottom = top;
        while (bottom < shot.height() && inked(bottom))
            ++bottom;
        QFont font = list.font();
        font.setPointSize(points);
        const int expected = QFontMetrics(font).tightBoundingRect(QStringLiteral("plan short")).height();
        QVERIFY2(std::abs((bottom - top) - expected) <= 1,
                 qPrintable(QStringLiteral("letters %1 px tall, %2 px at %3 pt")
                                .arg(bottom - top)
                                .arg(expected)
                                .arg(points)));
    }

    // The pane resized: the rows are laid out again at the new width, each at the height its text wraps to
    // there, as in a pane opened at that size; the pane's height alone changes none.
    void rowsTakeTheirHeightAtTheNewWidth_data() {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("narrower") << QSize(900, 500) << QSize(430, 500);
        QTest::newRow("wider") << QSize(430, 500) << QSize(900, 500);
        QTest::newRow("narrower and taller") << QSize(900, 500) << QSize(430, 560);
        QTest::newRow("taller") << QSize(430, 500) << QSize(430, 560);
    }
    void rowsTakeTheirHeightAtTheNewWidth() {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        const auto heights = [](Fixture& fixture) {
            QList<int> rows;
            for (int row = 0; row < int(fixture.pane->state().results().size()); ++row)
                rows.append(fixture.rowHeight(row));
            return rows;
        };
        Fixture opened(to);
        opened.search(QStringLiteral("plan wraps"));
        QCOMPARE(opened.pane->state().results().size(), std::size_t(1));
        Fixture resized(from);
        resized.search(QStringLiteral("plan wraps"));
        QVERIFY(from.width() == to.width() || heights(resized) != heights(opened));
        resized.pane->resize(to);
        QTRY_COMPARE(heights(resized), heights(opened));
    }
};

QTEST_MAIN(SearchViewTest)
#include "tst_search_view.moc"
