// Which slot of the kernel table each export runs, for each feature answer.
// The results cannot tell: a tier's wide and narrow engines, and a built-in
// kernel and the record kernel given that entry, all give the same word.  So
// a table of recording kernels is installed in place of the tier's, and each
// call must reach exactly the slot (and with exactly the arguments) that its
// polynomial and the answer select, or none where the export runs a loop of
// its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/dispatch.h"
#include "support/feature_double.h"
#include "support/fixed_exports.h"
#include "support/reference.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

enum Kind { kNone, kRecord, kRecordNarrow, kBuiltin, kBuiltinNarrow, kWindow, kWindowField };

const char* kind_name(Kind k) {
    switch (k) {
        case kNone: return "no slot";
        case kRecord: return "crc";
        case kRecordNarrow: return "crc_narrow";
        case kBuiltin: return "builtin";
        case kBuiltinNarrow: return "builtin_narrow";
        case kWindow: return "window";
        case kWindowField: return "window_field";
    }
    return "?";
}

struct Call {
    Kind kind = kNone;
    int entry = -1;  // of the per-entry slots
    int calls = 0;
    int32_t len = 0, degree = 0;
    uint32_t init = 0;
    const vekCRCOptPoly* rec = nullptr;
    uint8_t first_mask = 0, last_mask = 0;  // a window's
    const uint8_t* src = nullptr;           // a window's with its field
    int32_t src_offset = -1;
    const uint8_t* dst = nullptr;
    int32_t dst_offset = -1;
};

Call g_call;

std::string describe(const Call& c) {
    return std::string(kind_name(c.kind)) + (c.entry >= 0 ? "[" + std::to_string(c.entry) + "]" : "");
}

constexpr uint32_t kMarker = 0x00C0DE00;

template <Kind K, int E>
vekStatus record_crc(const uint8_t*, uint32_t init, int32_t len, int32_t degree, const vekCRCOptPoly* rec,
                     uint32_t* pCRC) {
    g_call = {K, E, g_call.calls + 1, len, degree, init, rec};
    *pCRC = kMarker;
    return vekStatusOk;
}

template <int E>
uint32_t record_window(const uint8_t*, int32_t n, uint8_t first_mask, uint8_t last_mask) {
    g_call = {kWindow, E, g_call.calls + 1, n, 0, 0, nullptr, first_mask, last_mask};
    return 0;
}

template <int E>
vekStatus record_window_field(const uint8_t* src, int32_t src_offset, uint8_t* dst, int32_t dst_offset,
                              int32_t bit_len) {
    g_call = {kWindowField, E, g_call.calls + 1, bit_len, 0, 0, nullptr, 0, 0, src, src_offset, dst, dst_offset};
    return vekStatusOk;
}

template <std::size_t... I>
constexpr vek::KernelTable recording_table(std::index_sequence<I...>) {
    return {&record_crc<kRecord, -1>,
            &record_crc<kRecordNarrow, -1>,
            {&record_crc<kBuiltin, static_cast<int>(I)>...},
            {&record_crc<kBuiltinNarrow, static_cast<int>(I)>...},
            {&record_window<static_cast<int>(I)>...},
            {&record_window_field<static_cast<int>(I)>...}};
}

constexpr vek::KernelTable kRecording = recording_table(std::make_index_sequence<vek::kBuiltinCount>{});

class Routing : public testing::Test {
protected:
    void SetUp() override { vek::install_table_for_testing(kRecording); }
    void TearDown() override {
        vektest::reset_answers();
        vek::reset_tier_for_testing();
    }
    static void answer(bool yes) {
        const vektest::Answer a = yes ? vektest::Answer::yes : vektest::Answer::no;
        vektest::set_answer(vekCpuClmul, a);
        vektest::set_answer(vekCpuVpclmul, a);
    }
    // Runs f and returns the one slot it reached (kind kNone if none).
    template <class F>
    static Call slot_of(F&& f) {
        g_call = Call{};
        f();
        EXPECT_LE(g_call.calls, 1) << "one call, one kernel";
        return g_call;
    }
};

int entry_of(uint64_t poly) {
    for (int e = 0; e < vek::kBuiltinCount; ++e)
        if (vek::kModuleBuiltins[e].poly == poly) return e;
    return -1;
}

