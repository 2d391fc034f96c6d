// Generic CRC: the record generator, the front end's checks and routing, and
// every path against the independent reference.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "kernels/records.h"
#include "support/feature_double.h"
#include "support/guarded.h"
#include "support/known_answers.h"
#include "support/record_check.h"
#include "support/paths.h"
#include "support/reference.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

using vektest::PathTest;

const uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
constexpr uint32_t kUntouched = 0xDEADBEEF;
// Polynomials are written with their leading term, so the highest set bit is the degree: bit 32
// here, bit 16 in 0x18BB7.
constexpr uint64_t kCrc32 = 0x104C11DB7;
constexpr uint64_t kT10Dif = 0x18BB7;
constexpr uint64_t kOutside = 0x1000000AF;  // degree 32, not built in

using vektest::kBuiltInPolys;

// Zeroing first gives the result known contents even if the generator fails. The EXPECT does not
// stop the test, so a caller then goes on with an all-zero record.
vekCRCOptPoly record_for(uint64_t poly) {
    vekCRCOptPoly r;
    std::memset(&r, 0, sizeof r);
    EXPECT_EQ(veksGenCRCOptPoly_8u(poly, &r), vekStatusOk) << std::hex << poly;
    return r;
}

// Compares field by field because the generator leaves the tail padding alone: a memcmp of whole
// records could differ in bytes that carry no meaning.
bool same_fields(const vekCRCOptPoly& a, const vekCRCOptPoly& b) {
    return a.poly == b.poly && a.mu == b.mu && std::memcmp(a.k, b.k, sizeof a.k) == 0;
}

// Sets bit d and draws the d bits below it, so the degree is exactly d: for d = 8 the result lies
// in 0x100..0x1FF. Built-in polynomials are drawn again, because the front end ignores a record
// for them and returns no warning without one, which would defeat the tests that use this.
uint64_t random_poly(std::mt19937_64& rng, int d) {
    for (;;) {
        const uint64_t p = (uint64_t{1} << d) | (rng() & ((uint64_t{1} << d) - 1));
        if (!vektest::is_built_in(p)) return p;
    }
}

// ---------------------------------------------------------------------------
// The generator.

TEST(Generic8uGenerator, MatchesTheTableAndThePublishedValues) {
    struct Row {
        uint64_t poly, mu;
        uint32_t k0, k1, k2;
    };
    // The rows stand in the order of vek::crcOptPolyTable, since the loop compares both by the
    // same index. The k values are left-aligned in 32 bits: the low 16 bits are zero for degree
    // 16, the low 8 for degree 24, and none need be for degree 32.
    const Row rows[] = {
        {0x11023, 0x111323677, 0xE4790000, 0x954E0000, 0x572B0000},
        {0x11021, 0x111303471, 0xAA510000, 0xEB230000, 0x10E20000},
        {0x18BB7, 0x1F65A57F8, 0x13680000, 0x2D560000, 0x06DF0000},
        {0x1864CFB, 0x1F845FE24, 0xD9FE8C00, 0xFD7E0C00, 0xC4B14D00},
        {0x1800063, 0x1FFFF83FF, 0x90042100, 0x09000200, 0xA1496B00},
        {0x1B2B117, 0x1C52CDCAD, 0x74809300, 0x13979900, 0x3A08DC00},
        {0x104C11DB7, 0x104D101DF, 0x490D678D, 0xF200AA66, 0x17D3315D},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "entry " << i);
        const vekCRCOptPoly r = record_for(row.poly);
        EXPECT_TRUE(same_fields(r, vek::crcOptPolyTable[i]));
        EXPECT_EQ(r.poly, row.poly);
        EXPECT_EQ(r.mu, row.mu);
        EXPECT_EQ(r.k[0], row.k0);
        EXPECT_EQ(r.k[1], row.k1);
        EXPECT_EQ(r.k[2], row.k2);
        EXPECT_TRUE(same_fields(r, record_for(row.poly)));  // nothing kept between calls
    }
    const vekCRCOptPoly crc32 = record_for(kCrc32);
    EXPECT_EQ(crc32.k[17], 0x18516899u);
    EXPECT_EQ(crc32.k[18], 0xA3DC8551u);

    // The built-in T10-DIF kernels' constants: x^(e_i - 16) mod P in the top
    // 16 bits of each k[i].
    const uint32_t t10[19] = {0x1368, 0x2D56, 0x06DF, 0x6EE3, 0xE7B5, 0xAD18, 0xA497, 0x044C, 0xE658, 0xF7F9,
                              0x80A6, 0x1E16, 0x713C, 0xCEAE, 0xBFD6, 0x9D9D, 0x7CF5, 0xDCCF, 0x4B0B};
    // Index 2 is the entry of 0x18BB7, as in the rows above. The shift restores the left
    // alignment: 0x1368 << 16 is 0x13680000, the k0 of that row.
    for (int i = 0; i < 19; ++i) EXPECT_EQ(vek::crcOptPolyTable[2].k[i], t10[i] << 16) << "k[" << i << "]";
}

