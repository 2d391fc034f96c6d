// Byte-aligned fixed CRCs through the exports: every instruction-set tier
// this processor runs, with the carry-less feature reported and not.
#include <string>

#include "bench_common.h"
#include "bench_tiers.h"
#include "dispatch/dispatch.h"
#include "support/feature_double.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

using Fn = vekStatus(VEK_CALL*)(const uint8_t*, int32_t, uint32_t*);

// The tier and the feature answer are overridden before the clock starts and put back after it
// stops, so the timed loop holds just the calls through fn and the next benchmark does not inherit
// the settings.
void crc_8u(benchmark::State& state, Fn fn, std::size_t tier, bool feature) {
    const auto len = static_cast<std::size_t>(state.range(0));
    const auto msg = vekbench::random_bytes(len);
    vek::force_tier_for_testing(tier);
    vektest::set_answer(vekCpuClmul, feature ? vektest::Answer::yes : vektest::Answer::no);
    uint32_t crc = 0;
    vekbench::run_timed(state, len, [&] {
        fn(msg.data(), static_cast<int32_t>(len), &crc);
        benchmark::DoNotOptimize(crc);
    });
    vektest::reset_answers();
    vek::reset_tier_for_testing();
}

// The initializer runs during static initialization, so the benchmarks are registered before main
// starts; the returned 0 exists only to give the constant a value.
const int kRegistered = [] {
    const struct {
        const char* name;
        Fn fn;
    } members[] = {{"CRC16", veksCRC16_8u}, {"CRC24a", veksCRC24a_8u}, {"CRC24b", veksCRC24b_8u},
                   {"CRC24c", veksCRC24c_8u}};
    for (std::size_t b = 0; b < vek::kTierCount; ++b) {
        if (!vekbench::tier_runs_here(b)) continue;
        for (bool feature : {true, false}) {
            if (b == 0 && !feature) continue;  // the same table-driven loop
            for (const auto& m : members) {
                const std::string name = std::string(m.name) + "_8u/" + vek::kTiers[b].name + (feature ? "/clmul" : "/serial");
                auto* bm = benchmark::RegisterBenchmark(name.c_str(), crc_8u, m.fn, b, feature);
                // CRC24a is swept in steps of four, 16, 64, 256 and so on up to 1048576 bytes,
                // nine lengths in all. The others run at 4096 alone, which is also in the sweep,
                // so all four can be compared there.
                if (m.fn == veksCRC24a_8u)
                    bm->RangeMultiplier(4)->Range(16, 1 << 20);
                else
                    bm->Arg(4096);
            }
        }
    }
    return 0;
}();

}  // namespace