TEST_F(Routing, FixedByteCrcsFoldOnTheirEntryOnAYesOnly) {
    const std::vector<uint8_t> msg(40, 0x5A);
    for (const vektest::FixedExport& f : vektest::kFixedExports) {
        const int e = entry_of(f.poly);
        ASSERT_GE(e, 0) << f.name;
        for (bool yes : {true, false}) {
            answer(yes);
            for (int32_t len : {1, 16, 17, 40}) {
                uint32_t out = 0;
                const Call c = slot_of([&] { ASSERT_EQ(f.bytes(msg.data(), len, &out), vekStatusOk); });
                SCOPED_TRACE(testing::Message() << f.name << " len " << len << (yes ? " yes" : " no"));
                if (yes && len >= 17) {
                    EXPECT_EQ(describe(c), describe({kBuiltin, e}));
                    EXPECT_EQ(c.len, len);
                    EXPECT_EQ(c.degree, f.width);
                    EXPECT_EQ(c.init, 0u);
                    EXPECT_EQ(c.rec, nullptr);
                    EXPECT_EQ(out, kMarker);
                } else {
                    EXPECT_EQ(describe(c), describe({}));
                    EXPECT_EQ(out, vektest::ref_crc(msg.data(), static_cast<std::size_t>(len), f.poly));
                }
            }
        }
    }
}

// On a yes the window and its field go to the entry's field-writing kernel
// with the export's arguments as they came; on a no, to no slot.
TEST_F(Routing, FixedBitWindowsReduceOnTheirEntryOnAYesOnly) {
    const std::vector<uint8_t> msg(40, 0x5A);
    for (const vektest::FixedExport& f : vektest::kFixedExports) {
        const int e = entry_of(f.poly);
        for (bool yes : {true, false}) {
            answer(yes);
            for (int32_t bits : {1, 128, 129, 317, 320}) {
                for (int32_t srcOff : {0, 3}) {
                    for (int32_t dstOff : {0, 5, 40, 1000}) {
                        uint8_t dst[8] = {};
                        const Call c = slot_of(
                            [&] { ASSERT_EQ(f.bits(msg.data(), srcOff, dst, dstOff, bits), vekStatusOk); });
                        SCOPED_TRACE(testing::Message() << f.name << " bits " << bits << " srcOff " << srcOff
                                                        << " dstOff " << dstOff << (yes ? " yes" : " no"));
                        EXPECT_EQ(describe(c), describe(yes ? Call{kWindowField, e} : Call{}));
                        if (yes) {
                            EXPECT_EQ(c.len, bits);
                            EXPECT_EQ(c.src, msg.data());
                            EXPECT_EQ(c.src_offset, srcOff);
                            EXPECT_EQ(c.dst, dst);
                            EXPECT_EQ(c.dst_offset, dstOff);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(Routing, GenericCrcTakesTheEngineTheAnswerNames) {
    const uint8_t msg[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const uint64_t outside = 0x1000000AF;
    vekCRCOptPoly rec;
    ASSERT_EQ(veksGenCRCOptPoly_8u(outside, &rec), vekStatusOk);
    for (bool yes : {true, false}) {
        answer(yes);
        // Every built-in polynomial on its own entry, the record not read.
        for (int e = 0; e < vek::kBuiltinCount; ++e) {
            const uint64_t poly = vek::kModuleBuiltins[e].poly;
            uint32_t out = 0;
            const Call c = slot_of([&] { ASSERT_EQ(veksCRC_8u(msg, 9, poly, &rec, 0x1234, &out), vekStatusOk); });
            SCOPED_TRACE(testing::Message() << std::hex << "poly 0x" << poly << (yes ? " yes" : " no"));
            EXPECT_EQ(describe(c), describe({yes ? kBuiltin : kBuiltinNarrow, e}));
            EXPECT_EQ(c.degree, vek::kModuleBuiltins[e].width);
            EXPECT_EQ(c.init, 0x1234u);
            EXPECT_EQ(c.len, 9);
            EXPECT_EQ(c.rec, nullptr);
            EXPECT_EQ(out, kMarker);
        }
        // A caller's record: the record kernels with that record.
        uint32_t out = 0;
        Call c = slot_of([&] { ASSERT_EQ(veksCRC_8u(msg, 9, outside, &rec, 7, &out), vekStatusOk); });
        EXPECT_EQ(describe(c), describe({yes ? kRecord : kRecordNarrow})) << (yes ? "yes" : "no");
        EXPECT_EQ(c.rec, &rec);
        EXPECT_EQ(c.degree, 32);
        EXPECT_EQ(c.init, 7u);
        // No record: the bit-serial loop, no slot.
        c = slot_of([&] { ASSERT_EQ(veksCRC_8u(msg, 9, outside, nullptr, 0, &out), vekStatusNoOptPolyWarning); });
        EXPECT_EQ(describe(c), describe({}));
        EXPECT_EQ(out, vektest::ref_crc(msg, 9, outside));
    }
}

}  // namespace
