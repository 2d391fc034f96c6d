// The companion library against the bit-serial reference of reference.h:
// every width 3..64, both bit orders, refin != refout, random polynomials,
// inits and xorouts; every path (one-shot, streaming, combine, bit windows,
// batch) on every tier this processor runs, with guard pages on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "any/dispatch.h"
#include "any/model.h"
#include "companion/reference.h"
#include "dispatch/tiers.h"
#include "platform/host_tiers.h"
#include "support/guarded.h"
#include "vekany.h"

namespace {

using vektest::Model;
using vektest::RefCrc;

const uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

vekaModel make(const Model& m) {
    vekaModel r;
    EXPECT_EQ(vekaGenModel_8u(m.width, m.poly, m.init, m.refin, m.refout, m.xorout, &r), vekStatusOk);
    return r;
}

// Per width and each of the four (refin, refout) pairs, `per` random models;
// the polynomial has its x^0 term in most, not in all.
std::vector<Model> random_models(int per, uint32_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<Model> out;
    for (int w = 3; w <= 64; ++w)
        for (int order = 0; order < 4; ++order)
            for (int i = 0; i < per; ++i) {
                const uint64_t mask = vektest::mask_of(w);
                uint64_t poly = rng() & mask;
                if (rng() % 8 != 0) poly |= 1;
                out.push_back(Model{w, poly, rng() & mask, (order & 1) != 0, (order & 2) != 0, rng() & mask});
            }
    return out;
}

std::vector<uint8_t> random_bytes(std::size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

std::string describe(const Model& m) {
    char s[160];
    std::snprintf(s, sizeof s, "width=%d poly=0x%llx init=0x%llx refin=%d refout=%d xorout=0x%llx", m.width,
                  static_cast<unsigned long long>(m.poly), static_cast<unsigned long long>(m.init), m.refin,
                  m.refout, static_cast<unsigned long long>(m.xorout));
    return s;
}

uint64_t crc_of(const vekaModel& r, const uint8_t* p, int64_t n) {
    uint64_t out = ~uint64_t{0};
    EXPECT_EQ(vekaCRC_8u(p, n, &r, &out), vekStatusOk);
    return out;
}

// ---------------------------------------------------------------------------
// The catalogue.

TEST(CompanionCatalogue, EveryNameGivesItsCheckAndResidue) {
    int32_t count = 0;
    ASSERT_EQ(vekaGetCatalogueCount(&count), vekStatusOk);
    // 112 models of the catalogue with 186 names, and the six of 3GPP.
    ASSERT_EQ(count, 186 + 6);
    std::vector<std::string> primaries;
    for (int32_t i = 0; i < count; ++i) {
        vekaCatalogueEntry e;
        ASSERT_EQ(vekaGetCatalogue(i, &e), vekStatusOk);
        const Model m{e.width, e.poly, e.init, e.refin != 0, e.refout != 0, e.xorout};
        SCOPED_TRACE(std::string(e.name) + " " + describe(m));
        EXPECT_EQ(vektest::ref_crc(m, kCheck, 9), e.check);
        EXPECT_EQ(vektest::ref_residue(m), e.residue);
        vekaModel r;
        ASSERT_EQ(vekaGenModelByName_8u(e.name, &r), vekStatusOk);
        EXPECT_EQ(crc_of(r, kCheck, 9), e.check);
        // The same record from the parameters.
        const vekaModel p = make(m);
        EXPECT_EQ(std::memcmp(&p, &r, sizeof r), 0);
        // Names are matched with ASCII case ignored.
        std::string lower = e.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_EQ(vekaGenModelByName_8u(lower.c_str(), &r), vekStatusOk);
        EXPECT_EQ(std::memcmp(&p, &r, sizeof r), 0);
        if (std::find(primaries.begin(), primaries.end(), e.primary) == primaries.end())
            primaries.push_back(e.primary);
    }
    EXPECT_EQ(primaries.size(), 112u + 6u);
    vekaCatalogueEntry e;
    EXPECT_EQ(vekaGetCatalogue(count, &e), vekStatusUnknownName);
    EXPECT_EQ(vekaGetCatalogue(-1, &e), vekStatusUnknownName);
}

TEST(CompanionCatalogue, WellKnownNames) {
    struct Row {
        const char* name;
        uint64_t check;
    };
    const Row rows[] = {
        {"CRC-32/ISO-HDLC", 0xcbf43926},       {"crc-32", 0xcbf43926},          {"PKZIP", 0xcbf43926},
        {"CRC-32C", 0xe3069283},               {"CRC-32/NVME", 0xe3069283},     {"CRC-32/MPEG-2", 0x0376e6e7},
        {"CRC-64/XZ", 0x995dc9bbdf1939fa},     {"CRC-64/NVME", 0xae8b14860a799888},
        {"CRC-64/REDIS", 0xe9c6d914c4b8d9ca},  {"CRC-16/ARC", 0xbb3d},           {"MODBUS", 0x4b37},
        {"CRC-16/KERMIT", 0x2189},             {"CRC-16/T10-DIF", 0xd0db},      {"gCRC24A", 0xcde703},
        {"gcrc24c", 0xf48279},                 {"gCRC16", 0x31c3},              {"gCRC11", 0x5ca},
        {"gCRC6", 0x15},                       {"CRC-3/GSM", 0x4},              {"CRC-82/DARC", 0},
        {"CRC-32/", 0},                        {"", 0},                         {"CRC-32/ISO-HDLCX", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vekaModel r;
        std::memset(&r, 0x5A, sizeof r);
        const vekStatus st = vekaGenModelByName_8u(row.name, &r);
        if (row.check == 0) {
            EXPECT_EQ(st, vekStatusUnknownName);
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r)[0], 0x5A);  // nothing written
            continue;
        }
        ASSERT_EQ(st, vekStatusOk);
        EXPECT_EQ(crc_of(r, kCheck, 9), row.check);
    }
}

// ---------------------------------------------------------------------------
// Arguments.

TEST(CompanionArguments, StatusesAndNothingWrittenOnError) {
    vekaModel r, untouched;
    std::memset(&untouched, 0x33, sizeof untouched);
    struct Gen {
        int32_t width;
        uint64_t poly, init, xorout;
        vekStatus expect;
    };
    const Gen gens[] = {
        {2, 1, 0, 0, vekStatusBadWidth},         {65, 1, 0, 0, vekStatusBadWidth},
        {0, 1, 0, 0, vekStatusBadWidth},         {-3, 1, 0, 0, vekStatusBadWidth},
        {8, 0x107, 0, 0, vekStatusValueTooWide}, {8, 0x07, 0x100, 0, vekStatusValueTooWide},
        {8, 0x07, 0, 0x1FF, vekStatusValueTooWide}, {3, 0x8, 0, 0, vekStatusValueTooWide},
        {63, uint64_t{1} << 63, 0, 0, vekStatusValueTooWide},
        {64, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, vekStatusOk}, {3, 0, 0, 0, vekStatusOk},
    };
    for (const Gen& g : gens) {
        r = untouched;
        EXPECT_EQ(vekaGenModel_8u(g.width, g.poly, g.init, 0, 0, g.xorout, &r), g.expect) << g.width;
        if (g.expect != vekStatusOk) {
            EXPECT_EQ(std::memcmp(&r, &untouched, sizeof r), 0);
        }
    }
    EXPECT_EQ(vekaGenModel_8u(2, 1, 0, 0, 0, 0, nullptr), vekStatusNullPointer);  // pointers first
    EXPECT_EQ(vekaGenModelByName_8u(nullptr, &r), vekStatusNullPointer);
    EXPECT_EQ(vekaGenModelByName_8u("CRC-32", nullptr), vekStatusNullPointer);

    ASSERT_EQ(vekaGenModelByName_8u("CRC-32", &r), vekStatusOk);
    const uint8_t byte = 0;
    uint64_t out = 77;
    EXPECT_EQ(vekaCRC_8u(nullptr, 0, &r, &out), vekStatusNullPointer);
    EXPECT_EQ(vekaCRC_8u(&byte, 1, nullptr, &out), vekStatusNullPointer);
    EXPECT_EQ(vekaCRC_8u(&byte, 1, &r, nullptr), vekStatusNullPointer);
    EXPECT_EQ(vekaCRC_8u(&byte, -1, &r, &out), vekStatusBadLength);
    EXPECT_EQ(vekaCRC_1u(&byte, 0, -1, &r, &out), vekStatusBadLength);
    EXPECT_EQ(vekaCRC_1u(&byte, -1, 1, &r, &out), vekStatusBadBitOffset);
    EXPECT_EQ(vekaCRC_1u(&byte, INT64_MAX, 1, &r, &out), vekStatusBadBitOffset);
    EXPECT_EQ(vekaCRCCombine(1, 2, -1, &r, &out), vekStatusBadLength);
    EXPECT_EQ(vekaCRCBatch_8u(&byte, 0, 1, -1, &r, &out), vekStatusBadLength);
    EXPECT_EQ(vekaCRCBatch_8u(&byte, 0, -1, 1, &r, &out), vekStatusBadLength);
    const uint8_t* ptrs[2] = {&byte, nullptr};
    const int64_t lens[2] = {1, 1};
    uint64_t outs[2] = {5, 5};
    EXPECT_EQ(vekaCRCList_8u(ptrs, lens, 2, &r, outs), vekStatusNullPointer);
    ptrs[1] = &byte;
    const int64_t bad_lens[2] = {1, -1};
    EXPECT_EQ(vekaCRCList_8u(ptrs, bad_lens, 2, &r, outs), vekStatusBadLength);
    EXPECT_EQ(outs[0], 5u);
    EXPECT_EQ(out, 77u);
    // A record no generator made is refused, not read.
    vekaModel junk = untouched;
    EXPECT_EQ(vekaCRC_8u(&byte, 1, &junk, &out), vekStatusBadWidth);
    // A width above 32 with the path of the MSB-first models of up to 32
    // bits, or a path another model takes.
    vekaModel wide = make(Model{40, 0x4820009, 0, false, false, 0});
    wide.path = vek::any::kPathMsb32;
    EXPECT_EQ(vekaCRC_8u(&byte, 1, &wide, &out), vekStatusBadWidth);
    vekaModel narrow = make(Model{16, 0x1021, 0, false, false, 0});
    narrow.path = vek::any::kPathFold64Msb;
    EXPECT_EQ(vekaCRC_8u(&byte, 1, &narrow, &out), vekStatusBadWidth);
    // A record of another layout, a path code no model has, a bit order
    // neither 0 nor 1.
    for (int field = 0; field < 3; ++field) {
        vekaModel odd = make(Model{32, 0x04C11DB7, 0, true, true, 0});
        if (field == 0) odd.layout = VEKA_MODEL_LAYOUT - 1;
        if (field == 1) odd.path = vek::any::kPathKindMask;
        if (field == 2) odd.refout = 2;
        EXPECT_EQ(vekaCRC_8u(&byte, 1, &odd, &out), vekStatusBadWidth) << field;
        vekaState st{&odd, 0};
        EXPECT_EQ(vekaCRCUpdate_8u(&byte, 1, &st), vekStatusBadWidth) << field;
    }
    vekaState s{};
    EXPECT_EQ(vekaCRCStart(&junk, &s), vekStatusBadWidth);
    EXPECT_EQ(vekaCRCUpdate_8u(&byte, 1, &s), vekStatusNullPointer);  // never started
    EXPECT_EQ(out, 77u);
    // Empty messages: the CRC of no bytes.
    EXPECT_EQ(vekaCRC_8u(&byte, 0, &r, &out), vekStatusOk);
    EXPECT_EQ(out, 0u);  // CRC-32 of nothing
    EXPECT_EQ(vekaCRCBatch_8u(&byte, 0, 1, 0, &r, nullptr), vekStatusNullPointer);
    EXPECT_EQ(vekaCRCBatch_8u(&byte, 0, 1, 0, &r, outs), vekStatusOk);
}

// ---------------------------------------------------------------------------
// The record's constants, each against the reference's long division.

TEST(CompanionRecord, ConstantsEqualTheirDefinitions) {
    for (const Model& m : random_models(1, 5)) {
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        const int w = m.width, s = 64 - w;
        // x^e mod G = (x^(e - s) mod P) * x^s for G = P * x^s.
        const auto frame = [&](std::size_t e) { return vektest::xpow_mod_ref(e - s, m) << s; };
        for (int j = 0; j < 9; ++j) {
            const std::size_t d = j < 8 ? 128 * (j + 1) : 2048;
            if (!m.refin) {
                EXPECT_EQ(r.fold[2 * j], frame(d + 64)) << j;
                EXPECT_EQ(r.fold[2 * j + 1], frame(d)) << j;
            } else {
                EXPECT_EQ(r.fold[2 * j], vektest::reflect_bits(frame(d + 63), 64)) << j;
                EXPECT_EQ(r.fold[2 * j + 1], vektest::reflect_bits(frame(d - 1), 64)) << j;
            }
        }
        // floor(x^128 / G) = floor(x^(64 + w) / P).
        vektest::Poly q, rem;
        vektest::divide_xe(64 + w, vektest::full_poly(m), w, q, rem);
        const uint64_t mu = vektest::low64(q), g = m.poly << s;
        EXPECT_TRUE(q[64]);
        EXPECT_EQ(r.barrett[0], m.refin ? vektest::reflect_bits(mu, 64) : mu);
        EXPECT_EQ(r.barrett[1], m.refin ? vektest::reflect_bits(g, 64) : g);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(r.x8n[k], vektest::xpow_mod_ref(std::size_t{8} << k, m)) << k;
        // Beyond 2^8 bytes the exponents are out of the division's reach:
        // each entry is the square of the one before.
        for (int k = 9; k < 63; ++k) EXPECT_EQ(r.x8n[k], vek::any::mul_mod(r.x8n[k - 1], r.x8n[k - 1], m.poly, w));
        // The module's record for the MSB-first models of up to 32 bits.
        vekCRCOptPoly opt{};
        if (!m.refin && w <= 32) {
            const uint64_t full = (uint64_t{1} << w) | m.poly;
            opt.poly = full;
            opt.mu = vektest::low64([&] {
                vektest::Poly qq, rr;
                vektest::divide_xe(32 + w, vektest::full_poly(m), w, qq, rr);
                return qq;
            }());
            static const uint32_t kExp[19] = {64,  96,  160, 224, 288, 352, 416,  480,  544, 608,
                                              672, 736, 800, 864, 928, 992, 1056, 2016, 2080};
            for (int i = 0; i < 19; ++i)
                opt.k[i] = static_cast<uint32_t>(vektest::xpow_mod_ref(kExp[i] - (32 - w), m) << (32 - w));
            EXPECT_EQ(r.path & vek::any::kPathKindMask, vek::any::kPathMsb32);
        } else {
            EXPECT_EQ(r.path & vek::any::kPathKindMask, m.refin ? vek::any::kPathFold64Refl : vek::any::kPathFold64Msb);
        }
        EXPECT_EQ((r.path & vek::any::kPathSwap) != 0, m.refin != m.refout);
        EXPECT_EQ(r.layout, VEKA_MODEL_LAYOUT);
        EXPECT_EQ(r.start, m.refin ? vektest::reflect_bits(m.init, w) : m.init);
        EXPECT_EQ(std::memcmp(&r.opt, &opt, sizeof opt), 0);
        // The tables: byte b through 8 (k + 1) bits of the reference register.
        for (int k = 0; k < 16; ++k)
            for (int b = 0; b < 256; b += 17) {
                Model z = m;
                z.xorout = 0;
                z.refout = m.refin;  // the register in the input's order
                uint8_t msg[16] = {};
                msg[0] = static_cast<uint8_t>(b);
                // Register from zero after b then k zero bytes, in the table's frame.
                z.init = 0;
                const uint64_t reg = vektest::ref_crc(z, msg, static_cast<std::size_t>(k) + 1);
                EXPECT_EQ(r.table[k][b], m.refin ? reg : reg << s) << k << " " << b;
            }
    }
}

// ---------------------------------------------------------------------------
// Every path on every tier.

class CompanionTier : public testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        const vek::Tier& tier = vek::kTiers[GetParam()];
        if (!vek::runs_on(tier, vek::feature_bits(vekcore::probe_cpu())))
            GTEST_SKIP() << "the " << tier.name << " tier cannot run on this processor";
        ASSERT_TRUE(vek::any::any_force_tier_for_testing(GetParam()));
        ASSERT_STREQ(vek::any::any_tier_name(), tier.name);
    }
    void TearDown() override { vek::any::any_reset_tier_for_testing(); }
};

