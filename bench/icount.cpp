// Instructions one call executes, counted exactly by single-stepping it under
// ptrace, with the carry-less multiplies among them: a noise-free view of the
// exports, their kernels and the peers, beside the timings of bench_peer and
// bench_any.  On Zen 5 a throughput-mode call costs roughly a quarter cycle
// per instruction on top of its multiplies (two cycles each), so fewer
// instructions is a gain these counts show at once.
//
//   icount [--tier NAME] [LENGTH ...]     (default lengths: 16 17 32 64 128 256 512 1056 4096)
//
// The kernel columns call the static archive's copy of the tier's kernels
// (the tier the module runs unless --tier says otherwise); every export runs
// on the shipped libraries.  Peers: libdeflate 1.25 from ../shared/peers when
// present, ISA-L's libisal.so.2 when installed.
#include <dlfcn.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "kernel_choice.h"
#include "dispatch/dispatch.h"
#include "kernels/records.h"
#include "vekany.h"
#include "vekez4.h"

namespace {

using Call = void (*)(const uint8_t* p, int64_t n, const void* ctx);

// One row of the table. The meaning of ctx belongs to the paired call function: a library
// function's address, a polynomial, a model, or null where the wrapper needs nothing. The child
// uses the pointer after the fork, so what it points to must be set up before then.
struct Candidate {
    std::string name;
    Call call;
    const void* ctx;
};

// Filled in by main before the fork, so the child inherits finished copies. The kernel wrappers
// use g_table without a check because main exits when it is null.
const vek::KernelTable* g_table = nullptr;
vekCRCOptPoly g_record;
constexpr uint64_t kRecordPoly = 0x11EDC6F41;
// Volatile, so the store of each result has to happen and a measured call cannot be dropped as
// dead code.
volatile uint64_t g_sink;

template <class Fn>
Fn sym(void* h, const char* s) {
    // The null test matters: with glibc a null handle means RTLD_DEFAULT, so dlsym would search
    // the whole process instead of reporting the absent library's function as missing.
    return h != nullptr ? reinterpret_cast<Fn>(dlsym(h, s)) : nullptr;
}

void call_nothing(const uint8_t*, int64_t, const void*) {}
void call_deflate(const uint8_t* p, int64_t n, const void* f) {
    // The address arrives as a pointer to const, and reinterpret_cast may not remove const, hence
    // the const_cast first. The other peer wrappers do the same, each with its own signature.
    g_sink = reinterpret_cast<uint32_t (*)(uint32_t, const void*, size_t)>(const_cast<void*>(f))(
        0xFFFFFFFF, p, static_cast<size_t>(n));
}
void call_isal32(const uint8_t* p, int64_t n, const void* f) {
    g_sink = reinterpret_cast<uint32_t (*)(uint32_t, const unsigned char*, uint64_t)>(const_cast<void*>(f))(
        0xFFFFFFFF, p, static_cast<uint64_t>(n));
}
void call_iscsi(const uint8_t* p, int64_t n, const void* f) {
    // Unlike the other peers, this one takes the buffer first, the length as an int and the start
    // value last.
    g_sink = reinterpret_cast<uint32_t (*)(const unsigned char*, int, uint32_t)>(const_cast<void*>(f))(
        p, static_cast<int>(n), 0xFFFFFFFF);
}
void call_isal16(const uint8_t* p, int64_t n, const void* f) {
    g_sink = reinterpret_cast<uint16_t (*)(uint16_t, const unsigned char*, uint64_t)>(const_cast<void*>(f))(
        0xFFFF, p, static_cast<uint64_t>(n));
}
void call_isal64(const uint8_t* p, int64_t n, const void* f) {
    g_sink = reinterpret_cast<uint64_t (*)(uint64_t, const unsigned char*, uint64_t)>(const_cast<void*>(f))(
        ~uint64_t{0}, p, static_cast<uint64_t>(n));
}
void call_generic(const uint8_t* p, int64_t n, const void* ctx) {
    const uint64_t poly = *static_cast<const uint64_t*>(ctx);
    uint32_t crc = 0;
    // The record is passed only for the polynomial it was generated from; the other polynomials go
    // in with a null record.
    veksCRC_8u(p, static_cast<int32_t>(n), poly, poly == kRecordPoly ? &g_record : nullptr, 0xFFFFFFFF, &crc);
    g_sink = crc;
}
template <int Entry>
void call_builtin_kernel(const uint8_t* p, int64_t n, const void*) {
    uint32_t crc = 0;
    // The same Entry picks both the kernel and the polynomial whose degree is passed, so the two
    // tables must be indexed alike.
    g_table->builtin[Entry](p, 0xFFFFFFFF, static_cast<int32_t>(n),
                            vek::gf2::degree_of(vek::crcOptPolyTable[Entry].poly), nullptr, &crc);
    g_sink = crc;
}
void call_record_kernel(const uint8_t* p, int64_t n, const void*) {
    uint32_t crc = 0;
    g_table->crc(p, 0xFFFFFFFF, static_cast<int32_t>(n), 32, &g_record, &crc);
    g_sink = crc;
}
template <vekStatus (*Fn)(const uint8_t*, int32_t, uint32_t*)>
void call_fixed(const uint8_t* p, int64_t n, const void*) {
    // The export is a template argument, so it is called by name and ctx stays unused.
    uint32_t crc = 0;
    Fn(p, static_cast<int32_t>(n), &crc);
    g_sink = crc;
}
void call_window16(const uint8_t* p, int64_t n, const void*) {
    uint8_t field[4] = {};
    // The window starts at bit 3 and ends with the last bit of byte n - 1, so the first byte is
    // partial. For n = 16 the length is 125 bits, and 3 + 125 = 128.
    veksCRC16_1u(p, 3, field, 0, static_cast<int32_t>(8 * n - 3));
    g_sink = field[0];
}
void call_any(const uint8_t* p, int64_t n, const void* m) {
    uint64_t crc = 0;
    vekaCRC_8u(p, n, static_cast<const vekaModel*>(m), &crc);
    g_sink = crc;
}

// Is the instruction at these bytes a carry-less multiply (PCLMULQDQ or
// VPCLMULQDQ: opcode 44 in map 0F3A, legacy, VEX or EVEX)?
bool is_clmul(const uint8_t* b) {
    // Steps over up to four legacy prefixes and REX bytes (0x40 to 0x4F) to reach the opcode. For
    // 66 41 0F 3A 44, i stops at 2 and the three bytes tested are 0F 3A 44.
    int i = 0;
    while (i < 4 && (b[i] == 0x66 || b[i] == 0xF2 || b[i] == 0xF3 || (b[i] & 0xF0) == 0x40)) ++i;
    if (b[i] == 0x0F) return b[i + 1] == 0x3A && b[i + 2] == 0x44;
    // Three-byte VEX keeps the map in the low five bits of its second byte, with the opcode
    // fourth: in C4 E3 71 44, E3 & 1F = 3. The two-byte C5 form can only encode map 0F, so it
    // needs no test.
    if (b[i] == 0xC4) return (b[i + 1] & 0x1F) == 3 && b[i + 3] == 0x44;
    // EVEX has three payload bytes after 62, which puts the opcode fifth.
    if (b[i] == 0x62) return (b[i + 1] & 0x07) == 3 && b[i + 4] == 0x44;
    return false;
}

struct Count {
    long insns = 0, clmuls = 0;
};

// The child: for every candidate and length, one warm call, then SIGUSR1, the
// measured call, SIGUSR2.  The parent single-steps from the first signal to
// the second.
[[noreturn]] void child(const std::vector<Candidate>& cs, const std::vector<int64_t>& lens, const uint8_t* buf) {
    // Tracing must be requested before the SIGSTOP, so that the parent sees that stop as a ptrace
    // stop and can set its options there.
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    // Lengths are the outer loop, so case number k is length index times the number of candidates
    // plus candidate index. The parent's table lookup relies on this order.
    for (int64_t n : lens)
        for (const Candidate& c : cs) {
            // The warm call gets one-time work, such as lazy symbol binding, out of the way so
            // that it is not counted.
            c.call(buf, n, c.ctx);
            raise(SIGUSR1);
            c.call(buf, n, c.ctx);
            raise(SIGUSR2);
        }
    // _exit skips the exit handlers and stdio flushing that the child inherited from the parent.
    _exit(0);
}

struct Mapping {
    uint64_t lo, hi, off;
    std::string file;
};

// The child's executable mappings, to print a traced address as file+offset.
std::vector<Mapping> mappings(pid_t pid) {
    std::vector<Mapping> v;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/maps", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return v;
    char line[512];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned long long lo, hi, off;
        char perm[8], file[400] = "";
        // Suppressed fields do not count towards sscanf's result, so 4 means range, permissions
        // and offset were read. An anonymous mapping has no path and keeps the empty name.
        if (std::sscanf(line, "%llx-%llx %7s %llx %*s %*s %399s", &lo, &hi, perm, &off, file) >= 4 && perm[2] == 'x')
            v.push_back({lo, hi, off, file});
    }
    std::fclose(f);
    return v;
}

