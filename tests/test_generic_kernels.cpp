// Generic folding kernels: known answers, and every
// kernel slot of every tier this processor runs against the independent
// reference, over the length seams, long random messages, random init values
// (bits above the degree included), alignments and polynomials of every degree.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dispatch/dispatch.h"
#include "kernels/records.h"
#include "support/guarded.h"
#include "support/known_answers.h"
#include "support/paths.h"
#include "support/reference.h"

namespace {

using vek::CrcFn;
using vek::crcOptPolyTable;
using vek::KernelTable;

constexpr uint32_t kUntouched = 0xDEADBEEF;
constexpr uint64_t kT10Dif = 0x18BB7;
static_assert(sizeof(vek::KernelTable::builtin) / sizeof(CrcFn) == vek::kBuiltinCount, "a slot per entry");

// ---------------------------------------------------------------------------
// The kernels.

struct Slot {
    std::string name;
    CrcFn fn;
    int entry;  // -1: takes a record; else the entry of crcOptPolyTable built in, called with a null record
};

std::vector<Slot> slots_of(const KernelTable& t) {
    std::vector<Slot> v = {{"crc", t.crc, -1}, {"crc_narrow", t.crc_narrow, -1}};
    for (int e = 0; e < vek::kBuiltinCount; ++e) {
        v.push_back({"builtin[" + std::to_string(e) + "]", t.builtin[e], e});
        v.push_back({"builtin_narrow[" + std::to_string(e) + "]", t.builtin_narrow[e], e});
    }
    return v;
}

bool applies(const Slot& s, uint64_t poly) { return s.entry < 0 || crcOptPolyTable[s.entry].poly == poly; }

uint32_t run(const Slot& s, const uint8_t* p, int32_t len, uint32_t init, const vekCRCOptPoly& rec) {
    uint32_t out = kUntouched;
    EXPECT_EQ(s.fn(p, init, len, vektest::ref_degree(rec.poly), s.entry < 0 ? &rec : nullptr, &out), vekStatusOk);
    return out;
}

// The polynomials of the differential tests: the table, and per degree a
// random one, one without the x^0 term, and x^d alone.
const std::vector<vekCRCOptPoly>& test_records() {
    static const std::vector<vekCRCOptPoly> recs = [] {
        std::vector<vekCRCOptPoly> v(std::begin(crcOptPolyTable), std::end(crcOptPolyTable));
        std::mt19937_64 rng(2024);
        for (int d : {8, 16, 24, 32}) {
            const uint64_t top = uint64_t{1} << d, low = rng() & (top - 1);
            v.push_back(vek::make_opt_poly(top | low | 1));
            v.push_back(vek::make_opt_poly((top | low) & ~uint64_t{1}));
            v.push_back(vek::make_opt_poly(top));
        }
        return v;
    }();
    return recs;
}

constexpr std::size_t kMaxLen = 200000;
constexpr std::size_t kMaxOffset = 64;

const std::vector<uint8_t>& random_buffer() {
    static const std::vector<uint8_t> buf = [] {
        std::mt19937 rng(77);
        std::vector<uint8_t> v(kMaxLen + kMaxOffset);
        for (auto& b : v) b = static_cast<uint8_t>(rng());
        return v;
    }();
    return buf;
}

// One message of random_buffer() with its reference CRC, computed once per
// process and shared by every build's test.
struct Case {
    std::size_t rec;  // index into test_records()
    std::size_t offset;
    int32_t len;
    uint32_t init;  // random 32 bits: those at and above the degree must drop out
    uint32_t expect;
};

std::vector<Case> make_cases(const std::vector<int32_t>& lens_per_record, const std::vector<int32_t>& random_lens,
                             uint32_t seed) {
    std::mt19937 rng(seed);
    const auto& recs = test_records();
    const uint8_t* buf = random_buffer().data();
    std::vector<Case> v;
    auto add = [&](std::size_t r, int32_t len) {
        Case c{r, rng() % kMaxOffset, len, static_cast<uint32_t>(rng()), 0};
        c.expect = vektest::ref_crc(buf + c.offset, static_cast<std::size_t>(len), recs[r].poly, c.init);
        v.push_back(c);
    };
    for (std::size_t r = 0; r < recs.size(); ++r)
        for (int32_t len : lens_per_record) add(r, len);
    for (int32_t len : random_lens) add(rng() % recs.size(), len);
    return v;
}

// `copies` cases of each length in `lens`, the records taken in turn, each at
// a random offset, or with every_offset at each offset 0..63 instead.
std::vector<Case> cases_in_turn(const std::vector<int32_t>& lens, int copies, uint32_t seed, bool every_offset) {
    std::mt19937 rng(seed);
    const auto& recs = test_records();
    const uint8_t* buf = random_buffer().data();
    std::vector<Case> v;
    std::size_t turn = 0;
    for (int32_t len : lens)
        for (std::size_t j = 0; j < (every_offset ? kMaxOffset : static_cast<std::size_t>(copies)); ++j) {
            const std::size_t off = every_offset ? j : rng() % kMaxOffset;
            Case c{turn++ % recs.size(), off, len, static_cast<uint32_t>(rng()), 0};
            c.expect = vektest::ref_crc(buf + c.offset, static_cast<std::size_t>(len), recs[c.rec].poly, c.init);
            v.push_back(c);
        }
    return v;
}

// Every length from 1 to 1100, and the seams of each loop and merge of every
// width: the multiples of 16 up to 2048 and of 256 up to 8192, each with its
// neighbours, where the lane and width halvings and the tail change shape.
// Each length with three records, taken in turn, so that every record (every
// degree, the built-in ones among them) meets every kind of length.
const std::vector<Case>& seam_cases() {
    static const std::vector<Case> cases = [] {
        std::vector<int32_t> lens;
        for (int32_t n = 1; n <= 1100; ++n) lens.push_back(n);
        for (int32_t m = 1104; m <= 2048; m += 16)
            for (int32_t n : {m - 1, m, m + 1}) lens.push_back(n);
        for (int32_t m = 2304; m <= 8192; m += 256)
            for (int32_t n : {m - 1, m, m + 1}) lens.push_back(n);
        return cases_in_turn(lens, 3, 9, false);
    }();
    return cases;
}

const std::vector<Case>& long_cases() {
    static const std::vector<Case> cases = [] {
        std::mt19937 rng(11);
        std::vector<int32_t> lens;
        for (int i = 0; i < 10; ++i) lens.push_back(1 + static_cast<int32_t>(rng() % 70000));
        for (int i = 0; i < 4; ++i) lens.push_back(70001 + static_cast<int32_t>(rng() % (kMaxLen - 70000)));
        return make_cases({}, lens, 6);
    }();
    return cases;
}

// The seams of 256-byte windows aligned to the message's end: every length
// up to 2100 past those of seam_cases (heads of every size before one to
// seven windows), and the multiples of 64, 128, 256 and 512 with 1..3 bytes
// either side, where the head's vector count and its bytes before byte 0
// change and I's four bytes reach into the next vector or past the head.
// One record each, taken in turn.
const std::vector<Case>& window_seam_cases() {
    static const std::vector<Case> cases = [] {
        std::vector<int32_t> lens;
        for (int32_t n = 1101; n <= 2100; ++n) lens.push_back(n);
        for (int32_t m = 64; m <= 16384; m += 64) {
            if (m > 4096 && m % 512 != 0) continue;
            for (int32_t d = -3; d <= 3; ++d) lens.push_back(m + d);
        }
        return cases_in_turn(lens, 1, 21, false);
    }();
    return cases;
}

// Sources at every offset 0..63 (every position of byte 0 in a vector, and so
// every masked head load) for lengths that end a head, a window or a tail.
const std::vector<Case>& offset_cases() {
    static const std::vector<Case> cases =
        cases_in_turn({17, 20, 63, 64, 65, 100, 128, 129, 191, 193, 255, 256, 257, 259, 300, 511, 515, 700, 1056}, 0,
                      23, true);
    return cases;
}

// Parameterised by tier; a tier this processor cannot run is skipped, by name.
class GenericKernels : public testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        const vek::Tier& tier = vek::kTiers[GetParam()];
        if (!vek::runs_on(tier, vek::host_features()))
            GTEST_SKIP() << "the " << tier.name << " tier cannot run on this processor";
        table_ = tier.table;
    }
    const KernelTable* table_ = nullptr;
};

