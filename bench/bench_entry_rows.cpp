// The entry rows on the offscreen platform, over a store on disk: a keystroke into a formatted entry being
// edited (bold, italic and link runs, headings), timed from the key event through the editor's follow-up
// to the repainted row, for a 2,000- and a 10,000-character text, counting the autosaves that ran meanwhile;
// the autosave of each (the board's update: normalize, encode, write the store), beside the keystroke path
// that only marks the draft; and laying out and painting 50 rows of mixed entries. Goals: a keystroke under
// 16 ms at 2,000 characters and under 50 ms at 10,000, with the autosave off the keystroke path.
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/TextEntryDraft.h"
#include "Features/EntryRows/TextEntryView.h"
#include "Features/EntryRows/TodoRow.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "Services/EntryService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

const QString sentence = QStringLiteral("Notes about the week: groceries, the plumber, a book to return. ");

// Paragraphs of prose, `length` characters in all, each opened by a heading line and carrying a bold,
// an italic and a linked run.
AttributedString formattedText(qsizetype length) {
    AttributedString text;
    TextAttributes heading;
    heading.font = TextFont::system(systemFontSize * 1.4, true);
    TextAttributes bold;
    bold.font = TextFont::system(systemFontSize, true);
    TextAttributes italic;
    italic.font = TextFont{FontRole::system, systemFontSize, false, true};
    TextAttributes link;
    link.link = QStringLiteral("https://example.com/notes");
    link.underline = true;
    for (int paragraph = 1; text.length() < length; ++paragraph) {
        text.append(QStringLiteral("Week %1\n").arg(paragraph), heading);
        text.append(QStringLiteral("Groceries"), bold);
        text.append(QStringLiteral(" and the plumber, "), {});
        text.append(QStringLiteral("a book to return"), italic);
        text.append(QStringLiteral(", see "), {});
        text.append(QStringLiteral("the list"), link);
        text.append(QStringLiteral(". ") + sentence + sentence + sentence + u'\n', {});
    }
    text.remove(TextRange{length, text.length() - length});
    return text;
}

// A store in a temporary folder holding one board.
struct BenchStore {
    QTemporaryDir folder;
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
    Board* board = nullptr;

    BenchStore() {
        ModelConfiguration configuration;
        configuration.url = folder.filePath(QStringLiteral("Primary.store"));
        auto opened = ModelContainer::create(configuration);
        if (!opened)
            qFatal("cannot open the benchmark's store");
        container = *opened;
        context = container->makeContext();
        board = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Notes")));
        save();
    }
    void save() {
        if (!context->save())
            qFatal("cannot save the benchmark's store");
    }
    Entry* addText(const AttributedString& text) {
        auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::text, text.string());
        entry->setRichTextData(RichTextSerializer::encode(text).value());
        entry->setBoard(board);
        return context->insert(std::move(entry));
    }
    Entry* addTodo(const QString& content, const TodoSchedule& schedule) {
        auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, content);
        entry->setDueDate(schedule.dueDate);
        entry->setReminderDate(schedule.reminderDate);
        entry->setBoard(board);
        return context->insert(std::move(entry));
    }
    EntryViewEnvironment environment() {
        return {.contextSource = [this] { return context.get(); }};
    }
};

