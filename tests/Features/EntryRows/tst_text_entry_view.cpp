#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardEntrySnapshot.h"
#include "Features/EntryRows/TextEntryView.h"
#include "RichText/RichTextSerializer.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>

using namespace varnik;
using namespace varnik::test;

namespace {

struct Row {
    EntryStore store{{"t A text 0"}};
    int updates = 0;
    int finished = 0;
    bool fails = false;
    std::unique_ptr<TextEntryView> view;

    Row() {
        view = std::make_unique<TextEntryView>(TextEntryView::Options{
            .environment = {.contextSource = [this] { return store.context.get(); }},
            .entry = BoardEntrySnapshot::of(*store["t"]),
            .onFinishEditing = [this] { ++finished; },
            .onUpdate = [this](const AttributedString& text) -> Status {
                ++updates;
                if (fails)
                    return EntryServiceError::readOnlyStore;
                return store.plainService().updateText(*store["t"], text, varnik::now());
            }});
        view->resize(500, 200);
        view->show();
    }
    // What the board's refresh does after a save.
    void refresh() { view->setEntry(BoardEntrySnapshot::of(*store["t"])); }
    QTextEdit& text() { return view->editor()->textView(); }
};

void closeAlerts() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            box->reject();
    }
    QCoreApplication::processEvents();
}

} // namespace

class TextEntryViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { closeAlerts(); }

    void theAutosaveReadBackKeepsTheCaret() {
        Row row;
        row.view->setEditing(true);
        row.text().setPlainText(QStringLiteral("Shopping list for the weekend"));
        QTextCursor cursor = row.text().textCursor();
        cursor.setPosition(8);
        cursor.setPosition(12, QTextCursor::KeepAnchor);
        row.text().setTextCursor(cursor);
        QTRY_COMPARE_WITH_TIMEOUT(row.updates, 1, 3000);
        row.refresh();
        QCOMPARE(row.store["t"]->content(), QStringLiteral("Shopping list for the weekend"));
        QCOMPARE(row.text().textCursor().anchor(), 8);
        QCOMPARE(row.text().textCursor().position(), 12);
        QVERIFY(!row.view->hasUnsavedChanges());
    }

    void aFailedStoreKeepsTheDraftOverChangesFromElsewhere() {
        Row row;
        row.fails = true;
        row.view->setEditing(true);
        row.text().setPlainText(QStringLiteral("my draft"));
        row.view->commitEditing();
        QCOMPARE(row.updates, 1);
        QCOMPARE(row.finished, 0);
        QVERIFY(row.view->hasUnsavedChanges());
        QVERIFY(row.store.plainService()
                    .updateText(*row.store["t"], AttributedString(QStringLiteral("elsewhere")), varnik::now())
                    .ok());
        row.refresh();
        QCOMPARE(row.view->displayedText().string(), QStringLiteral("my draft"));
        closeAlerts();
        row.fails = false;
        row.view->commitEditing();
        QCOMPARE(row.finished, 1);
        QCOMPARE(row.store["t"]->content(), QStringLiteral("my draft"));
    }

    void endingEditingFromTheHostStores() {
        Row row;
        row.view->setEditing(true);
        row.text().setPlainText(QStringLiteral("changed"));
        row.view->setEditing(false);
        QCOMPARE(row.updates, 1);
        QCOMPARE(row.finished, 0);
        QCOMPARE(row.store["t"]->content(), QStringLiteral("changed"));
    }
};

QTEST_MAIN(TextEntryViewTest)
#include "tst_text_entry_view.moc"
