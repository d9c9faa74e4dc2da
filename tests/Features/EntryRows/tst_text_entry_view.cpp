#include "Entries/EntryFixtures.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/Editor/RichTextView.h"
#include "Features/EntryRows/RichTextDisplayView.h"
#include "Features/EntryRows/TextEntryView.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTimer>
#include <QWindow>

using namespace varnik;
using namespace varnik::test;

namespace {

struct Row {
    EntryStore store{{"t A text 0"}};
    int updates = 0;
    int finished = 0;
    bool fails = false;
    std::function<void()> whileStoring = [] {};
    std::unique_ptr<TextEntryView> view;

    Row() {
        view = std::make_unique<TextEntryView>(TextEntryView::Options{
            .environment = {.contextSource = [this] { return store.context.get(); }},
            .entry = BoardEntrySnapshot::of(*store["t"]),
            .onFinishEditing = [this] { ++finished; },
            .onUpdate = [this](const AttributedString& text) -> Status {
                ++updates;
                whileStoring();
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
    // An alert opens once the input queued before it has been delivered.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<AlertDialog*>(widget); box && box->isVisible())
            box->reject();
    }
    QCoreApplication::processEvents();
}

} // namespace

class TextEntryViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { closeAlerts(); }

    // The shown text wraps at the width it is shown at, whatever width it was measured at last and however
    // its text changed while it was hidden.
    void shownTextWrapsAtTheShownWidth_data() {
        QTest::addColumn<bool>("measuredElsewhere");
        QTest::addColumn<bool>("changedWhileHidden");
        QTest::newRow("measured at another width") << true << false;
        QTest::newRow("text changed while hidden") << false << true;
    }
    void shownTextWrapsAtTheShownWidth() {
        QFETCH(bool, measuredElsewhere);
        QFETCH(bool, changedWhileHidden);
        const QString words =
            QStringLiteral("A line of words long enough to wrap in a narrow row. ").repeated(4);
        RichTextDisplayView display({});
        display.setRichText(RichTextSerializer::plainRichText(words));
        display.resize(300, display.heightForWidth(300));
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        if (changedWhileHidden) {
            display.hide();
            display.setRichText(RichTextSerializer::plainRichText(words + words));
            display.show();
        }
        if (measuredElsewhere)
            (void)display.heightForWidth(120);
        (void)display.grab();
        QCOMPARE(display.document()->textWidth(), double(display.viewport()->width()));
        QVERIFY(display.document()->size().height() > display.fontMetrics().height() * 2);
    }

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

    // Typing in a table cell of a stored entry stays undoable after the autosave has read the entry back,
    // for a table made in the editor and one pasted from elsewhere.
    void typingInACellIsUndoneAfterTheAutosave_data() {
        QTest::addColumn<QString>("html"); // empty: the table the "/" menu makes
        QTest::newRow("made") << QString();
        QTest::newRow("pasted") << QStringLiteral("<table border=1><tr><td>Plant</td><td>Month</td></tr>"
                                                  "<tr><td>Basil</td><td>May</td></tr></table>");
    }
    void typingInACellIsUndoneAfterTheAutosave() {
        QFETCH(QString, html);
        Row row;
        if (html.isEmpty()) {
            QVERIFY(row.store.plainService().updateText(*row.store["t"], RichTextTable::make(2, 2),
                                                        varnik::now()));
        } else {
            row.view->setEditing(true);
            row.text().clear();
            QMimeData pasted;
            pasted.setHtml(html);
            static_cast<RichTextView&>(row.text()).insertFromMimeData(&pasted);
            row.view->setEditing(false);
            QVERIFY(row.store["t"]->content().contains(QStringLiteral("Basil")));
        }
        row.refresh();
        row.view->setEditing(true);
        QTextCursor cursor(row.text().document());
        cursor.setPosition(row.text().document()->rootFrame()->childFrames().constFirst()->firstPosition());
        QVERIFY(cursor.currentTable());
        row.text().setTextCursor(cursor);
        const QString before = row.view->editor()->text().string();
        const int updates = row.updates;
        QTest::keyClicks(&row.text(), QStringLiteral("W"));
        QTRY_COMPARE_WITH_TIMEOUT(row.updates, updates + 1, 3000);
        row.refresh();
        QVERIFY(row.view->editor()->text().string().contains(QLatin1Char('W')));
        QVERIFY(row.text().document()->isUndoAvailable());
        QTest::keyClick(&row.text(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(row.view->editor()->text().string(), before);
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

    // A store that fails after holding the main thread (another process held the store's lock) opens its
    // alert (once the typing has stopped for long) only after the keys typed meanwhile: they go to the draft
    // where they were typed, and a queued Space presses none of the alert's buttons.
    void keysTypedWhileAStoreFailsStayInTheDraft() {
        Row row;
        row.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(row.view.get()));
        row.fails = true;
        row.view->setEditing(true);
        QTRY_VERIFY(row.text().hasFocus());
        row.text().moveCursor(QTextCursor::End);
        QWindow* window = row.view->windowHandle();
        bool typed = false;
        row.whileStoring = [&typed, window] {
            if (std::exchange(typed, true))
                return;
            for (const char key : {'B', 'C', 'D', ' '}) {
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    QCoreApplication::postEvent(window,
                                                new QKeyEvent(type, key, Qt::NoModifier, QString(key)));
            }
        };
        QTest::keyClicks(&row.text(), QStringLiteral("A"));
        AlertDialog* alert = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((alert = row.view->findChild<AlertDialog*>()) && alert->isVisible(), 8000);
        QCOMPARE(row.text().toPlainText(), QStringLiteral("tABCD "));
        QVERIFY(row.view->hasUnsavedChanges());
        QVERIFY2(alert->isVisible(), "a key typed before the alert closed it");
    }

    // Typing while the store refuses the autosave (another process holds its lock): no alert opens while the
    // person types, however slowly the keys come and however long they pause before the next word (the
    // pauses a person makes, around the two seconds an alert once waited for), so every key lands in the
    // text; the refusal is said beside the text without taking the keyboard, and the text is tried again
    // quietly, so it is stored once the lock passes with no further key. The alert opens when the editor is
    // left, or once the typing has stopped for long.
    void typingWhileTheStoreRefusesKeepsTheKeyboard_data() {
        QTest::addColumn<int>("gap");        // between two keys, in milliseconds
        QTest::addColumn<int>("pause");      // before the last word, in milliseconds; 0: none
        QTest::addColumn<int>("lockPasses"); // after the last key, in milliseconds; -1: it stays
        QTest::addColumn<bool>("leaves");    // the editor is left right after the last key
        QTest::newRow("keys 0.3 s apart, the lock stays") << 300 << 0 << -1 << false;
        QTest::newRow("keys 1.2 s apart, the lock stays") << 1200 << 0 << -1 << false;
        for (const int pause : {1500, 1900, 2000, 2100, 2200, 3000})
            QTest::addRow("a pause of %.1f s before a word, then the lock passes", pause / 1000.0)
                << 100 << pause << 500 << false;
        QTest::newRow("keys 0.7 s apart, then the editor is left") << 700 << 0 << -1 << true;
    }
    void typingWhileTheStoreRefusesKeepsTheKeyboard() {
        QFETCH(int, gap);
        QFETCH(int, pause);
        QFETCH(int, lockPasses);
        QFETCH(bool, leaves);
        Row row;
        row.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(row.view.get()));
        row.view->setEditing(true);
        QTRY_VERIFY(row.text().hasFocus());
        row.text().moveCursor(QTextCursor::End);
        const QString before = row.text().toPlainText();
        row.fails = true;
        const QString typed = pause > 0 ? QStringLiteral(" kword") : QStringLiteral("KEYS");
        const auto shownAlert = [&row] {
            auto* alert = row.view->findChild<AlertDialog*>();
            return alert && alert->isVisible() ? alert : nullptr;
        };
        const auto note = [&row] {
            for (QLabel* label : row.view->findChildren<QLabel*>()) {
                if (label->isVisible() && label->text().startsWith(QStringLiteral("Unable to Save Text")))
                    return label;
            }
            return static_cast<QLabel*>(nullptr);
        };
        for (qsizetype n = 0; n < typed.size(); ++n) {
            if (n > 0)
                QTest::qWait(pause > 0 && n == 2 ? pause : gap);
            QVERIFY2(!shownAlert(),
                     qPrintable(QStringLiteral("an alert opened before the key '%1'").arg(typed[n])));
            // Where the person's key goes: the window that has the keyboard.
            QTest::keyClick(QGuiApplication::focusWindow(), typed[n].toLatin1());
        }
        QCOMPARE(row.text().toPlainText(), before + typed);
        QVERIFY2(!shownAlert(), "an alert opened as the typing went on");
        QTRY_VERIFY2_WITH_TIMEOUT(note(), "the refusal is not said beside the text", 3000);
        QVERIFY2(row.text().hasFocus(), "the refusal took the keyboard from the text");
        if (leaves) {
            QVERIFY(!shownAlert());
            row.view->commitEditing();
            QTRY_VERIFY_WITH_TIMEOUT(shownAlert(), 500);
        } else if (lockPasses < 0) {
            QTest::qWait(3000);
            QVERIFY2(!shownAlert(), "the alert opened three seconds after the last key");
            QTRY_VERIFY_WITH_TIMEOUT(shownAlert(), 5000); // the typing stopped for long
        } else {
            QTest::qWait(lockPasses);
            QVERIFY2(!shownAlert(), "an alert opened before the lock passed");
            row.fails = false;
            // Stored without a key, and the refusal is no longer said.
            QTRY_COMPARE_WITH_TIMEOUT(row.store["t"]->content(), before + typed, 2000);
            QTRY_VERIFY(!note());
            QTest::qWait(500);
            QVERIFY2(!shownAlert(), "an alert opened though the text was stored");
        }
        QCOMPARE(row.text().toPlainText(), before + typed);
    }

    // An edit is stored only when it changes the entry: opening the editor and leaving it, or typing and
    // taking the typing back, leaves the entry and its modification date as they were, for plain text, a
    // table and a code block, however the edit ends. A text entry keeps white space as typed, so a space
    // added at the end is a change.
    void onlyAChangeIsStored_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed"); // a backspace character takes the key before it back
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("stores");
        const std::vector<std::tuple<const char*, QString, bool>> edits{{"unchanged", QString(), false},
                                                                        {"edited back", "x\b", false},
                                                                        {"changed", "x", true},
                                                                        {"space added", " ", true}};
        for (const char* kind : {"text", "table", "code block"}) {
            for (const auto& [edit, typed, stores] : edits) {
                for (const char* ending : {"Escape", "click elsewhere", "host ends", "pause"})
                    QTest::addRow("%s, %s, %s", kind, edit, ending) << kind << typed << ending << stores;
            }
        }
    }
    void onlyAChangeIsStored() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(bool, stores);
        Row row;
        const AttributedString text = RichTextSerializer::plainRichText(QStringLiteral("Trailing space "));
        const AttributedString stored = kind == "table" ? RichTextTable::make(2, 2)
                                        : kind == "text"
                                            ? text
                                            : CodeSyntax::applying(QStringLiteral("auto"), true, text);
        QVERIFY(row.store.plainService().updateText(*row.store["t"], stored, varnik::now()));
        row.refresh();
        const Timestamp updatedAt = row.store["t"]->updatedAt();
        row.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(row.view.get()));
        row.view->setEditing(true);
        QTRY_VERIFY(row.text().hasFocus());
        for (const QChar key : typed) {
            if (key == QLatin1Char('\b'))
                QTest::keyClick(&row.text(), Qt::Key_Backspace);
            else
                QTest::keyClicks(&row.text(), QString(key));
        }
        if (ending == "Escape") {
            QTest::keyClick(&row.text(), Qt::Key_Escape);
            QTRY_COMPARE(row.finished, 1);
        } else if (ending == "click elsewhere") {
            row.view->commitEditing();
        } else if (ending == "host ends") {
            row.view->setEditing(false);
        } else {
            row.view->editor()->publishPendingChange();
            QTRY_VERIFY_WITH_TIMEOUT(!row.view->hasUnsavedChanges(), 3000);
        }
        QVERIFY(!row.view->hasUnsavedChanges());
        QCOMPARE(row.store["t"]->updatedAt() != updatedAt, stores);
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

    void storedCodeIsShownInItsColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void storedCodeIsShownInItsColours() {
        QFETCH(bool, dark);
        Row row;
        QPalette palette = row.view->palette();
        palette.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(Qt::white));
        row.view->setPalette(palette);
        const AttributedString code =
            CodeSyntax::applying(QStringLiteral("python"), true,
                                 RichTextSerializer::plainRichText(QStringLiteral(
                                     "def hello(name):\n    return \"hi \" + name  # comment")));
        QVERIFY(row.store.plainService().updateText(*row.store["t"], code, varnik::now()));
        row.refresh();
        auto* display = row.view->findChild<QTextEdit*>();
        QVERIFY(display && display->isVisible());
        // Keyword, title, string and comment each in their colour, resolved for the palette.
        QSet<QRgb> colours;
        for (QTextBlock block = display->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                colours.insert(it.fragment().charFormat().foreground().color().rgba());
        }
        QVERIFY2(colours.size() >= 4, qPrintable(QString::number(colours.size())));
        const QRgb keyword =
            DocumentConversion::resolvedColor(TextColor::semantic(SemanticColor::systemPurple), dark).rgba();
        QVERIFY(colours.contains(keyword));
    }

    // Assistive technology hears a heading entry as a heading, named by its text; body text is no heading.
    void headingsCarryTheHeadingRole_data() {
        QTest::addColumn<int>("level"); // 0: body text
        QTest::newRow("heading 1") << 1;
        QTest::newRow("heading 3") << 3;
        QTest::newRow("body text") << 0;
    }
    void headingsCarryTheHeadingRole() {
        QFETCH(int, level);
        Row row;
        const AttributedString text = RichTextSerializer::applyingHeading(
            headingLevelFromRawValue(level), RichTextSerializer::plainRichText(QStringLiteral("Garden")));
        QVERIFY(row.store.plainService().updateText(*row.store["t"], text, varnik::now()));
        row.refresh();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row.view.get());
        QVERIFY(face);
        QCOMPARE(face->role() == QAccessible::Heading, level != 0);
        if (level != 0)
            QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Garden"));
    }
};

QTEST_MAIN(TextEntryViewTest)
#include "tst_text_entry_view.moc"
