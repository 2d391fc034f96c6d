// The two checks both builds of the suite run on the library's own records
// and texts: a constant record against long division written here, and the
// version record against its published values.
#ifndef VEKTEST_RECORD_CHECK_H
#define VEKTEST_RECORD_CHECK_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "support/reference.h"
#include "vekez4.h"

namespace vektest {

// The record's exponents: 64; 32 + 64i for i = 1..16; 2016 and 2080.
inline uint32_t record_exponent(int i) {
    if (i == 0) return 64;
    if (i <= 16) return 32 + 64 * static_cast<uint32_t>(i);
    return 2016 + 64 * static_cast<uint32_t>(i - 17);
}

// poly as given, mu = floor(x^64 / P') and k[i] = x^(e_i) mod P' for
// P' = P * x^(32 - d), every field by the reference's own division.
inline testing::AssertionResult record_matches_reference(uint64_t poly, const vekCRCOptPoly& r) {
    const int d = ref_degree(poly);
    const uint64_t pprime = poly << (32 - d);
    if (r.poly != poly) return testing::AssertionFailure() << std::hex << "poly 0x" << r.poly << ", want 0x" << poly;
    const uint64_t mu = ref_x64_quotient(pprime);
    if (r.mu != mu)
        return testing::AssertionFailure() << std::hex << "poly 0x" << poly << ": mu 0x" << r.mu << ", want 0x" << mu;
    for (int i = 0; i < 19; ++i) {
        const auto k = static_cast<uint32_t>(ref_xpow_mod(record_exponent(i), pprime));
        if (r.k[i] != k)
            return testing::AssertionFailure() << std::hex << "poly 0x" << poly << ": k[" << std::dec << i << "] 0x"
                                               << std::hex << r.k[i] << ", want 0x" << k;
    }
    return testing::AssertionSuccess();
}

inline void expect_version_record(const vekLibVersion* v) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->major, 2026);
    EXPECT_EQ(v->minor, 0);
    EXPECT_EQ(v->update, 0);
    EXPECT_EQ(static_cast<uint32_t>(v->revision), 0xa7ad6ebcu);
    EXPECT_EQ(0, std::memcmp(v->targetCode, "z4\0\0", 4));
    EXPECT_STREQ(v->name, "vekE AVX-512F/CD/BW/DQ/VL (z4)");
    EXPECT_STREQ(v->version, "2026.0.0 (r0xa7ad6ebc)");
    EXPECT_STREQ(v->buildDate, "Mar 27 2026");
}

}  // namespace vektest

#endif
