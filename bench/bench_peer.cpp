// The exports against their peers in the same process, on the same buffers,
// calls alternating: libdeflate 1.25 (256- and 512-bit VPCLMULQDQ kernels)
// loaded by path, the system's libdeflate beside it (both have the SONAME
// libdeflate.so.0, so each is loaded into a namespace of its own), and ISA-L's
// crc32_ieee and crc16_t10dif (MSB-first like ours) from libisal.so.2.
//
//   bench_peer [--tier NAME] [--rounds N] [PATH-TO-LIBDEFLATE-1.25]
//       (default: ../shared/peers/libdeflate-1.25/libdeflate.so.0 from the
//        source tree, if present; --tier: the tier whose kernels the
//        "kernel" columns call, by default the one the module runs)
//
// Every export runs on the shipped module with the real feature layer; beside
// each, its kernel is called directly (the static archive's copy of the same
// objects), so export minus kernel is the cost of the export's own work.
// For CRC-32 a third column is the least any export can cost that asks the
// feature query on every call: libvekcore's query called through its address
// (as the module calls it through its GOT entry), then the kernel its answer
// picks, with no check and no lookup of the polynomial.
// Two modes: throughput (independent calls) and latency (each call's input
// depends on the previous result: init where the function takes one, else the
// source address).  Each round times every function once over the same
// buffer; the ratio to libdeflate 1.25 is taken within a round, and the
// median and spread (25th to 75th percentile) are over the rounds.  Last, the
// exports on a message right after an unmapped page and right before one,
// against the same message mid-page.
#include <dlfcn.h>
#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "kernel_choice.h"
#include "dispatch/dispatch.h"
#include "kernels/records.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

using DeflateCrc = uint32_t (*)(uint32_t, const void*, size_t);
using IsalCrc32 = uint32_t (*)(uint32_t, const unsigned char*, uint64_t);
using IsalCrc16 = uint16_t (*)(uint16_t, const unsigned char*, uint64_t);

void* open_lib(const char* path, const char* what, bool own_namespace) {
    void* h = own_namespace ? dlmopen(LM_ID_NEWLM, path, RTLD_NOW | RTLD_LOCAL) : dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) std::printf("# %s: not loaded (%s): its columns are left out\n", what, dlerror());
    return h;
}

void* symbol(void* h, const char* name, const char* what) {
    if (h == nullptr) return nullptr;
    void* f = dlsym(h, name);
    std::printf("# %s: %s\n", what, f != nullptr ? name : "symbol missing: its column is left out");
    return f;
}

// One call over n bytes at p from the register value x (ignored by the
// functions without one); returns the CRC.
using Call = uint32_t (*)(const uint8_t* p, int32_t n, uint32_t x, const void* ctx);

struct Candidate {
    std::string name;
    Call call;
    const void* ctx;
    bool takes_init;  // latency mode chains through init, else through the address
    int export_of = -1;  // for a kernel column: the index of its export
};

// What the kernel columns call and the records they use.
const vek::KernelTable* g_table = nullptr;
vekCRCOptPoly g_record;
constexpr uint64_t kCrc32 = 0x104C11DB7, kT10Dif = 0x18BB7, kRecordPoly = 0x11EDC6F41;  // CRC-32C, unreflected