constexpr std::size_t kAllLen = 1100;

// Every length 0..1100, the message flush against the unreadable page after
// it and, as the prefix of one buffer, right after the one before it.
TEST_P(CompanionTier, EveryLengthAgainstTheReference) {
    vektest::GuardedRegion region(kAllLen);
    std::mt19937 rng(21);
    region.fill_read_only(rng);
    const uint8_t* start = region.at_start(kAllLen);
    for (const Model& m : random_models(1, 31 + static_cast<uint32_t>(GetParam()))) {
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        RefCrc prefix(m);
        for (std::size_t n = 0; n <= kAllLen; ++n) {
            ASSERT_EQ(crc_of(r, start, static_cast<int64_t>(n)), prefix.value()) << "prefix " << n;
            if (n < kAllLen) prefix.byte(start[n]);
        }
        for (std::size_t n = 0; n <= kAllLen; n += (n < 300 ? 1 : 13)) {
            const uint8_t* p = region.at_end(n);
            ASSERT_EQ(crc_of(r, p, static_cast<int64_t>(n)), vektest::ref_crc(m, p, n)) << "at end " << n;
        }
    }
}

// Random lengths to 70 000 at random offsets.
TEST_P(CompanionTier, LongMessages) {
    const std::size_t kMax = 70000;
    const std::vector<uint8_t> buf = random_bytes(kMax + 64, 41);
    std::mt19937 rng(43);
    for (const Model& m : random_models(1, 47)) {
        if (rng() % 4 != 0) continue;  // a quarter of the models: the reference runs 70 000 bytes each
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        const std::size_t off = rng() % 64;
        std::vector<std::size_t> lens = {kMax};
        for (int i = 0; i < 6; ++i) lens.push_back(rng() % kMax);
        std::sort(lens.begin(), lens.end());
        RefCrc ref(m);
        std::size_t done = 0;
        for (std::size_t n : lens) {
            ref.bytes(buf.data() + off + done, n - done);
            done = n;
            ASSERT_EQ(crc_of(r, buf.data() + off, static_cast<int64_t>(n)), ref.value()) << n;
        }
    }
}

