// The companion against the fastest peer for the same CRC, in one process,
// on one pinned core, on the same buffers: ISA-L (Debian's libisal2, loaded at
// run time) and libdeflate 1.25's CRC-32 (../shared/peers, loaded by path).
// Each round times every candidate once over the same length; the ratio of
// each companion call to its peer is taken per round and the median over the
// rounds printed, with bytes per core cycle (the medians too) beside it.
//
//   bench_any [PATH-TO-LIBDEFLATE-1.25]
//
// Beside each export its kernel is called directly (the static archive's
// copy of the same objects, on the tier the export runs): the one-shot
// kernel the export ends in where its path has one (start, run, finish and
// store in the kernel), else the run from the start with the finish after it.
// A second table gives export minus kernel in core cycles, the median over
// the rounds of each round's difference, which is the cost of the export's
// own work (checks, path choice, and where the kernel is no one-shot one, the
// start and finish).
//
// A last table sets every row against the module's own generic export
// (veksCRC_8u with CRC-32's built-in polynomial) at 1056 bytes and 4 KiB,
// the same way.
//
// A peer that cannot be loaded is named and left out; the companion's rows
// are printed without a ratio.  Every peer's result is checked against the
// companion's once per length before it is timed.
#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "any/dispatch.h"
#include "any/run.h"
#include "bench_common.h"
#include "vekany.h"
#include "vekez4.h"

namespace {

using Crc32Peer = uint32_t (*)(uint32_t, const unsigned char*, uint64_t);
using Crc16Peer = uint16_t (*)(uint16_t, const unsigned char*, uint64_t);
using Crc64Peer = uint64_t (*)(uint64_t, const unsigned char*, uint64_t);
using IscsiPeer = unsigned int (*)(unsigned char*, int, unsigned int);
using DeflatePeer = uint32_t (*)(uint32_t, const void*, size_t);

struct Peer {
    const char* name;
    void* fn = nullptr;
    // The peer's CRC of p[0..n-1] in the catalogue's terms (its init and
    // final inversion undone where it has its own convention).
    uint64_t (*call)(void* fn, const uint8_t* p, int64_t n) = nullptr;
};

uint64_t call_c32(void* f, const uint8_t* p, int64_t n) { return reinterpret_cast<Crc32Peer>(f)(0, p, n); }
uint64_t call_c16(void* f, const uint8_t* p, int64_t n) { return reinterpret_cast<Crc16Peer>(f)(0, p, n); }
uint64_t call_c64(void* f, const uint8_t* p, int64_t n) { return reinterpret_cast<Crc64Peer>(f)(0, p, n); }
// ISA-L's Jones CRC inverts before and after: from ~0 it is CRC-64/REDIS, inverted.
uint64_t call_jones(void* f, const uint8_t* p, int64_t n) { return ~reinterpret_cast<Crc64Peer>(f)(~0ull, p, n); }
// ISA-L's iSCSI CRC neither presets nor inverts.
uint64_t call_iscsi(void* f, const uint8_t* p, int64_t n) {
    return ~reinterpret_cast<IscsiPeer>(f)(const_cast<uint8_t*>(p), static_cast<int>(n), 0xFFFFFFFFu) & 0xFFFFFFFFu;
}
uint64_t call_deflate(void* f, const uint8_t* p, int64_t n) {
    return reinterpret_cast<DeflatePeer>(f)(0, p, static_cast<size_t>(n));
}

struct Row {
    const char* model;  // catalogue name
    Peer peer;
    vekaModel rec;
};

// The kernel an export of m ends in, called directly, and its CRC: the
// one-shot kernel where the path has one, else the register from the
// model's start with the finish after it.
struct Kernel {
    const vekaModel* m;
    uint64_t reg0;
    vek::Crc64Fn one_shot = nullptr;
    vek::Msb32Fn msb32 = nullptr;
    vek::Fold64Fn fold64 = nullptr;

