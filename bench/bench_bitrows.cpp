// Rows of one-bit-per-byte values: the companion's batch call over 1000 rows
// of 8448 bits (and 1056-byte rows through the byte batch, the same blocks
// packed), and each tier's packer alone on the same rows.  One pinned core;
// every figure is the median over rounds of nanoseconds per row, with the
// packer's input bytes per core cycle beside it.
//
//   bench_bitrows [ROWS [BITS]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "any/dispatch.h"
#include "bench_common.h"
#include "bench_tiers.h"
#include "vekany.h"

namespace {

constexpr int kRounds = 31;

template <class F>
double median_ns(int rows, F&& f) {
    std::vector<double> t;
    for (int r = 0; r < kRounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / rows);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    vekbench::pin_to_this_core();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int64_t bits = argc > 2 ? std::atoll(argv[2]) : 8448;
    std::vector<uint8_t> b = vekbench::random_bytes(static_cast<std::size_t>(rows * bits));
    for (auto& x : b) x &= 1;
    std::vector<uint8_t> packed = vekbench::random_bytes(static_cast<std::size_t>(rows * bits / 8));
    std::vector<uint64_t> out(static_cast<std::size_t>(rows));
    std::vector<uint8_t> one(static_cast<std::size_t>(bits / 8));

    std::printf("%d rows of %lld bits, tier %s\n", rows, static_cast<long long>(bits), vek::any::any_tier_name());
    for (const char* name : {"gCRC24A", "gCRC16", "gCRC11", "gCRC6", "CRC-32/ISO-HDLC"}) {
        vekaModel m;
        if (vekaGenModelByName_8u(name, &m) != vekStatusOk) return 1;
        const double bit_ns = median_ns(rows, [&] {
            vekaCRCBitRows_1u(b.data(), bits, bits, rows, &m, out.data());
        });
        const double byte_ns = median_ns(rows, [&] {
            vekaCRCBatch_8u(packed.data(), bits / 8, bits / 8, rows, &m, out.data());
        });
        std::printf("  %-16s bit rows %7.1f ns/row   %lld-byte rows %6.1f ns/row\n", name, bit_ns,
                    static_cast<long long>(bits / 8), byte_ns);
    }

    // The TSC's ticks per ns from the steady clock, for cycles per row.
    const uint64_t c0 = __rdtsc();
    const auto s0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - s0 < std::chrono::milliseconds(50)) {
    }
    const double ticks_per_ns =
        static_cast<double>(__rdtsc() - c0) /
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - s0).count();
    const double cycles_per_ns = ticks_per_ns * vekbench::core_cycles_per_tick();
    std::printf("packer alone (input bytes per core cycle at %.2f GHz): batch from memory, one row in L1\n",
                cycles_per_ns);
    for (std::size_t i = 0; i < vek::kTierCount; ++i) {
        if (!vekbench::tier_runs_here(i) || !vek::any::any_force_tier_for_testing(i)) continue;
        const vek::PackBitsFn pack = vek::any::any_kernels().pack_bits;
        for (const bool refin : {false, true}) {
            const double batch = median_ns(rows, [&] {
                for (int r = 0; r < rows; ++r) pack(b.data() + r * bits, bits / 8, refin, one.data());
            });
            const double hot = median_ns(rows, [&] {
                for (int r = 0; r < rows; ++r) pack(b.data(), bits / 8, refin, one.data());
            });
            std::printf("  %-20s refin=%d  %7.1f ns/row (%5.1f B/cycle)  %7.1f ns/row (%5.1f B/cycle)\n",
                        vek::kTiers[i].name, refin, batch, static_cast<double>(bits) / (batch * cycles_per_ns), hot,
                        static_cast<double>(bits) / (hot * cycles_per_ns));
        }
    }
    vek::any::any_reset_tier_for_testing();
    return 0;
}
