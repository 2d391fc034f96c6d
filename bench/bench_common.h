// Shared pieces of the benchmark programs: message buffers and a bytes-per-
// cycle counter.  The core cycle counters are not available on every machine
// (virtual machines often hide them), and the time-stamp counter runs at the
// nominal clock, not the core's, so the core clock is calibrated once against
// the TSC with a chain of dependent additions (one cycle each on any x86-64
// core of the last fifteen years).
#ifndef VEKBENCH_COMMON_H
#define VEKBENCH_COMMON_H

#include <benchmark/benchmark.h>
#include <sched.h>
#include <x86intrin.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vekbench {

// Keeps the process on the core it runs on now: the clock calibration and the
// paired rounds then hold for every call.
inline void pin_to_this_core() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

inline std::vector<uint8_t> random_bytes(std::size_t n, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Core cycles per TSC tick, measured now (the core's clock moves with the
// machine's load: a long run may measure again between its parts).
inline double measure_core_cycles_per_tick() {
    double best = 0;
    for (int rep = 0; rep < 3; ++rep) {
        uint64_t n = 200000000, x = 0;
        const uint64_t t0 = __rdtsc();
        __asm__ volatile(
            "1: addq $1, %0\n\taddq $1, %0\n\taddq $1, %0\n\taddq $1, %0\n\t"
            "subq $4, %1\n\tjnz 1b"
            : "+r"(x), "+r"(n));
        const uint64_t t1 = __rdtsc();
        const double r = 200000000.0 / static_cast<double>(t1 - t0);
        if (r > best) best = r;  // interruptions only make a run look slower
    }
    return best;
}

// The same, measured once per process.
inline double core_cycles_per_tick() {
    static const double ratio = measure_core_cycles_per_tick();
    return ratio;
}

// Runs body() for every iteration and reports bytes/s and bytes per TSC cycle.
template <class Body>
void run_timed(benchmark::State& state, std::size_t bytes_per_iter, Body&& body) {
    const uint64_t t0 = __rdtsc();
    for (auto _ : state) body();
    const uint64_t t1 = __rdtsc();
    const double bytes = static_cast<double>(bytes_per_iter) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    const double cycles = static_cast<double>(t1 - t0) * core_cycles_per_tick();
    state.counters["B/cycle"] = cycles > 0 ? bytes / cycles : 0.0;
}

}  // namespace vekbench

#endif
