// The Quick Entry decisions that need no window: which keys the panel takes, what Return does in the
// input, what a paste inserts, and where the panel goes.

#include "App/AppTestSupport.h"
#include "Features/QuickEntry/QuickEntryKeys.h"
#include "Features/QuickEntry/QuickEntryPaste.h"
#include "Features/QuickEntry/QuickEntryPlacement.h"
#include "Support/FifoProbe.h"

#include <QMimeData>

using namespace varnik;
using PanelAction = QuickEntryKeys::PanelAction;
using ReturnAction = QuickEntryKeys::ReturnAction;

// Runs input rows through the Quick Entry key, paste and placement functions and compares each
// answer with the one its row expects. A function ending in _data fills a table, and Qt Test then
// calls the function of the same name without that ending once per row. Values are streamed in the
// order the columns were added, and QFETCH must ask for them by the same name and type. The enums
// and the modifiers are declared as metatypes because a table stores its cells by metatype.
// Nothing carries over between rows: mime data and pipe are built afresh each time.
Q_DECLARE_METATYPE(PanelAction)
Q_DECLARE_METATYPE(ReturnAction)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class QuickEntryRulesTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void panelKeys_data() {
        // The column is an int, so each row casts its Qt::Key; an uncast enumerator would be a
        // different type from the column and Qt Test would reject it.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<PanelAction>("action");
        const auto none = Qt::KeyboardModifiers();
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << false << PanelAction::cancel;
        QTest::newRow("Shift+Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                      << false << PanelAction::cancel;
        // While text is being composed, Escape and Ctrl+Return give none even though both act
        // otherwise, which leaves the key to the composition.
        QTest::newRow("Escape while composing") << int(Qt::Key_Escape) << none << true << PanelAction::none;
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                << PanelAction::switchToTodo;
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                << PanelAction::switchToText;
        // Keypad digits arrive with KeypadModifier set as well, so comparing the modifiers with
        // plain Ctrl would miss this key.
        QTest::newRow("Ctrl+keypad 2")
            << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier) << false
            << PanelAction::switchToText;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                     << false << PanelAction::save;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                    << false << PanelAction::save;
        QTest::newRow("Ctrl+Return while composing")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << PanelAction::none;
        // An added Shift turns Ctrl+1 into no panel key, whereas Shift+Escape still cancels: the
        // digits need their modifiers matched, Escape does not mind Shift.
        QTest::newRow("Ctrl+Shift+1")
            << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << false
            << PanelAction::none;
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false
                                    << PanelAction::none;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << false << PanelAction::none;
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                << PanelAction::none;
    }
    void panelKeys() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, composing);
        QFETCH(PanelAction, action);
        QCOMPARE(QuickEntryKeys::panelAction(key, modifiers, composing), action);
    }

    void returnKey_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<bool>("todo");
        QTest::addColumn<ReturnAction>("action");
        const auto none = Qt::KeyboardModifiers();
        const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("todo: Return saves") << none << false << true << ReturnAction::save;
        QTest::newRow("text: Return breaks") << none << false << false << ReturnAction::lineBreak;
        QTest::newRow("todo: Shift+Return breaks") << shift << false << true << ReturnAction::lineBreak;
        QTest::newRow("text: Shift+Return breaks") << shift << false << false << ReturnAction::lineBreak;
        // Composing outranks both the modifier and the entry type: the same Shift+Return gives a
        // line break once composing is false.
        QTest::newRow("composing: left to the input") << shift << true << true << ReturnAction::inherited;
        QTest::newRow("composing: Return does not save") << none << true << true << ReturnAction::inherited;
        QTest::newRow("todo: Alt+Return is not Shift+Return, it saves")
            << Qt::KeyboardModifiers(Qt::AltModifier) << false << true << ReturnAction::save;
        QTest::newRow("text: Alt+Return breaks")
            << Qt::KeyboardModifiers(Qt::AltModifier) << false << false << ReturnAction::lineBreak;
        QTest::newRow("composing: Alt+Return left to the input")
            << Qt::KeyboardModifiers(Qt::AltModifier) << true << true << ReturnAction::inherited;
    }
    void returnKey() {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, composing);
        QFETCH(bool, todo);
        QFETCH(ReturnAction, action);
        QCOMPARE(QuickEntryKeys::returnAction(Qt::Key_Return, modifiers, composing,
                                              todo ? EntryType::todo : EntryType::text),
                 action);
    }

    void paste_data() {
        QTest::addColumn<QString>("plain");
        // Selects the HTML to put on the clipboard: -1 is none, 0 a short formatted snippet, -2 a
        // long list, and a positive number the exact size of the HTML in bytes.
        QTest::addColumn<int>("richSize");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("inserted");
        using O = QuickEntryPaste::Outcome;
        QTest::newRow("plain only") << "hello" << -1 << int(O::insert) << "hello";
        // The limit is inclusive: 1'048'576 bytes (1024 * 1024) still pass and the plain text is
        // inserted, while one byte more refuses the whole paste, although "short" alone would fit.
        QTest::newRow("rich at the limit, plain beside") << "short" << 1'048'576 << int(O::insert) << "short";
        QTest::newRow("rich over the limit, plain beside") << "short" << 1'048'577 << int(O::tooLarge) << "";
        // With no plain text the words come from the HTML: tags and link address go, the space
        // between the two elements stays.
        QTest::newRow("rich only: characters without formatting") << "" << 0 << int(O::insert) << "Bold link";
        QTest::newRow("nothing usable") << "" << -1 << int(O::nothing) << "";
        // -2: a list of more items than an entry holds characters, refused before it is read.
        QTest::newRow("rich only: past the entry's limits") << "" << -2 << int(O::tooLarge) << "";
    }
    void paste() {
        QFETCH(QString, plain);
        QFETCH(int, richSize);
        QFETCH(int, outcome);
        QFETCH(QString, inserted);
        QMimeData data;
        // Setting an empty string would still add a text/plain format, so the rows without plain
        // text leave it out altogether.
        if (!plain.isEmpty())
            data.setText(plain);
        if (richSize == 0) {
            data.setHtml(QStringLiteral("<b>Bold</b> <a href=\"https://x\">link</a>"));
        } else if (richSize == -2) {
            // Each item is 10 characters, so the list comes to 100,009 with its outer tags, far
            // below the byte limit tested above; the refusal has to come from the number of items.
            data.setHtml(QStringLiteral("<ol>") + QStringLiteral("<li>a</li>").repeated(10'000) +
                         QStringLiteral("</ol>"));
        } else if (richSize > 0) {
            // The opening tag takes 3 bytes and the filler the remaining richSize - 3, so the
            // total is exactly richSize. Positive sizes must therefore be at least 3.
            QByteArray html("<p>");
            html.append(QByteArray(richSize - 3, 'a'));
            data.setData(QStringLiteral("text/html"), html);
        }
        const QuickEntryPaste decision = QuickEntryPaste::decide(data);
        QCOMPARE(int(decision.outcome), outcome);
        QCOMPARE(decision.text, inserted);
    }

    // Clipboard HTML may name local files; reading one would block on a pipe or fill memory with a big file.
    // (Every form of naming a file is covered where the document that refuses them is tested.)
    void pastedHtmlLoadsNoFile_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("style sheet import") << "<style>@import url(%1);</style><p>Plain words</p>"
                                            << "Plain words";
        QTest::newRow("background image") << "<p style=\"background-image:url(%1)\">Plain words</p>"
                                          << "Plain words";
    }
    // Only HTML is offered, with no plain text beside it, so the decision has to work from the
    // markup that names the pipe.
    void pastedHtmlLoadsNoFile() {
        QFETCH(QString, html);
        QFETCH(QString, inserted);
        test::FifoProbe pipe;
        QMimeData data;
        data.setHtml(html.arg(pipe.url()));
        const QuickEntryPaste decision = QuickEntryPaste::decide(data);
        // Checked before the result, so that an opened file is reported as such and not as a text
        // mismatch.
        QVERIFY2(!pipe.wasOpened(), "the pasted HTML opened a file it names");
        QCOMPARE(int(decision.outcome), int(QuickEntryPaste::Outcome::insert));
        // Getting the words back shows the HTML was really converted; without this, refusing every
        // such paste would also leave the pipe unopened.
        QCOMPARE(decision.text, inserted);
    }

    void placement_data() {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("pointer");
        // Both this index and the expected screen use -1 for "none"; placement() turns it into an
        // empty optional on the way in and back on the way out.
        QTest::addColumn<int>("primary");
        QTest::addColumn<int>("screen");
        // The screens sit side by side: the first covers x from 0 to 1919, the second starts at
        // 1920. In the first two rows the primary differs from the expected screen, so falling
        // back to it would fail.
        const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 800, 600)};
        QTest::newRow("pointer on the second screen") << two << QPoint(2000, 10) << 0 << 1;
        QTest::newRow("pointer on the first, primary second") << two << QPoint(5, 5) << 1 << 0;
        QTest::newRow("pointer nowhere: primary") << two << QPoint(-50, -50) << 1 << 1;
        QTest::newRow("no screens") << QList<QRect>{} << QPoint() << -1 << -1;
    }
    void placement() {
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, pointer);
        QFETCH(int, primary);
        QFETCH(int, screen);
        const auto index = QuickEntryPlacement::screenIndex(
            screens, pointer, primary < 0 ? std::nullopt : std::optional<qsizetype>(primary));
        QCOMPARE(index ? int(*index) : -1, screen);
    }

    // A showing on a small screen does not keep the panel small on a larger one.
    void sizeComesFromTheDesignSizeEachTime() {
        // The small screen goes first, so a size remembered from this call would show up in the
        // next one. Here the frame fills the whole 800 by 600 area, offset included.
        const QRect small = QuickEntryPlacement::frame(QRect(1920, 0, 800, 600));
        QCOMPARE(small, QRect(1920, 0, 800, 600));
        // The area starts at y = 24, so centring must count from its own origin: the centre is
        // (959, 551) in QRect's whole-number arithmetic.
        const QRect large = QuickEntryPlacement::frame(QRect(0, 24, 1920, 1056));
        QCOMPARE(large.size(), QuickEntryPlacement::designSize);
        QCOMPARE(large.center(), QRect(0, 24, 1920, 1056).center());
    }
};

// The .moc include has to follow because the Q_OBJECT class is defined in a .cpp; without it the
// class's meta-object code would be missing at link time.
VARNIK_WIDGET_TEST_MAIN(QuickEntryRulesTests)
#include "tst_quick_entry_rules.moc"