TEST(Generic8uGenerator, DegreeEightAndTheBarePower) {
    const vekCRCOptPoly r = record_for(0x107);
    EXPECT_EQ(r.mu, 0x107156A16u);
    EXPECT_EQ(r.k[0], 0x62000000u);
    // Degree 8 leaves 8 significant bits at the top of the word, such as 0x62 in 0x62000000, so
    // the 24 bits below them must be zero.
    for (uint32_t k : r.k) EXPECT_EQ(k & 0xFFFFFFu, 0u);

    const vekCRCOptPoly bare = record_for(0x100);  // x^8: no x^0 term, still accepted
    // mu is the quotient of x^(32+d) by the polynomial, here x^40 / x^8 = x^32, which is bit 32.
    // Higher powers of x leave no remainder modulo x^8, so the k values below are all 0.
    EXPECT_EQ(bare.mu, 0x100000000u);
    for (uint32_t k : bare.k) EXPECT_EQ(k, 0u);
}

// Every field of the built-in records and of records for random polynomials,
// against long division written in the tests, not the library's.
TEST(Generic8uGenerator, AgreesWithLongDivision) {
    std::mt19937_64 rng(42);
    std::vector<uint64_t> polys(std::begin(kBuiltInPolys), std::end(kBuiltInPolys));
    for (int d : {8, 16, 24, 32})
        for (int rep = 0; rep < 4; ++rep) polys.push_back(random_poly(rng, d));
    for (uint64_t poly : polys) {
        const int d = vektest::ref_degree(poly);
        const vekCRCOptPoly r = record_for(poly);
        EXPECT_TRUE(vektest::record_matches_reference(poly, r));
        // The mask covers the bits below the left-aligned value: 0xFFFFFF for d = 8, 0xFFFF for
        // 16, 0xFF for 24. For d = 32 it is 0 and the check holds trivially.
        for (int i = 0; i < 19; ++i) EXPECT_EQ(r.k[i] & ((uint64_t{1} << (32 - d)) - 1), 0u);
    }
}

// The three fields, and not one byte around or after them (the 4 bytes of
// tail padding included).
TEST(Generic8uGenerator, WritesOnlyTheThreeFields) {
    constexpr std::size_t kFieldBytes = offsetof(vekCRCOptPoly, k) + sizeof(uint32_t) * 19;
    // The record sits at offset 16 of an 8-aligned buffer, which keeps it aligned and leaves 16
    // marker bytes on either side.
    alignas(8) unsigned char buf[16 + sizeof(vekCRCOptPoly) + 16];
    std::memset(buf, 0xA5, sizeof buf);
    auto* rec = reinterpret_cast<vekCRCOptPoly*>(buf + 16);
    ASSERT_EQ(veksGenCRCOptPoly_8u(kOutside, rec), vekStatusOk);
    EXPECT_TRUE(same_fields(*rec, record_for(kOutside)));
    for (std::size_t i = 0; i < sizeof buf; ++i) {
        const bool field = i >= 16 && i < 16 + kFieldBytes;
        // Bytes inside the fields may hold any value, 0xA5 included, so only those outside are
        // tested. The field contents were compared with a separately made record just above.
        EXPECT_TRUE(field || buf[i] == 0xA5) << "byte " << i;
    }
}