uint32_t call_deflate(const uint8_t* p, int32_t n, uint32_t x, const void* ctx) {
    return reinterpret_cast<DeflateCrc>(const_cast<void*>(ctx))(x, p, static_cast<size_t>(n));
}
uint32_t call_isal32(const uint8_t* p, int32_t n, uint32_t x, const void* ctx) {
    return reinterpret_cast<IsalCrc32>(const_cast<void*>(ctx))(x, p, static_cast<uint64_t>(n));
}
uint32_t call_isal16(const uint8_t* p, int32_t n, uint32_t x, const void* ctx) {
    return reinterpret_cast<IsalCrc16>(const_cast<void*>(ctx))(static_cast<uint16_t>(x), p, static_cast<uint64_t>(n));
}
// The exports are called as the peers are, through a pointer to the
// function itself: a call through the PLT would add a jump that the peers'
// columns and the kernels' do not pay.
struct GenericCall {
    decltype(&veksCRC_8u) fn;
    uint64_t poly;
    const vekCRCOptPoly* rec;
};
uint32_t call_generic(const uint8_t* p, int32_t n, uint32_t x, const void* ctx) {
    const auto* g = static_cast<const GenericCall*>(ctx);
    uint32_t crc = 0;
    g->fn(p, n, g->poly, g->rec, x, &crc);
    return crc;
}
template <int Entry>
uint32_t call_builtin_kernel(const uint8_t* p, int32_t n, uint32_t x, const void*) {
    uint32_t crc = 0;
    g_table->builtin[Entry](p, x, n, vek::gf2::degree_of(vek::crcOptPolyTable[Entry].poly), nullptr, &crc);
    return crc;
}
// The query every export asks (as the module does, libvekcore's function
// through its address, no PLT), then the engine its answer picks.
decltype(&ownGetFeature) g_query = nullptr;
template <int Entry>
uint32_t call_query_kernel(const uint8_t* p, int32_t n, uint32_t x, const void*) {
    uint32_t crc = 0;
    const vek::CrcFn k = g_query(vekCpuVpclmul) != 0 ? g_table->builtin[Entry] : g_table->builtin_narrow[Entry];
    k(p, x, n, vek::gf2::degree_of(vek::crcOptPolyTable[Entry].poly), nullptr, &crc);
    return crc;
}
// A fixed CRC's kernel as its export calls it, from a zero register: a
// kernel's time may depend on init (some paths skip its term when it is
// zero), so the loop's value would not measure the export's own work.
template <int Entry>
uint32_t call_fixed_kernel(const uint8_t* p, int32_t n, uint32_t, const void*) {
    uint32_t crc = 0;
    g_table->builtin[Entry](p, 0, n, vek::gf2::degree_of(vek::crcOptPolyTable[Entry].poly), nullptr, &crc);
    return crc;
}
uint32_t call_record_kernel(const uint8_t* p, int32_t n, uint32_t x, const void*) {
    uint32_t crc = 0;
    g_table->crc(p, x, n, 32, &g_record, &crc);
    return crc;
}
uint32_t call_fixed(const uint8_t* p, int32_t n, uint32_t, const void* ctx) {
    uint32_t crc = 0;
    reinterpret_cast<decltype(&veksCRC24a_8u)>(const_cast<void*>(ctx))(p, n, &crc);
    return crc;
}
// The window of all n bytes less three bits at each end: both edge masks.
uint32_t call_window16(const uint8_t* p, int32_t n, uint32_t, const void* ctx) {
    uint8_t field[4] = {};
    reinterpret_cast<decltype(&veksCRC16_1u)>(const_cast<void*>(ctx))(p, 3, field, 0, 8 * n - 3);
    // Read as the bytes were written: a wider load would wait for the byte
    // stores to retire instead of taking their values.
    return field[0] | (uint32_t{field[1]} << 8);
}
// The tier's field-writing kernel, called and read back as the export is,
// so export minus kernel is the export's own work only.
uint32_t call_window16_kernel(const uint8_t* p, int32_t n, uint32_t, const void*) {
    uint8_t field[4] = {};
    g_table->window_field[0](p, 3, field, 0, 8 * n - 3);
    return field[0] | (uint32_t{field[1]} << 8);
}

enum class Mode { throughput, latency };

