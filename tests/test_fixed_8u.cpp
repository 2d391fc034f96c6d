// Byte-aligned fixed CRCs: statuses and check order, check values, and every
// path against the independent reference.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/feature_double.h"
#include "support/fixed_exports.h"
#include "support/guarded.h"
#include "support/paths.h"
#include "support/reference.h"
#include "vekcore.h"
#include "vekez4.h"

namespace {

using vektest::PathTest;

using Member = vektest::FixedExport;
const auto& kMembers = vektest::kFixedExports;

const uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
// Preloaded into outputs so that a write, or the lack of one, shows. A CRC of 16 or 24 bits can
// never equal it, since its top byte is 0xDE.
constexpr uint32_t kUntouched = 0xDEADBEEF;

TEST(FixedStatus, ChecksInOrderAndWriteNothing) {
    const uint8_t byte = 0;
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        uint32_t out = kUntouched;
        EXPECT_EQ(m.bytes(nullptr, 0, &out), vekStatusNullPointer);  // pointers before the length
        EXPECT_EQ(m.bytes(nullptr, 5, &out), vekStatusNullPointer);
        EXPECT_EQ(m.bytes(&byte, 1, nullptr), vekStatusNullPointer);
        EXPECT_EQ(m.bytes(&byte, 0, &out), vekStatusBadLength);
        EXPECT_EQ(m.bytes(&byte, -1, &out), vekStatusBadLength);
        EXPECT_EQ(m.bytes(&byte, INT32_MIN, &out), vekStatusBadLength);
        // One check covers the five calls that got &out: nothing resets the word in between, so a
        // stray write by an earlier call would still show here.
        EXPECT_EQ(out, kUntouched);
    }
}

TEST(FixedStatus, ShortMessagesDoNotAskTheFeatureQuery) {
    std::vector<uint8_t> msg(17, 0x5A);
    for (const Member& m : kMembers) {
        vektest::reset_counts();
        uint32_t out;
        ASSERT_EQ(m.bytes(msg.data(), 16, &out), vekStatusOk);
        EXPECT_EQ(vektest::query_count(vekCpuClmul), 0u);
        ASSERT_EQ(m.bytes(msg.data(), 17, &out), vekStatusOk);
        // The counts were last reset before the 16-byte call, so this total spans both calls: 0
        // from 16 bytes plus 1 from 17.
        EXPECT_EQ(vektest::query_count(vekCpuClmul), 1u);
        EXPECT_EQ(vektest::query_count(vekCpuVpclmul), 0u);
    }
}

class FixedPaths : public PathTest {};

TEST_P(FixedPaths, CheckValues) {
    for (const Member& m : kMembers) {
        uint32_t out = kUntouched;
        ASSERT_EQ(m.bytes(kDigits, 9, &out), vekStatusOk);
        EXPECT_EQ(out, m.check) << m.name;
    }
}

// Every length 1..1100 covers the table-driven loop up to 16 bytes, every
// start of the folding body (lanes and widths chosen by length), every count
// of bytes a main loop of up to 256 bytes per pass leaves, and every tail.
TEST_P(FixedPaths, MatchesReferenceAtEveryLengthAndAlignment) {
    std::mt19937 rng(1234);
    // The largest offset is 63, so the longest message ends at byte 63 + 1100 = 1163 of 1164.
    std::vector<uint8_t> buf(1100 + 64);
    for (auto& b : buf) b = static_cast<uint8_t>(rng());
    for (const Member& m : kMembers) {
        for (int len = 1; len <= 1100; ++len) {
            // The generator is seeded with a constant and runs on across members, so a failure
            // repeats on the next run while members meet a given length at different offsets.
            const std::size_t off = rng() % 64;
            // The CRC goes to the middle word by one 32-bit store: its
            // neighbours keep their value.
            uint32_t out[3] = {kUntouched, kUntouched, kUntouched};
            ASSERT_EQ(m.bytes(buf.data() + off, len, &out[1]), vekStatusOk);
            ASSERT_EQ(out[1], vektest::ref_crc(buf.data() + off, len, m.poly)) << m.name << " len " << len;
            ASSERT_EQ(out[0], kUntouched);
            ASSERT_EQ(out[2], kUntouched);
        }
    }
}