TEST(Generic8uGenerator, RejectsBadDegreesAndWritesNothing) {
    // The highest set bits give degrees 4, 7, 12, 33, 40 and 63, plus the constant 1 (degree 0)
    // and zero, which has no degree. The shifted value is 0x3FFFFFE00, of degree 33, just above
    // the largest accepted degree.
    const uint64_t bad[] = {0, 0x1, 0x1F, 0xFF, 0x1000, 0x1FFFFFF00ull << 1, uint64_t{1} << 33,
                            kCrc32 | (uint64_t{1} << 40), 0x8000000000000000ull};
    for (uint64_t poly : bad) {
        SCOPED_TRACE(testing::Message() << std::hex << poly);
        vekCRCOptPoly r;
        std::memset(&r, 0x5A, sizeof r);
        vekCRCOptPoly before;
        // Copied with memcpy, not by assignment, so that the padding bytes are carried over too
        // and the memcmp below can cover the whole record.
        std::memcpy(&before, &r, sizeof r);
        EXPECT_EQ(veksGenCRCOptPoly_8u(poly, &r), vekStatusBadPolyDegree);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
        EXPECT_EQ(veksGenCRCOptPoly_8u(poly, nullptr), vekStatusNullPointer);  // the pointer first
    }
    EXPECT_EQ(veksGenCRCOptPoly_8u(kCrc32, nullptr), vekStatusNullPointer);
    EXPECT_EQ(veksGenCRCOptPoly_8u(0x1000, nullptr), vekStatusNullPointer);  // degree 12
}

// ---------------------------------------------------------------------------
// The front end: checks, statuses, the feature query.

class Generic8uStatus : public testing::Test {
protected:
    // Forced feature answers are shared by the process. Clearing them before and after keeps them
    // from reaching another test, even when this one ends early on a failure.
    void SetUp() override { vektest::reset_answers(); }
    void TearDown() override { vektest::reset_answers(); }
};

TEST_F(Generic8uStatus, ErrorsInOrderWriteNothing) {
    const vekCRCOptPoly crc32 = record_for(kCrc32);
    const vekCRCOptPoly outside = record_for(kOutside);
    vekCRCOptPoly flipped = outside;
    flipped.poly ^= uint64_t{1} << 63;  // every bit of poly counts
    // Gets poly 0x1F further down, equal to the argument passed with it. The record then matches
    // its polynomial, so only a check of the degree itself can reject the call.
    vekCRCOptPoly bad_with_own_poly = outside;

    struct Case {
        const char* what;
        const uint8_t* src;
        int32_t len;
        uint64_t poly;
        const vekCRCOptPoly* rec;
        bool null_out;
        vekStatus status;
        // Null pointers and bad lengths are rejected before the query, hence 0. The bad-degree and
        // mismatch cases expect 1: the query has been made by the time those errors are returned.
        uint64_t queries;  // vekCpuVpclmul queries made
    };
    const uint8_t* d = kDigits;
    std::vector<Case> cases = {
        {"null pSrc, len 0", nullptr, 0, kCrc32, nullptr, false, vekStatusNullPointer, 0},
        {"null pSrc, bad poly", nullptr, 9, 0x1F, nullptr, false, vekStatusNullPointer, 0},
        {"null pCRC, len 0", d, 0, kCrc32, nullptr, true, vekStatusNullPointer, 0},
        {"len 0", d, 0, kCrc32, nullptr, false, vekStatusBadLength, 0},
        {"len -1, bad poly", d, -1, 0, nullptr, false, vekStatusBadLength, 0},
        {"len INT32_MIN", d, INT32_MIN, kOutside, &outside, false, vekStatusBadLength, 0},
        {"record of another poly", d, 9, kOutside, &crc32, false, vekStatusPolyMismatch, 1},
        {"record poly differs in bit 63", d, 9, kOutside, &flipped, false, vekStatusPolyMismatch, 1},
    };
    // Two of these are built-in polynomials with one extra high bit. A lookup that kept only the
    // low 33 bits would take them for 0x104C11DB7 and 0x11021 and compute a CRC instead of
    // failing.
    const uint64_t bad_polys[] = {0, 0x1F, 0xFF, 0x1000, uint64_t{1} << 33, kCrc32 | (uint64_t{1} << 33),
                                  0x11021 | (uint64_t{1} << 63), 0x8000000000000000ull};
    for (uint64_t p : bad_polys) {
        cases.push_back({"bad degree, no record", d, 9, p, nullptr, false, vekStatusBadPolyDegree, 1});
        // The record belongs to another polynomial, so both errors apply; expecting the degree
        // status pins the degree check ahead of the record comparison.
        cases.push_back({"bad degree, record", d, 9, p, &crc32, false, vekStatusBadPolyDegree, 1});
    }
    bad_with_own_poly.poly = 0x1F;
    cases.push_back({"bad degree, record naming it", d, 9, 0x1F, &bad_with_own_poly, false,
                     vekStatusBadPolyDegree, 1});

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " poly " << std::hex << c.poly);
        vektest::reset_counts();
        uint32_t out = kUntouched;
        EXPECT_EQ(veksCRC_8u(c.src, c.len, c.poly, c.rec, 0xFFFFFFFF, c.null_out ? nullptr : &out), c.status);
        EXPECT_EQ(out, kUntouched);
        EXPECT_EQ(vektest::query_count(vekCpuVpclmul), c.queries);
        EXPECT_EQ(vektest::query_count(vekCpuClmul), 0u);
    }
}

