// Generic folding kernels on CRC-32 (0x104C11DB7, one of the built-in
// polynomials): the record kernels and the built-in ones of every tier this
// processor runs, against the bit-serial kernel and against libdeflate's
// CRC-32, a reflected CRC-32 built on the same carry-less instructions (a peer
// of equal cost per byte); 0x18BB7 likewise.
#include <libdeflate.h>

#include <string>

#include "bench_common.h"
#include "bench_tiers.h"
#include "dispatch/dispatch.h"
#include "kernels/bitwise_kernel.h"
#include "kernels/records.h"

namespace {

constexpr int64_t kSizes[] = {16, 64, 256, 1024, 64 << 10, 1 << 20};

// CRC of a random message of state.range(0) bytes through crc_of(p, n).
template <class CrcOf>
void measure(benchmark::State& state, CrcOf crc_of) {
    const auto len = static_cast<std::size_t>(state.range(0));
    const auto msg = vekbench::random_bytes(len);
    vekbench::run_timed(state, len, [&] { benchmark::DoNotOptimize(crc_of(msg.data(), len)); });
}

void kernel(benchmark::State& state, vek::CrcFn fn, const vekCRCOptPoly* rec, int degree) {
    measure(state, [&](const uint8_t* p, std::size_t n) {
        uint32_t crc;
        fn(p, 0xFFFFFFFF, static_cast<int32_t>(n), degree, rec, &crc);
        return crc;
    });
}

void bit_serial(benchmark::State& state) {
    measure(state, [](const uint8_t* p, std::size_t n) {
        uint32_t crc;
        vek::ownCRCBitwise_8u(p, static_cast<int32_t>(n), 0x104C11DB7, 0xFFFFFFFF, &crc);
        return crc;
    });
}

void libdeflate(benchmark::State& state) {
    measure(state, [](const uint8_t* p, std::size_t n) { return libdeflate_crc32(0, p, n); });
}

void sizes(benchmark::internal::Benchmark* bm) {
    for (int64_t n : kSizes) bm->Arg(n);
}

const int kRegistered = [] {
    const int crc32_entry = vek::builtin_entry(0x104C11DB7), t10_entry = vek::builtin_entry(0x18BB7);
    const vekCRCOptPoly* crc32 = &vek::crcOptPolyTable[crc32_entry];
    const vekCRCOptPoly* t10 = &vek::crcOptPolyTable[t10_entry];
    sizes(benchmark::RegisterBenchmark("crc32/bit_serial", bit_serial));
    sizes(benchmark::RegisterBenchmark("crc32/libdeflate", libdeflate));
    // The portable tier's slots are the bit-serial and table-driven loops; a
    // narrow slot holding the wide engine is not measured twice.
    for (std::size_t i = 1; i < vek::kTierCount; ++i) {
        if (!vekbench::tier_runs_here(i)) continue;
        const vek::KernelTable* t = vek::kTiers[i].table;
        const std::string tier = vek::kTiers[i].name;
        // CRC-32 and 0x18BB7 each through the record kernels and through
        // its built-in kernels.
        const struct {
            const char* slot;
            vek::CrcFn record, builtin6, builtin2;
            bool copy;
        } slots[] = {{"wide", t->crc, t->builtin[crc32_entry], t->builtin[t10_entry], false},
                     {"narrow", t->crc_narrow, t->builtin_narrow[crc32_entry], t->builtin_narrow[t10_entry],
                      t->crc_narrow == t->crc}};
        for (const auto& s : slots) {
            if (s.copy) continue;
            sizes(benchmark::RegisterBenchmark(("crc32/" + tier + "/record/" + s.slot).c_str(), kernel, s.record, crc32, 32));
            sizes(benchmark::RegisterBenchmark(("crc32/" + tier + "/builtin/" + s.slot).c_str(), kernel, s.builtin6, nullptr, 32));
            benchmark::RegisterBenchmark(("t10dif/" + tier + "/record/" + s.slot).c_str(), kernel, s.record, t10, 16)
                ->Arg(64)
                ->Arg(4096);
            benchmark::RegisterBenchmark(("t10dif/" + tier + "/builtin/" + s.slot).c_str(), kernel, s.builtin2, nullptr, 16)
                ->Arg(64)
                ->Arg(4096);
        }
    }
    return 0;
}();

}  // namespace
