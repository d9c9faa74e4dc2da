// Refusing a backup whose board name is far past the name fields' bound (200 MiB of name in a 200 MiB file):
// the reading, beside a raw read of the same file measured in the same run. Counters: the file's size and
// the peak resident memory the reading added, also as a multiple of the file size.
#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupService.h"
#include "support/ProcessMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <vector>

using namespace varnik;

namespace {

constexpr qint64 nameBytes = 200LL * 1024 * 1024;

QString filePath() {
    return QDir::tempPath() + QStringLiteral("/varnik-bench-overlong-name.varnikbackup");
}

void writeFixture() {
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the fixture");
    file.write(R"({"schemaVersion":7,"exportedAt":0,"appVersion":"1.0","boards":[{"id":)"
               R"("00000000-0000-0000-0000-000000000001","name":")");
    const QByteArray block(1024 * 1024, 'n');
    for (qint64 written = 0; written < nameBytes; written += block.size())
        file.write(block);
    file.write(R"(","createdAt":0,"updatedAt":0,"sortOrder":0,"isSystem":false}],"entries":[]})");
    file.close();
    ::sync();
}

// Peak resident memory added by the timed work, relative to the resident size before it.
class PeakMemory {
public:
    PeakMemory() {
        ::malloc_trim(0);
        bench::resetResidentPeak();
        m_baseMiB = bench::residentMiB();
    }
    void report(benchmark::State& state) const {
        const double fileMiB = double(QFileInfo(filePath()).size()) / 1048576.0;
        const double addedMiB = bench::statusMiB("VmHWM") - m_baseMiB;
        state.counters["fileMiB"] = fileMiB;
        state.counters["peakAddedMiB"] = addedMiB;
        state.counters["peakPerFile"] = addedMiB / fileMiB;
    }

private:
    double m_baseMiB = 0;
};

void BM_RefuseOverlongBoardName(benchmark::State& state) {
    PeakMemory peak;
    for (auto _ : state) {
        // What the data pane does with a chosen file: read it, then validate what was read.
        const auto document = BackupFileIO::readNow(filePath());
        const Status outcome = document ? BackupService::validate(*document) : Status(document.error());
        if (outcome || !outcome.error().is(BackupError::textTooLong))
            state.SkipWithError("not refused as too long");
    }
    peak.report(state);
}

// The baseline: every byte of the same file read, a megabyte at a time.
void BM_RawReadSameFile(benchmark::State& state) {
    PeakMemory peak;
    std::vector<char> buffer(1024 * 1024);
    for (auto _ : state) {
        const int fd = ::open(QFile::encodeName(filePath()).constData(), O_RDONLY | O_CLOEXEC);
        qint64 total = 0;
        for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += got;
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    peak.report(state);
}

} // namespace

BENCHMARK(BM_RawReadSameFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_RefuseOverlongBoardName)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    writeFixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(filePath());
    return 0;
}
