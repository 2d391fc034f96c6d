// Table-driven CRC loops on CRC-32 (0x104C11DB7) and CRC24a (0x1864CFB):
// slicing by 8 (8 KiB of tables) against slicing by 16 (16 KiB), with a
// one-table byte loop beside them, at the short lengths where they replace
// the bit-serial loop and at 4 KiB.  Two ways of calling:
//   latency      each call's start value and message address depend on the
//                previous call's result (the address through an AND with
//                zero that the compiler cannot see): one whole call from
//                start to result, the message loads included;
//   independent  every call from the same start value and address: calls
//                overlap, the cost of the instructions (what a stream of
//                messages sees).
// Counters: cycles/call and B/cycle in calibrated core cycles.  The tables
// stay hot in L1 (16 KiB is half of Zen 3's L1D), which favours slicing by 16.
#include <string>

#include "bench_common.h"
#include "kernels/table_crc.h"

namespace {

using vek::CrcTables;

// Both sizes built here, whichever the built-in tables use.
constexpr CrcTables<8> kCrc32By8 = vek::make_crc_tables<8>(0x104C11DB7);
constexpr CrcTables<16> kCrc32By16 = vek::make_crc_tables<16>(0x104C11DB7);
constexpr CrcTables<8> kCrc24aBy8 = vek::make_crc_tables<8>(0x1864CFB);
constexpr CrcTables<16> kCrc24aBy16 = vek::make_crc_tables<16>(0x1864CFB);

// The classic loop: one byte, one lookup, one dependent step per byte.
uint32_t bytewise(const CrcTables<8>& T, uint32_t r, const uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) r = (r << 8) ^ T.t[0][(r >> 24) ^ p[i]];
    return r;
}

template <class Fn>
void measure(benchmark::State& state, bool serial, Fn fn) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto msg = vekbench::random_bytes(n + 64);
    const uint8_t* p = msg.data() + 3;  // not word aligned
    uint32_t r = 0x12345600;
    const uint64_t t0 = __rdtsc();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        if (serial) {
            uint64_t zero = r;
            __asm__("andl $0, %k0" : "+r"(zero));  // not a zeroing idiom: a real dependency
            r = fn(r, p + zero, n);
        } else {
            uint32_t out = fn(0x12345600, p, n);
            benchmark::DoNotOptimize(out);
        }
    }
    const uint64_t t1 = __rdtsc();
    benchmark::DoNotOptimize(r);
    const double iters = static_cast<double>(state.iterations());
    const double cycles = static_cast<double>(t1 - t0) * vekbench::core_cycles_per_tick();
    state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(n) * iters));
    state.counters["cycles/call"] = cycles / iters;
    state.counters["B/cycle"] = static_cast<double>(n) * iters / cycles;
}

template <int N>
void sliced(benchmark::State& state, const CrcTables<N>* T, bool serial) {
    measure(state, serial, [T](uint32_t r, const uint8_t* p, std::size_t n) { return vek::table_update(*T, r, p, n); });
}

// Edge masks of a bit window (first bit 3, last byte 5 bits), as the
// bit-granular CRCs use them.
template <int N>
void masked(benchmark::State& state, const CrcTables<N>* T, bool serial) {
    measure(state, serial, [T](uint32_t r, const uint8_t* p, std::size_t n) {
        return vek::table_update_masked(*T, r, p, n, 0xF8, 0xF8);
    });
}

void byte_loop(benchmark::State& state, const CrcTables<8>* T, bool serial) {
    measure(state, serial, [T](uint32_t r, const uint8_t* p, std::size_t n) { return bytewise(*T, r, p, n); });
}

void lengths(benchmark::internal::Benchmark* bm) {
    for (int64_t n : {1, 4, 8, 15, 16, 17, 32, 64, 4096}) bm->Arg(n);
}

const int kRegistered = [] {
    const struct {
        const char* name;
        const CrcTables<8>* by8;
        const CrcTables<16>* by16;
    } polys[] = {{"crc32", &kCrc32By8, &kCrc32By16}, {"crc24a", &kCrc24aBy8, &kCrc24aBy16}};
    for (const auto& poly : polys)
        for (bool serial : {true, false}) {
            const std::string tail = serial ? "/latency" : "/independent";
            const std::string head = std::string(poly.name) + "/";
            lengths(benchmark::RegisterBenchmark((head + "by8" + tail).c_str(), sliced<8>, poly.by8, serial));
            lengths(benchmark::RegisterBenchmark((head + "by16" + tail).c_str(), sliced<16>, poly.by16, serial));
            lengths(benchmark::RegisterBenchmark((head + "by8_masked" + tail).c_str(), masked<8>, poly.by8, serial));
            lengths(
                benchmark::RegisterBenchmark((head + "by16_masked" + tail).c_str(), masked<16>, poly.by16, serial));
            lengths(benchmark::RegisterBenchmark((head + "bytewise" + tail).c_str(), byte_loop, poly.by8, serial));
        }
    return 0;
}();

}  // namespace