void type(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Runs what the event loop runs after a key press: the editor's queued report of the change to the draft
// and the repaint of what the keystroke dirtied.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Places the caret inside the text, then times one keystroke per iteration through to its repaint: a
// deletion, then the character typed back, so the text never grows past its length (10,000 characters is
// the most an entry holds).
void timeKeystrokes(benchmark::State& state, QTextEdit& text) {
    text.setFocus();
    QTextCursor cursor = text.textCursor();
    cursor.setPosition(400);
    text.setTextCursor(cursor);
    settle();
    bool deleted = false;
    for (auto _ : state) {
        if (deleted)
            type(&text, Qt::Key_X, QStringLiteral("x"));
        else
            type(&text, Qt::Key_Backspace, QString());
        deleted = !deleted;
        settle();
    }
}

// One keystroke per iteration into a text entry being edited in its row, through to the repaint. The draft's
// autosave waits for a pause in typing: the counter shows how many ran during the loop.
void keystrokeToRepaint(benchmark::State& state) {
    BenchStore store;
    Entry* entry = store.addText(formattedText(state.range(0)));
    store.save();
    int autosaves = 0;
    TextEntryView view({.environment = store.environment(),
                        .entry = BoardEntrySnapshot::of(*entry),
                        .isEditing = true,
                        .onUpdate = [&](const AttributedString& text) {
                            ++autosaves;
                            return EntryService{*store.context}.updateText(*entry, text, varnik::now());
                        }});
    view.resize(640, 400);
    view.show();
    settle();
    timeKeystrokes(state, view.editor()->textView());
    state.counters["autosavesWhileTyping"] = autosaves;
    state.counters["draftDirty"] = view.hasUnsavedChanges() ? 1 : 0;
}
BENCHMARK(keystrokeToRepaint)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The raw work beneath: the same keystroke into a bare text edit holding the same plain text.
void bareTextEditKeystroke(benchmark::State& state) {
    QTextEdit text;
    text.setPlainText(formattedText(state.range(0)).string());
    text.resize(640, 400);
    text.show();
    settle();
    timeKeystrokes(state, text);
}
BENCHMARK(bareTextEditKeystroke)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// What a keystroke costs the draft: it only marks it dirty and restarts the pause.
void draftChange(benchmark::State& state) {
    TextEntryDraft draft({});
    const AttributedString text = formattedText(state.range(0));
    draft.load(text);
    for (auto _ : state)
        draft.change(text);
}
BENCHMARK(draftChange)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The autosave itself, after the pause: the board's update normalizes and encodes the draft and writes
// the store.
void autosave(benchmark::State& state) {
    BenchStore store;
    const AttributedString base = formattedText(state.range(0));
    Entry* entry = store.addText(base);
    store.save();
    const EntryService service{*store.context};
    TextEntryDraft draft({.store = [&](const AttributedString& text) {
        return service.updateText(*entry, text, varnik::now());
    }});
    draft.load(base);
    // The base and the base with one character replaced, stored in turn: each store writes a change.
    AttributedString edited = base;
    edited.replace(TextRange{400, 1}, AttributedString(QStringLiteral("x")));
    bool changed = false;
    for (auto _ : state) {
        changed = !changed;
        draft.change(changed ? edited : base);
        if (!draft.persistIfNeeded())
            state.SkipWithError("the draft could not be stored");
    }
}
BENCHMARK(autosave)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// 50 rows as a board mixes them: formatted notes of different lengths, todos with and without a
// schedule line; built, laid out and painted.
void layoutFiftyRows(benchmark::State& state) {
    BenchStore store;
    std::vector<BoardEntrySnapshot> entries;
    const Timestamp at = varnik::now();
    for (int row = 0; row < 50; ++row) {
        if (row % 2 == 0) {
            entries.push_back(BoardEntrySnapshot::of(*store.addText(formattedText(80 + (row * 37) % 600))));
        } else {
            TodoSchedule schedule;
            if (row % 3 == 0) {
                schedule.dueDate = at + row * 3600;
                schedule.reminderDate = at + row * 1800;
            }
            entries.push_back(
                BoardEntrySnapshot::of(*store.addTodo(sentence.left(20 + row % 40).trimmed(), schedule)));
        }
    }
    store.save();
    for (auto _ : state) {
        QWidget list;
        auto* layout = new QVBoxLayout(&list);
        for (const BoardEntrySnapshot& entry : entries) {
            if (entry.type == EntryType::text)
                layout->addWidget(
                    new TextEntryView({.environment = store.environment(), .entry = entry}, &list));
            else
                layout->addWidget(new TodoRow({.environment = store.environment(), .entry = entry}, &list));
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