// Streaming: every split of short messages, random splits (empty pieces
// among them) of long ones.
TEST_P(CompanionTier, StreamingSplits) {
    const std::vector<uint8_t> buf = random_bytes(20000, 51);
    std::mt19937 rng(53);
    const auto stream = [](const vekaModel& r, const std::vector<std::size_t>& cuts, const uint8_t* p) {
        vekaState s;
        EXPECT_EQ(vekaCRCStart(&r, &s), vekStatusOk);
        std::size_t at = 0;
        for (std::size_t c : cuts) {
            EXPECT_EQ(vekaCRCUpdate_8u(p + at, static_cast<int64_t>(c - at), &s), vekStatusOk);
            at = c;
        }
        uint64_t out = 0;
        EXPECT_EQ(vekaCRCFinish(&s, &out), vekStatusOk);
        return out;
    };
    for (const Model& m : random_models(1, 57)) {
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{40}, std::size_t{130}}) {
            const uint64_t want = vektest::ref_crc(m, buf.data(), n);
            for (std::size_t cut = 0; cut <= n; ++cut) ASSERT_EQ(stream(r, {cut, cut, n}, buf.data()), want) << n;
        }
        if (rng() % 4 != 0) continue;
        const std::size_t n = 5000 + rng() % 15000;
        std::vector<std::size_t> cuts;
        for (int i = 0; i < 6; ++i) cuts.push_back(rng() % (n + 1));
        cuts.push_back(cuts[0]);  // an empty update
        cuts.push_back(n);
        std::sort(cuts.begin(), cuts.end());
        ASSERT_EQ(stream(r, cuts, buf.data()), vektest::ref_crc(m, buf.data(), n));
    }
}