// Ticks per call of `calls` calls of c over n bytes at p.
uint64_t time_calls(const Candidate& c, const uint8_t* p, int32_t n, int calls, Mode mode, uint32_t& sink) {
    // An opaque zero: the address chain of latency mode adds (crc & zero).
    uintptr_t zero = 0;
    __asm__ volatile("" : "+r"(zero));
    uint32_t x = 0xFFFFFFFF;
    const uint64_t t0 = __rdtsc();
    if (mode == Mode::throughput) {
        for (int i = 0; i < calls; ++i) sink += c.call(p, n, 0xFFFFFFFF, c.ctx);
    } else if (c.takes_init) {
        for (int i = 0; i < calls; ++i) x = c.call(p, n, x, c.ctx);
    } else {
        for (int i = 0; i < calls; ++i) x = c.call(p + (x & zero), n, 0, c.ctx);
    }
    const uint64_t t1 = __rdtsc();
    sink += x;
    return t1 - t0;
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

struct Row {
    std::vector<double> cycles;   // median core cycles per call, per candidate
    std::vector<double> ratio;    // median of the rounds' (libdeflate time / time)
    std::vector<double> lo, hi;   // 25th and 75th percentile of that ratio
    std::vector<double> overhead; // export columns: median of the rounds' (export - kernel) cycles
};

Row measure(const std::vector<Candidate>& cs, const std::vector<uint8_t>& buf, int32_t n, Mode mode, int rounds,
            double cpt, int reference) {
    const int calls = std::max(16, static_cast<int>((1 << 20) / (n + 64)));
    std::vector<std::vector<double>> t(cs.size());
    uint32_t sink = 0;
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < cs.size(); ++i)
            t[i].push_back(static_cast<double>(time_calls(cs[i], buf.data(), n, calls, mode, sink)) * cpt / calls);
    benchmark::DoNotOptimize(sink);
    Row row;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        row.cycles.push_back(percentile(t[i], 0.5));
        std::vector<double> ratios, over;
        for (int r = 0; r < rounds; ++r) {
            if (reference >= 0) ratios.push_back(t[reference][r] / t[i][r]);
            if (cs[i].export_of >= 0) over.push_back(t[cs[i].export_of][r] - t[i][r]);
        }
        row.ratio.push_back(ratios.empty() ? 0 : percentile(ratios, 0.5));
        row.lo.push_back(ratios.empty() ? 0 : percentile(ratios, 0.25));
        row.hi.push_back(ratios.empty() ? 0 : percentile(ratios, 0.75));
        row.overhead.push_back(over.empty() ? 0 : percentile(over, 0.5));
    }
    return row;
}

void header(const char* first, const std::vector<Candidate>& cs) {
    std::printf("| %s |", first);
    for (const Candidate& c : cs) std::printf(" %s |", c.name.c_str());
    std::printf("\n|---|");
    for (std::size_t i = 0; i < cs.size(); ++i) std::printf("---|");
    std::printf("\n");
}

// The same message starting at a page's first byte after an unmapped page,
// ending at a page's last byte before one, and in the middle of a page: the
// time of each edge case over the middle one, paired rounds.
void page_edges(const std::vector<Candidate>& cs, int rounds) {
    const std::size_t page = 4096, span = 4 * page;
    auto* m = static_cast<uint8_t*>(mmap(nullptr, span + 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                                         -1, 0));
    if (m == MAP_FAILED) return;
    mprotect(m, page, PROT_NONE);
    mprotect(m + page + span, page, PROT_NONE);
    const auto bytes = vekbench::random_bytes(span, 5);
    std::copy(bytes.begin(), bytes.end(), m + page);
    std::printf("\n## throughput: a message after an unmapped page, and before one, over the same bytes mid-page "
                "(median [25th-75th percentile])\n\n| bytes |");
    std::vector<const Candidate*> ours;
    for (const Candidate& c : cs)
        if (c.export_of < 0 && c.name.rfind("CRC", 0) == 0) ours.push_back(&c);
    for (const Candidate* c : ours) std::printf(" %s after | %s before |", c->name.c_str(), c->name.c_str());
    std::printf("\n|---|");
    for (std::size_t i = 0; i < ours.size(); ++i) std::printf("---|---|");
    std::printf("\n");
    for (int32_t n : {1, 8, 15, 16, 17, 32, 48, 100, 200, 300, 1056, 4096}) {
        uint8_t* after = m + page;
        uint8_t* before = m + page + span - n;
        // Mid-page: centred in the span's second page when it fits there
        // (so that no edge case of its own, such as a short message in the
        // last bytes of a page, is taken), else across the middle of the span.
        uint8_t* mid = n <= static_cast<int32_t>(page) ? m + 2 * page + (page - n) / 2 : m + page + 2 * page - n / 2;
        std::copy(after, after + n, mid);
        std::copy(after, after + n, before);
        const int calls = std::max(16, static_cast<int>((1 << 18) / (n + 64)));
        std::printf("| %d |", n);
        for (const Candidate* c : ours) {
            std::vector<double> ra, rb;
            uint32_t sink = 0;
            for (int r = 0; r < rounds; ++r) {
                const auto tm = static_cast<double>(time_calls(*c, mid, n, calls, Mode::throughput, sink));
                ra.push_back(static_cast<double>(time_calls(*c, after, n, calls, Mode::throughput, sink)) / tm);
                rb.push_back(static_cast<double>(time_calls(*c, before, n, calls, Mode::throughput, sink)) / tm);
            }
            benchmark::DoNotOptimize(sink);
            std::printf(" %.2f [%.2f-%.2f] | %.2f [%.2f-%.2f] |", percentile(ra, 0.5), percentile(ra, 0.25),
                        percentile(ra, 0.75), percentile(rb, 0.5), percentile(rb, 0.25), percentile(rb, 0.75));
        }
        std::printf("\n");
    }
    munmap(m, span + 2 * page);
}

}  // namespace

