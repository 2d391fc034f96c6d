// Which kernel each call of the companion reaches: every tier's runners
// (run.h's templates, as dispatch.cpp builds them) over kernels that only
// note their call, installed in place of the process's choice.  From
// kFoldMinLen bytes on (the one-shot calls of a model whose finish does not
// reflect, on the tiers of short_folds: from one byte on), every model must
// fold where the tier can (the tier's
// msb32 kernel for refin = false up to 32 bits, else the 64-bit frame's in the
// model's bit order; none reaches the module's kernel table), and shorter
// runs, or a tier without carry-less multiplication, must take the tables.  The
// kernels run nothing, so every tier is checked on any processor; the
// results themselves are the other tests'.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "any/dispatch.h"
#include "any/run.h"
#include "dispatch/tiers.h"
#include "vekany.h"

namespace {

enum class Taken { table, msb32, fold64_msb, fold64_refl };
const char* name_of(Taken t) {
    static const char* const kNames[] = {"table", "msb32", "fold64_msb", "fold64_refl"};
    return kNames[static_cast<int>(t)];
}

// The kernel of the last call; table when none was called.
Taken g_taken = Taken::table;

uint64_t note_msb32(const uint8_t*, int64_t, uint64_t, int32_t, const vekCRCOptPoly*, const uint64_t*) {
    g_taken = Taken::msb32;
    return 0;
}
uint64_t note_fold64_msb(const uint8_t*, int64_t, uint64_t, int32_t, const uint64_t*) {
    g_taken = Taken::fold64_msb;
    return 0;
}
uint64_t note_fold64_refl(const uint8_t*, int64_t, uint64_t, int32_t, const uint64_t*) {
    g_taken = Taken::fold64_refl;
    return 0;
}

// The one-shot kernels note the same kernel as the runs they stand for.
template <Taken T>
vekStatus note_crc(const uint8_t*, int64_t, const vekaModel&, uint64_t* out) {
    g_taken = T;
    *out = 0;
    return vekStatusOk;
}

constexpr vek::Fold64Table kNoteFold64 = {&note_fold64_msb,
                                          &note_fold64_refl,
                                          &note_msb32,
                                          &note_crc<Taken::fold64_msb>,
                                          &note_crc<Taken::fold64_refl>,
                                          &note_crc<Taken::msb32>,
                                          &note_crc<Taken::fold64_msb>,
                                          &note_crc<Taken::fold64_refl>,
                                          &note_crc<Taken::msb32>};
// A carry-less tier's runners, and those of a tier without (tables only).
// (Rows of bits are packed by the portable tier's packer.)
constexpr vek::any::AnyKernels kNoteFolding =
    vek::any::make_any_kernels_of<&kNoteFold64, true, true>(&vek::tier_portable::pack_bits);
constexpr vek::any::AnyKernels kNoteFoldingLong =  // no short folds
    vek::any::make_any_kernels_of<&kNoteFold64, true, false>(&vek::tier_portable::pack_bits);
constexpr vek::any::AnyKernels kNoteTablesOnly =
    vek::any::make_any_kernels_of<nullptr, false, false>(&vek::tier_portable::pack_bits);

class CompanionRouting : public testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        // The tier's shape as the process's dispatch builds it: folding
        // kernels exactly on the tiers with carry-less multiplication.
        const bool folds = (vek::kTiers[GetParam()].needs & vek::kPclmul) != 0;
        folding_ = folds;
        // Where the processor runs the tier, its own table has that shape.
        if (vek::any::any_force_tier_for_testing(GetParam())) {
            ASSERT_EQ(vek::any::any_kernels().fold64 != nullptr, folds);
        }
        short_folds_ = vek::any::short_folds(vek::kTiers[GetParam()]);
        vek::any::any_use_kernels_for_testing(folds ? (short_folds_ ? &kNoteFolding : &kNoteFoldingLong)
                                                    : &kNoteTablesOnly);
    }
    void TearDown() override { vek::any::any_reset_tier_for_testing(); }
    bool folding_ = false;
    bool short_folds_ = false;
};

// Every width, both bit orders and refout either way, through every call
// that runs bytes, at the lengths around kFoldMinLen and a few longer ones.
TEST_P(CompanionRouting, EveryModelFoldsFromTheFoldLengthWhereTheTierCan) {
    std::vector<uint8_t> buf(5000, 0x5A);
    std::vector<uint8_t> bits(8 * 300, 1);
    std::vector<uint8_t> attached(8 * 300 + 64);
    for (int w = 3; w <= 64; ++w)
        for (int order = 0; order < 4; ++order) {
            const bool refin = (order & 1) != 0, refout = (order & 2) != 0;
            vekaModel m;
            ASSERT_EQ(vekaGenModel_8u(w, 1, 0, refin, refout, 0, &m), vekStatusOk);
            const Taken fold = refin ? Taken::fold64_refl : w <= 32 ? Taken::msb32 : Taken::fold64_msb;
            SCOPED_TRACE("width " + std::to_string(w) + " refin " + std::to_string(refin) + " refout " +
                         std::to_string(refout));
            for (int64_t n : {0, 1, 8, 15, 16, 17, 18, 31, 64, 255, 1056, 4999}) {
                // The one-shot calls fold from one byte on where the model's
                // finish does not reflect (the kernels finish themselves).
                const int64_t one_shot_min = short_folds_ && refin == refout ? 1 : vek::any::kFoldMinLen;
                Taken want = Taken::table;
                uint64_t out = 0;
                const auto check = [&](const char* call, vekStatus st) {
                    EXPECT_EQ(st, vekStatusOk) << call << " at " << n;
                    EXPECT_EQ(g_taken, want) << call << " at " << n << ": " << name_of(g_taken) << ", not "
                                             << name_of(want);
                    g_taken = Taken::table;
                };
                want = folding_ && n >= one_shot_min ? fold : Taken::table;
                check("vekaCRC_8u", vekaCRC_8u(buf.data(), n, &m, &out));
                uint64_t outs[2];
                check("vekaCRCBatch_8u", vekaCRCBatch_8u(buf.data(), 0, n, 2, &m, outs));
                const uint8_t* ptrs[1] = {buf.data()};
                const int64_t lens[1] = {n};
                check("vekaCRCList_8u", vekaCRCList_8u(ptrs, lens, 1, &m, outs));
                want = folding_ && n >= vek::any::kFoldMinLen ? fold : Taken::table;
                vekaState s;
                ASSERT_EQ(vekaCRCStart(&m, &s), vekStatusOk);
                check("vekaCRCUpdate_8u", vekaCRCUpdate_8u(buf.data(), n, &s));
                // A window from bit 8 holds n whole bytes after its first.
                check("vekaCRC_1u", vekaCRC_1u(buf.data(), 8, 8 * n, &m, &out));
                if (n <= 300) {
                    check("vekaCRCBitRows_1u", vekaCRCBitRows_1u(bits.data(), 0, 8 * n, 1, &m, outs));
                    check("vekaCRCAttachBitRows_1u",
                          vekaCRCAttachBitRows_1u(bits.data(), 0, 8 * n, 1, &m, attached.data(), 0));
                }
            }
        }
}

std::string tier_name(const testing::TestParamInfo<std::size_t>& info) { return vek::kTiers[info.param].name; }

INSTANTIATE_TEST_SUITE_P(Tiers, CompanionRouting, testing::Range<std::size_t>(0, vek::kTierCount), tier_name);

}  // namespace