TEST_P(CompanionTier, CombineEqualsTheDirectCrc) {
    const std::vector<uint8_t> buf = random_bytes(9000, 61);
    std::mt19937 rng(63);
    for (const Model& m : random_models(1, 67)) {
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        for (int t = 0; t < 6; ++t) {
            const std::size_t a = t == 0 ? 0 : rng() % 3000;
            const std::size_t b = t == 1 ? 0 : (t == 2 ? rng() % 8 : rng() % 6000);
            uint64_t out = 0;
            ASSERT_EQ(vekaCRCCombine(crc_of(r, buf.data(), a), crc_of(r, buf.data() + a, b),
                                     static_cast<int64_t>(b), &r, &out),
                      vekStatusOk);
            ASSERT_EQ(out, crc_of(r, buf.data(), static_cast<int64_t>(a + b))) << a << "+" << b;
        }
    }
}

// Bit windows: every start 0..15 and every length in a 40-byte buffer (the
// table path), and windows whose whole bytes reach the folding paths.
TEST_P(CompanionTier, BitWindows) {
    const std::vector<uint8_t> buf = random_bytes(400, 71);
    std::mt19937 rng(73);
    for (const Model& m : random_models(1, 77)) {
        if (m.refout != m.refin && rng() % 2 != 0) continue;
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        for (int64_t first = 0; first < 16; ++first) {
            RefCrc ref(m);
            for (int64_t len = 0; first + len <= 40 * 8; ++len) {
                uint64_t out = 0;
                ASSERT_EQ(vekaCRC_1u(buf.data(), first, len, &r, &out), vekStatusOk);
                ASSERT_EQ(out, ref.value()) << first << " " << len;
                ref.bit(RefCrc::bit_of(buf[static_cast<std::size_t>((first + len) / 8)],
                                       static_cast<int>((first + len) % 8), m.refin));
            }
        }
        for (int t = 0; t < 8; ++t) {
            const int64_t first = rng() % 64, len = rng() % (400 * 8 - first);
            RefCrc ref(m);
            ref.window(buf.data(), first, len);
            uint64_t out = 0;
            ASSERT_EQ(vekaCRC_1u(buf.data(), first, len, &r, &out), vekStatusOk);
            ASSERT_EQ(out, ref.value()) << first << " " << len;
        }
    }
}

// A window reads only the bytes that hold it: flush against both guards.
TEST_P(CompanionTier, BitWindowsReadOnlyTheirBytes) {
    vektest::GuardedRegion region(256);
    std::mt19937 rng(81);
    region.fill_read_only(rng);
    for (const Model& m : random_models(1, 83)) {
        if (m.width % 7 != 0) continue;
        const vekaModel r = make(m);
        for (int64_t bits = 0; bits <= 256 * 8; bits += 1 + bits / 7) {
            for (int64_t lead = 0; lead < 8; ++lead) {
                if (bits + lead > 256 * 8) break;
                const std::size_t nbytes = static_cast<std::size_t>((lead + bits + 7) / 8);
                // Ends at the last readable byte (its last bit is the window's
                // last when lead + bits is a multiple of 8) and starts at the first.
                for (const uint8_t* p : {region.at_end(nbytes), region.at_start(nbytes)}) {
                    RefCrc ref(m);
                    ref.window(p, lead, bits);
                    uint64_t out = 0;
                    ASSERT_EQ(vekaCRC_1u(p, lead, bits, &r, &out), vekStatusOk);
                    ASSERT_EQ(out, ref.value()) << describe(m) << " " << lead << " " << bits;
                }
            }
        }
    }
}

TEST_P(CompanionTier, BatchEqualsSingleCalls) {
    const std::vector<uint8_t> buf = random_bytes(40000, 91);
    for (const Model& m : random_models(1, 93)) {
        if (m.width % 5 != 0) continue;
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        for (int64_t len : {int64_t{0}, int64_t{3}, int64_t{100}, int64_t{1056}}) {
            for (int64_t stride : {int64_t{0}, int64_t{1}, len, len + 5, -len - 3}) {
                const int32_t count = 17;
                const uint8_t* base = stride < 0 ? buf.data() + (count - 1) * (-stride) : buf.data();
                std::vector<uint64_t> got(count, 0);
                ASSERT_EQ(vekaCRCBatch_8u(base, stride, len, count, &r, got.data()), vekStatusOk);
                for (int32_t i = 0; i < count; ++i) ASSERT_EQ(got[i], crc_of(r, base + i * stride, len)) << i;
            }
        }
        std::vector<const uint8_t*> ptrs;
        std::vector<int64_t> lens;
        std::mt19937 rng(95);
        for (int i = 0; i < 40; ++i) {
            lens.push_back(rng() % 3000);
            ptrs.push_back(buf.data() + rng() % 30000);
        }
        std::vector<uint64_t> got(ptrs.size());
        ASSERT_EQ(vekaCRCList_8u(ptrs.data(), lens.data(), static_cast<int32_t>(ptrs.size()), &r, got.data()),
                  vekStatusOk);
        for (std::size_t i = 0; i < ptrs.size(); ++i) ASSERT_EQ(got[i], crc_of(r, ptrs[i], lens[i])) << i;
    }
}

