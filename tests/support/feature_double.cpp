/*
 * ownGetFeature looks its mask up in a process-wide slot, counts the call, then returns the set
 * answer or falls back to the probe; answers outlive a test until reset_answers.
 */
#include "support/feature_double.h"

#include <atomic>

#include "cpu_probe.h"
#include "vekcore.h"

namespace vektest {
namespace {

struct Slot {
    uint64_t mask;
    std::atomic<int> answer{static_cast<int>(Answer::real)};
    std::atomic<uint64_t> calls{0};
};

// Empty braces override the member defaults and give zero, so slots start as real only because
// Answer::real is the first enumerator.
Slot g_slots[] = {{vekCpuClmul, {}, {}}, {vekCpuVpclmul, {}, {}}};
std::atomic<uint64_t> g_other_calls{0};

// Matches the whole mask, so a combination of both bits finds no slot: it is counted in
// g_other_calls and answered 0.
Slot* slot(uint64_t mask) {
    for (Slot& s : g_slots)
        if (s.mask == mask) return &s;
    return nullptr;
}

}  // namespace

bool real_answer(uint64_t mask) {
    static const vekcore::CpuFeatures f = vekcore::probe_cpu();
    if (mask == vekCpuClmul) return f.pclmul;
    if (mask == vekCpuVpclmul) return f.vpclmul && f.avx512;
    return false;
}

void set_answer(uint64_t mask, Answer a) {
    if (Slot* s = slot(mask)) s->answer = static_cast<int>(a);
}

void reset_counts() {
    for (Slot& s : g_slots) s.calls = 0;
    g_other_calls = 0;
}

void reset_answers() {
    for (Slot& s : g_slots) s.answer = static_cast<int>(Answer::real);
    reset_counts();
}

uint64_t query_count(uint64_t mask) {
    if (Slot* s = slot(mask)) return s->calls.load();
    return g_other_calls.load();
}

}  // namespace vektest

extern "C" int32_t ownGetFeature(uint64_t mask) {
    using namespace vektest;
    Slot* s = slot(mask);
    if (s == nullptr) {
        ++g_other_calls;
        return 0;
    }
    ++s->calls;
    switch (static_cast<Answer>(s->answer.load())) {
        case Answer::yes: return 1;
        case Answer::no: return 0;
        case Answer::real: break;
    }
    return real_answer(mask) ? 1 : 0;
}
