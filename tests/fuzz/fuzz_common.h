// Shared pieces of the libFuzzer targets: reading the input, the feature
// answers it chooses, and buffers flush against unreadable pages.
//
// Every target reads a few header bytes from the front of its input (missing
// bytes read as 0, so every input is valid) and takes the rest as the message.
// A mismatch with the reference prints what was called and aborts, which
// libFuzzer reports as a crash and saves the input.
#ifndef VEKFUZZ_COMMON_H
#define VEKFUZZ_COMMON_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/feature_double.h"
#include "support/guarded.h"
#include "vekcore.h"

namespace vekfuzz {

class Input {
public:
    Input(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    uint8_t u8() {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
        return v;
    }
    uint64_t u64() { return u32() | static_cast<uint64_t>(u32()) << 32; }
    const uint8_t* rest() const { return p_; }
    std::size_t rest_size() const { return n_; }

private:
    const uint8_t* p_;
    std::size_t n_;
};

[[noreturn]] inline void fail(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::fputs("MISMATCH: ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
    std::abort();
}

// One byte sets both feature answers: bits 0-1 for vekCpuClmul, bits 2-3 for
// vekCpuVpclmul, each real, yes or no.  A "yes" the processor cannot back is
// safe: the module's instruction-set build, chosen by the processor alone, only
// holds kernels the processor can run.
inline const char* set_answers(uint8_t b) {
    static const vektest::Answer kAnswers[4] = {vektest::Answer::real, vektest::Answer::yes, vektest::Answer::no,
                                                vektest::Answer::real};
    static const char* const kNames[4] = {"real", "yes", "no", "real"};
    static char text[64];
    vektest::set_answer(vekCpuClmul, kAnswers[b & 3]);
    vektest::set_answer(vekCpuVpclmul, kAnswers[(b >> 2) & 3]);
    std::snprintf(text, sizeof text, "clmul %s, vpclmul %s", kNames[b & 3], kNames[(b >> 2) & 3]);
    return text;
}

// The largest message a target places; longer inputs are cut there.
constexpr std::size_t kMaxMessage = std::size_t{1} << 20;

// A message copied into read-only memory whose last byte is followed by an
// unreadable page (at_start false) or whose first byte follows one.
inline const uint8_t* place_read_only(const uint8_t* data, std::size_t n, bool at_start) {
    static vektest::GuardedRegion region(kMaxMessage);
    region.writable();
    uint8_t* p = at_start ? region.at_start(n) : region.at_end(n);
    if (n != 0) std::memcpy(p, data, n);
    region.read_only();
    return p;
}

}  // namespace vekfuzz

#endif