// One-bit-per-byte rows against the reference fed bit by bit: every length
// 0..300 (the packed groups, the tail of 0..7 bits) and ones past the stack
// piece, strides 0, exact, padded and negative; a byte other than 0 or 1
// stops the call there: the rows before it written, that one and the rest not.
TEST_P(CompanionTier, BitRowsEqualTheReference) {
    std::mt19937 rng(97);
    std::vector<uint8_t> bits(3 * 20010);
    for (auto& b : bits) b = static_cast<uint8_t>(rng() & 1);
    for (const Model& m : random_models(1, 99)) {
        if (m.width % 6 != 0 && m.width != 11 && m.width != 64) continue;
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        std::vector<int64_t> lens;
        for (int64_t n = 0; n <= 300; ++n) lens.push_back(n);
        for (int64_t n : {8447, 8448, 8449, 8192 * 2 + 3, 19999}) lens.push_back(n);
        for (int64_t len : lens) {
            for (int64_t stride : {len, len + 3, int64_t{0}, -len - 1}) {
                const int32_t count = 3;
                const uint8_t* base = stride < 0 ? bits.data() + (count - 1) * (-stride) : bits.data();
                uint64_t got[count] = {};
                ASSERT_EQ(vekaCRCBitRows_1u(base, stride, len, count, &r, got), vekStatusOk);
                for (int32_t i = 0; i < count; ++i) {
                    RefCrc ref(m);
                    for (int64_t k = 0; k < len; ++k) ref.bit(base[i * stride + k]);
                    ASSERT_EQ(got[i], ref.value()) << len << " " << stride << " " << i;
                }
            }
        }
    }
    vekaModel r;
    ASSERT_EQ(vekaGenModelByName_8u("gCRC11", &r), vekStatusOk);
    for (uint8_t bad : {uint8_t{2}, uint8_t{0x80}, uint8_t{0xFF}}) {
        for (int at : {0, 99, 150, 297, 299}) {  // in a group of eight or in the tail
            std::vector<uint8_t> rows(3 * 100, 1);
            rows[static_cast<std::size_t>(at)] = bad;
            uint64_t out[3] = {7, 7, 7}, good = 0;
            ASSERT_EQ(vekaCRCBitRows_1u(rows.data(), 100, 100, 1, &r, &good), at < 100 ? int{vekStatusBadBitValue} : int{vekStatusOk});
            EXPECT_EQ(vekaCRCBitRows_1u(rows.data(), 100, 100, 3, &r, out), vekStatusBadBitValue);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], i < at / 100 ? good : 7u) << at << " " << i;
        }
    }
}

// The tier's packer against packing bit by bit: every length 0..75 bytes (600
// values: each lane loop's seams and the scalar tail) and longer ones, both
// bit orders, flush against both guard pages; a value other than 0 or 1 at
// every position of short rows is refused.
std::vector<uint8_t> packed_by_hand(const uint8_t* bits, std::size_t n, bool refin) {
    std::vector<uint8_t> out(n, 0);
    for (std::size_t i = 0; i < 8 * n; ++i)
        out[i / 8] = static_cast<uint8_t>(out[i / 8] | (bits[i] & 1) << (refin ? i % 8 : 7 - i % 8));
    return out;
}

TEST_P(CompanionTier, BitPackerEqualsPackingByHand) {
    const vek::PackBitsFn pack = vek::any::any_kernels().pack_bits;
    std::vector<std::size_t> lens;
    for (std::size_t n = 0; n <= 75; ++n) lens.push_back(n);
    for (std::size_t n : {127, 128, 129, 1056, 2048, 2053}) lens.push_back(n);
    vektest::GuardedRegion region(8 * 2053);
    std::mt19937 rng(103);
    region.fill_read_only([&] { return rng() & 1; });
    std::vector<uint8_t> out(2053 + 1);
    for (const bool refin : {false, true})
        for (const std::size_t n : lens)
            for (const uint8_t* p : {region.at_end(8 * n), region.at_start(8 * n)}) {
                const std::vector<uint8_t> want = packed_by_hand(p, n, refin);
                out[n] = 0xA5;
                ASSERT_TRUE(pack(p, static_cast<int64_t>(n), refin, out.data())) << n << " " << refin;
                ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin())) << n << " " << refin;
                ASSERT_EQ(out[n], 0xA5) << "wrote past its bytes: " << n;
            }
    vektest::GuardedRegion bad_region(8 * 40);
    uint8_t* w = bad_region.at_start(8 * 40);
    for (std::size_t i = 0; i < 8 * 40; ++i) w[i] = static_cast<uint8_t>(rng() & 1);
    for (const std::size_t n : {1, 2, 7, 8, 9, 16, 23, 40})
        for (std::size_t at = 0; at < 8 * n; ++at)
            for (const uint8_t bad : {uint8_t{2}, uint8_t{0x80}, uint8_t{0xFF}})
                for (const bool refin : {false, true}) {
                    uint8_t* p = bad_region.at_end(8 * n);
                    const uint8_t keep = p[at];
                    p[at] = bad;
                    EXPECT_FALSE(pack(p, static_cast<int64_t>(n), refin, out.data())) << n << " " << at;
                    p[at] = keep;
                }
}