// With ICOUNT_TRACE=K, case K's addresses are printed to stderr, one a line.
bool trace(pid_t pid, std::size_t cases, std::vector<Count>& out) {
    const char* env = std::getenv("ICOUNT_TRACE");
    // Without the variable this is -1, which matches no case.
    const long traced = env != nullptr ? std::atol(env) : -1;
    int status = 0;
    waitpid(pid, &status, 0);  // the initial SIGSTOP
    // EXITKILL makes the kernel kill the child if this process ends first, so the early returns
    // below leave no stopped child behind.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_EXITKILL));
    // The null last argument means no signal is delivered on resuming. The same holds for every
    // resume below; otherwise SIGUSR1 would end the child by its default action.
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    for (std::size_t k = 0; k < cases; ++k) {
        Count c;
        waitpid(pid, &status, 0);
        // Read while the child is stopped and after its warm call. For other cases the list stays
        // empty, so the printing loop below does nothing.
        const std::vector<Mapping> maps = static_cast<long>(k) == traced ? mappings(pid) : std::vector<Mapping>{};
        // Anything but SIGUSR1 here means the warm call crashed or the child ended, and later
        // stops could no longer be matched to cases.
        if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGUSR1) {
            std::fprintf(stderr, "icount: case %zu: status %#x\n", k, status);
            return false;
        }
        for (;;) {
            // Each step executes one instruction and stops at the next, which is then counted. The
            // count therefore includes the end of the first raise and the start of the second, a
            // cost main removes by subtracting the empty call.
            ptrace(PTRACE_SINGLESTEP, pid, nullptr, nullptr);
            waitpid(pid, &status, 0);
            if (!WIFSTOPPED(status)) return false;
            if (WSTOPSIG(status) == SIGUSR2) break;
            user_regs_struct r;
            ptrace(PTRACE_GETREGS, pid, nullptr, &r);
            uint8_t bytes[16];
            // PEEKTEXT returns one 8-byte word, so two reads cover the longest x86 instruction, 15
            // bytes.
            for (int w = 0; w < 2; ++w) {
                errno = 0;
                const long v = ptrace(PTRACE_PEEKTEXT, pid, reinterpret_cast<void*>(r.rip + 8 * w), nullptr);
                std::memcpy(bytes + 8 * w, &v, 8);
            }
            for (const Mapping& m : maps)
                if (r.rip >= m.lo && r.rip < m.hi)
                    std::fprintf(stderr, "%s 0x%llx\n", m.file.c_str(),
                                 static_cast<unsigned long long>(r.rip - m.lo + m.off));
            ++c.insns;
            c.clmuls += is_clmul(bytes);
        }
        out.push_back(c);
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    }
    // After the last case the child runs on to _exit, and this wait reaps it.
    waitpid(pid, &status, 0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* tier = nullptr;
    std::vector<int64_t> lens;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tier") == 0 && i + 1 < argc)
            tier = argv[++i];
        else
            lens.push_back(std::atoll(argv[i]));
    }
    if (lens.empty()) lens = {16, 17, 32, 64, 128, 256, 512, 1056, 4096};

    const char* kernel_tier = nullptr;
    g_table = vekbench::kernel_table_named(tier, &kernel_tier);
    if (g_table == nullptr) return 1;
    veksGenCRCOptPoly_8u(kRecordPoly, &g_record);

    static const uint64_t kCrc32 = 0x104C11DB7, kT10Dif = 0x18BB7, kRec = kRecordPoly;
    // The empty call must stay first: the printing loop takes index 0 of each length as the
    // baseline and starts its rows at 1.
    std::vector<Candidate> cs = {{"(empty)", call_nothing, nullptr}};
    std::string peers = std::string(VEK_SOURCE_DIR) + "/../shared/peers/libdeflate-1.25/libdeflate.so.0";
    // A new link namespace keeps this library's symbols apart from those already loaded. A failed
    // load gives null, and the row is left out.
    void* deflate = dlmopen(LM_ID_NEWLM, peers.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (void* f = deflate != nullptr ? dlsym(deflate, "libdeflate_crc32") : nullptr)
        cs.push_back({"libdeflate crc32", call_deflate, f});
    void* isal = dlopen("libisal.so.2", RTLD_NOW | RTLD_LOCAL);
    if (auto f = sym<void*>(isal, "crc32_ieee")) cs.push_back({"isal crc32_ieee", call_isal32, f});
    if (auto f = sym<void*>(isal, "crc16_t10dif")) cs.push_back({"isal crc16_t10dif", call_isal16, f});
    if (auto f = sym<void*>(isal, "crc32_iscsi")) cs.push_back({"isal crc32_iscsi", call_iscsi, f});
    if (auto f = sym<void*>(isal, "crc64_ecma_refl")) cs.push_back({"isal crc64_ecma_refl", call_isal64, f});
    if (auto f = sym<void*>(isal, "crc64_ecma_norm")) cs.push_back({"isal crc64_ecma_norm", call_isal64, f});
    cs.push_back({"veksCRC_8u CRC-32", call_generic, &kCrc32});
    cs.push_back({"kernel CRC-32", call_builtin_kernel<6>, nullptr});
    cs.push_back({"veksCRC_8u 0x18BB7", call_generic, &kT10Dif});
    cs.push_back({"veksCRC_8u record", call_generic, &kRec});
    cs.push_back({"kernel record", call_record_kernel, nullptr});
    cs.push_back({"veksCRC24a_8u", call_fixed<veksCRC24a_8u>, nullptr});
    cs.push_back({"veksCRC16_8u", call_fixed<veksCRC16_8u>, nullptr});
    cs.push_back({"veksCRC16_1u", call_window16, nullptr});
    // Static storage keeps the addresses handed to the candidates fixed. A model that cannot be
    // generated gets no row.
    static vekaModel models[5];
    const char* names[5] = {"CRC-32/ISO-HDLC", "CRC-32/ISCSI", "CRC-64/XZ", "CRC-64/WE", "CRC-32/BZIP2"};
    for (int i = 0; i < 5; ++i)
        if (vekaGenModelByName_8u(names[i], &models[i]) == vekStatusOk)
            cs.push_back({std::string("vekaCRC_8u ") + names[i], call_any, &models[i]});

    const int64_t most = *std::max_element(lens.begin(), lens.end());
    // One buffer, sized for the longest length, serves all cases, so each call sees the same
    // address and alignment.
    const auto buf = vekbench::random_bytes(static_cast<std::size_t>(most) + 64, 3);

    // The fork comes after all setup, since the child works on its inherited copy of the
    // candidates, models, libraries and buffer.
    const pid_t pid = fork();
    if (pid == 0) child(cs, lens, buf.data());
    std::vector<Count> counts;
    if (!trace(pid, cs.size() * lens.size(), counts)) {
        std::fprintf(stderr, "icount: the traced child stopped unexpectedly\n");
        return 1;
    }
    std::printf("# tier of the kernel columns: %s; instructions per call (carry-less multiplies), less the empty call's\n\n",
                kernel_tier);
    std::printf("| call |");
    for (int64_t n : lens) std::printf(" %lld |", static_cast<long long>(n));
    std::printf("\n|---|");
    for (std::size_t j = 0; j < lens.size(); ++j) std::printf("---|");
    std::printf("\n");
    for (std::size_t i = 1; i < cs.size(); ++i) {
        std::printf("| %s |", cs[i].name.c_str());
        for (std::size_t j = 0; j < lens.size(); ++j) {
            // With 20 candidates, row 3 of the second length is counts[23] and its baseline
            // counts[20]. Only the instruction count has the baseline taken off; the multiplies
            // are printed as counted.
            const Count& base = counts[j * cs.size()];
            const Count& c = counts[j * cs.size() + i];
            std::printf(" %ld (%ld) |", c.insns - base.insns, c.clmuls);
        }
        std::printf("\n");
    }
    return 0;
}
