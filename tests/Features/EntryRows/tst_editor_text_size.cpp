/*
 * Checks that the entry editors draw text at the size chosen in the preferences while the text
 * they store keeps its own point sizes, and that the preview of an oversized entry follows the
 * same choice. Scene joins a store and preferences to one host widget: show builds the host, edit
 * then opens its editor, and a test changes the font size before or after those calls. Sizes are
 * read from documents, fonts and line layouts, not from pixels. The preview tests build their view
 * directly and use Scene just for the store, the preferences and the environment.
 */
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Entries/EntryFixtures.h"
#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/NewEntryView.h"
#include "Features/EntryRows/OversizedEntryView.h"
#include "Features/EntryRows/RichTextDisplayView.h"
#include "Features/EntryRows/TextEntryView.h"
#include "Features/EntryRows/TodoRow.h"
#include "Models/Entry.h"
#include "RichText/RichTextSerializer.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

using namespace varnik;
using namespace varnik::test;

namespace {

enum class Host { textEntry, todo, composer };
// Decides which path is tested: a size set before the host is built must be picked up on
// construction, while one set with the editor open must reach widgets that already exist.
enum class Chosen { beforeEditing, whileEditing };

// The size the first character of a document is drawn at.
double shownPointSize(const QTextDocument& document) {
    const QTextBlock block = document.firstBlock();
    // An empty first block has no fragment to read, so its block character format is used instead.
    const QTextCharFormat format =
        block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
    // Resolving fills in what the format leaves unset. A run without a size of its own reports the
    // document's default size, and a run with one reports that.
    return format.font().resolve(document.defaultFont()).pointSizeF();
}

// One host of an editor on the screen, over a store with one text entry and one todo.
struct Scene {
    // The store and the preferences are declared before the view because members are destroyed in
    // reverse order: the view goes first, while what its environment refers to still exists.
    EntryStore store{{"t A Shopping list", "d A Buy milk todo"}};
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
    std::unique_ptr<QWidget> view;

    // The environment holds this Scene's address, in the lambda and in the preferences pointer, so
    // the Scene must stay in place and outlive every view built with it.
    EntryViewEnvironment environment() {
        return {.contextSource = [this] { return store.context.get(); }, .preferences = &preferences};
    }

    void show(Host host) {
        switch (host) {
        case Host::textEntry:
            // The view is given a snapshot, not the entry itself. Edits come back through
            // onUpdate, which looks the entry up again by its label and returns the service's
            // result to the view.
            view = std::make_unique<TextEntryView>(TextEntryView::Options{
                .environment = environment(),
                .entry = BoardEntrySnapshot::of(*store["t"]),
                .onUpdate = [this](const AttributedString& text) {
                    return store.plainService().updateText(*store["t"], text, varnik::now());
                }});
            break;
        case Host::todo:
            view = std::make_unique<TodoRow>(
                TodoRow::Options{.environment = environment(), .entry = BoardEntrySnapshot::of(*store["d"])});
            break;
        case Host::composer:
            view = std::make_unique<NewEntryView>(NewEntryView::Options{.environment = environment()});
            break;
        }
        view->resize(500, 200);
        view->show();
    }

    void edit(Host host) {
        if (auto* text = qobject_cast<TextEntryView*>(view.get()))
            text->setEditing(true);
        else if (auto* todo = qobject_cast<TodoRow*>(view.get()))
            todo->setEditing(true);
        // Looked up after setEditing, so an editor created by that call is found as well. One must
        // exist by now, since the pointer is dereferenced.
        QTextEdit& editing = editor()->textView();
        if (host == Host::composer) {
            // The composer's first word is typed: its size is the editor's, not a stored one.
            editing.setFocus();
            QTest::keyClicks(&editing, QStringLiteral("Word"));
        }
        // Runs the events queued by the switch to editing and by the typing before the caller
        // measures anything.
        QCoreApplication::processEvents();
    }

    // Searches the view's descendants at any depth and gives null when there is no editor.
    RichTextEditor* editor() const { return view->findChild<RichTextEditor*>(); }
};

} // namespace

class EditorTextSizeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every editor shows its text at the size the row it replaces shows it, at each size of the Font Size
    // menu, chosen before the editing began or while the editor is open.
    void editorsShowTheRowsTextSize_data() {
        QTest::addColumn<Host>("host");
        QTest::addColumn<Chosen>("chosen");
        QTest::addColumn<int>("points");
        const std::pair<Host, const char*> hosts[] = {
            {Host::textEntry, "text entry"}, {Host::todo, "todo"}, {Host::composer, "composer"}};
        const std::pair<Chosen, const char*> times[] = {{Chosen::beforeEditing, "before editing"},
                                                        {Chosen::whileEditing, "while editing"}};
        // Three hosts and two times make six rows for each font size. The sizes come from
        // allFontSizes, so a size added there is tested without a change here.
        for (const auto& [host, hostName] : hosts) {
            for (const auto& [chosen, chosenName] : times) {
                for (const AppPreferences::FontSize size : AppPreferences::allFontSizes())
                    QTest::addRow("%s, %d pt %s", hostName, int(size), chosenName)
                        << host << chosen << int(size);
            }
        }
    }
    void editorsShowTheRowsTextSize() {
        QFETCH(Host, host);
        QFETCH(Chosen, chosen);
        QFETCH(int, points);
        // The points came from a FontSize value in the data function, so turning them back must
        // succeed and the result is dereferenced unchecked.
        const auto size = *AppPreferences::fontSizeFromPoints(points);
        Scene scene;
        if (chosen == Chosen::beforeEditing)
            scene.preferences.setFontSize(size);
        scene.show(host);
        if (host == Host::textEntry) {
            // The shown row first, at the chosen size.
            if (chosen == Chosen::beforeEditing) {
                const auto* display = scene.view->findChild<RichTextDisplayView*>();
                QVERIFY(display);
                QCOMPARE(shownPointSize(*display->document()), double(points));
            }
        }
        scene.edit(host);
        if (chosen == Chosen::whileEditing)
            scene.preferences.setFontSize(size);
        QVERIFY(scene.editor());
        // For the composer the first character is the W that edit typed, so there this reads the
        // format given to new text.
        QCOMPARE(shownPointSize(*scene.editor()->textView().document()), double(points));
        // The placeholder and a new line's text are drawn at that size too.
        QCOMPARE(scene.editor()->textView().viewport()->font().pointSizeF(), double(points));
        QCOMPARE(scene.editor()->textView().document()->defaultFont().pointSizeF(), double(points));
    }

    // What an editor hands back to be stored keeps the text's own sizes, whatever size it is shown at: a
    // body line stays at the body size and a heading at its exact size.
    void editedTextKeepsItsOwnSizes_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("heading");
        for (const AppPreferences::FontSize size : AppPreferences::allFontSizes()) {
            QTest::addRow("body, %d pt", int(size)) << int(size) << false;
            QTest::addRow("heading, %d pt", int(size)) << int(size) << true;
        }
    }
    void editedTextKeepsItsOwnSizes() {
        QFETCH(int, points);
        QFETCH(bool, heading);
        Scene scene;
        AttributedString text = RichTextSerializer::plainRichText(QStringLiteral("Shopping list"));
        if (heading)
            text = RichTextSerializer::applyingHeading(HeadingLevel::two, text);
        // The expected size is taken from the rich text before a view has touched it. It does not
        // depend on the points of the row, which only set how large the text is shown.
        const double ownSize = text.attributesAt(0).font->pointSize;
        // Stored before show, because the view's snapshot of the entry is taken there.
        QVERIFY(scene.store.plainService().updateText(*scene.store["t"], text, varnik::now()));
        scene.preferences.setFontSize(*AppPreferences::fontSizeFromPoints(points));
        scene.show(Host::textEntry);
        scene.edit(Host::textEntry);
        QTextEdit& editing = scene.editor()->textView();
        // textCursor returns a copy, so the move takes effect only once the cursor is set back.
        // Typing then continues the last stored character, whose format the new text should share.
        QTextCursor cursor = editing.textCursor();
        cursor.movePosition(QTextCursor::End);
        editing.setTextCursor(cursor);
        QTest::keyClicks(&editing, QStringLiteral(" and more"));
        QCoreApplication::processEvents();
        auto* view = static_cast<TextEntryView*>(scene.view.get());
        // The checks below read the store, so the commit has to go through the onUpdate callback
        // that show passed in.
        view->commitEditing();
        QVERIFY(!view->hasUnsavedChanges());
        const Entry* stored = scene.store["t"];
        QCOMPARE(stored->content(), QStringLiteral("Shopping list and more"));
        const AttributedString read = RichTextSerializer::richText(stored->richTextData(), stored->content());
        // Index 0 was there before the edit and the last index was typed: "Shopping list and more"
        // has 22 characters, so 0 and 21 are compared.
        for (const qsizetype at : {qsizetype(0), read.length() - 1})
            QCOMPARE(read.attributesAt(at).font->pointSize, ownSize);
    }

    // An oversized entry's preview is plain text in the row's font at the Font Size, six lines of it, and
    // follows a change of the size.
    void anOversizedPreviewFollowsTheFontSize() {
        Scene scene;
        // The content is set before the view is built, since the view gets a snapshot. The view is
        // constructed directly, so the length does not select it here.
        scene.store["t"]->setContent(QString(10'001, QLatin1Char('x')));
        scene.preferences.setFontSize(AppPreferences::FontSize::size24);
        OversizedEntryView view(
            {.environment = scene.environment(), .entry = BoardEntrySnapshot::of(*scene.store["t"])});
        // The pointer is kept across the size changes, so the view has to update this same widget
        // and not replace it.
        const auto* preview = view.findChild<QPlainTextEdit*>();
        QVERIFY(preview);
        int larger = 0;
        // The view was built at 24, so the first pass sets the same size again and checks the
        // initial state. The second pass checks a live change to 15.
        for (const int points : {24, 15}) {
            scene.preferences.setFontSize(*AppPreferences::fontSizeFromPoints(points));
            QCOMPARE(preview->font().pointSize(), points);
            QVERIFY(preview->height() >= 6 * QFontMetricsF(preview->font()).height());
            // Zero means there is no earlier height yet. On the second pass the preview at 15
            // points must be lower than it was at 24.
            QVERIFY(larger == 0 || preview->height() < larger);
            larger = preview->height();
        }
    }

    // The preview shows six whole lines and ends on the sixth at every Font Size: no line is cut through by
    // its bottom edge.
    void anOversizedPreviewEndsOnAWholeLine_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("separator"); // between the words
        // A space gives one block wrapped into many lines, a newline gives many blocks of one
        // line, so both levels of the line walk are exercised.
        QTest::newRow("10 pt, a paragraph") << 10 << " ";
        QTest::newRow("13 pt, a paragraph") << 13 << " ";
        QTest::newRow("24 pt, a paragraph") << 24 << " ";
        QTest::newRow("10 pt, lines of code") << 10 << "\n";
        QTest::newRow("24 pt, lines of code") << 24 << "\n";
    }
    void anOversizedPreviewEndsOnAWholeLine() {
        QFETCH(int, points);
        QFETCH(QString, separator);
        Scene scene;
        QString words;
        // Words are added until the text passes 10,000 characters, far more than six lines at the
        // width used below.
        for (int n = 1; words.size() <= 10'000; ++n)
            words += QStringLiteral("word%1").arg(n) + separator;
        scene.store["t"]->setContent(words);
        scene.preferences.setFontSize(*AppPreferences::fontSizeFromPoints(points));
        OversizedEntryView view(
            {.environment = scene.environment(), .entry = BoardEntrySnapshot::of(*scene.store["t"])});
        // The height is the one the view asks for, so the test measures the view's own
        // calculation.
        view.resize(420, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* preview = view.findChild<QPlainTextEdit*>();
        QVERIFY(preview);
        // The viewport is measured because the widget's height also includes its frame.
        const qreal shown = preview->viewport()->height();
        int whole = 0;
        qreal top = 0; // the plain text's blocks lie one under the other
        // Line rectangles are relative to their block, so the heights of the blocks above are
        // summed in top to place them in the document.
        for (QTextBlock block = preview->document()->begin(); block.isValid(); block = block.next()) {
            const qreal height = preview->document()->documentLayout()->blockBoundingRect(block).height();
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QRectF line = block.layout()->lineAt(i).rect().translated(0, top);
                QVERIFY2(line.bottom() <= shown + 0.01 || line.top() >= shown - 0.01,
                         qPrintable(
                             QStringLiteral("a line from %1 to %2 is cut by the preview's bottom edge at %3")
                                 .arg(line.top())
                                 .arg(line.bottom())
                                 .arg(shown)));
                whole += line.bottom() <= shown + 0.01 ? 1 : 0;
            }
            top += height;
        }
        QCOMPARE(whole, 6);
    }
};

QTEST_MAIN(EditorTextSizeTest)
#include "tst_editor_text_size.moc"
