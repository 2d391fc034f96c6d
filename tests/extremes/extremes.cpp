// The largest lengths the exports take: len = 2^31 - 1 bytes and bitLen =
// 2^31 - 1 bits (2^28 window bytes), over read-only zero memory that costs no
// RAM.  The expected words come from a closed form, not from running a
// reference over 2 GiB: with zero initial register, CRC(A || B) =
// CRC_init(A) * x^(8|B|) + CRC_0(B) mod P, and a zero run adds nothing to
// CRC_0 of what follows it, so a message [prefix][zeros][suffix] gives
//     CRC_init(prefix) * x^(8 (zeros + |suffix|)) + CRC_0(suffix)  mod P,
// the power taken by square-and-multiply.  The non-zero prefix and suffix make
// the fixed CRCs (zero register) non-trivial and put the window masks of the
// bit-granular forms on real bits at both ends.  The messages lie flush against
// unreadable pages, so a read past either end faults.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/feature_double.h"
#include "support/fixed_exports.h"
#include "support/reference.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t kMax = 0x7FFFFFFF;  // 2^31 - 1
constexpr std::size_t kTwoGiB = std::size_t{1} << 31;
constexpr std::size_t kWindowBytes = std::size_t{1} << 28;  // ceil((2^31 - 1) / 8)

// `size` bytes (a multiple of the page) of read-only zeros between two
// PROT_NONE pages.  MAP_NORESERVE and no writes: every read is served by the
// kernel's shared zero page (a huge one where the kernel allows).  Bytes in the
// first and last page can be set; those pages alone get memory of their own.
class ZeroMapping {
public:
    explicit ZeroMapping(std::size_t size) : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))), size_(size) {
        void* m = mmap(nullptr, size_ + 2 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m == MAP_FAILED) std::abort();
        base_ = static_cast<uint8_t*>(m);
        protect(base_ + page_, size_, PROT_READ);
        madvise(base_ + page_, size_, MADV_HUGEPAGE);  // fewer faults; a refusal changes nothing
    }
    ~ZeroMapping() { munmap(base_, size_ + 2 * page_); }
    ZeroMapping(const ZeroMapping&) = delete;
    ZeroMapping& operator=(const ZeroMapping&) = delete;

    const uint8_t* begin() const { return base_ + page_; }
    const uint8_t* end() const { return begin() + size_; }

    // Zeros everywhere, then `head` at `at` and `tail` ending at `at + len`.
    void lay(const uint8_t* at, std::size_t len, const Bytes& head, const Bytes& tail) {
        write(begin(), Bytes(page_, 0));
        write(end() - page_, Bytes(page_, 0));
        write(at, head);
        write(at + len - tail.size(), tail);
    }

private:
    static void protect(const void* p, std::size_t n, int prot) {
        if (mprotect(const_cast<void*>(p), n, prot) != 0) std::abort();
    }
    void write(const uint8_t* at, const Bytes& v) {
        if (v.empty()) return;
        const std::size_t off = static_cast<std::size_t>(at - base_);
        const std::size_t lo = off / page_ * page_, hi = (off + v.size() + page_ - 1) / page_ * page_;
        if (lo < page_ || hi > page_ + size_) std::abort();
        protect(base_ + lo, hi - lo, PROT_READ | PROT_WRITE);
        std::memcpy(base_ + off, v.data(), v.size());
        protect(base_ + lo, hi - lo, PROT_READ);
    }

    std::size_t page_, size_;
    uint8_t* base_ = nullptr;
};

ZeroMapping& two_gib() {
    static ZeroMapping m(kTwoGiB);
    return m;
}
ZeroMapping& window_mapping() {
    static ZeroMapping m(kWindowBytes);
    return m;
}

template <class Call>
vekStatus timed(const char* what, Call call) {
    const auto t0 = std::chrono::steady_clock::now();
    const vekStatus st = call();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("  %-58s %8.3f s\n", what, s);
    return st;
}

