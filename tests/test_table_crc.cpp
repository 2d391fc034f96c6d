// Table-driven CRC loops: every table entry against a bit-serial remainder,
// known answers, and slicing by 8 and by 16 against the independent reference
// for the built-in polynomials and a random polynomial of every degree, over
// every length 0..64 and a few long ones, random contents, start values,
// edge masks and start offsets, buffers flush against unreadable pages.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "kernels/records.h"
#include "kernels/table_kernels.h"
#include "support/guarded.h"
#include "support/reference.h"

namespace {

using vek::CrcTables;

// The built-in polynomials with their slicing tables, from the library's list:
// a polynomial listed is tested here by being listed.
struct Builtin {
    uint64_t poly;
    const vek::BuiltinCrcTables* tables;
};

std::vector<Builtin> builtins() {
    std::vector<Builtin> v;
    for (int e = 0; e < vek::kBuiltinCount; ++e) v.push_back({vek::kModuleBuiltins[e].poly, vek::kEntryTables[e]});
    return v;
}

const vek::BuiltinCrcTables& tables_of(uint64_t poly) { return *vek::kEntryTables[vek::builtin_entry(poly)]; }

// A list of another library's own built-in polynomials (here CRC-32C alone)
// gets its records and slicing tables from the same templates as the
// module's, and the module's list, records and recognised polynomials stay
// as they are.
constexpr vek::BuiltinPoly kOtherList[] = {{0x11EDC6F41, 32, vek::FixedCrc::none}};

TEST(TableCrc, AnotherListGetsItsOwnRecordsAndTables) {
    static_assert(vek::builtins_detail::well_formed(kOtherList), "a well-formed list");
    constexpr auto records = vek::records_of<kOtherList>(std::make_index_sequence<1>{});
    constexpr auto tables = vek::tables_of<kOtherList>(std::make_index_sequence<1>{});
    EXPECT_EQ(records[0].poly, 0x11EDC6F41u);
    EXPECT_EQ(std::memcmp(&records[0], &vek::kBuiltinRecord<kOtherList, 0>, sizeof records[0]), 0);
    const auto want = vek::make_crc_tables<vek::kBuiltinSlices>(0x11EDC6F41);
    EXPECT_EQ(std::memcmp(tables[0], &want, sizeof want), 0);
    EXPECT_EQ(vek::kBuiltinCount, 7);
    EXPECT_EQ(vek::builtin_entry(0x11EDC6F41), -1);
    EXPECT_EQ(vek::crcOptPolyTable.size(), 7u);
}

// The built-in polynomials and a random one of each degree (x^d and x^0 set).
std::vector<uint64_t> test_polys() {
    std::vector<uint64_t> v;
    for (const Builtin& b : builtins()) v.push_back(b.poly);
    std::mt19937_64 rng(77);
    for (int d : {8, 16, 24, 32}) v.push_back((uint64_t{1} << d) | (rng() & ((uint64_t{1} << d) - 1)) | 1);
    return v;
}

// Both table sets of one polynomial: the built-in object for its size where
// the polynomial has one, the others built at run time.
struct TableSet {
    uint64_t poly = 0;
    int d = 0;
    const CrcTables<8>* t8 = nullptr;
    const CrcTables<16>* t16 = nullptr;
    std::unique_ptr<CrcTables<8>> own8;
    std::unique_ptr<CrcTables<16>> own16;
};

template <int N>
void use_builtin(TableSet& s, const CrcTables<N>* t) {
    if constexpr (N == 8)
        s.t8 = t;
    else
        s.t16 = t;
}

const std::vector<TableSet>& table_sets() {
    static const std::vector<TableSet> sets = [] {
        std::vector<TableSet> v;
        for (uint64_t poly : test_polys()) {
            TableSet s;
            s.poly = poly;
            s.d = vektest::ref_degree(poly);
            for (const Builtin& b : builtins())
                if (b.poly == poly) use_builtin(s, b.tables);
            if (s.t8 == nullptr) {
                s.own8 = std::make_unique<CrcTables<8>>(vek::make_crc_tables<8>(poly));
                s.t8 = s.own8.get();
            }
            if (s.t16 == nullptr) {
                s.own16 = std::make_unique<CrcTables<16>>(vek::make_crc_tables<16>(poly));
                s.t16 = s.own16.get();
            }
            v.push_back(std::move(s));
        }
        return v;
    }();
    return sets;
}

// (i * x^(32+8k)) mod P' = ((i * x^(d+8k)) mod P) * x^(32-d): the byte i
// divided by P one bit at a time, followed by d + 8k zero bits.
uint32_t entry(uint64_t poly, int k, int i) {
    const int d = vektest::ref_degree(poly);
    vektest::LongDivision div{poly, d};
    div.byte(static_cast<uint8_t>(i));
    div.zeros(static_cast<std::size_t>(d + 8 * k));
    return static_cast<uint32_t>(div.rem << (32 - d));
}

template <int N>
void expect_tables(const CrcTables<N>& t, uint64_t poly) {
    for (int k = 0; k < N; ++k)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(t.t[k][i], entry(poly, k, i)) << std::hex << "poly 0x" << poly << std::dec << " T" << k
                                                    << "[" << i << "]";
}

TEST(TableCrc, TablesAreRemaindersOfShiftedBytes) {
    for (const Builtin& b : builtins()) expect_tables(*b.tables, b.poly);
    for (const TableSet& s : table_sets()) {
        expect_tables(*s.t8, s.poly);
        expect_tables(*s.t16, s.poly);
    }
}

// Register conversions: R = CRC * x^(32-d), init's bits above d dropped.
uint32_t to_reg(uint32_t crc, int d) { return static_cast<uint32_t>(uint64_t{crc} << (32 - d)); }

TEST(TableCrc, KnownAnswers) {
    const auto* msg = reinterpret_cast<const uint8_t*>("123456789");
    // CRC-32/MPEG-2, CRC-16/XMODEM and CRC-16/CCITT-FALSE: MSB first, no
    // reflection, no final XOR.
    EXPECT_EQ(vek::table_update(tables_of(0x104C11DB7), 0xFFFFFFFFu, msg, 9), 0x0376E6E7u);
    EXPECT_EQ(vek::table_update(tables_of(0x11021), 0, msg, 9) >> 16, 0x31C3u);
    EXPECT_EQ(vek::table_update(tables_of(0x11021), to_reg(0xFFFF, 16), msg, 9) >> 16, 0x29B1u);
    const auto t8 = vek::make_crc_tables<8>(0x104C11DB7);
    const auto t16 = vek::make_crc_tables<16>(0x104C11DB7);
    EXPECT_EQ(vek::table_update(t8, 0xFFFFFFFFu, msg, 9), 0x0376E6E7u);
    EXPECT_EQ(vek::table_update(t16, 0xFFFFFFFFu, msg, 9), 0x0376E6E7u);
}

constexpr std::size_t kLong[] = {100, 1000, 4096 + 7};
constexpr std::size_t kMaxLen = 4096 + 7;

std::vector<std::size_t> lengths() {
    std::vector<std::size_t> v;
    for (std::size_t n = 0; n <= 64; ++n) v.push_back(n);
    v.insert(v.end(), std::begin(kLong), std::end(kLong));
    return v;
}

// Runs check(p, n, rng) for every length with the message flush against the
// unreadable page after it, flush against the one before it, and at a random
// offset 0..63 from a page start, all in random read-only bytes.
template <class Check>
void for_each_placement(Check&& check) {
    std::mt19937 rng(4242);
    vektest::GuardedRegion region(kMaxLen + 64);
    region.fill_read_only(rng);
    std::uniform_int_distribution<std::size_t> offset(0, 63);
    for (std::size_t n : lengths()) {
        check(region.at_end(n), n, rng);
        check(region.at_start(n), n, rng);
        check(region.at_start(n + 64) + offset(rng), n, rng);
    }
}

TEST(TableCrc, UpdateMatchesReference) {
    for (const TableSet& s : table_sets()) {
        for_each_placement([&](const uint8_t* p, std::size_t n, std::mt19937& rng) {
            const uint32_t init = rng();
            const uint32_t r = to_reg(init, s.d);
            const uint32_t want = to_reg(vektest::ref_crc(p, n, s.poly, init), s.d);
            ASSERT_EQ(vek::table_update(*s.t8, r, p, n), want)
                << std::hex << "by 8, poly 0x" << s.poly << " init 0x" << init << std::dec << " n " << n;
            ASSERT_EQ(vek::table_update(*s.t16, r, p, n), want)
                << std::hex << "by 16, poly 0x" << s.poly << " init 0x" << init << std::dec << " n " << n;
        });
    }
}

// A bit window: bits begin .. end-1 of the n bytes (begin < 8, end > 8n - 8)
// are the masks 0xFF << begin on byte 0 and the low end - 8(n-1) bits on byte
// n-1.  The reference has no start value; by linearity the start value's part
// is the CRC of n zero bytes from it.
TEST(TableCrc, MaskedUpdateMatchesBitWindowReference) {
    const std::vector<uint8_t> zeros(kMaxLen, 0);
    for (const TableSet& s : table_sets()) {
        for_each_placement([&](const uint8_t* p, std::size_t n, std::mt19937& rng) {
            if (n == 0) return;
            const auto begin = static_cast<int64_t>(rng() % 8);
            auto end = static_cast<int64_t>(8 * n - rng() % 8);
            if (n == 1 && end <= begin) end = begin + 1;
            const auto first = static_cast<uint8_t>(0xFFu << begin);
            const auto last = static_cast<uint8_t>((1u << (end - 8 * static_cast<int64_t>(n - 1))) - 1);
            const uint32_t init = rng();
            const uint32_t want = to_reg(
                vektest::ref_crc_bits(p, begin, end, s.poly) ^ vektest::ref_crc(zeros.data(), n, s.poly, init), s.d);
            const uint32_t r = to_reg(init, s.d);
            ASSERT_EQ(vek::table_update_masked(*s.t8, r, p, n, first, last), want)
                << std::hex << "by 8, poly 0x" << s.poly << std::dec << " n " << n << " bits " << begin << ".."
                << end;
            ASSERT_EQ(vek::table_update_masked(*s.t16, r, p, n, first, last), want)
                << std::hex << "by 16, poly 0x" << s.poly << std::dec << " n " << n << " bits " << begin << ".."
                << end;
        });
    }
}

}  // namespace
