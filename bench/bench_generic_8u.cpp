// Generic CRC: the export against the kernels it routes to, called directly,
// and against the bit-serial route a polynomial without a record takes; and
// the cost of preparing a record.  The tier and the feature answer are what
// this processor really offers.
#include "bench_common.h"
#include "dispatch/dispatch.h"
#include "kernels/records.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

constexpr uint64_t kCrc32 = 0x104C11DB7;
constexpr uint64_t kT10Dif = 0x18BB7;
constexpr uint64_t kOutside = 0x1000000AF;  // not built in

void export_crc(benchmark::State& state, uint64_t poly, bool with_record) {
    const auto len = static_cast<std::size_t>(state.range(0));
    const auto msg = vekbench::random_bytes(len);
    vekCRCOptPoly rec{};
    if (with_record) veksGenCRCOptPoly_8u(poly, &rec);
    uint32_t crc = 0;
    vekbench::run_timed(state, len, [&] {
        veksCRC_8u(msg.data(), static_cast<int32_t>(len), poly, with_record ? &rec : nullptr, 0xFFFFFFFF, &crc);
        benchmark::DoNotOptimize(crc);
    });
    state.SetLabel(vek::active_tier_name());
}

void kernel_direct(benchmark::State& state, bool t10) {
    const auto len = static_cast<std::size_t>(state.range(0));
    const auto msg = vekbench::random_bytes(len);
    const vek::KernelTable& kt = vek::kernels();
    // The kernel the export routes to on this processor.
    const bool wide = ownGetFeature(vekCpuVpclmul) != 0;
    const int entry = vek::builtin_entry(t10 ? kT10Dif : kCrc32);
    const vek::CrcFn fn = wide ? kt.builtin[entry] : kt.builtin_narrow[entry];
    const vekCRCOptPoly* rec = nullptr;
    const int32_t degree = t10 ? 16 : 32;
    uint32_t crc = 0;
    vekbench::run_timed(state, len, [&] {
        fn(msg.data(), 0xFFFFFFFF, static_cast<int32_t>(len), degree, rec, &crc);
        benchmark::DoNotOptimize(crc);
    });
    state.SetLabel(vek::active_tier_name());
}

void generate_record(benchmark::State& state) {
    vekCRCOptPoly rec{};
    uint64_t poly = kOutside;
    for (auto _ : state) {
        benchmark::DoNotOptimize(poly);
        veksGenCRCOptPoly_8u(poly, &rec);
        benchmark::DoNotOptimize(rec);
    }
}

void sizes(benchmark::internal::Benchmark* b) { b->RangeMultiplier(4)->Range(16, 1 << 20); }

BENCHMARK_CAPTURE(export_crc, CRC32, kCrc32, false)->Apply(sizes);
BENCHMARK_CAPTURE(kernel_direct, CRC32, false)->Apply(sizes);
BENCHMARK_CAPTURE(export_crc, T10DIF, kT10Dif, false)->Apply(sizes);
BENCHMARK_CAPTURE(kernel_direct, T10DIF, true)->Apply(sizes);
BENCHMARK_CAPTURE(export_crc, Outside_record, kOutside, true)->Apply(sizes);
BENCHMARK_CAPTURE(export_crc, Outside_bitserial, kOutside, false)->RangeMultiplier(4)->Range(16, 1 << 16);
BENCHMARK(generate_record);

}  // namespace