int main(int argc, char** argv) {
    vekbench::pin_to_this_core();

    std::string peer_path = VEK_SOURCE_DIR "/../shared/peers/libdeflate-1.25/libdeflate.so.0";
    std::string tier;
    int rounds = 31;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tier") == 0 && i + 1 < argc) {
            tier = argv[++i];
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(3, std::atoi(argv[++i]));
        } else {
            peer_path = argv[i];
        }
    }
    const char* kernel_tier = nullptr;
    g_table = vekbench::kernel_table_named(tier.c_str(), &kernel_tier);
    if (g_table == nullptr) return 1;
    std::printf("# kernel columns: tier %s\n", kernel_tier);
    veksGenCRCOptPoly_8u(kRecordPoly, &g_record);

    void* deflate = open_lib(peer_path.c_str(), "libdeflate 1.25", true);
    void* sys_deflate = open_lib("libdeflate.so.0", "system libdeflate", true);
    void* isal = open_lib("libisal.so.2", "ISA-L (libisal.so.2)", false);
    void* peer = symbol(deflate, "libdeflate_crc32", "libdeflate 1.25");
    void* sys_peer = symbol(sys_deflate, "libdeflate_crc32", "system libdeflate");
    void* isal32 = symbol(isal, "crc32_ieee", "ISA-L");
    void* isal16 = symbol(isal, "crc16_t10dif", "ISA-L");

    std::vector<Candidate> cs;
    if (peer != nullptr) cs.push_back({"libdeflate-1.25", call_deflate, peer, true});
    if (sys_peer != nullptr) cs.push_back({"libdeflate-sys", call_deflate, sys_peer, true});
    if (isal32 != nullptr) cs.push_back({"isal crc32_ieee", call_isal32, isal32, true});
    if (isal16 != nullptr) cs.push_back({"isal crc16_t10dif", call_isal16, isal16, true});
    auto add_pair = [&cs](const char* name, Call exp, const void* ctx, bool init, Call kernel) {
        cs.push_back({name, exp, ctx, init});
        cs.push_back({std::string(name) + " kernel", kernel, nullptr, init, static_cast<int>(cs.size()) - 1});
    };
    // The module's functions as the dynamic linker resolved them.
    const auto exported = [](const char* name) {
        void* f = dlsym(RTLD_DEFAULT, name);
        if (f == nullptr) {
            std::fprintf(stderr, "bench_peer: %s not found (%s)\n", name, dlerror());
            std::exit(1);
        }
        return f;
    };
    const auto crc_8u = reinterpret_cast<decltype(&veksCRC_8u)>(exported("veksCRC_8u"));
    g_query = reinterpret_cast<decltype(&ownGetFeature)>(exported("ownGetFeature"));
    const GenericCall crc32{crc_8u, kCrc32, nullptr}, t10dif{crc_8u, kT10Dif, nullptr},
        record{crc_8u, kRecordPoly, &g_record};
    add_pair("CRC_8u crc32", call_generic, &crc32, true, call_builtin_kernel<6>);
    cs.push_back({"CRC_8u crc32 query+kernel", call_query_kernel<6>, nullptr, true, static_cast<int>(cs.size()) - 2});
    add_pair("CRC_8u 18BB7", call_generic, &t10dif, true, call_builtin_kernel<2>);
    add_pair("CRC_8u record", call_generic, &record, true, call_record_kernel);
    add_pair("CRC24a_8u", call_fixed, exported("veksCRC24a_8u"), false, call_fixed_kernel<3>);
    add_pair("CRC16_8u", call_fixed, exported("veksCRC16_8u"), false, call_fixed_kernel<0>);
    add_pair("CRC16_1u", call_window16, exported("veksCRC16_1u"), false, call_window16_kernel);
    const int reference = peer != nullptr ? 0 : -1;

    const double cpt = vekbench::core_cycles_per_tick();
    std::printf("# core cycles per TSC tick: %.3f; %d paired rounds per row\n", cpt, rounds);
    const auto buf = vekbench::random_bytes((1 << 20) + 64, 7);
    measure(cs, buf, 4096, Mode::throughput, 5, cpt, reference);  // warm-up: clocks, caches and predictors settle
    const int32_t sizes[] = {16, 17, 32, 64, 128, 256, 512, 1056, 4096, 65536};
    for (Mode mode : {Mode::throughput, Mode::latency}) {
        const char* what = mode == Mode::throughput ? "throughput (independent calls)" : "latency (chained calls)";
        std::vector<Row> rows;
        for (int32_t n : sizes) rows.push_back(measure(cs, buf, n, mode, rounds, cpt, reference));
        std::printf("\n## %s: bytes per core cycle (median)\n\n", what);
        header("bytes", cs);
        for (std::size_t s = 0; s < rows.size(); ++s) {
            std::printf("| %d |", sizes[s]);
            for (double c : rows[s].cycles) std::printf(" %.2f |", sizes[s] / c);
            std::printf("\n");
        }
        if (reference >= 0) {
            std::printf("\n## %s: speed / libdeflate 1.25's, median [25th-75th percentile] of the rounds\n\n", what);
            header("bytes", cs);
            for (std::size_t s = 0; s < rows.size(); ++s) {
                std::printf("| %d |", sizes[s]);
                for (std::size_t i = 0; i < cs.size(); ++i)
                    std::printf(" %.2f [%.2f-%.2f] |", rows[s].ratio[i], rows[s].lo[i], rows[s].hi[i]);
                std::printf("\n");
            }
        } else {
            std::printf("# no libdeflate 1.25: ratios not printed\n");
        }
        std::printf("\n## %s: export minus its kernel (or minus the query and its kernel), core cycles (median of the rounds' differences)\n\n", what);
        std::printf("| bytes |");
        for (const Candidate& c : cs)
            if (c.export_of >= 0)
                std::printf(" %s - %s |", cs[c.export_of].name.c_str(), c.name.c_str() + cs[c.export_of].name.size() + 1);
        std::printf("\n|---|");
        for (const Candidate& c : cs)
            if (c.export_of >= 0) std::printf("---|");
        std::printf("\n");
        for (std::size_t s = 0; s < rows.size(); ++s) {
            std::printf("| %d |", sizes[s]);
            for (std::size_t i = 0; i < cs.size(); ++i)
                if (cs[i].export_of >= 0) std::printf(" %.1f |", rows[s].overhead[i]);
            std::printf("\n");
        }
    }
    page_edges(cs, rounds);
    return 0;
}
