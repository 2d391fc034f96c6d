// A test double of vekcore's ownGetFeature: answers per mask as the test sets
// them (by default what this processor really offers) and counts the calls.
#ifndef VEKTEST_FEATURE_DOUBLE_H
#define VEKTEST_FEATURE_DOUBLE_H

#include <cstdint>

namespace vektest {

enum class Answer { real, yes, no };

void set_answer(uint64_t mask, Answer a);
void reset_answers();           // every mask back to Answer::real, counters to 0
uint64_t query_count(uint64_t mask);
void reset_counts();

// What the real vekcore would answer on this processor.
bool real_answer(uint64_t mask);

}  // namespace vektest

#endif