    explicit Kernel(const vekaModel& model) : m(&model), reg0(vek::any::start(model)) {
        const vek::any::AnyKernels& k = vek::any::any_kernels();
        if (k.fold64 == nullptr) return;
        const bool msb32_path = (model.path & vek::any::kPathKindMask) == vek::any::kPathMsb32;
        if ((model.path & vek::any::kPathSwap) == 0)
            one_shot = msb32_path ? k.fold64->crc_msb32 : model.refin ? k.fold64->crc_refl : k.fold64->crc_msb;
        else if (msb32_path)
            msb32 = k.fold64->msb32;
        else
            fold64 = model.refin ? k.fold64->refl : k.fold64->msb;
    }
    uint64_t operator()(const uint8_t* p, int64_t n) const {
        uint64_t crc;
        if (n < vek::any::kFoldMinLen) return vek::any::finish(*m, vek::any::table_run(*m, reg0, p, n));
        if (one_shot != nullptr) return one_shot(p, n, *m, &crc), crc;
        if (msb32 != nullptr) return vek::any::finish(*m, msb32(p, n, reg0, m->width, &m->opt, m->fold));
        if (fold64 != nullptr) return vek::any::finish(*m, fold64(p, n, reg0, m->width, m->fold));
        return vek::any::finish(*m, vek::any::table_run(*m, reg0, p, n));
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    vekbench::pin_to_this_core();

    void* isal = dlopen("libisal.so.2", RTLD_NOW | RTLD_LOCAL);
    std::printf("# ISA-L: %s\n", isal != nullptr ? "libisal.so.2" : dlerror());
    std::string deflate_path = VEK_SOURCE_DIR "/../shared/peers/libdeflate-1.25/libdeflate.so.0";
    if (argc > 1) deflate_path = argv[1];
    void* deflate = dlmopen(LM_ID_NEWLM, deflate_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::printf("# libdeflate 1.25: %s\n", deflate != nullptr ? deflate_path.c_str() : dlerror());
    const auto isal_fn = [&](const char* s) { return isal != nullptr ? dlsym(isal, s) : nullptr; };

    std::vector<Row> rows = {
        {"CRC-32/ISO-HDLC", {"libdeflate-1.25", deflate ? dlsym(deflate, "libdeflate_crc32") : nullptr, call_deflate}, {}},
        {"CRC-32/ISO-HDLC", {"crc32_gzip_refl", isal_fn("crc32_gzip_refl"), call_c32}, {}},
        {"CRC-32/ISCSI", {"crc32_iscsi", isal_fn("crc32_iscsi"), call_iscsi}, {}},
        {"CRC-16/T10-DIF", {"crc16_t10dif", isal_fn("crc16_t10dif"), call_c16}, {}},
        {"CRC-32/BZIP2", {"crc32_ieee", isal_fn("crc32_ieee"), call_c32}, {}},
        {"CRC-64/XZ", {"crc64_ecma_refl", isal_fn("crc64_ecma_refl"), call_c64}, {}},
        {"CRC-64/WE", {"crc64_ecma_norm", isal_fn("crc64_ecma_norm"), call_c64}, {}},
        {"CRC-64/GO-ISO", {"crc64_iso_refl", isal_fn("crc64_iso_refl"), call_c64}, {}},
        {"CRC-64/REDIS", {"crc64_jones_refl", isal_fn("crc64_jones_refl"), call_jones}, {}},
        // Without a peer: the other widths and orders.
        {"CRC-16/ARC", {"-"}, {}},
        {"CRC-24/LTE-A", {"-"}, {}},
        {"gCRC11", {"-"}, {}},
        {"CRC-40/GSM", {"-"}, {}},
        {"CRC-5/USB", {"-"}, {}},
    };
    for (Row& r : rows) {
        if (vekaGenModelByName_8u(r.model, &r.rec) != vekStatusOk) {
            std::printf("error: no model %s\n", r.model);
            return 1;
        }
        if (r.peer.call != nullptr && r.peer.fn == nullptr) std::printf("# %s: not loaded, left out\n", r.peer.name);
    }

    std::printf("# kernel columns: tier %s\n", vek::any::any_tier_name());
    double cpt = vekbench::core_cycles_per_tick();
    std::printf("# core cycles per TSC tick: %.3f (measured again before each row); medians of 31 paired rounds\n",
                cpt);
    const int64_t sizes[] = {16, 64, 256, 512, 1056, 4096, 65536};
    const auto buf = vekbench::random_bytes((1 << 20) + 64, 7);
    uint64_t sink = 0;
    const auto ours = [&](const vekaModel& m, int64_t n, int calls) {
        const uint64_t t0 = __rdtsc();
        for (int c = 0; c < calls; ++c) {
            uint64_t crc;
            vekaCRC_8u(buf.data(), n, &m, &crc);
            sink += crc;
        }
        return static_cast<double>(__rdtsc() - t0) / calls;
    };
    const auto theirs = [&](const Peer& p, int64_t n, int calls) {
        const uint64_t t0 = __rdtsc();
        for (int c = 0; c < calls; ++c) sink += p.call(p.fn, buf.data(), n);
        return static_cast<double>(__rdtsc() - t0) / calls;
    };
    const auto kernel = [&](const Kernel& k, int64_t n, int calls) {
        const uint64_t t0 = __rdtsc();
        for (int c = 0; c < calls; ++c) sink += k(buf.data(), n);
        return static_cast<double>(__rdtsc() - t0) / calls;
    };
    ours(rows[0].rec, 4096, 200000);  // warm-up: clocks and caches settle before the first row

    std::printf("%-16s %-17s", "model", "peer");
    for (int64_t n : sizes) std::printf(" %7lld B/c ratio", static_cast<long long>(n));
    std::printf("\n");
    std::vector<std::vector<double>> overhead(rows.size()), kernel_ratio(rows.size());
    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        const Row& r = rows[ri];
        const Kernel k(r.rec);
        cpt = vekbench::measure_core_cycles_per_tick();  // the clock moves with the machine's load
        const bool has_peer = r.peer.call != nullptr && r.peer.fn != nullptr;
        std::printf("%-16s %-17s", r.model, has_peer ? r.peer.name : "-");
        for (int64_t n : sizes) {
            const int calls = std::max(1, static_cast<int>((1 << 21) / (n + 64)));
            if (has_peer) {
                uint64_t a = 0;
                vekaCRC_8u(buf.data(), n, &r.rec, &a);
                if (r.peer.call(r.peer.fn, buf.data(), n) != a) {
                    std::printf("  (%s disagrees at %lld)", r.peer.name, static_cast<long long>(n));
                }
            }
            uint64_t want = 0;
            vekaCRC_8u(buf.data(), n, &r.rec, &want);
            if (k(buf.data(), n) != want)
                std::printf("  (the kernel disagrees at %lld)", static_cast<long long>(n));
            std::vector<double> bpc, ratio, over, kratio;
            for (int round = 0; round < 31; ++round) {
                const double t = ours(r.rec, n, calls), tk = kernel(k, n, calls);
                bpc.push_back(static_cast<double>(n) / (t * cpt));
                over.push_back((t - tk) * cpt);
                if (has_peer) {
                    const double tp = theirs(r.peer, n, calls);
                    ratio.push_back(tp / t);
                    kratio.push_back(tp / tk);
                }
            }
            overhead[ri].push_back(median(over));
            kernel_ratio[ri].push_back(has_peer ? median(kratio) : 0);
            if (has_peer)
                std::printf(" %11.2f %5.2f", median(bpc), median(ratio));
            else
                std::printf(" %11.2f %5s", median(bpc), "-");
        }
        std::printf("  (%.3f)\n", cpt);
    }

    // Export minus kernel in core cycles, and the kernel's own ratio to the peer.
    std::printf("\n%-16s %-17s", "model", "export - kernel");
    for (int64_t n : sizes) std::printf(" %7lld cyc kern", static_cast<long long>(n));
    std::printf("\n");
    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        std::printf("%-16s %-17s", rows[ri].model, "");
        for (std::size_t i = 0; i < overhead[ri].size(); ++i) {
            if (kernel_ratio[ri][i] > 0)
                std::printf(" %11.1f %4.2f", overhead[ri][i], kernel_ratio[ri][i]);
            else
                std::printf(" %11.1f %4s", overhead[ri][i], "-");
        }
        std::printf("\n");
    }