// One vekCpuVpclmul query on every route, never vekCpuClmul, whatever it answers.
TEST_F(Generic8uStatus, OneFeatureQueryOnEveryRoute) {
    const vekCRCOptPoly outside = record_for(kOutside);
    const vekCRCOptPoly crc32 = record_for(kCrc32);
    struct Route {
        uint64_t poly;
        const vekCRCOptPoly* rec;
        vekStatus status;
    };
    // Built-in polynomials succeed without a record and with one for another polynomial. The
    // others need a matching record for vekStatusOk, and without one return the warning.
    const Route routes[] = {
        {kT10Dif, nullptr, vekStatusOk},     {kT10Dif, &outside, vekStatusOk},
        {kCrc32, nullptr, vekStatusOk},      {0x11021, &crc32, vekStatusOk},
        {kOutside, &outside, vekStatusOk},   {kOutside, nullptr, vekStatusNoOptPolyWarning},
        {0x107, nullptr, vekStatusNoOptPolyWarning},
    };
    for (vektest::Answer a : {vektest::Answer::yes, vektest::Answer::no, vektest::Answer::real}) {
        vektest::set_answer(vekCpuVpclmul, a);
        for (const Route& r : routes) {
            vektest::reset_counts();
            uint32_t out = kUntouched;
            EXPECT_EQ(veksCRC_8u(kDigits, 9, r.poly, r.rec, 0, &out), r.status) << std::hex << r.poly;
            // Checked for the warning routes as well: unlike the error statuses, the warning comes
            // with a correct CRC.
            EXPECT_EQ(out, vektest::ref_crc(kDigits, 9, r.poly, 0));
            EXPECT_EQ(vektest::query_count(vekCpuVpclmul), 1u);
            EXPECT_EQ(vektest::query_count(vekCpuClmul), 0u);
        }
    }
}

// ---------------------------------------------------------------------------
// Every build, with the 512-bit feature reported and not.

class Generic8uPaths : public PathTest {};

// The shared known answers without a record (a built-in polynomial's
// constants, else the bit-serial route and its warning) and with one; then
// the bits of init at and above the degree, which drop out on every path.
TEST_P(Generic8uPaths, KnownAnswers) {
    for (const vektest::KnownAnswer& a : vektest::kKnownAnswers) {
        SCOPED_TRACE(testing::Message() << std::hex << "poly " << a.poly << " init " << a.init << " len " << a.len);
        const auto* msg = reinterpret_cast<const uint8_t*>(a.msg);
        const vekCRCOptPoly rec = record_for(a.poly);
        uint32_t out = kUntouched;
        EXPECT_EQ(veksCRC_8u(msg, a.len, a.poly, nullptr, a.init, &out),
                  vektest::is_built_in(a.poly) ? vekStatusOk : vekStatusNoOptPolyWarning);
        EXPECT_EQ(out, a.crc);
        // Put back to the marker so that the second call cannot pass on the word the first one
        // left.
        out = kUntouched;
        EXPECT_EQ(veksCRC_8u(msg, a.len, a.poly, &rec, a.init, &out), vekStatusOk);
        EXPECT_EQ(out, a.crc);
    }
    const uint8_t one[1] = {1};
    const vekCRCOptPoly r107 = record_for(0x107);
    struct Row {
        const uint8_t* msg;
        int32_t len;
        uint64_t poly;
        uint32_t init;
        const vekCRCOptPoly* rec;
        vekStatus status;
        uint32_t crc;
    };
    // Each init has bits at or above the degree. For 0x107, 0x1FF reduces to 0xFF, so the byte 1
    // gives 0xFF ^ 0x01 = 0xFE, whose CRC is 0xF4. For degree 16, 0x1234FFFF acts as 0xFFFF and
    // 0xFFFF0000 as 0.
    const Row rows[] = {
        {one, 1, 0x107, 0x1FF, nullptr, vekStatusNoOptPolyWarning, 0xF4},
        {one, 1, 0x107, 0x1FF, &r107, vekStatusOk, 0xF4},
        {kDigits, 9, 0x11021, 0x1234FFFF, nullptr, vekStatusOk, 0x29B1},
        {kDigits, 9, kT10Dif, 0xFFFF0000, nullptr, vekStatusOk, 0xD0DB},
    };
    for (const Row& r : rows) {
        uint32_t out = kUntouched;
        EXPECT_EQ(veksCRC_8u(r.msg, r.len, r.poly, r.rec, r.init, &out), r.status) << std::hex << r.poly;
        EXPECT_EQ(out, r.crc) << std::hex << r.poly << " init " << r.init;
    }
}

