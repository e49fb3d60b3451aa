#pragma once
// Two halves of a comparison measured side by side: each iteration runs both, in alternating
// order, and the figure is the median of the per-iteration ratios, so drift in clock speed,
// load from other processes or cache state hits both alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace ws::bench {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

template <class F>
double NanosOf(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

// Runs `a` and `b` once each per iteration, in alternating order; reports each one's median
// time per call (`calls` calls a run) as "<name>_ns" and the median of the ratios a / b as "ratio".
template <class A, class B>
void RunPair(benchmark::State& state, const char* nameA, const char* nameB, double calls, A&& a, B&& b) {
    std::vector<double> ta, tb, ratio;
    bool flip = false;
    for (auto _ : state) {
        double x, y;
        if (flip) {
            y = NanosOf(b);
            x = NanosOf(a);
        } else {
            x = NanosOf(a);
            y = NanosOf(b);
        }
        flip = !flip;
        ta.push_back(x / calls);
        tb.push_back(y / calls);
        ratio.push_back(x / y);
    }
    state.counters[std::string(nameA) + "_ns"] = Median(ta);
    state.counters[std::string(nameB) + "_ns"] = Median(tb);
    state.counters["ratio"] = Median(ratio);
}

}  // namespace ws::bench
