#include <gtest/gtest.h>

#include <cstring>

#include "vekez4.h"

TEST(Version, ConstantRecord) {
    const vekLibVersion* v = vekeGetLibVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v, vekeGetLibVersion());
    EXPECT_EQ(v->major, 2026);
    EXPECT_EQ(v->minor, 0);
    EXPECT_EQ(v->update, 0);
    EXPECT_EQ(static_cast<uint32_t>(v->revision), 0xa7ad6ebcu);
    EXPECT_EQ(0, std::memcmp(v->targetCode, "z4\0\0", 4));
    EXPECT_STREQ(v->name, "vekE AVX-512F/CD/BW/DQ/VL (z4)");
    EXPECT_STREQ(v->version, "2026.0.0 (r0xa7ad6ebc)");
    EXPECT_STREQ(v->buildDate, "Mar 27 2026");
}

TEST(Version, RecordLayout) {
    // Four 32-bit numbers, four characters, three pointers: the layout callers
    // compiled against.
    EXPECT_EQ(offsetof(vekLibVersion, targetCode), 16u);
    EXPECT_EQ(offsetof(vekLibVersion, name), 24u);
    EXPECT_EQ(offsetof(vekLibVersion, buildDate), 40u);
}