void check_cases(const KernelTable& t, const std::vector<Case>& cases) {
    const auto& recs = test_records();
    const uint8_t* buf = random_buffer().data();
    for (const Slot& s : slots_of(t)) {
        for (const Case& c : cases) {
            const vekCRCOptPoly& rec = recs[c.rec];
            if (!applies(s, rec.poly)) continue;
            const uint32_t got = run(s, buf + c.offset, c.len, c.init, rec);
            ASSERT_EQ(got, c.expect) << s.name << " poly 0x" << std::hex << rec.poly << " init 0x" << c.init
                                     << std::dec << " len " << c.len << " offset " << c.offset;
        }
    }
}

TEST_P(GenericKernels, KnownAnswers) {
    for (const vektest::KnownAnswer& a : vektest::kKnownAnswers) {
        const vekCRCOptPoly rec = vek::make_opt_poly(a.poly);
        const auto* p = reinterpret_cast<const uint8_t*>(a.msg);
        const int d = vektest::ref_degree(a.poly);
        ASSERT_EQ(vektest::ref_crc(p, static_cast<std::size_t>(a.len), a.poly, a.init), a.crc);
        for (const Slot& s : slots_of(*table_)) {
            if (!applies(s, a.poly)) continue;
            SCOPED_TRACE(testing::Message() << s.name << " poly 0x" << std::hex << a.poly << " len " << a.len);
            EXPECT_EQ(run(s, p, a.len, a.init, rec), a.crc);
            // Bits of init at and above the degree drop out (degree 32 has none).
            if (d < 32) {
                EXPECT_EQ(run(s, p, a.len, a.init | (0x5A5A5A5Au << d), rec), a.crc);
            }
        }
    }
}

