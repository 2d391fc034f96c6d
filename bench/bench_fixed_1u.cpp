// Bit-granular CRC24a over windows of 40 bits, 1 KiB and 8 KiB with ragged
// edges (first bit at position 3, field at offset 5), in every tier this
// processor runs, with the feature query answering yes (short carry-less path
// or folding) and no (bit-serial); the byte-aligned form over the bytes the
// window spans beside it.  Bytes counted are the window's bits / 8.
#include <string>

#include "bench_common.h"
#include "bench_tiers.h"
#include "dispatch/dispatch.h"
#include "support/feature_double.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

constexpr int32_t kSrcOff = 3, kDstOff = 5;

// Forces the tier and the answer for one benchmark run, and undoes both.
struct PathScope {
    PathScope(std::size_t b, bool feature) {
        vek::force_tier_for_testing(b);
        vektest::set_answer(vekCpuClmul, feature ? vektest::Answer::yes : vektest::Answer::no);
    }
    ~PathScope() {
        vektest::reset_answers();
        vek::reset_tier_for_testing();
    }
};

void bench_1u(benchmark::State& state, std::size_t b, bool feature, int32_t bits) {
    const PathScope scope(b, feature);
    const auto src = vekbench::random_bytes(static_cast<std::size_t>(bits) / 8 + 2);
    uint8_t dst[4] = {};
    vekbench::run_timed(state, static_cast<std::size_t>(bits) / 8, [&] {
        benchmark::DoNotOptimize(veksCRC24a_1u(src.data(), kSrcOff, dst, kDstOff, kSrcOff + bits));
        benchmark::ClobberMemory();
    });
}

void bench_8u(benchmark::State& state, std::size_t b, bool feature, int32_t bits) {
    const PathScope scope(b, feature);
    const int32_t n = (kSrcOff + bits + 7) / 8;  // the bytes the window spans
    const auto src = vekbench::random_bytes(static_cast<std::size_t>(n));
    uint32_t crc = 0;
    vekbench::run_timed(state, static_cast<std::size_t>(bits) / 8, [&] {
        benchmark::DoNotOptimize(veksCRC24a_8u(src.data(), n, &crc));
        benchmark::ClobberMemory();
    });
}

bool register_all() {
    for (std::size_t b = 0; b < vek::kTierCount; ++b) {
        if (!vekbench::tier_runs_here(b)) continue;
        for (int32_t bits : {40, 8 * 1024, 8 * 8192}) {
            for (bool feature : {true, false}) {
                const std::string tail = "/" + std::to_string(bits) + "bits/" + vek::kTiers[b].name +
                                         (feature ? "/feature" : "/nofeature");
                benchmark::RegisterBenchmark(("CRC24a_1u" + tail).c_str(), bench_1u, b, feature, bits);
                benchmark::RegisterBenchmark(("CRC24a_8u" + tail).c_str(), bench_8u, b, feature, bits);
            }
        }
    }
    return true;
}

[[maybe_unused]] const bool registered = register_all();

}  // namespace
