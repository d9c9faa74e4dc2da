// The rich text editor, offscreen: a keystroke through to the repaint in entries of 2,000 and 10,000
// characters (the larger with a 20 x 20 table and three code blocks), in the prose and in a table cell, bold
// over a whole entry, and inserting a 100 x 20 table; beside each keystroke, the same one in a bare QTextEdit
// holding the same plain text (and, for the cell, the same document with its Qt table). Also typing right
// after choosing Code Block, each key from when it was pressed to its painted frame, with the highlighter
// cold and prepared, and a keystroke inside a 40-line code block of detected language. Goals: a keystroke
// under 16 ms and under three times the bare one, a whole-entry command under 100 ms.
#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/RichTextEditor.h"
#include "RichText/CodeHighlighter.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "support/IterationTimes.h"
#include "support/PaintedFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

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

// Counts the frames a widget paints.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int frames = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++frames;
        return false;
    }
};

// Runs the event loop until it has nothing left to do now: the posted follow-ups of the last input and the
// repaint they asked for.
void settle() {
    QEventLoop loop;
    for (int turn = 0; turn < 100 && loop.processEvents(); ++turn) {
    }
}

// One keystroke as the window delivers it (shortcut override, press, release, to the focused view), then the
// event loop through to the painted frame. The keystrokes alternate between deleting the character before the
// caret and typing one in its place, so that an entry of the full 10,000 characters stays within the limit.
void keystroke(benchmark::State& state, QTextEdit& view, PaintCounter& painted, qint64 index) {
    const int before = painted.frames;
    if (index % 2 == 0)
        QTest::keyClick(&view, Qt::Key_Backspace);
    else
        QTest::keyClick(&view, Qt::Key_X);
    settle();
    if (painted.frames == before)
        state.SkipWithError("a keystroke painted no frame");
}

struct ShownEditor {
    explicit ShownEditor(const AttributedString& text, qsizetype caret = 400) {
        editor.resize(700, 600);
        editor.setText(text);
        editor.show();
        editor.textView().setFocus();
        editor.setSelectedRange(TextRange{caret, 0});
        settle();
    }
    RichTextEditor editor{RichTextEditor::Options{.textContainerInset = QMargins(5, 5, 5, 5)}};
};

// Types keystroke after keystroke, each to its painted frame, in a shown view whose caret is in place.
void typeKeystrokes(benchmark::State& state, QTextEdit& view) {
    PaintCounter painted(view.viewport());
    qint64 index = 0;
    for (auto _ : state)
        keystroke(state, view, painted, index++);
    state.SetLabel("one keystroke to its painted frame");
}

// Whether the document shows a coloured run of code: the highlighter's colours reached the screen.
bool showsCodeColours(const QTextEdit& view) {
    const QColor label =
        DocumentConversion::resolvedColor(TextColor::semantic(SemanticColor::label), /*dark=*/false);
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (const auto& range : block.layout()->formats()) {
            if (range.format.hasProperty(QTextFormat::ForegroundBrush) &&
                range.format.foreground().color() != label)
                return true;
        }
    }
    return false;
}