TEST_P(GenericKernels, MatchReferenceAtTheSeams) { check_cases(*table_, seam_cases()); }

TEST_P(GenericKernels, MatchReferenceOnLongRandomMessages) { check_cases(*table_, long_cases()); }

TEST_P(GenericKernels, MatchReferenceAtTheWindowSeams) { check_cases(*table_, window_seam_cases()); }

TEST_P(GenericKernels, MatchReferenceAtEveryOffset) { check_cases(*table_, offset_cases()); }

// The word has zeros above the degree: implied by the reference comparisons,
// shown here on all-ones data where a leak would be visible at once.
TEST_P(GenericKernels, WordHasZerosAboveTheDegree) {
    const std::vector<uint8_t> ones(600, 0xFF);
    for (const vekCRCOptPoly& rec : test_records()) {
        const int d = vektest::ref_degree(rec.poly);
        if (d == 32) continue;
        for (const Slot& s : slots_of(*table_)) {
            if (!applies(s, rec.poly)) continue;
            for (int32_t len : {1, 3, 4, 15, 16, 17, 255, 256, 511, 512, 600})
                ASSERT_EQ(run(s, ones.data(), len, 0xFFFFFFFF, rec) >> d, 0u) << s.name << " len " << len;
        }
    }
}

// No load leaves the caller's bytes: messages of 1..64 bytes and at the seams
// of every vector and pass size up to 1100 flush against an unreadable page on
// either side.
TEST_P(GenericKernels, StayInsideTheBuffer) {
    vektest::GuardedRegion region(4096);
    std::mt19937 rng(3);
    region.fill_read_only(rng);
    std::vector<int32_t> lengths;
    for (int32_t len = 1; len <= 64; ++len) lengths.push_back(len);
    for (int32_t m = 80; m <= 1104; m += 16)
        for (int32_t len : {m - 1, m, m + 1}) lengths.push_back(len);
    const std::vector<Slot> slots = slots_of(*table_);
    for (uint64_t poly : {uint64_t{0x104C11DB7}, uint64_t{0x1864CFB}, kT10Dif, uint64_t{0x107}}) {
        const vekCRCOptPoly rec = vek::make_opt_poly(poly);
        for (int32_t len : lengths) {
            const uint32_t init = static_cast<uint32_t>(rng());
            for (const uint8_t* p : {region.at_end(len), region.at_start(len)}) {
                const uint32_t want = vektest::ref_crc(p, len, poly, init);
                for (const Slot& s : slots) {
                    if (!applies(s, poly)) continue;
                    ASSERT_EQ(run(s, p, len, init, rec), want) << s.name << " len " << len;
                }
            }
        }
    }
}

