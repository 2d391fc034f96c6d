// Shared pieces of the benchmark programs: message buffers and a bytes-per-
// cycle counter read off the time-stamp counter (the core cycle counters are
// not available on every machine; the TSC runs at the nominal clock).
#ifndef VEKBENCH_COMMON_H
#define VEKBENCH_COMMON_H

#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vekbench {

inline std::vector<uint8_t> random_bytes(std::size_t n, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Runs body() for every iteration and reports bytes/s and bytes per TSC cycle.
template <class Body>
void run_timed(benchmark::State& state, std::size_t bytes_per_iter, Body&& body) {
    const uint64_t t0 = __rdtsc();
    for (auto _ : state) body();
    const uint64_t t1 = __rdtsc();
    const double bytes = static_cast<double>(bytes_per_iter) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["B/cycle"] = t1 > t0 ? bytes / static_cast<double>(t1 - t0) : 0.0;
}

}  // namespace vekbench

#endif
