// Generic folding kernels on CRC-32 (0x104C11DB7, the built-in record of
// entry 6): every kernel slot of every tier this processor runs, against the
// bit-serial kernel and against libdeflate's CRC-32, a reflected CRC-32 built
// on the same carry-less instructions (a peer of equal cost per byte).  The
// T10-DIF kernels with built-in constants run on 0x18BB7 beside their generic
// twin given entry 2.
#include <libdeflate.h>

#include <string>

#include "bench_common.h"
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
    const vekCRCOptPoly* crc32 = &vek::crcOptPolyTable[6];
    const vekCRCOptPoly* t10 = &vek::crcOptPolyTable[2];
    sizes(benchmark::RegisterBenchmark("crc32/bit_serial", bit_serial));
    sizes(benchmark::RegisterBenchmark("crc32/libdeflate", libdeflate));
    // The portable tier's slots are the bit-serial and table-driven loops; a
    // narrow slot holding the wide engine is not measured twice.
    for (std::size_t i = 1; i < vek::kTierCount; ++i) {
        if (!vek::runs_on(vek::kTiers[i], vek::host_features())) continue;
        const vek::KernelTable* t = vek::kTiers[i].table;
        const std::string tier = vek::kTiers[i].name;
        const struct {
            const char* slot;
            vek::CrcFn fn;
            bool builtin, copy;
        } slots[] = {{"crc", t->crc, false, false},
                     {"crc_narrow", t->crc_narrow, false, t->crc_narrow == t->crc},
                     {"crc18BB7", t->crc18BB7, true, false},
                     {"crc18BB7_narrow", t->crc18BB7_narrow, true, t->crc18BB7_narrow == t->crc18BB7}};
        for (const auto& s : slots) {
            if (s.copy) continue;
            if (!s.builtin)
                sizes(benchmark::RegisterBenchmark(("crc32/" + tier + "/" + s.slot).c_str(), kernel, s.fn, crc32, 32));
            // 0x18BB7: the built-in kernels beside the generic ones given entry 2.
            benchmark::RegisterBenchmark(("t10dif/" + tier + "/" + s.slot).c_str(), kernel, s.fn,
                                         s.builtin ? nullptr : t10, 16)
                ->Arg(64)
                ->Arg(4096);
        }
    }
    return 0;
}();

}  // namespace
