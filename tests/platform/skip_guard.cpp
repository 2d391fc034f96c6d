// A tier the processor can run is never skipped.  GTEST_SKIP leaves a run
// green, so a probe or dispatch fault that made a runnable tier look
// unrunnable would shrink the suite without a word; this environment turns
// such a skip into a failure of the run, decided by the compiler's CPU checks,
// not by the library's.  Legitimate skips print a line CTest recognises as
// "skipped" (SKIP_REGULAR_EXPRESSION); a run with a wrong skip prints none and
// fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host_tiers.h"

namespace {

// The tier a parameterised test's name ends in ("Suite.Test/<tier>_feature").
// The aliases are the build names from before the restructure that named the
// tiers; drop them with it.
std::string tier_of(const char* test_name) {
    const char* slash = std::strrchr(test_name, '/');
    if (slash == nullptr) return "";
    const std::string param = slash + 1;
    struct Name {
        const char* in_test;
        const char* tier;
    };
    static const Name kNames[] = {
        {"portable", "portable"},           {"pclmul_sse41", "pclmul_sse41"},     {"pclmul_avx512", "pclmul_avx512"},
        {"vpclmul_avx2", "vpclmul_avx2"},   {"vpclmul_avx512", "vpclmul_avx512"}, {"baseline", "pclmul_sse41"},
        {"avx512", "pclmul_avx512"},        {"avx512_vpclmul", "vpclmul_avx512"},
    };
    std::string best, tier;
    for (const Name& n : kNames) {
        const std::size_t len = std::strlen(n.in_test);
        if (param.compare(0, len, n.in_test) == 0 && (param.size() == len || param[len] == '_') &&
            len > best.size()) {
            best = n.in_test;
            tier = n.tier;
        }
    }
    return tier;
}

class NoSilentSkip : public testing::Environment {
public:
    void TearDown() override {
        const testing::UnitTest& u = *testing::UnitTest::GetInstance();
        for (int i = 0; i < u.total_test_suite_count(); ++i) {
            const testing::TestSuite& s = *u.GetTestSuite(i);
            for (int j = 0; j < s.total_test_count(); ++j) {
                const testing::TestInfo& t = *s.GetTestInfo(j);
                if (!t.should_run() || !t.result()->Skipped()) continue;
                const std::string tier = tier_of(t.name());
                if (tier.empty())
                    ADD_FAILURE() << s.name() << "." << t.name() << " was skipped; only an unrunnable tier may be";
                else if (vektest::host_can_run(tier))
                    ADD_FAILURE() << s.name() << "." << t.name() << " was skipped, but this processor runs the "
                                  << tier << " tier";
                else
                    std::printf("vektest: %s.%s skipped: this processor cannot run the %s tier\n", s.name(), t.name(),
                                tier.c_str());
            }
        }
    }
};

[[maybe_unused]] testing::Environment* const kGuard = testing::AddGlobalTestEnvironment(new NoSilentSkip);

}  // namespace