    // Against the module's export on the same lengths: its time over ours.
    const auto module = [&](int64_t n, int calls) {
        const uint64_t t0 = __rdtsc();
        for (int c = 0; c < calls; ++c) {
            uint32_t crc;
            veksCRC_8u(buf.data(), static_cast<int32_t>(n), 0x104C11DB7u, nullptr, 0, &crc);
            sink += crc;
        }
        return static_cast<double>(__rdtsc() - t0) / calls;
    };
    const int64_t module_sizes[] = {1056, 4096};
    std::printf("\n%-16s %-17s", "model", "vs veksCRC_8u");
    for (int64_t n : module_sizes) std::printf(" %7lld ratio", static_cast<long long>(n));
    std::printf("\n");
    for (const Row& r : rows) {
        std::printf("%-16s %-17s", r.model, "CRC-32");
        for (int64_t n : module_sizes) {
            const int calls = std::max(1, static_cast<int>((1 << 21) / (n + 64)));
            std::vector<double> ratio;
            for (int round = 0; round < 31; ++round) {
                const double t = ours(r.rec, n, calls);
                ratio.push_back(module(n, calls) / t);
            }
            std::printf(" %13.2f", median(ratio));
        }
        std::printf("\n");
    }
    benchmark::DoNotOptimize(sink);
    return 0;
}
