// The companion's first calls of a fresh process, all at once: threads wait
// at a barrier, then each makes the process's first CRC calls, so the
// companion probes and publishes its kernels while the others read them.
// Models are made before the barrier (making one runs no kernel).  Every
// result is checked against the reference; under ThreadSanitizer an
// unsynchronised access to the published kernels is reported as a race.
#include <cstdio>

#include "companion/reference.h"
#include "support/first_calls.h"
#include "vekany.h"

namespace {

constexpr int kThreads = 12;
constexpr int kLen = 5000;  // the folding paths and the table path's lanes

uint8_t g_msg[kLen];

}  // namespace

int main() {
    for (int i = 0; i < kLen; ++i) g_msg[i] = static_cast<uint8_t>(i * 167 + 13);
    const char* const names[] = {"CRC-32/MPEG-2", "CRC-32/ISO-HDLC", "CRC-64/XZ", "gCRC11", "CRC-5/USB"};
    constexpr int kModels = sizeof names / sizeof names[0];
    static vekaModel models[kModels];
    uint64_t want[kModels];
    for (int i = 0; i < kModels; ++i) {
        if (vekaGenModelByName_8u(names[i], &models[i]) != vekStatusOk) return 2;
        const vekaModel& m = models[i];
        want[i] = vektest::ref_crc(vektest::Model{m.width, m.poly, m.init, m.refin != 0, m.refout != 0, m.xorout},
                                   g_msg, kLen);
    }

    const int wrong = vektest::first_calls_at_once(kThreads, [&](int t) {
        int bad = 0;
        for (int rep = 0; rep < 3; ++rep)
            for (int k = 0; k < kModels; ++k) {
                const int i = (t + k) % kModels;
                uint64_t got = 0;
                if (vekaCRC_8u(g_msg, kLen, &models[i], &got) != vekStatusOk || got != want[i]) {
                    std::fprintf(stderr, "thread %d: %s gave 0x%llx, want 0x%llx\n", t, names[i],
                                 static_cast<unsigned long long>(got), static_cast<unsigned long long>(want[i]));
                    ++bad;
                }
            }
        return bad;
    });
    if (wrong != 0) return 1;
    std::printf("%d threads, first calls at once: every model gave the reference\n", kThreads);
    return 0;
}
