// The exports as an application sees them: libvekez4.so with the real
// ownGetFeature of libvekcore.so, so the per-call cost of the checks, the
// feature queries and the routing is what ships (the other benchmarks use the
// tests' counting double of ownGetFeature, whose atomic counters add to it).
#include "bench_common.h"
#include "vekez4.h"

namespace {

void generic(benchmark::State& state, uint64_t poly, uint32_t init) {
    const auto len = static_cast<std::size_t>(state.range(0));
    const auto msg = vekbench::random_bytes(len);
    uint32_t crc = 0;
    vekbench::run_timed(state, len, [&] {
        veksCRC_8u(msg.data(), static_cast<int32_t>(len), poly, nullptr, init, &crc);
        benchmark::DoNotOptimize(crc);
    });
}

void fixed_8u(benchmark::State& state) {
    const auto len = static_cast<std::size_t>(state.range(0));
    const auto msg = vekbench::random_bytes(len);
    uint32_t crc = 0;
    vekbench::run_timed(state, len, [&] {
        veksCRC24a_8u(msg.data(), static_cast<int32_t>(len), &crc);
        benchmark::DoNotOptimize(crc);
    });
}

// A window with ragged edges: first bit at position 3, the field at offset 5.
void fixed_1u(benchmark::State& state) {
    const auto bits = static_cast<int32_t>(state.range(0));
    const auto src = vekbench::random_bytes(static_cast<std::size_t>(bits) / 8 + 2);
    uint8_t dst[4] = {};
    vekbench::run_timed(state, static_cast<std::size_t>(bits) / 8, [&] {
        veksCRC24a_1u(src.data(), 3, dst, 5, 3 + bits);
        benchmark::ClobberMemory();
    });
}

void sizes(benchmark::internal::Benchmark* b) { b->RangeMultiplier(4)->Range(16, 1 << 20); }

BENCHMARK_CAPTURE(generic, CRC32, 0x104C11DB7, 0xFFFFFFFF)->Apply(sizes);
BENCHMARK_CAPTURE(generic, T10DIF, 0x18BB7, 0)->Apply(sizes);
BENCHMARK(fixed_8u)->Apply(sizes);
BENCHMARK(fixed_1u)->Arg(40)->Arg(128)->Arg(8 * 1024)->Arg(8 * 8192);

}  // namespace
