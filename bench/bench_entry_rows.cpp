// The entry rows on the offscreen platform: a keystroke into an entry being edited, timed from the key
// event to the repainted row, for a 2,000- and a 10,000-character text; the autosave of each (the draft's
// store with the encoding the board's update runs), beside the keystroke path that only marks the draft;
// and laying out and painting 50 rows of text entries and todos.
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/TextEntryDraft.h"
#include "Features/EntryRows/TextEntryView.h"
#include "Features/EntryRows/TodoRow.h"
#include "RichText/RichTextSerializer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QTextEdit>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

QString paragraphText(qsizetype length) {
    const QString sentence =
        QStringLiteral("Notes about the week: groceries, the plumber, a book to return. ");
    QString text;
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    return text;
}

BoardEntrySnapshot entryOf(EntryType type, const QString& content) {
    BoardEntrySnapshot entry;
    entry.id = QUuid::createUuid();
    entry.boardID = QUuid::createUuid();
    entry.type = type;
    entry.content = content;
    return entry;
}

void typeKey(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void keystrokeToRepaint(benchmark::State& state) {
    TextEntryView view({.entry = entryOf(EntryType::text, paragraphText(state.range(0))), .isEditing = true});
    view.resize(640, 400);
    view.show();
    QCoreApplication::processEvents();
    QTextEdit& text = view.editor()->textView();
    text.moveCursor(QTextCursor::End);
    for (auto _ : state) {
        typeKey(&text);
        view.repaint();
    }
    state.counters["pendingAutosave"] = view.hasUnsavedChanges() ? 1 : 0;
}
BENCHMARK(keystrokeToRepaint)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The raw work beneath: the same keystroke into a bare text edit.
void bareTextEditKeystroke(benchmark::State& state) {
    QTextEdit text;
    text.setPlainText(paragraphText(state.range(0)));
    text.resize(640, 400);
    text.show();
    QCoreApplication::processEvents();
    text.moveCursor(QTextCursor::End);
    for (auto _ : state) {
        typeKey(&text);
        text.repaint();
    }
}
BENCHMARK(bareTextEditKeystroke)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// What a keystroke costs the draft: it only marks it dirty and restarts the pause.
void draftChange(benchmark::State& state) {
    TextEntryDraft draft({});
    const AttributedString text(paragraphText(state.range(0)));
    draft.load(text);
    for (auto _ : state)
        draft.change(text);
}
BENCHMARK(draftChange)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The autosave itself, after the pause: the store encodes the draft as the entry service does.
void autosave(benchmark::State& state) {
    const AttributedString text(paragraphText(state.range(0)));
    TextEntryDraft draft({.store = [](const AttributedString& draftText) -> Status {
        auto encoded = RichTextSerializer::encode(draftText);
        if (!encoded)
            return encoded.error();
        benchmark::DoNotOptimize(encoded->size());
        return {};
    }});
    draft.load(text);
    for (auto _ : state) {
        draft.change(text);
        if (!draft.persistIfNeeded())
            state.SkipWithError("the draft could not be encoded");
    }
}
BENCHMARK(autosave)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void layoutFiftyRows(benchmark::State& state) {
    for (auto _ : state) {
        QWidget list;
        auto* layout = new QVBoxLayout(&list);
        for (int row = 0; row < 50; ++row) {
            if (row % 2 == 0) {
                layout->addWidget(new TextEntryView(
                    {.entry = entryOf(EntryType::text, paragraphText(80 + (row * 37) % 600))}, &list));
            } else {
                layout->addWidget(
                    new TodoRow({.entry = entryOf(EntryType::todo, paragraphText(20 + row % 60))}, &list));
            }
        }
        list.resize(640, 3000);
        list.show();
        list.repaint();
        benchmark::DoNotOptimize(list.sizeHint());
    }
}
BENCHMARK(layoutFiftyRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
