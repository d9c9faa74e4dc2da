// The board view offscreen: a board of 1,000 entries (text, todos, formatted text, attachments; and again
// with 50 of them holding a 10 x 5 table) from selection to its first paint; a todo's completion to its
// row's update; scrolling through a 5,000-entry board, reporting how many rows were built; a board whose one
// entry holds a 20 x 20 table to the painted frame of its read-only row. Each beside the raw work it stands
// on: reading the board's entries from the context, the completion's service call alone, and a bare
// QTextEdit showing the same table.
// The frame benchmarks time from the input (a shown window, a Page Down key into its scroll bar) through
// the event loop to the painted frame. Goals: a page-long scroll step in one frame (16 ms); a 1,000-entry
// board (with or without its 50 tables) to its first painted frame under 30 ms and under ten times the read
// of its entries; the row with the 20 x 20 table under 16 ms. On a board of 10,000 entries: any row (Up with
// nothing selected reaches the last, the scroll bar its end) painted within 100 ms of the input, an arrow
// key within 16 ms (median) and 33 ms (max), opening within 100 ms.
#include "AppState/StoreHub.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Common/BoardRecords.h"
#include "Features/Editor/DocumentConversion.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Services/EntryService.h"
#include "Shared/EntryAttachment.h"
#include "support/IterationTimes.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace varnik;

namespace {

// Entries that hold a table: every `every`-th entry (none when 0), a table of rows x columns short cells.
struct TableShape {
    int every = 0;
    int rows = 10;
    int columns = 5;
};

// A table of short cells ("cell") after a line of text.
AttributedString tableText(int rows, int columns) {
    AttributedString table = RichTextTable::make(rows, columns);
    for (qsizetype at = table.length() - 2; at >= 0; --at)
        table.replace(TextRange{at, 0}, AttributedString(QStringLiteral("cell"), table.attributesAt(at)));
    AttributedString text = RichTextSerializer::plainRichText(QStringLiteral("Sowing plan\n"));
    text.append(table);
    return RichTextSerializer::normalized(text);
}

struct BoardStore {
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
    StoreHub hub;
    QUuid boardID;
    std::vector<QUuid> todos;

    explicit BoardStore(int count, TableShape tables = {}) {
        ModelConfiguration configuration;
        configuration.isStoredInMemoryOnly = true;
        container = *ModelContainer::create(configuration);
        context = container->makeContext();
        Board* board = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Bench")));
        boardID = board->id();
        if (!context->save())
            qFatal("cannot save the board");
        const EntryService entries{*context};
        AttributedString formatted =
            RichTextSerializer::plainRichText(QStringLiteral("Heading and body text"));
        TextAttributes underlined;
        underlined.underline = true;
        formatted.setAttributes({0, 7}, underlined);
        const QList<EntryAttachment> attachment{
            EntryAttachment{QUuid::createUuid(), QStringLiteral("notes.txt"), QByteArray(2048, 'x')}};
        const AttributedString table =
            tables.every > 0 ? tableText(tables.rows, tables.columns) : AttributedString();
        std::optional<QUuid> after;
        for (int i = 0; i < count; ++i) {
            const QString text = QStringLiteral("Entry %1 with a line of text to wrap in its row").arg(i);
            Entry* created = nullptr;
            if (tables.every > 0 && i % tables.every == tables.every / 2) {
                created = *entries.createText(table, *board, after, std::nullopt, now());
                after = created->id();
                continue;
            }
            switch (i % 4) {
            case 0:
                created = entries.createTodos({text}, *board, after, std::nullopt, now(), {})->front();
                todos.push_back(created->id());
                break;
            case 1:
                created = *entries.createText(formatted, *board, after, std::nullopt, now());
                break;
            case 2:
                created =
                    *entries.createText(RichTextSerializer::plainRichText(text), *board, after, std::nullopt,
                                        now(), i % 20 == 2 ? attachment : QList<EntryAttachment>{});
                break;
            default:
                created = *entries.createText(RichTextSerializer::plainRichText(text), *board, after,
                                              std::nullopt, now());
            }
            after = created->id();
        }
        hub.setContext(container, *context);
    }
};

int builtRows(BoardContentView& view) {
    int count = 0;
    for (const QPointer<QWidget>& widget : view.list().widgets())
        count += qobject_cast<BoardEntryRow*>(widget.data()) ? 1 : 0;
    return count;
}

using Clock = std::chrono::steady_clock;

// Notes when the first event that painted board rows (a window's update or expose, with its flush)
// returned: there the first frame holding rows is done, whatever the event loop does after it.
class FrameClockApplication final : public QApplication {
public:
    using QApplication::QApplication;
    // Forgets the frames before.
    void restart() {
        m_firstRowFrameEnd.reset();
        m_paintedRows = 0;
    }
    std::optional<Clock::time_point> firstRowFrameEnd() const { return m_firstRowFrameEnd; }
    // Rows painted in that frame.
    int paintedRows() const { return m_paintedRows; }

    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<BoardEntryRow*>(receiver) && !m_firstRowFrameEnd)
            ++m_paintedRows;
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        if (m_depth == 0 && m_paintedRows > 0 && !m_firstRowFrameEnd)
            m_firstRowFrameEnd = Clock::now();
        return result;
    }

