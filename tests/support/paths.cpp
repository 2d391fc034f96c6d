#include "support/paths.h"

#include "vekcore.h"

namespace vektest {

const char* build_name(vek::Build b) {
    switch (b) {
        case vek::Build::portable: return "portable";
        case vek::Build::baseline: return "baseline";
        case vek::Build::avx512: return "avx512";
        case vek::Build::avx512_vpclmul: return "avx512_vpclmul";
    }
    return "?";
}

std::vector<PathCase> all_paths() {
    std::vector<PathCase> v;
    for (vek::Build b : vek::kAllBuilds) {
        v.push_back({b, true});
        v.push_back({b, false});
    }
    return v;
}

std::string path_name(const testing::TestParamInfo<PathCase>& info) {
    return std::string(build_name(info.param.build)) + (info.param.feature ? "_feature" : "_nofeature");
}

void PathTest::SetUp() {
    const PathCase& c = GetParam();
    const vek::KernelTable* t = vek::force_build_for_testing(c.build);
    if (t == nullptr) GTEST_SKIP() << "the " << build_name(c.build) << " build cannot run on this processor";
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
