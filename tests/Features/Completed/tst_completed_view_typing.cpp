// Typing into the Completed pane's filter field on a long list: the letter is the field's at once and the
// query reaches the list a moment later (the typed text never replaced by an older query); the rows, built
// a slice at a time, end up as the filtered todos in their order under the right day titles, whatever the
// filter went through before.
#include "Entries/EntryFixtures.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/Completed/CompletedView.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>

using namespace varnik;
using namespace varnik::test;

namespace {

// 90 completed todos over three days: "alphaN" and "betaN" in turns, the later numbers completed later.
QStringList specs() {
    QStringList all;
    for (int i = 0; i < 90; ++i) {
        const double completed = 800000000 + (i / 30) * 86400.0 + i * 60.0;
        all.append(QStringLiteral("%1%2 A todo %2 c %3")
                       .arg(i % 2 ? "beta" : "alpha")
                       .arg(i)
                       .arg(completed, 0, 'f', 0));
    }
    return all;
}

struct Pane {
    EntryStore store{specs()};
    CompletedView* view = nullptr;
    QWidget window;
    QHash<QUuid, QString> labels;

    Pane() {
        for (const auto& [label, entry] : store.entries.byLabel)
            labels.insert(entry->id(), label);
        view = new CompletedView({.environment = {.contextSource = [this] { return store.context.get(); }}},
                                 &window);
        window.resize(900, 700);
        view->resize(900, 700);
        window.show();
    }
    // The rows and day titles shown, top to bottom: a row by its todo's text, a title as "# title".
    QStringList shown() const {
        std::vector<std::pair<int, QString>> placed;
        for (const auto* row : view->findChildren<CompletedTodoRow*>())
            if (row->isVisibleTo(view)) // a row let go is hidden at once
                placed.emplace_back(row->mapTo(view, QPoint()).y(), labels.value(row->entryID()));
        return flatten(placed);
    }
    QStringList expected(qsizetype rows) const {
        QStringList labels;
        for (const QUuid& id : view->controller().visibleIDs().mid(0, rows))
            labels.append(this->labels.value(id));
        return labels;
    }
    static QStringList flatten(std::vector<std::pair<int, QString>> placed) {
        std::sort(placed.begin(), placed.end());
        QStringList out;
        for (const auto& [y, label] : placed)
            out.append(label);
        return out;
    }
};

} // namespace

class CompletedViewTypingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theTypedLetterComesFirstAndTheQueryFollows() {
        Pane pane;
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        QLineEdit& field = pane.view->searchField();
        QTest::keyClicks(&field, QStringLiteral("beta"));
        // The keys were the field's alone: the list is filtered once they have been shown.
        QCOMPARE(field.text(), QStringLiteral("beta"));
        QCOMPARE(pane.view->controller().filter().query, QString());
        QTRY_COMPARE(pane.view->controller().appliedFilter().query, QStringLiteral("beta"));
        QCOMPARE(field.text(), QStringLiteral("beta"));
        QCOMPARE(pane.view->controller().visibleIDs().size(), 45);
    }

    // Narrowing, widening and clearing the query: after each the shown rows are the filtered list's first
    // ones, in order.
    void theRowsFollowTheFilterInOrder() {
        Pane pane;
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        const auto settle = [&](const QString& query) {
            pane.view->searchField().setText(query);
            QTRY_COMPARE(pane.view->controller().appliedFilter().query, query);
            // The rows built are those near the view: the filtered list's first ones, enough to fill it.
            QTRY_VERIFY(pane.shown().size() >=
                            std::min<qsizetype>(10, pane.view->controller().visibleIDs().size()) &&
                        pane.shown() == pane.expected(pane.shown().size()));
        };
        for (const QString& query : {QStringLiteral("alpha"), QStringLiteral("alpha1"), QStringLiteral("a"),
                                     QString(), QStringLiteral("beta8"), QString()})
            settle(query);
    }

    // A request to show one todo while a typed query is still waiting: the todo is shown and stays.
    void aShownTodoIsNotHiddenByAQueryTypedBefore() {
        Pane pane;
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        const QUuid alpha = pane.store.entries.byLabel.at(QStringLiteral("alpha0"))->id();
        QTest::keyClicks(&pane.view->searchField(), QStringLiteral("beta"));
        pane.view->showEntry(alpha);
        QCOMPARE(pane.view->controller().selectedEntryID(), std::optional(alpha));
        // Longer than the typed query waits before it applies.
        QTest::qWait(200);
        QCOMPARE(pane.view->controller().appliedFilter().query, QString());
        QCOMPARE(pane.view->searchField().text(), QString());
        QVERIFY(pane.view->controller().visibleIDs().contains(alpha));
        QCOMPARE(pane.view->controller().selectedEntryID(), std::optional(alpha));
    }
};

QTEST_MAIN(CompletedViewTypingTest)
#include "tst_completed_view_typing.moc"