// A message that starts at one of the 64 first bytes of a page after an
// unreadable one, and one that ends at the last byte before one: the head's
// masked load may not reach into the unreadable page (where it would also
// cost an assist), and nothing may read past the end.
TEST_P(GenericKernels, StayInsideAtAPagesFirstAndLastBytes) {
    vektest::GuardedRegion region(8192);
    std::mt19937 rng(5);
    region.fill_read_only(rng);
    std::vector<int32_t> lengths = {1, 3, 4, 16, 17, 40, 63, 64, 65, 127, 128, 129, 200};
    for (int32_t m = 256; m <= 2048; m += 256)
        for (int32_t d : {-3, -1, 0, 1, 3}) lengths.push_back(m + d);
    const std::vector<Slot> slots = slots_of(*table_);
    for (uint64_t poly : {uint64_t{0x104C11DB7}, kT10Dif, uint64_t{0x1000000AF}}) {
        const vekCRCOptPoly rec = vek::make_opt_poly(poly);
        for (int32_t len : lengths) {
            std::vector<const uint8_t*> starts = {region.at_end(len)};
            for (int32_t off = 0; off < 64; ++off) starts.push_back(region.at_start(len) + off);
            for (const uint8_t* p : starts) {
                const uint32_t init = static_cast<uint32_t>(rng());
                const uint32_t want = vektest::ref_crc(p, len, poly, init);
                for (const Slot& s : slots) {
                    if (!applies(s, poly)) continue;
                    ASSERT_EQ(run(s, p, len, init, rec), want)
                        << s.name << " len " << len << " page offset " << (p - region.at_start(len));
                }
            }
        }
    }
}

// The record kernels read the caller's record and nothing beside it: the
// record flush against an unreadable page on either side, over lengths of
// every path (short messages, one block and the partial step, heads of one to
// four vectors, windows and their merge).
TEST_P(GenericKernels, ReadOnlyTheRecordsBytes) {
    vektest::GuardedRegion region(4096);
    const uint8_t* buf = random_buffer().data();
    std::mt19937 rng(9);
    std::vector<int32_t> lengths;
    for (int32_t len = 1; len <= 40; ++len) lengths.push_back(len);
    for (int32_t m : {64, 128, 192, 256, 512, 768, 1024})
        for (int32_t d : {-1, 0, 1}) lengths.push_back(m + d);
    lengths.push_back(5000);
    const Slot slots[] = {{"crc", table_->crc, -1}, {"crc_narrow", table_->crc_narrow, -1}};
    for (const vekCRCOptPoly& rec : test_records()) {
        region.writable();
        auto* at_end = reinterpret_cast<vekCRCOptPoly*>(region.at_end(sizeof(vekCRCOptPoly)));
        auto* at_start = reinterpret_cast<vekCRCOptPoly*>(region.at_start(sizeof(vekCRCOptPoly)));
        std::memcpy(at_end, &rec, sizeof rec);
        std::memcpy(at_start, &rec, sizeof rec);
        region.read_only();
        for (const vekCRCOptPoly* r : {at_end, at_start}) {
            for (int32_t len : lengths) {
                const uint8_t* p = buf + rng() % kMaxOffset;
                const auto init = static_cast<uint32_t>(rng());
                const uint32_t want = vektest::ref_crc(p, static_cast<std::size_t>(len), rec.poly, init);
                for (const Slot& s : slots)
                    ASSERT_EQ(run(s, p, len, init, *r), want)
                        << s.name << " poly " << std::hex << rec.poly << std::dec << " len " << len;
            }
        }
    }
}