TEST_P(FixedPaths, MatchesReferenceOnLongMessages) {
    std::mt19937 rng(99);
    for (int iter = 0; iter < 6; ++iter) {
        // Lengths run from 1101 to 71100, starting just past the longest one in the length sweep
        // above.
        const int len = 1101 + static_cast<int>(rng() % 70000);
        // The extra byte lets the message start at data() + 1, an odd address, so aligned loads
        // from its start would not do.
        std::vector<uint8_t> buf(len + 1);
        for (auto& b : buf) b = static_cast<uint8_t>(rng());
        for (const Member& m : kMembers) {
            uint32_t out;
            ASSERT_EQ(m.bytes(buf.data() + 1, len, &out), vekStatusOk);
            ASSERT_EQ(out, vektest::ref_crc(buf.data() + 1, len, m.poly)) << m.name << " len " << len;
        }
    }
}

TEST_P(FixedPaths, AppendedCrcGivesZeroAndZerosGiveZero) {
    std::mt19937 rng(7);
    for (int len : {1, 16, 17, 100, 129, 176, 1000}) {
        // Three spare bytes hold an appended CRC of at most 24 bits; a member of width 32 would
        // need four here.
        std::vector<uint8_t> buf(len + 3);
        for (auto& b : buf) b = static_cast<uint8_t>(rng());
        for (const Member& m : kMembers) {
            uint32_t crc;
            // Reads only the first len bytes, so the CRC that the previous member left behind them
            // does not matter.
            ASSERT_EQ(m.bytes(buf.data(), len, &crc), vekStatusOk);
            const int nbytes = m.width / 8;
            // The CRC is appended most significant byte first. With width 24 and CRC 0x123456 the
            // shifts are 16, 8 and 0, which store 0x12, 0x34, 0x56.
            for (int i = 0; i < nbytes; ++i) buf[len + i] = static_cast<uint8_t>(crc >> (8 * (nbytes - 1 - i)));
            uint32_t again = kUntouched;
            ASSERT_EQ(m.bytes(buf.data(), len + nbytes, &again), vekStatusOk);
            // With a zero start value and no final XOR, the message followed by its CRC is a
            // multiple of the polynomial, so the remainder is 0. A non-zero start value would
            // still pass this check, but not the all-zero message below.
            EXPECT_EQ(again, 0u) << m.name << " len " << len;

            std::vector<uint8_t> zeros(len, 0);
            ASSERT_EQ(m.bytes(zeros.data(), len, &again), vekStatusOk);
            EXPECT_EQ(again, 0u);
        }
    }
}

// No load may leave the caller's bytes: messages flush against an unreadable
// page on either side.
TEST_P(FixedPaths, StaysInsideTheBuffer) {
    vektest::GuardedRegion region(8192);
    std::mt19937 rng(5);
    region.fill_read_only(rng);
    for (const Member& m : kMembers) {
        for (int len = 1; len <= 300; ++len) {
            uint32_t a, b;
            // The message at the region's end catches loads past the last byte, and the one at its
            // start catches loads before the first.
            ASSERT_EQ(m.bytes(region.at_end(len), len, &a), vekStatusOk);
            ASSERT_EQ(m.bytes(region.at_start(len), len, &b), vekStatusOk);
            ASSERT_EQ(a, vektest::ref_crc(region.at_end(len), len, m.poly));
            ASSERT_EQ(b, vektest::ref_crc(region.at_start(len), len, m.poly));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllPaths, FixedPaths, testing::ValuesIn(vektest::all_paths()), vektest::path_name);

}  // namespace