private:
    int m_depth = 0;
    int m_paintedRows = 0;
    std::optional<Clock::time_point> m_firstRowFrameEnd;
};

FrameClockApplication& frameClock() {
    return *static_cast<FrameClockApplication*>(qApp);
}

// Runs the event loop until the frame that follows is painted: queued work (the list's layout, the rows it
// builds) runs, the windows repaint, and a pass that paints nothing more ends it.
class FrameWaiter final : public QObject {
public:
    FrameWaiter() { qApp->installEventFilter(this); }
    ~FrameWaiter() override { qApp->removeEventFilter(this); }
    // The number of widgets painted on the way.
    int waitForFrame() {
        int painted = 0;
        for (int pass = 0; pass < 100; ++pass) {
            m_paints = 0;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            painted += m_paints;
            if (m_paints == 0 && painted > 0)
                break;
        }
        return painted;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The tables of the arguments: the second tells every how many entries one holds a table (0: none), the third
// and fourth its rows and columns.
TableShape tablesOf(const benchmark::State& state) {
    return TableShape{
        .every = int(state.range(1)), .rows = int(state.range(2)), .columns = int(state.range(3))};
}

void BM_ReadBoardEntries(benchmark::State& state) {
    BoardStore store(int(state.range(0)), tablesOf(state));
    for (auto _ : state) {
        auto fresh = store.container->makeContext();
        Board* board = BoardRecords::board(*fresh, store.boardID);
        auto active = EntryService::activeEntries(board->storedEntries(), board->id());
        benchmark::DoNotOptimize(active.data());
    }
}

// A board (of the arguments) from its view's making (what selecting the board does) to the end of the first
// painted frame of its shown window that holds its rows (rowsPainted); the time until the event loop is idle
// again, with the work done after that frame (the rows just out of view), is reported apart as settledMs.
void BM_BoardToFirstFrame(benchmark::State& state) {
    BoardStore store(int(state.range(0)), tablesOf(state));
    FrameWaiter frames;
    double settled = 0;
    int paintedRows = 0;
    std::vector<double> frameTimes;
    for (auto _ : state) {
        frameClock().restart();
        const Clock::time_point start = Clock::now();
        auto view = std::make_unique<BoardContentView>(
            BoardContentView::Options{.store = store.hub, .boardID = store.boardID});
        view->resize(800, 700);
        view->show();
        frames.waitForFrame();
        const Clock::time_point idle = Clock::now();
        paintedRows = frameClock().paintedRows();
        if (!frameClock().firstRowFrameEnd()) {
            state.SkipWithError("no frame held rows");
            break;
        }
        frameTimes.push_back(secondsBetween(start, *frameClock().firstRowFrameEnd()));
        state.SetIterationTime(frameTimes.back());
        settled += secondsBetween(start, idle);
        state.counters["rowsBuilt"] = builtRows(*view);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rowsPainted"] = paintedRows;
    state.counters["settledMs"] =
        1000 * settled / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    // The mean holds the first iteration, which also loads fonts and fills Qt's caches as starting the
    // application does; the median is a selection in a running application.
    if (!frameTimes.empty()) {
        const auto middle = frameTimes.begin() + std::ptrdiff_t(frameTimes.size() / 2);
        std::nth_element(frameTimes.begin(), middle, frameTimes.end());
        state.counters["medianMs"] = 1000 * *middle;
    }
}

// A Page Down into the scroll bar of a shown 5,000-entry board, through the layout and the rows it builds,
// to the painted frame; a sweep from the top to the end, one page per step.
void BM_PageScrollToFrame(benchmark::State& state) {
    BoardStore store(int(state.range(0)), tablesOf(state));
    BoardContentView view({.store = store.hub, .boardID = store.boardID});
    view.resize(800, 700);
    view.show();
    FrameWaiter frames;
    frames.waitForFrame();
    QScrollBar* bar = view.scrollArea().verticalScrollBar();
    int steps = 0;
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            frames.waitForFrame();
            state.ResumeTiming();
        }
        QTest::keyClick(bar, Qt::Key_PageDown);
        frames.waitForFrame();
        ++steps;
    }
    state.counters["pageHeight"] = bar->pageStep();
    state.counters["rowsBuilt"] = builtRows(view);
}

void BM_ShowBoardToFirstPaint(benchmark::State& state) {
    BoardStore store(int(state.range(0)));
    for (auto _ : state) {
        BoardContentView view({.store = store.hub, .boardID = store.boardID});
        view.resize(800, 700);
        view.show();
        // The queued calls that showing sets off (the scroll bar's appearance, the list's layout that waits
        // for it and builds the rows in view), without the window's own repaint.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QPixmap target(view.size());
        view.render(&target); // lays out and paints what a person sees first
        benchmark::DoNotOptimize(target.cacheKey());
        state.counters["rowsBuilt"] = builtRows(view);
    }
}

void BM_CompleteServiceCall(benchmark::State& state) {
    BoardStore store(1000);
    std::size_t next = 0;
    const EntryService entries{*store.context};
    for (auto _ : state) {
        Entry* todo = BoardRecords::entry(*store.context, store.todos.at(next++ % store.todos.size()));
        if (todo->isCompleted()) {
            state.PauseTiming();
            (void)entries.restoreTodo(*todo, now(), std::nullopt);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(entries.completeTodo(*todo, now(), std::nullopt, true));
    }
}

void BM_CompletionToRowUpdate(benchmark::State& state) {
    BoardStore store(1000);
    BoardContentView view({.store = store.hub, .boardID = store.boardID});
    view.resize(800, 700);
    view.show();
    view.syncNow();
    std::size_t next = 0;
    for (auto _ : state) {
        // A todo near the top, so its row is built.
        const QUuid id = store.todos.at(next++ % 5);
        Entry* todo = BoardRecords::entry(*store.context, id);
        if (todo->isCompleted()) {
            state.PauseTiming();
            (void)EntryService{*store.context}.restoreTodo(*todo, now(), std::nullopt);
            view.syncNow();
            state.ResumeTiming();
        }
        (void)view.controller().completeTodo(id);
        view.syncNow(); // the refresh that the next event-loop turn runs
        QPixmap target(view.size());
        view.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}

void BM_ScrollLongBoard(benchmark::State& state) {
    BoardStore store(5000);
    BoardContentView view({.store = store.hub, .boardID = store.boardID});
    view.resize(800, 700);
    view.show();
    view.syncNow();
    QScrollBar* bar = view.scrollArea().verticalScrollBar();
    int maxBuilt = 0;
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        for (int value = 0; value <= bar->maximum(); value += 600) {
            bar->setValue(value);
            view.list().layoutNow();
            maxBuilt = std::max(maxBuilt, builtRows(view));
            ++pages;
            // What the event loop does between two scroll steps: rows given back are deleted, queued
            // events delivered. Without it they pile up and every new one walks the whole queue.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        bar->setValue(0);
        view.list().layoutNow();
    }
    state.counters["entries"] = 5000;
    state.counters["maxRowsBuilt"] = maxBuilt;
    // Steps of 600 points (nearly a page) in one sweep: the time of one step is the time over this.
    state.counters["pageSteps"] = pages;
}

// A shown board of the argument's entries, its list holding the keys, settled after its first frame.
struct ShownBoard {
    BoardStore store;
    BoardContentView view;
    FrameWaiter frames;

    explicit ShownBoard(int count)
        : store(count)
        , view({.store = store.hub, .boardID = store.boardID}) {
        view.resize(800, 700);
        view.show();
        frames.waitForFrame();
        view.list().setFocus();
        frames.waitForFrame();
    }
    QScrollBar& bar() { return *view.scrollArea().verticalScrollBar(); }
    std::optional<QUuid> selected() { return view.controller().state().selectedEntryID; }
    // From `input` through the event loop to the painted frame, in milliseconds.
    double toFrame(const std::function<void()>& input) {
        const Clock::time_point start = Clock::now();
        input();
        frames.waitForFrame();
        return 1000 * secondsBetween(start, Clock::now());
    }
};

// One Down key on a long board to the painted frame that shows the next entry selected, a key at a time
// from the first entry down (medianMs and maxMs of the keys).
void BM_ArrowKeyToFrame(benchmark::State& state) {
    ShownBoard board(int(state.range(0)));
    QTest::keyClick(&board.view.list(), Qt::Key_Down);
    board.frames.waitForFrame();
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(board.toFrame([&] { QTest::keyClick(&board.view.list(), Qt::Key_Down); }));
        state.SetIterationTime(times.back() / 1000);
    }
    if (board.selected() != board.view.displayedIds().value(qsizetype(times.size())))
        state.SkipWithError("the keys did not walk the list");
    bench::reportMedianAndMax(state, times);
}

// Up with nothing selected, at the top of a long board: the last entry selected, scrolled to and painted.
void BM_UpWithNothingSelectedToFrame(benchmark::State& state) {
    ShownBoard board(int(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(&board.view.list(), Qt::Key_Escape);
        board.bar().setValue(0);
        board.frames.waitForFrame();
        state.ResumeTiming();
        times.push_back(board.toFrame([&] { QTest::keyClick(&board.view.list(), Qt::Key_Up); }));
        state.SetIterationTime(times.back() / 1000);
        if (board.selected() != board.view.displayedIds().last() || !board.view.row(*board.selected())) {
            state.SkipWithError("the last entry was not shown");
            break;
        }
    }
    bench::reportMedianAndMax(state, times);
}

// The scroll bar taken from the top of a long board to its end (the end of a drag), to the painted frame
// that shows the last rows.
void BM_ScrollBarToEndToFrame(benchmark::State& state) {
    ShownBoard board(int(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        board.bar().setValue(0);
        board.frames.waitForFrame();
        state.ResumeTiming();
        times.push_back(board.toFrame([&] { board.bar().triggerAction(QAbstractSlider::SliderToMaximum); }));
        state.SetIterationTime(times.back() / 1000);
    }
    if (!board.view.row(board.view.displayedIds().last()))
        state.SkipWithError("the last row was not built");
    bench::reportMedianAndMax(state, times);
}

// The raw work under a row with a 20 x 20 table: a bare QTextEdit of the row's size shown with the same
// table, as a Qt table written by the same conversion, to its painted frame.
void BM_BareTableToFrame(benchmark::State& state) {
    const AttributedString text = tableText(20, 20);
    const int tableWidth =
        int(std::ceil(RichTextTable::minimumWidth(text))) + 2 * DocumentConversion::gridLineRoom;
    FrameWaiter frames;
    for (auto _ : state) {
        QTextEdit edit;
        edit.setReadOnly(true);
        // As the display does: the wrap set on the empty document, the text written without a width, then
        // laid out once at the table's.
        edit.setLineWrapColumnOrWidth(tableWidth);
        edit.setLineWrapMode(QTextEdit::FixedPixelWidth);
        edit.document()->setPageSize(QSizeF(0, 0));
        DocumentConversion::write(text, *edit.document(),
                                  DocumentConversion::Appearance{.roomForTableControls = false});
        edit.document()->setTextWidth(tableWidth);
        edit.resize(700, 700);
        edit.show();
        frames.waitForFrame();
    }
}

} // namespace

// Arguments: entries; every how many of them holds a table (0: none); the table's rows and columns. The last
// board is one entry holding a 20 x 20 table: the time to its row drawn read-only.
BENCHMARK(BM_ReadBoardEntries)
    ->Args({1000, 0, 0, 0})
    ->Args({1000, 20, 10, 5})
    ->Args({5000, 0, 0, 0})
    ->Args({10000, 0, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardToFirstFrame)
    ->Args({1000, 0, 0, 0})
    ->Args({10000, 0, 0, 0})
    ->Args({1000, 20, 10, 5})
    ->Args({1, 1, 20, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();
BENCHMARK(BM_PageScrollToFrame)
    ->Args({5000, 0, 0, 0})
    ->Args({1000, 20, 10, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
// A board of 10,000 entries: the arrow keys, Up with nothing selected (the last entry) and the scroll bar
// to its end, each to its painted frame; the read of its entries above is the raw work beside them. The
// arrow keys also on 1,000 entries: a key costs the rows shown, so both should take the same.
BENCHMARK(BM_ArrowKeyToFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK(BM_UpWithNothingSelectedToFrame)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_ScrollBarToEndToFrame)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_BareTableToFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShowBoardToFirstPaint)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompleteServiceCall)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_CompletionToRowUpdate)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ScrollLongBoard)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FrameClockApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