// Every entry of the built-in list, by being listed: its kernels with the
// constants built in give the reference's words and those of the record
// kernels given its record, and so does its window kernel where it has a
// fixed CRC (and no other entry has one).
TEST_P(GenericKernels, BuiltInKernelsEqualTheRecordKernels) {
    const uint8_t* buf = random_buffer().data();
    std::mt19937 rng(8);
    for (int e = 0; e < vek::kBuiltinCount; ++e) {
        const vekCRCOptPoly& rec = crcOptPolyTable[e];
        const uint64_t poly = vek::kModuleBuiltins[e].poly;
        ASSERT_EQ(rec.poly, poly);
        const int d = vektest::ref_degree(poly);
        ASSERT_EQ(vek::kModuleBuiltins[e].width, d);
        const struct {
            CrcFn builtin, generic;
        } pairs[] = {{table_->builtin[e], table_->crc}, {table_->builtin_narrow[e], table_->crc_narrow}};
        for (const auto& pr : pairs) {
            for (int i = 0; i < 100; ++i) {
                const int32_t len = 1 + static_cast<int32_t>(rng() % (i < 70 ? 1100 : 20000));
                const uint8_t* p = buf + rng() % kMaxOffset;
                const auto init = static_cast<uint32_t>(rng());
                uint32_t a = kUntouched, b = kUntouched;
                pr.builtin(p, init, len, d, nullptr, &a);
                pr.generic(p, init, len, d, &rec, &b);
                ASSERT_EQ(a, b) << "entry " << e << " len " << len;
                ASSERT_EQ(a, vektest::ref_crc(p, static_cast<std::size_t>(len), poly, init))
                    << "entry " << e << " len " << len;
            }
        }
        const vek::WindowFn window = table_->window[e];
        ASSERT_EQ(window != nullptr, vek::kModuleBuiltins[e].fixed != vek::FixedCrc::none) << "entry " << e;
        if (window == nullptr) continue;
        for (int i = 0; i < 200; ++i) {
            const int32_t n = 1 + static_cast<int32_t>(rng() % (i < 150 ? 300 : 5000));
            const uint8_t* p = buf + rng() % kMaxOffset;
            const int begin = static_cast<int>(rng() % 8);
            const int end_bits = 1 + static_cast<int>(rng() % 8);  // bits kept in byte n-1
            if (n == 1 && end_bits <= begin) continue;
            const auto first = static_cast<uint8_t>(0xFFu << begin);
            const auto last = static_cast<uint8_t>((1u << end_bits) - 1);
            const int64_t end = 8 * int64_t{n - 1} + end_bits;
            ASSERT_EQ(window(p, n, first, last), vektest::ref_crc_bits(p, begin, end, poly))
                << "entry " << e << " n " << n << " bits " << begin << ".." << end;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTiers, GenericKernels, testing::Range<std::size_t>(0, vek::kTierCount),
                         [](const testing::TestParamInfo<std::size_t>& info) { return vek::kTiers[info.param].name; });

}  // namespace
