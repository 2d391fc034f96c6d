// Bit-granular fixed CRCs: statuses and check order, the feature queries, the
// published values, and every path against the independent reference, with
// windows and fields at every bit offset, at page edges, in read-only memory
// and overlapping (the CRC attached behind its window).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dispatch/dispatch.h"
#include "support/feature_double.h"
#include "support/fixed_exports.h"
#include "support/guarded.h"
#include "support/paths.h"
#include "support/reference.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

using vektest::PathTest;
using Bytes = std::vector<uint8_t>;

using Member = vektest::FixedExport;
const auto& kMembers = vektest::kFixedExports;
using vektest::kCrc16;
using vektest::kCrc24a;
using vektest::kCrc24b;
using vektest::kCrc24c;

const Bytes kDigits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
constexpr uint8_t kFill = 0xA5;
constexpr int kDstBytes = 8;  // more than any field touches

// Destination bytes the field touches at an offset of 0..7.
int field_bytes(const Member& m, int32_t dstOff) { return m.width / 8 + (dstOff != 0 ? 1 : 0); }

Bytes random_bytes(std::mt19937& rng, std::size_t n) {
    Bytes v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// A window end with a random partial last byte (k = 0..7) holding n bytes.
int32_t random_bit_len(std::mt19937& rng, int32_t n) {
    const int32_t k = static_cast<int32_t>(rng() % 8);
    return 8 * (n - 1) + (k == 0 ? 8 : k);
}

// Calls m on the window and checks the dst_len bytes at dst (offset 0..7)
// against the reference field written into their previous contents.
testing::AssertionResult window_matches(const Member& m, const uint8_t* src, int32_t srcOff, int32_t bitLen,
                                        uint8_t* dst, int dst_len, int32_t dstOff) {
    Bytes want(dst, dst + dst_len);
    vektest::ref_write_field(want.data(), dstOff, m.width, vektest::ref_crc_bits(src, srcOff, bitLen, m.poly));
    const vekStatus st = m.bits(src, srcOff, dst, dstOff, bitLen);
    if (st != vekStatusOk) return testing::AssertionFailure() << m.name << " status " << st;
    if (std::memcmp(dst, want.data(), want.size()) != 0)
        return testing::AssertionFailure() << m.name << " srcOff " << srcOff << " bitLen " << bitLen << " dstOff "
                                           << dstOff << ": field differs from the reference";
    return testing::AssertionSuccess();
}

TEST(Fixed1uStatus, ChecksInOrderReadNothingAndWriteNothing) {
    // An error reads no source byte: the source pointer names an unreadable page.
    vektest::GuardedRegion region(64);
    const uint8_t* unreadable = region.at_end(0);
    uint8_t dst[kDstBytes];
    struct Case {
        const uint8_t* src;
        bool dst;
        int32_t srcOff, dstOff, bitLen;
        vekStatus want;
    };
    const Case cases[] = {
        {nullptr, true, -1, -1, 0, vekStatusNullPointer},  // pointers before the length and offsets
        {nullptr, true, 0, 0, 8, vekStatusNullPointer},
        {unreadable, false, -1, -1, 0, vekStatusNullPointer},
        {unreadable, true, -1, -1, 0, vekStatusBadLength},  // the length before the offsets
        {unreadable, true, 0, 0, -1, vekStatusBadLength},
        {unreadable, true, 0, 0, INT32_MIN, vekStatusBadLength},
        {unreadable, true, -1, 0, 8, vekStatusBadBitOffset},
        {unreadable, true, 0, -1, 8, vekStatusBadBitOffset},
        {unreadable, true, INT32_MIN, 0, 8, vekStatusBadBitOffset},
        {unreadable, true, 0, INT32_MIN, INT32_MAX, vekStatusBadBitOffset},
    };
    vektest::reset_counts();
    for (const Member& m : kMembers) {
        for (const Case& c : cases) {
            std::memset(dst, kFill, sizeof dst);
            EXPECT_EQ(m.bits(c.src, c.srcOff, c.dst ? dst : nullptr, c.dstOff, c.bitLen), c.want) << m.name;
            for (uint8_t b : dst) ASSERT_EQ(b, kFill) << m.name << " wrote on error " << c.want;
        }
    }
    EXPECT_EQ(vektest::query_count(vekCpuClmul), 0u);
}

// The first query (windows of 17 bytes or more) chooses folding; the second,
// asked when the first is not or answers no, chooses the short reduction.
TEST(Fixed1uStatus, AsksTheFeatureQueryOnceOrTwice) {
    const Bytes src(40, 0x5A);
    struct Case {
        int32_t bitLen;
        bool feature;
        uint64_t queries;
    };
    const Case cases[] = {{1, true, 1},   {128, true, 1},  {129, true, 1}, {320, true, 1},
                          {1, false, 1},  {128, false, 1}, {129, false, 2}, {320, false, 2}};
    for (const Member& m : kMembers) {
        for (const Case& c : cases) {
            vektest::set_answer(vekCpuClmul, c.feature ? vektest::Answer::yes : vektest::Answer::no);
            vektest::reset_counts();
            uint8_t dst[kDstBytes];
            ASSERT_EQ(m.bits(src.data(), 3, dst, 0, c.bitLen), vekStatusOk);
            EXPECT_EQ(vektest::query_count(vekCpuClmul), c.queries) << m.name << " bitLen " << c.bitLen;
            EXPECT_EQ(vektest::query_count(vekCpuVpclmul), 0u);
        }
    }
    vektest::reset_answers();
}

class Fixed1uPaths : public PathTest {};

TEST_P(Fixed1uPaths, PublishedValues) {
    const Bytes ff1 = {0xFF}, ff2 = {0xFF, 0xFF}, ff40(40, 0xFF);
    struct Case {
        int member;
        const Bytes& src;
        int32_t srcOff, bitLen;
        uint32_t crc;
    };
    const Case cases[] = {
        {kCrc16, kDigits, 0, 72, 0x9867},  // the check string, as the byte-aligned forms
        {kCrc24a, kDigits, 0, 72, 0xCDE703},
        {kCrc24b, kDigits, 0, 72, 0x23EF52},
        {kCrc24c, kDigits, 0, 72, 0xF48279},
        {kCrc16, ff1, 0, 1, 0x1023},  // bit order: position 0 enters last of its byte
        {kCrc16, ff1, 7, 8, 0x9098},  // ... and position 7 first
        {kCrc24a, ff1, 0, 1, 0x864CFB},
        {kCrc24a, ff1, 7, 8, 0x3347A4},
        {kCrc16, ff2, 0, 16, 0xECF2},  // cleared bits enter as zeros in their places
        {kCrc16, ff2, 0, 12, 0x0213},
        {kCrc16, ff2, 4, 12, 0x0DD1},
        {kCrc16, ff40, 3, 317, 0x83FC},  // folding, with both edge masks
        {kCrc24a, ff40, 3, 317, 0x4DEDC5},
        {kCrc24b, ff40, 3, 317, 0x2E8DD4},
        {kCrc24c, ff40, 3, 317, 0xDF8CE4},
        {kCrc16, ff1, 5, 3, 0},  // no bit in the window
        {kCrc24b, ff1, 5, 3, 0},
    };
    for (const Case& c : cases) {
        const Member& m = kMembers[c.member];
        SCOPED_TRACE(testing::Message() << m.name << " srcOff " << c.srcOff << " bitLen " << c.bitLen);
        EXPECT_EQ(vektest::ref_crc_bits(c.src.data(), c.srcOff, c.bitLen, m.poly), c.crc);
        uint8_t dst[kDstBytes];
        std::memset(dst, kFill, sizeof dst);
        ASSERT_EQ(m.bits(c.src.data(), c.srcOff, dst, 0, c.bitLen), vekStatusOk);
        for (int i = 0; i < kDstBytes; ++i)
            EXPECT_EQ(dst[i], i < m.width / 8 ? static_cast<uint8_t>(c.crc >> (8 * i)) : kFill) << "byte " << i;
    }
}

TEST_P(Fixed1uPaths, PublishedFields) {
    const Bytes ff1 = {0xFF};
    struct Case {
        int member;
        const Bytes& src;
        int32_t srcOff, bitLen, dstOff;
        Bytes before, after;
    };
    const Case cases[] = {
        // Partial bytes keep their bits, whole bytes are replaced, the next byte is not touched.
        {kCrc16, kDigits, 0, 72, 3, {0x05, 0xAA, 0xF8, 0x11}, {0x3D, 0xC3, 0xFC, 0x11}},
        {kCrc24a, kDigits, 0, 72, 3, {0x05, 0xAA, 0xBB, 0xF8, 0x11}, {0x1D, 0x38, 0x6F, 0xFE, 0x11}},
        {kCrc16, kDigits, 0, 72, 0, {0x05, 0xAA, 0xF8}, {0x67, 0x98, 0xF8}},
        // An empty window's CRC of 0 clears whole bytes only.
        {kCrc16, ff1, 5, 3, 0, {0x5A, 0x5A, 0x5A, 0x5A}, {0x00, 0x00, 0x5A, 0x5A}},
        {kCrc16, ff1, 5, 3, 2, {0x5A, 0x5A, 0x5A, 0x5A}, {0x5A, 0x00, 0x5A, 0x5A}},
    };
    for (const Case& c : cases) {
        const Member& m = kMembers[c.member];
        Bytes dst = c.before;
        ASSERT_EQ(m.bits(c.src.data(), c.srcOff, dst.data(), c.dstOff, c.bitLen), vekStatusOk);
        EXPECT_EQ(dst, c.after) << m.name << " dstOff " << c.dstOff;
    }
    // The CRC attached right behind its window, sharing the window's last byte.
    Bytes buf = {0x31, 0x32, 0x03, 0x00, 0x00};
    ASSERT_EQ(veksCRC16_1u(buf.data(), 0, buf.data() + 2, 4, 20), vekStatusOk);
    EXPECT_EQ(buf, (Bytes{0x31, 0x32, 0x53, 0x7A, 0x0A}));
}

// Every n from 1 to 1100 bytes covers the short path (1..16), the switch to
// folding at 17, every start of the folding body (lanes and widths chosen by
// length), every count of bytes a main loop of up to 256 bytes per pass
// leaves, windows whose last byte falls in a vector and in the tail, each with
// random edge masks, source alignment and field surroundings, and the field at
// every bit offset.
TEST_P(Fixed1uPaths, MatchesReferenceAtEveryLength) {
    std::mt19937 rng(2718);
    Bytes buf = random_bytes(rng, 1100 + 64);
    const Bytes copy = buf;
    for (int mi = 0; mi < 4; ++mi) {
        const Member& m = kMembers[mi];
        for (int32_t n = 1; n <= 1100; ++n) {
            const uint8_t* src = buf.data() + rng() % 64;
            const int32_t srcOff = static_cast<int32_t>(rng() % 8);
            const int32_t dstOff = (n + mi) % 8;
            Bytes dst = random_bytes(rng, kDstBytes);
            ASSERT_TRUE(window_matches(m, src, srcOff, random_bit_len(rng, n), dst.data(), kDstBytes, dstOff));
        }
    }
    EXPECT_EQ(buf, copy);
}

// Windows past the lengths above up to 2100 bytes and at the multiples of 64,
// 128, 256 and 512 with 1..3 bytes either side: the end-aligned windows' head
// sizes, each with both edge masks and random source alignment.
TEST_P(Fixed1uPaths, MatchesReferenceAtTheWindowSeams) {
    std::mt19937 rng(1618);
    Bytes buf = random_bytes(rng, 4200 + 64);
    std::vector<int32_t> lengths;
    for (int32_t n = 1101; n <= 2100; ++n) lengths.push_back(n);
    for (int32_t m = 64; m <= 4096; m += 64)
        for (int32_t d = -3; d <= 3; ++d) lengths.push_back(m + d);
    for (const Member& m : kMembers) {
        for (int32_t n : lengths) {
            const uint8_t* src = buf.data() + rng() % 64;
            const int32_t srcOff = 1 + static_cast<int32_t>(rng() % 7);
            Bytes dst = random_bytes(rng, kDstBytes);
            // The last byte partial: bitLen = 8(n - 1) + 1..7.
            const int32_t bitLen = 8 * (n - 1) + 1 + static_cast<int32_t>(rng() % 7);
            ASSERT_TRUE(window_matches(m, src, srcOff, bitLen, dst.data(), kDstBytes, n % 8));
        }
    }
}

TEST_P(Fixed1uPaths, MatchesReferenceOnLongWindows) {
    std::mt19937 rng(31);
    for (int32_t n : {1024, 4099, 8195}) {
        const Bytes buf = random_bytes(rng, static_cast<std::size_t>(n) + 1);
        for (const Member& m : kMembers) {
            Bytes dst = random_bytes(rng, kDstBytes);
            const int32_t srcOff = static_cast<int32_t>(rng() % 8), dstOff = static_cast<int32_t>(rng() % 8);
            ASSERT_TRUE(window_matches(m, buf.data() + 1, srcOff, random_bit_len(rng, n), dst.data(), kDstBytes,
                                       dstOff));
        }
    }
}

// Windows in read-only memory flush against an unreadable page on either side,
// and fields that end on the last writable byte: any access outside the
// window's bytes or the field's bytes, and any write to the source, faults.
TEST_P(Fixed1uPaths, StaysInsideReadOnlyWindowsAndTheField) {
    std::mt19937 rng(77);
    vektest::GuardedRegion source(2048), sink(64);
    source.fill_read_only(rng);
    std::vector<int32_t> lengths;
    for (int32_t n = 1; n <= 200; ++n) lengths.push_back(n);
    for (int32_t m = 208; m <= 1104; m += 16)  // the multiples of every vector and pass size, and neighbours
        for (int32_t n : {m - 1, m, m + 1}) lengths.push_back(n);
    for (const Member& m : kMembers) {
        for (int32_t n : lengths) {
            const int32_t bitLen = random_bit_len(rng, n), srcOff = static_cast<int32_t>(rng() % 8);
            const int32_t dstOff = n % 8;
            const int touched = field_bytes(m, dstOff);
            uint8_t* dst = sink.at_end(static_cast<std::size_t>(touched));
            ASSERT_TRUE(window_matches(m, source.at_end(static_cast<std::size_t>(n)), srcOff, bitLen, dst, touched,
                                       dstOff));
            ASSERT_TRUE(window_matches(m, source.at_start(static_cast<std::size_t>(n)), srcOff, bitLen, dst,
                                       touched, dstOff));
            // Starting a few bytes into the page after the unreadable one: the
            // head's vector holding byte 0 then reaches below the page.
            const auto off = static_cast<std::size_t>(1 + rng() % 63);
            ASSERT_TRUE(window_matches(m, source.at_start(static_cast<std::size_t>(n)) + off, srcOff, bitLen, dst,
                                       touched, dstOff));
        }
    }
}

// pDst = pSrc + bitLen / 8 with dstBitOffset = bitLen % 8: the field begins at
// the window's end, in its last byte when that is partial; the CRC is that of
// the window as it was before the call.
TEST_P(Fixed1uPaths, AttachesBehindTheWindow) {
    std::mt19937 rng(404);
    for (const Member& m : kMembers) {
        for (int32_t n = 1; n <= 200; n += (n < 40 ? 1 : 23)) {
            const int32_t bitLen = random_bit_len(rng, n), srcOff = static_cast<int32_t>(rng() % 8);
            Bytes buf = random_bytes(rng, static_cast<std::size_t>(n) + 4);
            Bytes want = buf;
            vektest::ref_write_field(want.data(), bitLen, m.width,
                                     vektest::ref_crc_bits(buf.data(), srcOff, bitLen, m.poly));
            ASSERT_EQ(m.bits(buf.data(), srcOff, buf.data() + bitLen / 8, bitLen % 8, bitLen), vekStatusOk);
            ASSERT_EQ(buf, want) << m.name << " bitLen " << bitLen;
        }
    }
}

// Offsets of 8 or more: a source offset clears all of byte 0 and nothing else;
// a destination offset writes W = (CRC << offset) mod 2^32, 0 from 32 on, into
// the same bytes by the same store/OR rule.  Source and field lie against
// unreadable pages, so nothing outside the listed bytes can be touched.
TEST_P(Fixed1uPaths, LargeOffsetsStayInsideTheListedBytes) {
    std::mt19937 rng(8);
    vektest::GuardedRegion source(256), sink(64);
    source.fill_read_only(rng);
    const int32_t big[] = {8, 9, 15, 16, 24, 31, 32, 33, 1000, INT32_MAX};
    for (const Member& m : kMembers) {
        const int whole = m.width / 8;
        for (int32_t n : {1, 2, 16, 17, 40, 200}) {
            const uint8_t* src = source.at_end(static_cast<std::size_t>(n));
            const int32_t bitLen = random_bit_len(rng, n);
            uint8_t* dst = sink.at_end(static_cast<std::size_t>(whole));
            for (int32_t so : big) {
                std::memset(dst, kFill, static_cast<std::size_t>(whole));
                ASSERT_TRUE(window_matches(m, src, 8, bitLen, dst, whole, 0));
                const Bytes at8(dst, dst + whole);
                std::memset(dst, kFill, static_cast<std::size_t>(whole));
                ASSERT_EQ(m.bits(src, so, dst, 0, bitLen), vekStatusOk);
                ASSERT_EQ(Bytes(dst, dst + whole), at8) << m.name << " srcBitOffset " << so;
            }
            const uint32_t crc = vektest::ref_crc_bits(src, 0, bitLen, m.poly);
            dst = sink.at_end(static_cast<std::size_t>(whole + 1));
            for (int32_t dso : big) {
                const uint32_t word = dso >= 32 ? 0 : static_cast<uint32_t>(uint64_t{crc} << dso);
                Bytes want = random_bytes(rng, static_cast<std::size_t>(whole + 1));
                std::memcpy(dst, want.data(), want.size());
                want[0] = static_cast<uint8_t>(want[0] | word);
                for (int i = 1; i < whole; ++i) want[i] = static_cast<uint8_t>(word >> (8 * i));
                want[whole] = static_cast<uint8_t>(want[whole] | (word >> (8 * whole)));
                ASSERT_EQ(m.bits(src, 0, dst, dso, bitLen), vekStatusOk);
                ASSERT_EQ(Bytes(dst, dst + whole + 1), want) << m.name << " dstBitOffset " << dso;
            }
        }
    }
}

// The tier's field-writing window kernels themselves, which the exports reach
// on a yes: each writes exactly the bytes its window kernel's CRC gives by the
// store/OR rule, at every destination offset 0..41 and beyond, for windows on
// every path (a block, a head of windows, one window and the loop over
// several, either side of 256 bytes) with both masks.  Source and field lie
// against unreadable pages, so no other byte can be touched.
TEST_P(Fixed1uPaths, FieldKernelsWriteTheWindowKernelsCrc) {
    const vek::KernelTable& t = vek::kernels();
    std::mt19937 rng(41);
    vektest::GuardedRegion source(2048), sink(64);
    source.fill_read_only(rng);
    for (const Member& m : kMembers) {
        int e = 0;
        while (vek::kModuleBuiltins[e].poly != m.poly) ++e;
        ASSERT_NE(t.window_field[e], nullptr) << m.name;
        const int whole = m.width / 8;
        for (int32_t n : {1, 2, 16, 17, 40, 200, 256, 257, 300, 1100}) {
            const uint8_t* src = source.at_end(static_cast<std::size_t>(n));
            for (int32_t srcOff : {0, 3, 9}) {
                const int32_t bitLen = random_bit_len(rng, n);
                const uint8_t first = static_cast<uint8_t>(0xFFu << (srcOff < 8 ? srcOff : 8));
                const uint8_t last = bitLen % 8 == 0 ? 0xFF : static_cast<uint8_t>((1u << (bitLen % 8)) - 1);
                const uint32_t crc = t.window[e](src, n, first, last);
                ASSERT_EQ(crc, vektest::ref_crc_bits(src, srcOff < 8 ? srcOff : 8, bitLen, m.poly)) << m.name;
                for (int32_t dstOff = 0; dstOff <= 43; ++dstOff) {
                    const int32_t off = dstOff <= 41 ? dstOff : dstOff == 42 ? 1000 : INT32_MAX;
                    const int touched = whole + (off != 0 ? 1 : 0);
                    uint8_t* dst = sink.at_end(static_cast<std::size_t>(touched));
                    Bytes want = random_bytes(rng, static_cast<std::size_t>(touched));
                    std::memcpy(dst, want.data(), want.size());
                    const uint32_t word = off >= 32 ? 0 : static_cast<uint32_t>(uint64_t{crc} << off);
                    for (int i = 0; i < touched; ++i) {
                        const auto b = static_cast<uint8_t>(word >> (8 * i));
                        const bool ored = off != 0 && (i == 0 || i == whole);
                        want[i] = ored ? static_cast<uint8_t>(want[i] | b) : b;
                    }
                    ASSERT_EQ(t.window_field[e](src, srcOff, dst, off, bitLen), vekStatusOk);
                    ASSERT_EQ(Bytes(dst, dst + touched), want)
                        << m.name << " n " << n << " srcOff " << srcOff << " dstBitOffset " << off;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllPaths, Fixed1uPaths, testing::ValuesIn(vektest::all_paths()), vektest::path_name);

}  // namespace
