// A tier the processor can run is never skipped.  GTEST_SKIP leaves a run
// green, so a probe or dispatch fault that made a runnable tier look
// unrunnable would shrink the suite without a word; this listener turns such a
// skip into a failure of the run, decided by the compiler's CPU checks, not by
// the library's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dispatch/tiers.h"
#include "platform/host_tiers.h"

namespace {

// The tier of the list a parameterised test's name ends in
// ("Suite.Test/<tier>_feature"): the longest name that fits.
std::string tier_of(const char* test_name) {
    const char* slash = std::strrchr(test_name, '/');
    if (slash == nullptr) return "";
    const std::string param = slash + 1;
    std::string tier;
    for (const vek::Tier& t : vek::kTiers) {
        const std::size_t len = std::strlen(t.name);
        if (param.compare(0, len, t.name) == 0 && (param.size() == len || param[len] == '_') && len > tier.size())
            tier = t.name;
    }
    return tier;
}

// Events that end something reach the listeners in reverse order, so this one,
// appended after GoogleTest's printer, sees a finished test before the printer
// reports it.  A wrong skip ends the process there, failing, before any
// "[  SKIPPED ]" line is printed (CTest would count that line as a skip).
class NoSilentSkip : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo& t) override {
        if (!t.result()->Skipped()) return;
        const std::string tier = tier_of(t.name());
        if (!tier.empty() && !vektest::host_can_run(tier)) return;
        std::printf("[  FAILED  ] %s.%s was skipped, but %s\n", t.test_suite_name(), t.name(),
                    tier.empty() ? "only a tier this processor cannot run may be"
                                 : ("this processor runs the " + tier + " tier").c_str());
        std::fflush(stdout);
        std::_Exit(1);
    }
};

[[maybe_unused]] const bool kGuard = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new NoSilentSkip);
    return true;
}();

}  // namespace
