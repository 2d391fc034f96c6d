// The first calls of a fresh process, all at once: N threads wait at a
// barrier and then each makes the very first call of the process into an
// export (each starting with another one), so the module probes and publishes
// its table while the others read it.  Every result is checked against the
// reference computed beforehand; built under ThreadSanitizer, any
// unsynchronised access to the published table is reported as a race.
#include <cstdio>
#include <cstring>

#include "support/first_calls.h"
#include "support/reference.h"
#include "vekez4.h"

namespace {

constexpr int kThreads = 12;
constexpr int kLen = 700;  // long enough for every folding path

uint8_t g_msg[kLen];

struct Export {
    const char* name;
    uint32_t want;
    uint32_t (*call)();
};

uint32_t status_or(vekStatus st, uint32_t v) { return st == vekStatusOk ? v : 0xFFFFFFFFu ^ v; }

template <vekStatus (*F)(const uint8_t*, int32_t, uint32_t*)>
uint32_t bytes() {
    uint32_t out = 0;
    const vekStatus st = F(g_msg, kLen, &out);
    return status_or(st, out);
}

template <vekStatus (*F)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t)>
uint32_t bits() {
    uint8_t dst[4] = {0, 0, 0, 0};
    const vekStatus st = F(g_msg, 5, dst, 0, 8 * kLen - 3);
    return status_or(st, uint32_t{dst[0]} | uint32_t{dst[1]} << 8 | uint32_t{dst[2]} << 16 | uint32_t{dst[3]} << 24);
}

uint32_t generic_crc32() {
    uint32_t out = 0;
    const vekStatus st = veksCRC_8u(g_msg, kLen, 0x104C11DB7, nullptr, 0xFFFFFFFF, &out);
    return status_or(st, out);
}

uint32_t generic_with_record() {
    vekCRCOptPoly rec;
    if (veksGenCRCOptPoly_8u(0x1A2B3C4D5, &rec) != vekStatusOk) return 0;
    uint32_t out = 0;
    const vekStatus st = veksCRC_8u(g_msg, kLen, 0x1A2B3C4D5, &rec, 0x1234567, &out);
    return status_or(st, out);
}

uint32_t version() { return static_cast<uint32_t>(vekeGetLibVersion()->revision); }

uint32_t ref_field(uint64_t poly, int width) {
    uint8_t dst[4] = {0, 0, 0, 0};
    vektest::ref_write_field(dst, 0, width, vektest::ref_crc_bits(g_msg, 5, 8 * kLen - 3, poly));
    return uint32_t{dst[0]} | uint32_t{dst[1]} << 8 | uint32_t{dst[2]} << 16 | uint32_t{dst[3]} << 24;
}

}  // namespace

int main() {
    for (int i = 0; i < kLen; ++i) g_msg[i] = static_cast<uint8_t>(i * 167 + 13);
    const Export exports[] = {
        {"veksCRC16_8u", vektest::ref_crc(g_msg, kLen, 0x11023), bytes<veksCRC16_8u>},
        {"veksCRC24a_8u", vektest::ref_crc(g_msg, kLen, 0x1864CFB), bytes<veksCRC24a_8u>},
        {"veksCRC24b_8u", vektest::ref_crc(g_msg, kLen, 0x1800063), bytes<veksCRC24b_8u>},
        {"veksCRC24c_8u", vektest::ref_crc(g_msg, kLen, 0x1B2B117), bytes<veksCRC24c_8u>},
        {"veksCRC16_1u", ref_field(0x11023, 16), bits<veksCRC16_1u>},
        {"veksCRC24a_1u", ref_field(0x1864CFB, 24), bits<veksCRC24a_1u>},
        {"veksCRC24b_1u", ref_field(0x1800063, 24), bits<veksCRC24b_1u>},
        {"veksCRC24c_1u", ref_field(0x1B2B117, 24), bits<veksCRC24c_1u>},
        {"veksCRC_8u", vektest::ref_crc(g_msg, kLen, 0x104C11DB7, 0xFFFFFFFF), generic_crc32},
        {"veksGenCRCOptPoly_8u+veksCRC_8u", vektest::ref_crc(g_msg, kLen, 0x1A2B3C4D5, 0x1234567), generic_with_record},
        {"vekeGetLibVersion", 0xa7ad6ebcu, version},
    };
    constexpr int kExports = sizeof exports / sizeof exports[0];

    const int wrong = vektest::first_calls_at_once(kThreads, [&](int t) {
        int bad = 0;
        for (int rep = 0; rep < 3; ++rep)
            for (int i = 0; i < kExports; ++i) {
                const Export& e = exports[(t + i) % kExports];
                const uint32_t got = e.call();
                if (got != e.want) {
                    std::fprintf(stderr, "thread %d: %s gave 0x%08x, want 0x%08x\n", t, e.name, got, e.want);
                    ++bad;
                }
            }
        return bad;
    });
    if (wrong != 0) return 1;
    std::printf("%d threads, first calls at once: every export gave the reference\n", kThreads);
    return 0;
}
