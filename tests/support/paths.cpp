/*
 * Builds two cases per tier and, for each, forces the tier before setting both feature answers,
 * which TearDown undoes.
 */
#include "support/paths.h"

#include "vekcore.h"

namespace vektest {

std::vector<PathCase> all_paths() {
    std::vector<PathCase> v;
    for (std::size_t i = 0; i < vek::kTierCount; ++i) {
        v.push_back({i, true});
        v.push_back({i, false});
    }
    return v;
}

// The skip listener reads the tier back from this name, so it must start with the tier's name and
// an underscore.
std::string path_name(const testing::TestParamInfo<PathCase>& info) {
    return std::string(vek::kTiers[info.param.tier].name) + (info.param.feature ? "_feature" : "_nofeature");
}

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << vek::kTiers[c.tier].name << (c.feature ? " with the feature" : " without the feature");
}

void PathTest::SetUp() {
    const PathCase& c = GetParam();
    // The skip returns before any answer is set; TearDown still runs.
    if (!vek::force_tier_for_testing(c.tier))
        GTEST_SKIP() << "the " << vek::kTiers[c.tier].name << " tier cannot run on this processor";
    ASSERT_EQ(&vek::kernels(), vek::kTiers[c.tier].table);
    const Answer a = c.feature ? Answer::yes : Answer::no;
    set_answer(vekCpuClmul, a);
    set_answer(vekCpuVpclmul, a);
}

void PathTest::TearDown() {
    reset_answers();
    vek::reset_tier_for_testing();
}

}  // namespace vektest
