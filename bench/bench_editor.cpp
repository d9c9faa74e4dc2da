// The rich text editor, offscreen: a keystroke through to the repaint in entries of 2,000 and 10,000
// characters (the larger with a 20 x 20 table and three code blocks), bold over a whole entry, and inserting
// a 100 x 20 table; beside each, the same keystroke in a bare QTextEdit. Goals: a keystroke under 16 ms,
// a whole-entry command under 100 ms.
#include "Features/Editor/RichTextEditor.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

using namespace varnik;

namespace {

QString words(int length) {
    const QString line = QStringLiteral("Editing keeps pace with typing, line after line of notes. ");
    QString text;
    while (text.size() < length)
        text += line;
    text.truncate(length);
    return text;
}

// Prose around a 20 x 20 table of short cells and three highlighted code blocks, `length` characters long.
AttributedString mixedEntry(int length) {
    AttributedString text = RichTextSerializer::plainRichText(words(800) + u'\n');
    if (length >= 5'000) {
        AttributedString table = RichTextTable::make(20, 20);
        for (qsizetype at = table.length() - 2; at >= 0; --at)
            table.replace(TextRange{at, 0}, AttributedString(QStringLiteral("cell"), table.attributesAt(at)));
        text.append(table);
        for (int block = 0; block < 3; ++block) {
            text.append(CodeSyntax::applying(
                QStringLiteral("javascript"), true,
                AttributedString(QStringLiteral("const total = items.reduce((sum, item) => "
                                                "sum + item.price, 0);\nconsole.log(total);\n"))));
            text.append(RichTextSerializer::plainRichText(words(300) + u'\n'));
        }
    }
    const int rest = std::max(0, length - int(text.length()));
    text.append(RichTextSerializer::plainRichText(words(rest)));
    return text;
}

void type(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Deletes the character before the caret and types one in its place, each keystroke through to its
// repaint; deleting first keeps an entry of the full 10,000 characters within the limit, so that no
// keystroke is refused. Processing the posted events runs the editor's follow-up and paints the region
// the keystroke dirtied, as the event loop does after a real key press.
void deleteAndType(QTextEdit& view) {
    type(&view, Qt::Key_Backspace, QString());
    settle();
    type(&view, Qt::Key_X, QStringLiteral("x"));
    settle();
}

struct ShownEditor {
    explicit ShownEditor(const AttributedString& text) {
        editor.resize(700, 600);
        editor.setText(text);
        editor.show();
        editor.textView().setFocus();
        editor.setSelectedRange(TextRange{400, 0});
        settle();
    }
    RichTextEditor editor{RichTextEditor::Options{.textContainerInset = QMargins(5, 5, 5, 5)}};
};

void BM_EditorKeystroke(benchmark::State& state) {
    ShownEditor shown(mixedEntry(int(state.range(0))));
    QTextEdit& view = shown.editor.textView();
    for (auto _ : state)
        deleteAndType(view);
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("two keystrokes per iteration, each to its repaint");
}
BENCHMARK(BM_EditorKeystroke)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The raw work: the same keystrokes in a bare QTextEdit holding the same plain text.
void BM_BareTextEditKeystroke(benchmark::State& state) {
    QTextEdit view;
    view.resize(700, 600);
    view.setPlainText(mixedEntry(int(state.range(0))).string());
    view.show();
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(400);
    view.setTextCursor(cursor);
    settle();
    for (auto _ : state)
        deleteAndType(view);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_BareTextEditKeystroke)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_EditorBoldWholeEntry(benchmark::State& state) {
    ShownEditor shown(mixedEntry(10'000));
    const RichTextAction bold{.kind = RichTextAction::Kind::bold};
    for (auto _ : state) {
        shown.editor.setSelectedRange(TextRange{0, shown.editor.text().length()});
        shown.editor.apply(bold);
        settle();
        shown.editor.textView().viewport()->repaint();
    }
}
BENCHMARK(BM_EditorBoldWholeEntry)->Unit(benchmark::kMillisecond);

void BM_EditorInsertLargeTable(benchmark::State& state) {
    const AttributedString prose = mixedEntry(2'000);
    ShownEditor shown(prose);
    for (auto _ : state) {
        state.PauseTiming();
        shown.editor.setText(prose);
        shown.editor.setSelectedRange(TextRange{prose.length(), 0});
        settle();
        state.ResumeTiming();
        shown.editor.apply(RichTextAction::table(100, 20));
        settle();
        shown.editor.textView().viewport()->repaint();
    }
}
BENCHMARK(BM_EditorInsertLargeTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
