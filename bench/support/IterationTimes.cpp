/*
 * Reduces the times of a benchmark's iterations to a median and a maximum, shown as counters.
 */
#include "support/IterationTimes.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace varnik::bench {

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    // A partial ordering of the by-value copy is enough: {4, 1, 3, 2} has its middle at index 2
    // and gives 3.
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void reportMedianAndMax(benchmark::State& state, const std::vector<double>& milliseconds) {
    state.counters["medianMs"] = median(milliseconds);
    state.counters["maxMs"] =
        milliseconds.empty() ? 0 : *std::max_element(milliseconds.begin(), milliseconds.end());
}

} // namespace varnik::bench
