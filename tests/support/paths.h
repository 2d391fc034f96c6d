// Every path the library can take on one machine: each instruction-set tier
// forced in turn, with the feature query answering yes and no.  A tier the
// processor cannot run is skipped visibly (GTEST_SKIP names it).
#ifndef VEKTEST_PATHS_H
#define VEKTEST_PATHS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/dispatch.h"
#include "support/feature_double.h"

namespace vektest {

struct PathCase {
    std::size_t tier;  // index into vek::kTiers
    bool feature;  // what ownGetFeature answers for every mask
};

std::vector<PathCase> all_paths();
// How gtest shows a case: the tier's name and the answer.
void PrintTo(const PathCase& c, std::ostream* os);
std::string path_name(const testing::TestParamInfo<PathCase>& info);

// Fixture for tests parameterised by path: forces the tier and the answers,
// and restores both afterwards.
class PathTest : public testing::TestWithParam<PathCase> {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace vektest

#endif
