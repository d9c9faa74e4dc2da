#pragma once

#include <vector>

namespace benchmark {
class State;
}

namespace varnik::bench {

// The middle of `values` (the upper one of an even count); 0 when empty.
double median(std::vector<double> values);

// Each iteration's milliseconds as the counters "medianMs" and "maxMs": a goal holds for the slowest time a
// person sees, not only the usual one.
void reportMedianAndMax(benchmark::State& state, const std::vector<double>& milliseconds);

} // namespace varnik::bench