// The whole call at every row length 1..600 bits in both bit orders, rows
// flush against a guard page; and a bad value at every position of a batch
// of short rows: the rows before its own keep their CRCs, the rest of the
// results untouched.
TEST_P(CompanionTier, BitRowsEveryLengthAndEveryBadPosition) {
    constexpr int64_t kMaxBits = 600;
    vektest::GuardedRegion region(3 * kMaxBits);
    std::mt19937 rng(107);
    region.fill_read_only([&] { return rng() & 1; });
    for (const char* name : {"gCRC24A", "gCRC6", "CRC-32/ISO-HDLC", "CRC-64/XZ"}) {
        SCOPED_TRACE(name);
        vekaModel r;
        ASSERT_EQ(vekaGenModelByName_8u(name, &r), vekStatusOk);
        const Model m{r.width, r.poly, r.init, r.refin != 0, r.refout != 0, r.xorout};
        for (int64_t len = 1; len <= kMaxBits; ++len) {
            const uint8_t* base = region.at_end(static_cast<std::size_t>(3 * len));
            uint64_t got[3] = {};
            ASSERT_EQ(vekaCRCBitRows_1u(base, len, len, 3, &r, got), vekStatusOk);
            for (int i = 0; i < 3; ++i) {
                RefCrc ref(m);
                for (int64_t k = 0; k < len; ++k) ref.bit(base[i * len + k]);
                ASSERT_EQ(got[i], ref.value()) << len << " " << i;
            }
        }
        for (const int64_t len : {1, 7, 8, 9, 17, 64, 65, 130}) {
            std::vector<uint8_t> rows(static_cast<std::size_t>(3 * len));
            for (auto& b : rows) b = static_cast<uint8_t>(rng() & 1);
            uint64_t good[3];
            ASSERT_EQ(vekaCRCBitRows_1u(rows.data(), len, len, 3, &r, good), vekStatusOk);
            for (int64_t at = 0; at < 3 * len; ++at)
                for (const uint8_t bad : {uint8_t{2}, uint8_t{0x80}, uint8_t{0xFF}}) {
                    const uint8_t keep = rows[static_cast<std::size_t>(at)];
                    rows[static_cast<std::size_t>(at)] = bad;
                    uint64_t out[3] = {7, 7, 7};
                    ASSERT_EQ(vekaCRCBitRows_1u(rows.data(), len, len, 3, &r, out), vekStatusBadBitValue);
                    for (int64_t i = 0; i < 3; ++i) ASSERT_EQ(out[i], i < at / len ? good[i] : 7u) << len << " " << at;
                    rows[static_cast<std::size_t>(at)] = keep;
                }
        }
    }
}

// Rows with their CRCs attached, against the reference fed bit by bit: the
// row's bits, then the CRC's bits in the model's output order, and nothing
// else written: destination rows flush against a guard page, the bytes between
// them kept.  Every length 0..200 and ones past the stack piece; source
// strides exact, padded, 0 and negative; in place; a bad value stops the call
// there.  With a zero preset and final XOR and no reflection (TS 38.212), a
// block with its parity bits attached has a zero CRC.
TEST_P(CompanionTier, AttachedRowsAreTheRowsThenTheirCrcBits) {
    std::mt19937 rng(109);
    std::vector<uint8_t> bits(3 * 16400);
    for (auto& b : bits) b = static_cast<uint8_t>(rng() & 1);
    std::vector<Model> models;
    for (const char* name : {"gCRC24A", "gCRC6", "CRC-32/ISO-HDLC", "CRC-64/XZ", "CRC-16/KERMIT"}) {
        vekaModel r;
        ASSERT_EQ(vekaGenModelByName_8u(name, &r), vekStatusOk);
        models.push_back(Model{r.width, r.poly, r.init, r.refin != 0, r.refout != 0, r.xorout});
    }
    for (const Model& m : random_models(1, 113))
        if (m.width % 9 == 0) models.push_back(m);
    std::vector<int64_t> lens;
    for (int64_t n = 0; n <= 200; ++n) lens.push_back(n);
    for (int64_t n : {8447, 8448, 16384 + 3}) lens.push_back(n);
    constexpr int32_t kCount = 3;
    for (const Model& m : models) {
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        const int64_t w = m.width;
        for (const int64_t len : lens) {
            const int64_t row = len + w, pad = 5;
            vektest::GuardedRegion region(static_cast<std::size_t>(kCount * (row + pad)));
            for (const int64_t stride : {len, len + 3, int64_t{0}, -len - 1}) {
                const uint8_t* base = stride < 0 ? bits.data() + (kCount - 1) * (-stride) : bits.data();
                for (const int64_t dst_stride : {row, row + pad}) {
                    uint8_t* dst = region.at_end(static_cast<std::size_t>((kCount - 1) * dst_stride + row));
                    std::memset(dst, 0xA5, static_cast<std::size_t>((kCount - 1) * dst_stride + row));
                    ASSERT_EQ(vekaCRCAttachBitRows_1u(base, stride, len, kCount, &r, dst, dst_stride), vekStatusOk);
                    for (int32_t i = 0; i < kCount; ++i) {
                        const uint8_t* src = base + i * stride;
                        const uint8_t* got = dst + i * dst_stride;
                        RefCrc ref(m);
                        for (int64_t k = 0; k < len; ++k) ref.bit(src[k]);
                        const uint64_t crc = ref.value();
                        ASSERT_TRUE(std::equal(src, src + len, got)) << len << " " << stride << " " << i;
                        for (int64_t k = 0; k < w; ++k)
                            ASSERT_EQ(got[len + k], (crc >> (m.refout ? k : w - 1 - k)) & 1) << len << " " << k;
                        if (i + 1 < kCount) {
                            for (int64_t k = row; k < dst_stride; ++k) ASSERT_EQ(got[k], 0xA5) << "between rows";
                        }
                        if (m.init == 0 && m.xorout == 0 && !m.refin && !m.refout) {
                            RefCrc whole(m);
                            for (int64_t k = 0; k < row; ++k) whole.bit(got[k]);
                            ASSERT_EQ(whole.value(), 0u) << len;
                        }
                    }
                }
            }
            // In place: the rows already in the destination, room after each.
            if (len > 300) continue;
            std::vector<uint8_t> rows(static_cast<std::size_t>(kCount * row));
            for (int32_t i = 0; i < kCount; ++i)
                std::copy(bits.begin() + i * len, bits.begin() + (i + 1) * len, rows.begin() + i * row);
            std::vector<uint8_t> want(rows.size());
            ASSERT_EQ(vekaCRCAttachBitRows_1u(rows.data(), row, len, kCount, &r, want.data(), row), vekStatusOk);
            ASSERT_EQ(vekaCRCAttachBitRows_1u(rows.data(), row, len, kCount, &r, rows.data(), row), vekStatusOk);
            ASSERT_EQ(rows, want) << "in place " << len;
        }
    }
    vekaModel r;
    ASSERT_EQ(vekaGenModelByName_8u("gCRC11", &r), vekStatusOk);
    for (const int at : {0, 99, 150, 297, 299}) {  // in a group of eight or in the tail
        std::vector<uint8_t> rows(3 * 100, 1);
        rows[static_cast<std::size_t>(at)] = 2;
        std::vector<uint8_t> good(111), out(3 * 111, 7);
        ASSERT_EQ(vekaCRCAttachBitRows_1u(rows.data(), 100, 100, 1, &r, good.data(), 111),
                  at < 100 ? int{vekStatusBadBitValue} : int{vekStatusOk});
        EXPECT_EQ(vekaCRCAttachBitRows_1u(rows.data(), 100, 100, 3, &r, out.data(), 111), vekStatusBadBitValue);
        for (int i = 0; i < at / 100; ++i)
            EXPECT_TRUE(std::equal(good.begin(), good.end(), out.begin() + i * 111)) << at << " " << i;
        for (int i = at / 100 + 1; i < 3; ++i)
            EXPECT_TRUE(std::all_of(out.begin() + i * 111, out.begin() + (i + 1) * 111, [](uint8_t b) { return b == 7; }))
                << at << " " << i;
    }
    uint8_t one = 1, field[16] = {};
    EXPECT_EQ(vekaCRCAttachBitRows_1u(nullptr, 1, 1, 1, &r, field, 16), vekStatusNullPointer);
    EXPECT_EQ(vekaCRCAttachBitRows_1u(&one, 1, 1, 1, nullptr, field, 16), vekStatusNullPointer);
    EXPECT_EQ(vekaCRCAttachBitRows_1u(&one, 1, 1, 1, &r, nullptr, 16), vekStatusNullPointer);
    EXPECT_EQ(vekaCRCAttachBitRows_1u(&one, 1, -1, 1, &r, field, 16), vekStatusBadLength);
    EXPECT_EQ(vekaCRCAttachBitRows_1u(&one, 1, 1, -1, &r, field, 16), vekStatusBadLength);
    EXPECT_EQ(vekaCRCAttachBitRows_1u(&one, 1, 1, 0, &r, field, 16), vekStatusOk);
    vekaModel broken = r;
    broken.width = 2;
    EXPECT_EQ(vekaCRCAttachBitRows_1u(&one, 1, 1, 1, &broken, field, 16), vekStatusBadWidth);
}