// "let x = 1;" typed right after choosing Code Block in a new, empty editor, a key every 60 ms as a quick
// typist types: for each key, the milliseconds from when it was due (pressed) to the painted frame that shows
// it. A pause of the event loop after one key delays the next one's frame, so it counts too. Argument 0: the
// highlighter cold (only in a process where nothing used it before: run this one alone, one iteration per
// process); 1: prepared before the editor opens. Counters: the first key's and the slowest key's times, and
// when the code's colours showed.
void BM_EditorTypingInNewCodeBlock(benchmark::State& state) {
    if (state.range(0) == 1)
        CodeHighlighter::sharedPrepared().waitForFinished();
    const QString typed = QStringLiteral("let x = 1;");
    constexpr int keyInterval = 60;
    std::vector<double> latencies;
    std::vector<double> colouredAt;
    for (auto _ : state) {
        ShownEditor shown(AttributedString{}, 0);
        QTextEdit& view = shown.editor.textView();
        QElapsedTimer clock;
        clock.start();
        shown.editor.apply(RichTextAction::codeBlock());
        for (qsizetype key = 0; key < typed.size(); ++key) {
            const qint64 due = key * keyInterval;
            if (clock.elapsed() < due)
                bench::runFor(int(due - clock.elapsed()));
            bench::PaintedFrame frame(*view.viewport(), clock,
                                      [&] { return view.toPlainText() == typed.left(key + 1); });
            QTest::keyClick(&view, typed[key].toLatin1());
            const auto paintedAt = frame.wait();
            if (!paintedAt) {
                state.SkipWithError("a key painted no frame showing it");
                return;
            }
            latencies.push_back(*paintedAt - double(due));
            if (key == 0)
                state.counters["firstKeyMs"] = latencies.back();
        }
        while (!showsCodeColours(view) && clock.elapsed() < 5'000)
            bench::runFor(5);
        colouredAt.push_back(double(clock.elapsed()));
    }
    bench::reportMedianAndMax(state, latencies);
    state.counters["colouredAtMs"] = bench::median(colouredAt);
    state.SetLabel("each key from its press to its painted frame");
}

// Arguments: the entry's length and the caret's offset, in the prose (400) or in the table's first cell
// (803).
void BM_EditorKeystroke(benchmark::State& state) {
    ShownEditor shown(mixedEntry(int(state.range(0))), state.range(1));
    typeKeystrokes(state, shown.editor.textView());
}
// First, so that its cold case meets a highlighter nothing used before.
BENCHMARK(BM_EditorTypingInNewCodeBlock)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorTypingInNewCodeBlock)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorKeystroke)
    ->Args({2'000, 400})
    ->Args({10'000, 400})
    ->Args({10'000, 803})
    ->Unit(benchmark::kMillisecond);

// A keystroke inside a 40-line code block whose language is detected, the highlighter prepared: detection
// runs over every language for the block's code on each key.
void BM_EditorKeystrokeInDetectedCode(benchmark::State& state) {
    CodeHighlighter::sharedPrepared().waitForFinished();
    QString code;
    for (int line = 0; line < 40; ++line)
        code += QStringLiteral("let total%1 = items[%1].price * 2; // line %1\n").arg(line);
    ShownEditor shown(CodeSyntax::applying(CodeSyntax::autoLanguage, true, AttributedString(code)),
                      code.size() / 2);
    typeKeystrokes(state, shown.editor.textView());
}
BENCHMARK(BM_EditorKeystrokeInDetectedCode)->Unit(benchmark::kMillisecond);

// A bare QTextEdit shown with the caret at a document position, then typed in.
void typeInBareView(benchmark::State& state, QTextEdit& view, int position) {
    view.resize(700, 600);
    view.show();
    view.setFocus();
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(position);
    view.setTextCursor(cursor);
    settle();
    typeKeystrokes(state, view);
}

// The raw work: the same keystrokes in a bare QTextEdit holding the same plain text, at the same offset.
void BM_BareTextEditKeystroke(benchmark::State& state) {
    QTextEdit view;
    view.setPlainText(mixedEntry(int(state.range(0))).string());
    typeInBareView(state, view, int(state.range(1)));
}
BENCHMARK(BM_BareTextEditKeystroke)
    ->Args({2'000, 400})
    ->Args({10'000, 400})
    ->Args({10'000, 803})
    ->Unit(benchmark::kMillisecond);

// Qt's own work for a keystroke in a table cell: a bare QTextEdit holding the editor's document, the table a
// Qt table, the caret at the same offset.
void BM_BareTextEditKeystrokeInTable(benchmark::State& state) {
    QTextEdit view;
    const DocumentConversion::Appearance appearance{
        .systemFamily = QApplication::font().family(),
        .monospacedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    DocumentConversion::write(mixedEntry(int(state.range(0))), *view.document(), appearance);
    typeInBareView(state, view,
                   DocumentConversion::readWithPositions(*view.document()).map.position(state.range(1)));
}
BENCHMARK(BM_BareTextEditKeystrokeInTable)->Args({10'000, 803})->Unit(benchmark::kMillisecond);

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