// The closed form above for a byte message of `len` bytes.
uint32_t expected_bytes(const Bytes& head, const Bytes& tail, uint64_t len, uint64_t poly, uint32_t init) {
    using namespace vektest;
    const uint64_t after_head = len - head.size();
    const uint64_t a = ref_crc(head.data(), head.size(), poly, init);
    return static_cast<uint32_t>(ref_mulmod(a, ref_xpow_mod(8 * after_head, poly), poly) ^
                                 ref_crc(tail.data(), tail.size(), poly, 0));
}

const Bytes kDigits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
const Bytes kTail = {0xC3, 0x80, 0xFF};  // the window's last byte keeps bits 0..6 of 0xFF

using Fixed = vektest::FixedExport;
const auto& kFixed = vektest::kFixedExports;

class Extremes : public testing::Test {
protected:
    void TearDown() override { vektest::reset_answers(); }
};

// The two placements of 2^31 - 1 bytes in the 2 GiB: ending at the unreadable
// page, or starting right after the one in front.
struct Placement {
    const char* name;
    const uint8_t* src;
};
std::vector<Placement> placements() {
    ZeroMapping& m = two_gib();
    return {{"flush with the end", m.end() - kMax}, {"flush with the start", m.begin()}};
}

void check_fixed_8u(const Fixed& f, const Placement& p, const char* answers) {
    two_gib().lay(p.src, kMax, kDigits, kTail);
    uint32_t crc = 0xDEADBEEF;
    char what[128];
    std::snprintf(what, sizeof what, "%s_8u, %s, %s", f.name, p.name, answers);
    EXPECT_EQ(timed(what, [&] { return f.bytes(p.src, kMax, &crc); }), vekStatusOk) << what;
    EXPECT_EQ(crc, expected_bytes(kDigits, kTail, kMax, f.poly, 0)) << what;
}

TEST_F(Extremes, FixedBytes) {
    for (const Fixed& f : kFixed)
        for (const Placement& p : placements()) check_fixed_8u(f, p, "real answers");
}

// Without carry-less multiply every byte goes through the bit-serial loop, the
// same one for all four members: one of them covers it (about 20 s).
TEST_F(Extremes, FixedBytesBitSerial) {
    vektest::set_answer(vekCpuClmul, vektest::Answer::no);
    check_fixed_8u(kFixed[3], placements()[0], "vekCpuClmul no");
}

// bitLen = 2^31 - 1 over 2^28 bytes flush with both unreadable pages; the last
// window byte keeps its bits 0..6.  A srcBitOffset of 8 or more clears all of
// byte 0 and nothing of byte 1 (see the header), so the prefix is masked from
// position min(srcBitOffset, 8).
void check_fixed_1u(const Fixed& f, const std::vector<int32_t>& srcOffsets, const std::vector<int32_t>& dstOffsets,
                    const char* answers) {
    ZeroMapping& m = window_mapping();
    const uint8_t* src = m.begin();
    const Bytes head = {0xFF, 0xFF, 0x5A, 0x31};
    m.lay(src, kWindowBytes, head, kTail);
    const uint64_t n = kWindowBytes;
    const int64_t tail_end = kMax - 8 * static_cast<int64_t>(n - kTail.size());  // window end inside the tail
    for (int32_t s : srcOffsets) {
        using namespace vektest;
        const uint64_t a = ref_crc_bits(head.data(), std::min(s, 8), 8 * static_cast<int64_t>(head.size()), f.poly);
        const uint32_t crc = static_cast<uint32_t>(
            ref_mulmod(a, ref_xpow_mod(8 * (n - head.size()), f.poly), f.poly) ^
            ref_crc_bits(kTail.data(), 0, tail_end, f.poly));
        for (int32_t d : dstOffsets) {
            uint8_t dst[8], want[8];
            for (int i = 0; i < 8; ++i) dst[i] = want[i] = static_cast<uint8_t>(0x96 ^ (i * 0x35) ^ s ^ (d << 4));
            ref_write_field(want + 2, d, f.width, crc);
            char what[128];
            std::snprintf(what, sizeof what, "%s_1u, srcBitOffset %d, dstBitOffset %d, %s", f.name, s, d, answers);
            EXPECT_EQ(timed(what, [&] { return f.bits(src, s, dst + 2, d, kMax); }), vekStatusOk) << what;
            EXPECT_EQ(0, std::memcmp(dst, want, sizeof dst)) << what;
        }
    }
}