// Rows flush against both guard pages: only the row's own bytes are read.
TEST(CompanionBitRows, ReadOnlyTheirBytesAndCheckArguments) {
    vekaModel r;
    ASSERT_EQ(vekaGenModelByName_8u("gCRC24A", &r), vekStatusOk);
    for (int64_t len : {0, 1, 7, 8, 9, 63, 64, 65, 8448}) {
        const auto n = static_cast<std::size_t>(len);
        vektest::GuardedRegion region(n);
        std::mt19937 rng(101);
        region.fill_read_only([&] { return rng() & 1; });
        for (const uint8_t* p : {region.at_end(n), region.at_start(n)}) {
            RefCrc ref(Model{24, 0x864CFB, 0, false, false, 0});
            for (std::size_t k = 0; k < n; ++k) ref.bit(p[k]);
            uint64_t got = 0;
            ASSERT_EQ(vekaCRCBitRows_1u(p, len, len, 1, &r, &got), vekStatusOk);
            EXPECT_EQ(got, ref.value()) << len;
        }
    }
    uint64_t out = 0;
    const uint8_t one = 1;
    EXPECT_EQ(vekaCRCBitRows_1u(nullptr, 1, 1, 1, &r, &out), vekStatusNullPointer);
    EXPECT_EQ(vekaCRCBitRows_1u(&one, 1, 1, 1, nullptr, &out), vekStatusNullPointer);
    EXPECT_EQ(vekaCRCBitRows_1u(&one, 1, 1, 1, &r, nullptr), vekStatusNullPointer);
    EXPECT_EQ(vekaCRCBitRows_1u(&one, 1, -1, 1, &r, &out), vekStatusBadLength);
    EXPECT_EQ(vekaCRCBitRows_1u(&one, 1, 1, -1, &r, &out), vekStatusBadLength);
    EXPECT_EQ(vekaCRCBitRows_1u(&one, 1, 1, 0, &r, &out), vekStatusOk);
    vekaModel broken = r;
    broken.width = 2;
    EXPECT_EQ(vekaCRCBitRows_1u(&one, 1, 1, 1, &broken, &out), vekStatusBadWidth);
}

// The catalogue on each tier, long enough for the folding paths.
TEST_P(CompanionTier, CatalogueModelsOnLongMessages) {
    const std::vector<uint8_t> buf = random_bytes(5000, 101);
    int32_t count = 0;
    ASSERT_EQ(vekaGetCatalogueCount(&count), vekStatusOk);
    for (int32_t i = 0; i < count; ++i) {
        vekaCatalogueEntry e;
        ASSERT_EQ(vekaGetCatalogue(i, &e), vekStatusOk);
        if (std::strcmp(e.name, e.primary) != 0) continue;
        const Model m{e.width, e.poly, e.init, e.refin != 0, e.refout != 0, e.xorout};
        vekaModel r;
        ASSERT_EQ(vekaGenModelByName_8u(e.name, &r), vekStatusOk);
        for (std::size_t n : {std::size_t{9}, std::size_t{64}, std::size_t{1056}, std::size_t{4999}})
            ASSERT_EQ(crc_of(r, buf.data() + 1, static_cast<int64_t>(n)), vektest::ref_crc(m, buf.data() + 1, n))
                << e.name << " " << n;
    }
}

