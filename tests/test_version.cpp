#include <gtest/gtest.h>

#include <cstddef>

#include "support/record_check.h"
#include "vekez4.h"

TEST(Version, ConstantRecord) {
    const vekLibVersion* v = vekeGetLibVersion();
    vektest::expect_version_record(v);
    EXPECT_EQ(v, vekeGetLibVersion());
}

TEST(Version, RecordLayout) {
    // Four 32-bit numbers, four characters, three pointers: the layout callers
    // compiled against.
    EXPECT_EQ(offsetof(vekLibVersion, targetCode), 16u);
    EXPECT_EQ(offsetof(vekLibVersion, name), 24u);
    EXPECT_EQ(offsetof(vekLibVersion, buildDate), 40u);
}
