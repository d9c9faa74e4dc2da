// Stored rich text: encoding and decoding of a large entry, highlighting of the longest code block that is
// still coloured (first run and cached repeat), and opening a typical entry (decode with normalisation),
// whose goal is well under 5 ms after warm-up.
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "support/Dataset.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace varnik;

namespace {

// Assembles rich text of known sizes and times the serializer and the code highlighter on it.
// Small builders make prose and code blocks, which are joined into a large and a typical entry or
// stretched into one long block. Most benchmarks prepare their input before the loop, so that only
// the call under test is timed. First-time highlighting is the exception, since it needs a
// different text in every round.
const QString codeSample = QStringLiteral("function total(items) {\n"
                                          "    // Sum the prices of the items that are in stock.\n"
                                          "    let sum = 0;\n"
                                          "    for (const item of items) {\n"
                                          "        if (item.inStock && item.price > 0) {\n"
                                          "            sum += item.price * (1 + 0.2);\n"
                                          "        }\n"
                                          "    }\n"
                                          "    return Math.round(sum * 100) / 100;\n"
                                          "}\n");

// The length includes the closing newline. For 2,000, 33 copies of the 62-character sentence give
// 2,046 characters, which are cut to 1,999 before the newline is added.
AttributedString prose(int length) {
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again. ");
    QString text;
    while (text.size() < length)
        text += sentence;
    text.truncate(length - 1);
    return RichTextSerializer::plainRichText(text + u'\n');
}

AttributedString codeBlock(const QString& code, const QString& language = QStringLiteral("javascript")) {
    return CodeSyntax::applying(language, true, AttributedString(code));
}

// About 10,000 characters: prose, a 20 x 20 table with text in every cell, and three code blocks.
AttributedString largeEntry() {
    AttributedString text = prose(2'000);
    AttributedString table = RichTextTable::make(20, 20);
    // Fill the cells from the last so that earlier offsets stay valid.
    const auto cells = RichTextTable::cells(
        table, table.attributesAt(0).paragraphStyleOrDefault().lastTableCell()->table.get());
    for (auto it = cells.crbegin(); it != cells.crend(); ++it) {
        const QString cell =
            QStringLiteral("r%1c%2 ok").arg(it->block->startingRow).arg(it->block->startingColumn);
        // A range of length 0 inserts without removing anything. The new text takes the attributes
        // found at that spot, which carry the paragraph style that ties it to its cell.
        table.replace(TextRange{it->range.location, 0},
                      AttributedString(cell, table.attributesAt(it->range.location)));
    }
    text.append(table);
    // The closing comment line differs per block, so no two blocks hold the same code.
    for (int block = 0; block < 3; ++block) {
        text.append(codeBlock(codeSample + QStringLiteral("// block %1\n").arg(block)));
        text.append(prose(1'000));
    }
    // Tops the entry up to 9,999 characters: with 9,600 so far, for example, it asks for 399 more.
    // The parts above must therefore stay below that total.
    text.append(prose(10'000 - int(text.length()) - 1));
    return text;
}

AttributedString typicalEntry() {
    AttributedString text = prose(1'200);
    // Two copies of the 274-character sample come to 548, so left(600) keeps them whole.
    text.append(codeBlock(codeSample.repeated(2).left(600)));
    text.append(prose(200));
    return text;
}

// Always 20,000 characters: 73 copies of the sample make 20,002, cut to 19,988, and the last line
// adds 12 (two slashes, nine digits and a newline). Padding the number with zeros keeps the length
// equal for every variant of up to nine digits, so only the content changes and variant 1 ends in
// //000000001.
QString longCode(int variant) {
    QString code = codeSample.repeated(20'000 / int(codeSample.size()) + 1).left(20'000 - 12);
    return code + QStringLiteral("//%1\n").arg(variant, 9, 10, QLatin1Char('0'));
}

void encodeLargeEntry(benchmark::State& state) {
    const AttributedString text = largeEntry();
    state.counters["characters"] = double(text.length());
    for (auto _ : state) {
        auto stored = RichTextSerializer::encode(text);
        benchmark::DoNotOptimize(stored);
    }
}
BENCHMARK(encodeLargeEntry)->Unit(benchmark::kMillisecond);

void decodeLargeEntry(benchmark::State& state) {
    // Encoded once before the loop, so the figure holds decoding alone.
    const QByteArray stored = RichTextSerializer::encode(largeEntry()).value();
    state.counters["bytes"] = double(stored.size());
    for (auto _ : state) {
        auto decoded = RichTextSerializer::decode(stored);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(decodeLargeEntry)->Unit(benchmark::kMillisecond);

// Every iteration highlights code the cache has not seen.
void highlightLongBlockFirstTime(benchmark::State& state) {
    int variant = 0;
    for (auto _ : state) {
        // The increment comes first, so variant 0 is left to the benchmark of repeated
        // highlighting. Building the block is part of the timed statement here.
        auto result = CodeSyntax::highlighted(codeBlock(longCode(++variant)));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(highlightLongBlockFirstTime)->Unit(benchmark::kMillisecond);

void highlightLongBlockAgain(benchmark::State& state) {
    // One block serves all rounds, so from the second round on the same code has been highlighted
    // before; building it is not timed.
    const AttributedString block = codeBlock(longCode(0));
    for (auto _ : state) {
        auto result = CodeSyntax::highlighted(block);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(highlightLongBlockAgain)->Unit(benchmark::kMillisecond);

void openTypicalEntry(benchmark::State& state) {
    const AttributedString entry = typicalEntry();
    const QByteArray stored = RichTextSerializer::encode(entry).value();
    state.counters["characters"] = double(entry.length());
    for (auto _ : state) {
        // Takes the entry's plain string beside the stored bytes, unlike the bare decode() timed
        // above.
        auto shown = RichTextSerializer::richText(stored, entry.string());
        benchmark::DoNotOptimize(shown);
    }
}
// Reported in microseconds, unlike the others, so a goal of 5 ms reads as 5,000 here.
BENCHMARK(openTypicalEntry)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return varnik::bench::runBenchmarks(argc, argv);
}
