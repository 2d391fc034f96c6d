// The library as shipped: libvekez4.so with the real libvekcore.so beside it,
// no test double.  Every export against the independent reference at the
// kernels' seams, flush against unreadable pages, and the real ownGetFeature
// against the probe for every mask.  Runs natively and on every emulated
// processor model.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "cpu_probe.h"
#include "support/fixed_exports.h"
#include "support/guarded.h"
#include "support/known_answers.h"
#include "support/record_check.h"
#include "support/reference.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

const int kLengths[] = {1, 16, 17, 63, 64, 65, 255, 256, 257, 1100, 4097};
constexpr int kMaxLen = 4097;

TEST(RealFeatureLayer, AnswersAsTheProbeForEveryMask) {
    const vekcore::CpuFeatures p = vekcore::probe_cpu();
    // The 512-bit carry-less multiply is EVEX-encoded: usable only with AVX-512
    // and its OS state, whatever the VPCLMULQDQ bit says.
    const bool clmul = p.pclmul, vpclmul = p.vpclmul && p.avx512;
    const uint64_t kUnknown = uint64_t{1} << 40;
    struct Case {
        uint64_t mask;
        bool want;
    };
    const Case cases[] = {
        {0, false},
        {vekCpuClmul, clmul},
        {vekCpuVpclmul, vpclmul},
        {vekCpuClmul | vekCpuVpclmul, clmul && vpclmul},
        {kUnknown, false},
        {kUnknown | vekCpuClmul, false},
        {1, false},
        {1 | vekCpuClmul, false},
        {uint64_t{1} << 63, false},
        {(uint64_t{1} << 63) | vekCpuClmul, false},
        {~uint64_t{0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ownGetFeature(c.mask), c.want ? 1 : 0) << std::hex << "mask 0x" << c.mask;
        EXPECT_EQ(ownGetFeature(c.mask), ownGetFeature(c.mask));  // fixed for the process
    }
}

TEST(ShippedModule, VersionRecord) {
    const vekLibVersion* v = vekeGetLibVersion();
    vektest::expect_version_record(v);
    EXPECT_EQ(v, vekeGetLibVersion());
}

using Fixed = vektest::FixedExport;
const auto& kFixed = vektest::kFixedExports;

class ShippedModuleData : public testing::Test {
protected:
    ShippedModuleData() : region_(kMaxLen + 64) {
        std::mt19937 rng(2026);
        region_.fill_read_only(rng);
    }
    // n bytes ending at an unreadable page, or starting right after one.
    const uint8_t* at_end(int n) { return region_.at_end(static_cast<std::size_t>(n)); }
    const uint8_t* at_start(int n) { return region_.at_start(static_cast<std::size_t>(n)); }
    vektest::GuardedRegion region_;
};

TEST_F(ShippedModuleData, FixedByteCrcs) {
    for (const Fixed& f : kFixed)
        for (int n : kLengths)
            for (const uint8_t* src : {at_end(n), at_start(n)}) {
                uint32_t out = 0xDEADBEEF;
                ASSERT_EQ(f.bytes(src, n, &out), vekStatusOk) << f.name << " len " << n;
                ASSERT_EQ(out, vektest::ref_crc(src, static_cast<std::size_t>(n), f.poly)) << f.name << " len " << n;
            }
}

TEST_F(ShippedModuleData, FixedBitWindows) {
    std::mt19937 rng(11);
    for (const Fixed& f : kFixed)
        for (int n : kLengths)
            for (int32_t srcOff : {0, 3, 7}) {
                // The window ends inside its last byte, n bytes in all.
                const int32_t bitLen = 8 * (n - 1) + 1 + static_cast<int32_t>(rng() % 8);
                if (srcOff >= bitLen) continue;
                const int32_t dstOff = static_cast<int32_t>(rng() % 8);
                const uint8_t* src = (rng() & 1) != 0 ? at_end(n) : at_start(n);
                uint8_t dst[8], want[8];
                for (int i = 0; i < 8; ++i) dst[i] = want[i] = static_cast<uint8_t>(rng());
                vektest::ref_write_field(want, dstOff, f.width, vektest::ref_crc_bits(src, srcOff, bitLen, f.poly));
                ASSERT_EQ(f.bits(src, srcOff, dst, dstOff, bitLen), vekStatusOk) << f.name;
                ASSERT_EQ(std::memcmp(dst, want, sizeof dst), 0)
                    << f.name << " srcOff " << srcOff << " bitLen " << bitLen << " dstOff " << dstOff;
            }
}

TEST_F(ShippedModuleData, GenericCrcAndGenerator) {
    std::mt19937_64 rng(7);
    struct Poly {
        uint64_t poly;
        bool record;
        vekStatus status;
    };
    std::vector<Poly> polys;
    for (uint64_t p : vektest::kBuiltInPolys) polys.push_back({p, false, vekStatusOk});
    for (int d : {8, 16, 24, 32}) polys.push_back({(uint64_t{1} << d) | 0x1 | (rng() & ((uint64_t{1} << d) - 1)), true, vekStatusOk});
    polys.push_back({0x1A2B3C4D5, false, vekStatusNoOptPolyWarning});  // no record: bit by bit

    for (const Poly& p : polys) {
        vekCRCOptPoly rec;
        std::memset(&rec, 0, sizeof rec);
        ASSERT_EQ(veksGenCRCOptPoly_8u(p.poly, &rec), vekStatusOk) << std::hex << p.poly;
        EXPECT_TRUE(vektest::record_matches_reference(p.poly, rec));
        for (int n : kLengths)
            for (const uint8_t* src : {at_end(n), at_start(n)}) {
                const uint32_t init = static_cast<uint32_t>(rng());
                uint32_t out = 0xDEADBEEF;
                ASSERT_EQ(veksCRC_8u(src, n, p.poly, p.record ? &rec : nullptr, init, &out), p.status)
                    << std::hex << p.poly << std::dec << " len " << n;
                ASSERT_EQ(out, vektest::ref_crc(src, static_cast<std::size_t>(n), p.poly, init))
                    << std::hex << p.poly << " init " << init << std::dec << " len " << n;
            }
    }
}

}  // namespace
