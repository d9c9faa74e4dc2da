// Reading pasted HTML as an entry takes it in (PastedHtml::read), for the slowest shapes found, each beside a
// plain paste of the same size: prose in paragraphs with a few bold words. The goal is well under a second
// for any paste within the pasteboard's 1 MiB bound, stored or refused (readForEntry), tables spanning any
// number of rows and columns, and the cells past a table's bounds that follow it, included. "bounding" is the
// pass over the markup alone.
#include "Features/Editor/HtmlNesting.h"
#include "Features/Editor/PastedHtml.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace varnik;

namespace {

// `each` repeated to about `size` characters between `before` and `after`.
QString filled(const QString& before, const QString& each, const QString& after, qsizetype size) {
    return before +
           each.repeated(std::max<qsizetype>(1, (size - before.size() - after.size()) / each.size())) + after;
}

QString nested(const QString& open, const QString& close, qsizetype size) {
    const qsizetype depth = size / (open.size() + close.size());
    return open.repeated(depth) + QStringLiteral("deep") + close.repeated(depth);
}

constexpr qsizetype pasteSize = 840'000;

// Shapes by index, the plain paste first.
QString shape(int index) {
    switch (index) {
    case 0:
        return filled({}, QStringLiteral("<p>The quick <b>brown</b> fox jumps over the lazy dog again.</p>"),
                      {}, pasteSize);
    case 1:
        return nested(QStringLiteral("<b><i>"), QStringLiteral("</i></b>"), pasteSize);
    case 2:
        return nested(QStringLiteral("<table><tr><td>"), QStringLiteral("</td></tr></table>"), pasteSize);
    case 3:
        return filled({}, QStringLiteral("<table><ul><blockquote>"), QStringLiteral("deep"), pasteSize);
    case 4:
        return filled(QStringLiteral("<ol>"), QStringLiteral("<li>a</li>"), QStringLiteral("</ol>"),
                      pasteSize);
    case 5:
        return filled(QStringLiteral("<table>"), QStringLiteral("<tr><td>a</td></tr>"),
                      QStringLiteral("</table>"), pasteSize);
    case 6:
        return filled({}, QStringLiteral("<p>a"), {}, pasteSize);
    case 7:
        return filled(QStringLiteral("<table>"),
                      QStringLiteral("<tr><td colspan=\"65535\" rowspan=\"65535\">x</td></tr>"),
                      QStringLiteral("</table>"), pasteSize);
    case 8:
        return filled(QStringLiteral("<table>"),
                      QStringLiteral("<tr><td colspan=1000 rowspan=1000>x</td></tr>"),
                      QStringLiteral("</table>"), pasteSize);
    case 9:
        return filled({}, QStringLiteral("<td colspan=\"2147483647\" rowspan=\"2147483647\">x</td>"), {},
                      pasteSize);
    case 10:
        return filled(QStringLiteral("<table>"),
                      QStringLiteral("<tr>") + QStringLiteral("<td>a</td>").repeated(40) +
                          QStringLiteral("</tr>"),
                      QStringLiteral("</table>"), pasteSize);
    default:
        return filled(QStringLiteral("<ol>"), QStringLiteral("<li>a</li>"), QStringLiteral("</ol>"), 100'000);
    }
}

constexpr int shapeCount = 12;

void setLabel(benchmark::State& state) {
    static const char* const names[] = {"plain paste",        "bold italic nested",
                                        "tables nested",      "unclosed tags",
                                        "long list",          "long table",
                                        "paragraphs",         "rows spanning 65535",
                                        "rows spanning 1000", "cells spanning 2147483647",
                                        "rows of 40 cells",   "list of 10,000 items (100 KB)"};
    state.SetLabel(names[state.range(0)]);
}

void BM_ReadPastedHtml(benchmark::State& state) {
    const QString html = shape(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PastedHtml::read(html));
    setLabel(state);
}
BENCHMARK(BM_ReadPastedHtml)->DenseRange(0, shapeCount - 1)->Unit(benchmark::kMillisecond);

// What the composer waits for before it stores a paste or says it is too large.
void BM_ReadPastedHtmlForEntry(benchmark::State& state) {
    const QString html = shape(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PastedHtml::readForEntry(html));
    setLabel(state);
}
BENCHMARK(BM_ReadPastedHtmlForEntry)->DenseRange(0, shapeCount - 1)->Unit(benchmark::kMillisecond);

void BM_BoundHtml(benchmark::State& state) {
    const QString html = shape(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlNesting::bounded(html));
    setLabel(state);
}
BENCHMARK(BM_BoundHtml)->DenseRange(0, shapeCount - 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