// Lengths at every seam of the kernels (tiny/short/one block/partial step,
// one lane, eight lanes, two and four 512-bit accumulators) with random
// contents, offsets and full 32-bit init values, for every built-in polynomial,
// caller records of each degree, and the bit-serial route.
TEST_P(Generic8uPaths, MatchesReferenceAtTheSeams) {
    std::vector<int> lengths;
    for (int n = 1; n <= 48; ++n) lengths.push_back(n);
    for (int n : {63, 64, 65, 127, 128, 129, 255, 256, 257, 383, 384, 385, 511, 512, 513, 767, 768, 769, 1023, 1024,
                  1025, 1279, 2047, 2048, 2049, 3001})
        lengths.push_back(n);

    std::mt19937_64 rng(2026);
    // Room for the longest length, 3001, at the largest offset, 63.
    std::vector<uint8_t> buf(3001 + 64);
    for (auto& b : buf) b = static_cast<uint8_t>(rng());

    struct Poly {
        uint64_t poly;
        vekCRCOptPoly rec;
        // When false, a null pointer is passed rather than the empty record, whose poly of 0 would
        // match no polynomial in the list.
        bool with_record;
        vekStatus status;
    };
    std::vector<Poly> polys;
    for (uint64_t p : kBuiltInPolys) polys.push_back({p, {}, false, vekStatusOk});
    for (int d : {8, 16, 24, 32}) {
        const uint64_t p = random_poly(rng, d);
        // The record is stored by value next to its polynomial. Its address is taken only in the
        // loop below, after the vector has stopped growing.
        polys.push_back({p, record_for(p), true, vekStatusOk});
    }
    polys.push_back({0x100, record_for(0x100), true, vekStatusOk});  // x^8 alone: every CRC is 0
    polys.push_back({kOutside, record_for(kOutside), true, vekStatusOk});
    polys.push_back({random_poly(rng, 24), {}, false, vekStatusNoOptPolyWarning});  // bit-serial

    for (const Poly& p : polys) {
        for (int len : lengths) {
            const std::size_t off = rng() % 64;
            const uint32_t init = static_cast<uint32_t>(rng());
            // The CRC goes to the middle word by one 32-bit store: its
            // neighbours keep their value.
            uint32_t out[3] = {kUntouched, kUntouched, kUntouched};
            ASSERT_EQ(veksCRC_8u(buf.data() + off, len, p.poly, p.with_record ? &p.rec : nullptr, init, &out[1]),
                      p.status)
                << std::hex << p.poly << std::dec << " len " << len;
            ASSERT_EQ(out[1], vektest::ref_crc(buf.data() + off, len, p.poly, init))
                << std::hex << p.poly << " init " << init << std::dec << " len " << len;
            ASSERT_EQ(out[0], kUntouched);
            ASSERT_EQ(out[2], kUntouched);
        }
    }
}

// Built-in polynomials never touch pOptPoly: pointing it at an unreadable page
// or at another polynomial's record changes nothing.
TEST_P(Generic8uPaths, BuiltInPolynomialsIgnoreTheRecord) {
    vektest::GuardedRegion region(4096);
    // With length 0 this is the address where the readable bytes end, so reading even the record's
    // first field would fault.
    const auto* unreadable = reinterpret_cast<const vekCRCOptPoly*>(region.at_end(0));
    const vekCRCOptPoly other = record_for(kOutside);
    for (uint64_t poly : kBuiltInPolys) {
        // The unreadable pointer catches a read of the record; the second one, readable but made
        // for another polynomial, would bring out a mismatch status if it were compared.
        for (const vekCRCOptPoly* rec : {unreadable, &other}) {
            uint32_t out = kUntouched;
            EXPECT_EQ(veksCRC_8u(kDigits, 9, poly, rec, 0, &out), vekStatusOk) << std::hex << poly;
            EXPECT_EQ(out, vektest::ref_crc(kDigits, 9, poly, 0)) << std::hex << poly;
        }
    }
}

