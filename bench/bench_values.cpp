// Value types of the data layer, each beside the raw work it stands on.
#include "Shared/EntryAttachment.h"
#include "Shared/TodoSchedule.h"

#include <QLocale>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

using namespace varnik;

namespace {

constexpr qsizetype MiB = 1024 * 1024;

// Encoded once, on the first call, which each benchmark makes before its timed loop, so the setup
// stays out of the measurements. Decoding and both raw copies read the very same bytes, which
// makes their rates comparable.
const QByteArray& storedList30MiB() {
    static const QByteArray bytes = [] {
        QList<EntryAttachment> list;
        for (char fill : {'a', 'b', 'c'})
            list.append(EntryAttachment{QUuid::createUuid(), QStringLiteral("file-%1.bin").arg(fill),
                                        QByteArray(10 * MiB, fill)});
        return *EntryAttachment::encode(list).value();
    }();
    return bytes;
}

void BM_AttachmentDecode30MiB(benchmark::State& state) {
    const QByteArray& stored = storedList30MiB();
    for (auto _ : state) {
        auto list = EntryAttachment::decode(stored);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stored.size());
}
BENCHMARK(BM_AttachmentDecode30MiB)->Unit(benchmark::kMillisecond);

// The floor under decoding: one copy of the same bytes.
void BM_RawCopy30MiB(benchmark::State& state) {
    const QByteArray& stored = storedList30MiB();
    // Allocated once, outside the loop, so the passes share one buffer and only the copying is
    // timed.
    QByteArray target(stored.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(target.data(), stored.constData(), size_t(stored.size()));
        // Nothing reads the target, so without this barrier the compiler could drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stored.size());
}
BENCHMARK(BM_RawCopy30MiB)->Unit(benchmark::kMillisecond);

// The same copy into freshly allocated memory, as a decoder that returns owned bytes must make.
void BM_RawCopyFresh30MiB(benchmark::State& state) {
    const QByteArray& stored = storedList30MiB();
    for (auto _ : state) {
        // This constructor makes a deep copy, while copying the QByteArray itself would only share
        // its data. The array dies with each pass, so allocating and freeing are timed too.
        QByteArray target(stored.constData(), stored.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stored.size());
}
BENCHMARK(BM_RawCopyFresh30MiB)->Unit(benchmark::kMillisecond);

constexpr int todoCount = 10'000;
const Timestamp benchNow = 763'560'000; // March 2025

QList<TodoSchedule> schedules() {
    QList<TodoSchedule> list;
    list.reserve(todoCount);
    for (int i = 0; i < todoCount; ++i) {
        // The moments lie on both sides of benchNow: i = 0 is 18,500,000 s (about 214 days) before
        // it, i = 5,000 is benchNow itself. A step of 3,700 s rather than a full hour gives 864
        // different times of day before they repeat.
        const Timestamp due = benchNow + (i - todoCount / 2) * 3'700.0;
        // Four shapes in turn, 2,500 of each: the first field alone, the due moment alone, the due
        // moment with others 90 and 15 minutes before it, and the due moment with one a day before
        // it.
        switch (i % 4) {
        case 0:
            list.append({TodoSchedule::day(due, QTimeZone::utc()), {}, {}, {}});
            break;
        case 1:
            list.append({{}, due, {}, {}});
            break;
        case 2:
            list.append({{}, due, due - 5'400, due - 900});
            break;
        default:
            list.append({{}, due, due - 86'400, {}});
            break;
        }
    }
    return list;
}

void BM_ScheduleLabels10k(benchmark::State& state) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Built once, outside the timing. The due moments span more than a year, so they fall under
    // both of this zone's offsets.
    const QTimeZone zone("America/New_York");
    const QList<TodoSchedule> list = schedules();
    for (auto _ : state) {
        for (const TodoSchedule& schedule : list) {
            auto label = schedule.dueLabel(benchNow, zone);
            benchmark::DoNotOptimize(label);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * todoCount);
}
BENCHMARK(BM_ScheduleLabels10k)->Unit(benchmark::kMillisecond);

// The same on a thread of its own each time, so that no text or offset is remembered from an earlier pass:
// the first labelling of a list.
void BM_ScheduleLabels10kFirstPass(benchmark::State& state) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QTimeZone zone("America/New_York");
    const QList<TodoSchedule> list = schedules();
    for (auto _ : state) {
        std::thread pass([&] {
            for (const TodoSchedule& schedule : list) {
                auto label = schedule.dueLabel(benchNow, zone);
                benchmark::DoNotOptimize(label);
            }
        });
        pass.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * todoCount);
}
// The labelling runs on another thread, so the main thread's CPU time would show little but
// waiting. Wall time includes starting and joining the thread, spread over 10,000 labels.
BENCHMARK(BM_ScheduleLabels10kFirstPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the labels: turning each due moment into a zoned date and time and formatting its time.
void BM_DateTimeConversion10k(benchmark::State& state) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QTimeZone zone("America/New_York");
    const QLocale locale;
    const QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    const QList<TodoSchedule> list = schedules();
    for (auto _ : state) {
        for (const TodoSchedule& schedule : list) {
            // A schedule without a dueDate falls back to benchNow, so each one costs a conversion
            // and the item count holds.
            const Timestamp t = schedule.dueDate.value_or(benchNow);
            // The offset moves the seconds from the Timestamp's reference date to the Unix epoch,
            // and the factor makes them milliseconds.
            const QDateTime local =
                QDateTime::fromMSecsSinceEpoch(qint64((t + referenceDateOffset) * 1000.0), zone);
            auto text = locale.toString(local, timeFormat);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * todoCount);
}
BENCHMARK(BM_DateTimeConversion10k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
