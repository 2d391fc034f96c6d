#include "support/paths.h"

#include "vekcore.h"

namespace vektest {

std::vector<PathCase> all_paths() {
    std::vector<PathCase> v;
    for (vek::Build b : vek::kAllBuilds) {
        v.push_back({b, true});
        v.push_back({b, false});
    }
    return v;
}

std::string path_name(const testing::TestParamInfo<PathCase>& info) {
    return std::string(vek::build_name(info.param.build)) + (info.param.feature ? "_feature" : "_nofeature");
}

void PathTest::SetUp() {
    const PathCase& c = GetParam();
    const vek::KernelTable* t = vek::force_build_for_testing(c.build);
    if (t == nullptr) GTEST_SKIP() << "the " << vek::build_name(c.build) << " build cannot run on this processor";
    ASSERT_EQ(&vek::kernels(), t);
    const Answer a = c.feature ? Answer::yes : Answer::no;
    set_answer(vekCpuClmul, a);
    set_answer(vekCpuVpclmul, a);
}

void PathTest::TearDown() {
    reset_answers();
    vek::reset_build_for_testing();
}

}  // namespace vektest