TEST_F(Extremes, FixedBits) {
    for (const Fixed& f : kFixed) check_fixed_1u(f, {0, 3, 7, 8, 13}, {0, 1, 2, 3, 4, 5, 6, 7}, "real answers");
}

// 2^28 bytes bit by bit take about 2.5 s: each member once.
TEST_F(Extremes, FixedBitsBitSerial) {
    vektest::set_answer(vekCpuClmul, vektest::Answer::no);
    for (const Fixed& f : kFixed) check_fixed_1u(f, {13}, {5}, "vekCpuClmul no");
}

struct Generic {
    uint64_t poly;
    bool record;  // pass a record from veksGenCRCOptPoly_8u
    uint32_t init;
    bool zeros_only;  // no prefix or suffix: the CRC is init * x^(8 len) mod P
};
// The built-in polynomials (no record read) and one outside the list of each
// degree with its record; init has bits above the degree, which do not count.
const Generic kGeneric[] = {
    {0x11023, false, 0xFFFFFFFF, false},     {0x11021, false, 0x1234FFFF, false},
    {0x18BB7, false, 0xA5A5A5A5, false},     {0x1864CFB, false, 0xFFFFFFFF, false},
    {0x1800063, false, 0x00C0FFEE, false},   {0x1B2B117, false, 0x80000001, false},
    {0x104C11DB7, false, 0xFFFFFFFF, false}, {0x104C11DB7, false, 0xFFFFFFFF, true},
    {0x18BB7, false, 0x0000FFFF, true},      {0x107, true, 0xFFFFFFFF, false},
    {0x18005, true, 0x0000ABCD, false},      {0x15D6DCB, true, 0xFFFFFFFF, false},
    {0x1000000AF, true, 0x9ABCDEF0, false},  {0x1000000AF, true, 0xFFFFFFFF, true},
};

void check_generic(const Generic& g, const Placement& p, const char* answers, vekStatus want_status) {
    const Bytes none;
    const Bytes& head = g.zeros_only ? none : kDigits;
    const Bytes& tail = g.zeros_only ? none : kTail;
    two_gib().lay(p.src, kMax, head, tail);
    vekCRCOptPoly rec{};
    if (g.record) {
        ASSERT_EQ(veksGenCRCOptPoly_8u(g.poly, &rec), vekStatusOk);
    }
    uint32_t crc = 0xDEADBEEF;
    char what[160];
    std::snprintf(what, sizeof what, "CRC_8u 0x%llX%s init 0x%08X%s, %s, %s", static_cast<unsigned long long>(g.poly),
                  g.record ? " +record" : "", g.init, g.zeros_only ? " zeros" : "", p.name, answers);
    EXPECT_EQ(timed(what, [&] { return veksCRC_8u(p.src, kMax, g.poly, g.record ? &rec : nullptr, g.init, &crc); }),
              want_status)
        << what;
    EXPECT_EQ(crc, expected_bytes(head, tail, kMax, g.poly, g.init)) << what;
}

// With the real answer, and with the other one the front end can be given
// (the 512-bit slots of a build without VPCLMULQDQ hold its 128-bit kernels,
// so a "yes" is safe anywhere).
TEST_F(Extremes, GenericBytes) {
    const bool real = vektest::real_answer(vekCpuVpclmul);
    for (const Generic& g : kGeneric)
        for (const Placement& p : placements()) check_generic(g, p, "real answers", vekStatusOk);
    vektest::set_answer(vekCpuVpclmul, real ? vektest::Answer::no : vektest::Answer::yes);
    const char* other = real ? "vekCpuVpclmul no" : "vekCpuVpclmul yes";
    for (const Generic& g : kGeneric) check_generic(g, placements()[0], other, vekStatusOk);
}

// No record for a polynomial outside the list: bit by bit, status 53 (about
// 20 s for 2 GiB), covered once; init has bits above the degree.
TEST_F(Extremes, GenericBytesBitSerial) {
    check_generic({0x1A097, false, 0xFFFF1234, false}, placements()[0], "real answers", vekStatusNoOptPolyWarning);
}

}  // namespace
