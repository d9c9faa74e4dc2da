#include "Features/Common/AlertDialog.h"
#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/Editor/EditorCommitView.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/NewEntryView.h"
#include "Features/EntryRows/TextEntryView.h"
#include "Features/EntryRows/TodoRow.h"
#include "RichText/RichTextSerializer.h"
#include "Shared/EntryServiceError.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

using namespace varnik;

namespace {

QList<AlertDialog*> shownAlerts() {
    // An alert opens a couple of turns after the attempt that failed.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    QList<AlertDialog*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* alert = qobject_cast<AlertDialog*>(widget); alert && alert->isVisible())
            shown << alert;
    }
    return shown;
}

void closeAlerts() {
    for (AlertDialog* alert : shownAlerts())
        alert->reject();
    QCoreApplication::processEvents();
}

BoardEntrySnapshot entry(EntryType type) {
    BoardEntrySnapshot shown;
    shown.id = QUuid::createUuid();
    shown.boardID = QUuid::createUuid();
    shown.type = type;
    shown.content = QStringLiteral("Stored");
    return shown;
}

// An editor whose every save fails (a store opened read-only), with a change typed in it.
struct Editor {
    int attempts = 0;
    std::unique_ptr<QWidget> view;

    explicit Editor(const QString& kind) {
        const auto fail = [this](auto&&...) -> Status {
            ++attempts;
            return EntryServiceError::readOnlyStore;
        };
        if (kind == "composer") {
            view = std::make_unique<NewEntryView>(NewEntryView::Options{.onCreate = fail});
        } else if (kind == "todo") {
            auto row = std::make_unique<TodoRow>(
                TodoRow::Options{.entry = entry(EntryType::todo), .isEditing = true, .onUpdate = fail});
            view = std::move(row);
        } else {
            auto row = std::make_unique<TextEntryView>(
                TextEntryView::Options{.entry = entry(EntryType::text),
                                       .onUpdate = fail,
                                       .storedText = std::make_shared<const AttributedString>(
                                           RichTextSerializer::plainRichText(QStringLiteral("Stored")))});
            row->setEditing(true);
            view = std::move(row);
        }
        view->resize(400, 120);
        view->show();
        view->findChild<RichTextEditor*>()->textView().setPlainText(QStringLiteral("Typed"));
        view->findChild<RichTextEditor*>()->publishPendingChange();
    }
    EditorCommitView& observer() { return *view->findChild<EditorCommitView*>(); }
};

} // namespace

class EditorCommitAttemptsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { closeAlerts(); }

    // A click outside that fails to save, followed at once by the window's commit before it leaves (the
    // click chose another board), is one attempt with one alert; the editor cannot be left and keeps its
    // text. Once that alert is closed, the next commit tries again, with one alert again.
    void oneAttemptOneAlert_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("commits"); // in a row while the first alert is up
        for (const char* kind : {"composer", "todo", "text entry"}) {
            QTest::addRow("%s, click outside", kind) << kind << 1;
            QTest::addRow("%s, click outside, then the window leaving", kind) << kind << 2;
            QTest::addRow("%s, three commits", kind) << kind << 3;
        }
    }
    void oneAttemptOneAlert() {
        QFETCH(QString, kind);
        QFETCH(int, commits);
        Editor editor(kind);
        for (int commit = 0; commit < commits; ++commit) {
            editor.observer().commit();
            QVERIFY(!editor.observer().canLeave());
        }
        QCOMPARE(editor.attempts, 1);
        QCOMPARE(shownAlerts().size(), 1);
        QCOMPARE(editor.view->findChild<RichTextEditor*>()->text().string(), QStringLiteral("Typed"));

        closeAlerts();
        editor.observer().commit();
        QCOMPARE(editor.attempts, 2);
        QCOMPARE(shownAlerts().size(), 1);
        QVERIFY(!editor.observer().canLeave());
        QCOMPARE(editor.view->findChild<RichTextEditor*>()->text().string(), QStringLiteral("Typed"));
    }
};

QTEST_MAIN(EditorCommitAttemptsTest)
#include "tst_editor_commit_attempts.moc"
