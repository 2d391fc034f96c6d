// The exports against libdeflate's CRC-32 in the same process, on the same
// buffers, calls alternating: libdeflate 1.25 (256- and 512-bit VPCLMULQDQ
// kernels) loaded by path, and the system's libdeflate beside it.  Both have
// the SONAME libdeflate.so.0, so each is loaded into a namespace of its own.
//
//   bench_peer [PATH-TO-LIBDEFLATE-1.25]   (default: ../shared/peers/libdeflate-1.25/libdeflate.so.0
//                                           from the source tree, if present)
//
// Prints, per length, bytes per core cycle of each function and the ratio of
// its speed to libdeflate 1.25's.  Without a peer it says so and still prints
// bytes per cycle.  Runs on the shipped module with the real feature layer.
#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_common.h"
#include "vekez4.h"

namespace {

using PeerCrc = uint32_t (*)(uint32_t, const void*, size_t);

PeerCrc load_peer(const char* path, const char* what) {
    void* h = dlmopen(LM_ID_NEWLM, path, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        std::printf("# %s: not loaded (%s)\n", what, dlerror());
        return nullptr;
    }
    auto* fn = reinterpret_cast<PeerCrc>(dlsym(h, "libdeflate_crc32"));
    std::printf("# %s: %s\n", what, fn != nullptr ? path : "no libdeflate_crc32");
    return fn;
}

struct Candidate {
    std::string name;
    // One call over n bytes at p; returns something that depends on the result.
    uint32_t (*call)(const uint8_t* p, int32_t n, const void* ctx);
    const void* ctx;
};

uint32_t call_peer(const uint8_t* p, int32_t n, const void* ctx) {
    return reinterpret_cast<PeerCrc>(const_cast<void*>(ctx))(0, p, static_cast<size_t>(n));
}
uint32_t call_generic(const uint8_t* p, int32_t n, const void* ctx) {
    uint32_t crc = 0;
    veksCRC_8u(p, n, *static_cast<const uint64_t*>(ctx), nullptr, 0xFFFFFFFF, &crc);
    return crc;
}
template <vekStatus (*Fn)(const uint8_t*, int32_t, uint32_t*)>
uint32_t call_fixed(const uint8_t* p, int32_t n, const void*) {
    uint32_t crc = 0;
    Fn(p, n, &crc);
    return crc;
}
// The window of all n bytes less three bits at each end: both edge masks.
uint32_t call_window16(const uint8_t* p, int32_t n, const void*) {
    uint8_t field[3] = {};
    veksCRC16_1u(p, 3, field, 0, 8 * n - 3);
    return field[0] | (uint32_t{field[1]} << 8);
}

const uint64_t kCrc32 = 0x104C11DB7, kT10Dif = 0x18BB7;

// Best time of `rounds` rounds of `calls` calls over `n` bytes, in TSC ticks
// per call; rounds of all candidates alternate.
std::vector<double> measure(const std::vector<Candidate>& cs, const std::vector<uint8_t>& buf, int32_t n) {
    const int calls = std::max(1, static_cast<int>((1 << 20) / (n + 64)));
    std::vector<double> best(cs.size(), 1e30);
    uint32_t sink = 0;
    for (int round = 0; round < 41; ++round) {
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const uint64_t t0 = __rdtsc();
            for (int c = 0; c < calls; ++c) sink += cs[i].call(buf.data(), n, cs[i].ctx);
            const uint64_t t1 = __rdtsc();
            best[i] = std::min(best[i], static_cast<double>(t1 - t0) / calls);
        }
    }
    benchmark::DoNotOptimize(sink);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);  // one core: the calibration holds for every call

    std::string peer_path = VEK_SOURCE_DIR "/../shared/peers/libdeflate-1.25/libdeflate.so.0";
    if (argc > 1) peer_path = argv[1];
    const PeerCrc peer = load_peer(peer_path.c_str(), "libdeflate 1.25");
    const PeerCrc system = load_peer("libdeflate.so.0", "system libdeflate");

    std::vector<Candidate> cs;
    if (peer != nullptr) cs.push_back({"libdeflate-1.25", call_peer, reinterpret_cast<const void*>(peer)});
    if (system != nullptr) cs.push_back({"libdeflate-sys", call_peer, reinterpret_cast<const void*>(system)});
    cs.push_back({"CRC_8u/crc32", call_generic, &kCrc32});
    cs.push_back({"CRC_8u/18BB7", call_generic, &kT10Dif});
    cs.push_back({"CRC24a_8u", call_fixed<veksCRC24a_8u>, nullptr});
    cs.push_back({"CRC16_8u", call_fixed<veksCRC16_8u>, nullptr});
    cs.push_back({"CRC16_1u", call_window16, nullptr});

    const double cpt = vekbench::core_cycles_per_tick();
    std::printf("# core cycles per TSC tick: %.3f\n", cpt);
    std::printf("%-16s", "B/cycle");
    for (const Candidate& c : cs) std::printf(" %15s", c.name.c_str());
    std::printf("\n");
    const auto buf = vekbench::random_bytes((1 << 20) + 64, 7);
    measure(cs, buf, 4096);  // warm-up: clocks, caches and predictors settle before the first row
    std::vector<std::vector<double>> ratios;
    const int32_t sizes[] = {16, 17, 64, 256, 1056, 4096, 65536, 1 << 20};
    for (int32_t n : sizes) {
        const std::vector<double> ticks = measure(cs, buf, n);
        std::printf("%-16d", n);
        for (double t : ticks) std::printf(" %15.2f", n / (t * cpt));
        std::printf("\n");
        if (peer != nullptr) {
            std::vector<double> r;
            for (double t : ticks) r.push_back(ticks[0] / t);
            ratios.push_back(r);
        }
    }
    if (peer == nullptr) {
        std::printf("# no libdeflate 1.25: ratios not printed\n");
        return 0;
    }
    std::printf("\n%-16s", "speed / 1.25");
    for (const Candidate& c : cs) std::printf(" %15s", c.name.c_str());
    std::printf("\n");
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        std::printf("%-16d", sizes[i]);
        for (double r : ratios[i]) std::printf(" %15.2f", r);
        std::printf("\n");
    }
    return 0;
}