// Messages flush against an unreadable page on either side: no path reads a
// byte outside the caller's.
TEST_P(Generic8uPaths, StaysInsideTheBuffer) {
    vektest::GuardedRegion region(4096);
    std::mt19937 rng(5);
    region.fill_read_only(rng);
    const vekCRCOptPoly rec = record_for(0x1A2B3C4D5);
    struct Poly {
        uint64_t poly;
        const vekCRCOptPoly* rec;
    };
    // Covers built-in constants at degrees 32 and 16 and a caller's record at degree 32. A record
    // is passed only for the last, where vekStatusOk depends on it.
    const Poly polys[] = {{kCrc32, nullptr}, {kT10Dif, nullptr}, {0x1A2B3C4D5, &rec}};
    std::vector<int> lengths;
    for (int n = 1; n <= 40; ++n) lengths.push_back(n);
    for (int n : {255, 256, 257, 511, 512, 767, 1024}) lengths.push_back(n);
    for (const Poly& p : polys) {
        for (int len : lengths) {
            const uint32_t init = static_cast<uint32_t>(rng());
            for (const uint8_t* src : {region.at_end(len), region.at_start(len)}) {
                uint32_t out = kUntouched;
                ASSERT_EQ(veksCRC_8u(src, len, p.poly, p.rec, init, &out), vekStatusOk);
                ASSERT_EQ(out, vektest::ref_crc(src, len, p.poly, init)) << std::hex << p.poly << " len " << len;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllPaths, Generic8uPaths, testing::ValuesIn(vektest::all_paths()), vektest::path_name);

// ---------------------------------------------------------------------------
// One record, one table, many threads at once.

TEST(Generic8uThreads, SharedRecordsGiveTheReference) {
    std::mt19937_64 rng(77);
    const uint64_t poly = random_poly(rng, 24);
    // Used by the threads at the same time without a lock, which holds only as long as the library
    // does not write to a caller's record.
    const vekCRCOptPoly shared = record_for(poly);
    struct Job {
        std::vector<uint8_t> msg;
        uint64_t poly;
        const vekCRCOptPoly* rec;
        uint32_t init, want;
    };
    std::vector<Job> jobs;
    for (int i = 0; i < 48; ++i) {
        const std::size_t len = 1 + rng() % 1200;
        std::vector<uint8_t> msg(len);
        for (auto& b : msg) b = static_cast<uint8_t>(rng());
        const uint64_t p = (i % 3 == 0) ? poly : (i % 3 == 1) ? kCrc32 : kT10Dif;
        const uint32_t init = static_cast<uint32_t>(rng());
        // The expected CRCs are worked out before the threads start, so the workers only read the
        // job list.
        const uint32_t want = vektest::ref_crc(msg.data(), len, p, init);
        // The random polynomial has degree 24 and the two built-in ones 32 and 16, so the
        // comparison holds just for the jobs with i % 3 == 0, and only those carry the shared
        // record.
        jobs.push_back({std::move(msg), p, p == poly ? &shared : nullptr, init, want});
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and outlives them, since they are joined before the test returns.
        threads.emplace_back([&, t] {
            for (int rep = 0; rep < 20; ++rep) {
                for (std::size_t i = 0; i < jobs.size(); ++i) {
                    // Thread t starts 7t jobs further on and wraps at 48. As 7 % 3 is 1, threads
                    // 0, 1 and 2 at the same step work on three different polynomials: at i = 0
                    // they take jobs 0, 7 and 14.
                    const Job& j = jobs[(i + static_cast<std::size_t>(t) * 7) % jobs.size()];
                    uint32_t out = kUntouched;
                    const vekStatus st =
                        veksCRC_8u(j.msg.data(), static_cast<int32_t>(j.msg.size()), j.poly, j.rec, j.init, &out);
                    // Workers only count failures, a warning status included, in the atomic
                    // counter. The one assertion on it runs in the main thread after the joins.
                    if (st != vekStatusOk || out != j.want) ++wrong;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