// The folding kernels of a carry-less tier called directly: the 64-bit
// frame's, which every reflected model and every MSB-first one wider than 32
// bits takes, and the tier's msb32 kernel of the MSB-first ones up to 32
// bits: the register in the input's order against the reference at every
// length 17..600 and at the seams of its loops (multiples of 64 up to 8 KiB,
// +-1..3), the message right after a guard page and, up to 1100 bytes, flush
// against the one after it.
TEST_P(CompanionTier, FoldKernelAtTheSeams) {
    const vek::any::AnyKernels& k = vek::any::any_kernels();
    const bool folds = (vek::kTiers[GetParam()].needs & vek::kPclmul) != 0;
    ASSERT_EQ(k.fold64 != nullptr, folds);
    if (!folds) return;
    std::vector<std::size_t> lens;
    for (std::size_t n = 17; n <= 600; ++n) lens.push_back(n);
    for (std::size_t b = 640; b <= 8192; b += 64)
        for (std::size_t n = b - 3; n <= b + 3; ++n) lens.push_back(n);
    const std::size_t kMax = lens.back();
    vektest::GuardedRegion region(kMax);
    std::mt19937 rng(71 + static_cast<uint32_t>(GetParam()));
    region.fill_read_only(rng);
    const uint8_t* start = region.at_start(kMax);
    for (const Model& m : random_models(1, 73 + static_cast<uint32_t>(GetParam()))) {
        SCOPED_TRACE(describe(m));
        const vekaModel r = make(m);
        const bool msb32 = !m.refin && m.width <= 32;
        ASSERT_EQ((r.path & vek::any::kPathKindMask) == vek::any::kPathMsb32, msb32);
        const vek::Fold64Fn wide = m.refin ? k.fold64->refl : k.fold64->msb;
        const auto f = [&](const uint8_t* p, int64_t n, uint64_t reg, int32_t w, const uint64_t* fold) {
            return msb32 ? k.fold64->msb32(p, n, reg, w, &r.opt, fold) : wide(p, n, reg, w, fold);
        };
        // The one-shot kernel of the same path, where its finish is one XOR
        // (refout = refin): the register above with xorout, stored.
        const vek::Crc64Fn one_shot = m.refin != m.refout ? nullptr
                                      : msb32                ? k.fold64->crc_msb32
                                      : m.refin              ? k.fold64->crc_refl
                                                             : k.fold64->crc_msb;
        const auto check_one_shot = [&](const uint8_t* p, int64_t n, uint64_t want) {
            if (one_shot == nullptr) return;
            uint64_t out = ~want;
            ASSERT_EQ(one_shot(p, n, r, &out), vekStatusOk);
            ASSERT_EQ(out, want ^ m.xorout) << "one-shot " << n;
        };
        Model z = m;  // the register: no final XOR, in the input's order
        z.xorout = 0;
        z.refout = m.refin;
        const uint64_t reg = vek::any::start(r);
        RefCrc prefix(z);
        std::size_t done = 0;
        for (std::size_t n : lens) {
            prefix.bytes(start + done, n - done);
            done = n;
            ASSERT_EQ(f(start, static_cast<int64_t>(n), reg, m.width, r.fold), prefix.value()) << "prefix " << n;
            check_one_shot(start, static_cast<int64_t>(n), prefix.value());
            if (n <= 1100 && n % 5 == 0) {
                const uint8_t* p = region.at_end(n);
                ASSERT_EQ(f(p, static_cast<int64_t>(n), reg, m.width, r.fold), vektest::ref_crc(z, p, n))
                    << "at end " << n;
            }
        }
    }
}

// Left to itself the companion runs the most capable tier this processor
// runs, by the compiler's own CPU checks.
TEST(CompanionDispatch, ChoosesTheMostCapableTier) {
    vek::any::any_reset_tier_for_testing();
    EXPECT_EQ(vek::any::any_tier_name(), vektest::host_best_tier());
}

std::string tier_name(const testing::TestParamInfo<std::size_t>& info) { return vek::kTiers[info.param].name; }

INSTANTIATE_TEST_SUITE_P(Tiers, CompanionTier, testing::Range<std::size_t>(0, vek::kTierCount), tier_name);

}  // namespace

#if !defined(_WIN32)
#include <sys/mman.h>

namespace {

// Runs longer than the module kernels' int32_t lengths go in pieces of 2^30
// bytes, each piece's register the next one's start: a message of 2^31 + 40
// bytes (zero pages, a few bytes set around each piece's end) against the
// combine of its parts, on the widest tier.  The 64-bit frame's kernel takes
// the whole length at once (CRC-64/XZ, CRC-64/WE).
TEST(CompanionExtremes, RunsLongerThanTheModulesLength) {
    const std::size_t n = (std::size_t{1} << 31) + 40;
    void* map = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* p = static_cast<uint8_t*>(map);
    for (std::size_t seam : {std::size_t{1} << 30, std::size_t{1} << 31})
        for (std::size_t k = seam - 20; k < seam + 20; ++k) p[k] = static_cast<uint8_t>(k * 7 + 1);
    for (const char* name : {"CRC-32/MPEG-2", "gCRC6", "CRC-64/XZ", "CRC-64/WE"}) {
        SCOPED_TRACE(name);
        vekaModel r;
        ASSERT_EQ(vekaGenModelByName_8u(name, &r), vekStatusOk);
        const std::size_t a = (std::size_t{1} << 30) - 7;  // parts that split neither seam's bytes alike
        uint64_t whole = 0, ca = 0, cb = 0, cc = 0, ab = 0, abc = 0;
        ASSERT_EQ(vekaCRC_8u(p, static_cast<int64_t>(n), &r, &whole), vekStatusOk);
        ASSERT_EQ(vekaCRC_8u(p, static_cast<int64_t>(a), &r, &ca), vekStatusOk);
        ASSERT_EQ(vekaCRC_8u(p + a, static_cast<int64_t>(a), &r, &cb), vekStatusOk);
        ASSERT_EQ(vekaCRC_8u(p + 2 * a, static_cast<int64_t>(n - 2 * a), &r, &cc), vekStatusOk);
        ASSERT_EQ(vekaCRCCombine(ca, cb, static_cast<int64_t>(a), &r, &ab), vekStatusOk);
        ASSERT_EQ(vekaCRCCombine(ab, cc, static_cast<int64_t>(n - 2 * a), &r, &abc), vekStatusOk);
        EXPECT_EQ(whole, abc);
    }
    munmap(map, n);
}

}  // namespace
#endif
