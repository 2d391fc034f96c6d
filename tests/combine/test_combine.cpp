// vekCRCCombine and its parts against CRCs of the concatenation computed
// directly: by the library for degrees 8, 16, 24 and 32 over every length of
// the second piece from 0 to 10,000 and over 2^31 - 1 zero bytes of a mapping
// that costs no memory; by the bit-serial reference for every degree from 1 to
// 32; by the closed form (square-and-multiply of the reference) for lengths of
// any size.
#include <sys/mman.h>

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/reference.h"
#include "vekez4.h"
#include "vekez4_combine.h"

namespace {

struct Poly {
    uint64_t poly;
    vekCRCOptPoly rec;
};

std::vector<Poly> library_polys() {
    std::vector<Poly> out;
    for (uint64_t p : {0x107ull, 0x11021ull, 0x18BB7ull, 0x1864CFBull, 0x15D6DCBull, 0x104C11DB7ull, 0x1814141ABull}) {
        Poly q{p, {}};
        EXPECT_EQ(veksGenCRCOptPoly_8u(p, &q.rec), vekStatusOk);
        out.push_back(q);
    }
    return out;
}

uint32_t lib_crc(const Poly& p, const uint8_t* data, std::size_t n, uint32_t init) {
    const int d = vekCRCDegree(p.poly);
    const uint32_t mask = d == 32 ? 0xFFFFFFFFu : (1u << d) - 1;
    if (n == 0) return init & mask;
    uint32_t crc = 0;
    EXPECT_EQ(veksCRC_8u(data, static_cast<int32_t>(n), p.poly, &p.rec, init, &crc), vekStatusOk);
    return crc;
}

TEST(Combine, EveryLengthUpTo10000WithRandomInits) {
    std::mt19937_64 rng(2026);
    std::vector<uint8_t> data(20000);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    for (const Poly& p : library_polys()) {
        for (std::size_t len_b = 0; len_b <= 10000; ++len_b) {
            const std::size_t len_a = rng() % 300;
            const auto init = static_cast<uint32_t>(rng());
            const uint32_t a = lib_crc(p, data.data(), len_a, init);
            const uint32_t b = lib_crc(p, data.data() + len_a, len_b, init);
            const uint32_t whole = lib_crc(p, data.data(), len_a + len_b, init);
            ASSERT_EQ(vekCRCCombine(a, b, len_b, p.poly, init), whole)
                << std::hex << "poly 0x" << p.poly << " init 0x" << init << std::dec << " |A| " << len_a << " |B| "
                << len_b;
        }
    }
}

TEST(Combine, EveryDegreeAgainstTheBitSerialReference) {
    std::mt19937_64 rng(7);
    std::vector<uint8_t> data(200);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    for (int d = 1; d <= 32; ++d) {
        for (int trial = 0; trial < 40; ++trial) {
            // Any polynomial of degree d, reducible or not, with or without the term 1.
            const uint64_t poly = (uint64_t{1} << d) | (rng() & ((uint64_t{1} << d) - 1));
            const std::size_t len_a = rng() % 100, len_b = rng() % 100;
            const auto init = static_cast<uint32_t>(rng());
            const uint32_t a = vektest::ref_crc(data.data(), len_a, poly, init);
            const uint32_t b = vektest::ref_crc(data.data() + len_a, len_b, poly, init);
            ASSERT_EQ(vekCRCCombine(a, b, len_b, poly, init), vektest::ref_crc(data.data(), len_a + len_b, poly, init))
                << "degree " << d << std::hex << " poly 0x" << poly;
            const uint32_t x = static_cast<uint32_t>(rng()), y = static_cast<uint32_t>(rng());
            const uint64_t mask = (uint64_t{1} << d) - 1;
            ASSERT_EQ(vekCRCMulMod(x, y, poly), vektest::ref_mulmod(x & mask, y & mask, poly));
            const uint64_t n = rng() >> (rng() % 64);
            if (d >= 2) {
                ASSERT_EQ(vekCRCXPow8n(n >> 3, poly), vektest::ref_xpow_mod(8 * (n >> 3), poly));
            }
        }
    }
}

// 2^31 - 1 zero bytes, the longest piece one library call takes, and lengths
// no call could take, by the closed form x^(8n) mod P of the reference.
TEST(Combine, LongPieces) {
    constexpr std::size_t kLen = (std::size_t{1} << 31) - 1;
    void* zeros = mmap(nullptr, kLen, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    const auto* z = static_cast<const uint8_t*>(zeros);
    const uint8_t head[] = "123456789";
    for (const Poly& p : library_polys()) {
        for (uint32_t init : {0u, 0xFFFFFFFFu, 0x5A5A1234u}) {
            const uint32_t a = lib_crc(p, head, 9, init);
            const uint32_t b = lib_crc(p, z, kLen, init);
            uint32_t whole = 0;  // the library continuing A's register over the zeros
            ASSERT_EQ(veksCRC_8u(z, static_cast<int32_t>(kLen), p.poly, &p.rec, a, &whole), vekStatusOk);
            EXPECT_EQ(vekCRCCombine(a, b, kLen, p.poly, init), whole) << std::hex << p.poly;
            EXPECT_EQ(vekCRCShift(a, kLen, p.poly), vektest::ref_mulmod(a, vektest::ref_xpow_mod(8 * uint64_t{kLen}, p.poly), p.poly));
        }
        for (uint64_t n : {uint64_t{1} << 40, (uint64_t{1} << 61) - 1, ~uint64_t{0}}) {
            // 8n overflows for the last two: x^(8n) = (x^8)^n, so compare with
            // the reference's x^n of x^8 instead, by its own square-and-multiply.
            uint64_t want = 1, base = vektest::ref_xpow_mod(8, p.poly);
            for (uint64_t e = n; e != 0; e >>= 1) {
                if (e & 1) want = vektest::ref_mulmod(want, base, p.poly);
                base = vektest::ref_mulmod(base, base, p.poly);
            }
            EXPECT_EQ(vekCRCXPow8n(n, p.poly), want) << std::hex << p.poly << " n " << n;
        }
    }
    munmap(zeros, kLen);
}

TEST(Combine, DegreesOutsideOneTo32GiveZero) {
    for (uint64_t poly : {0ull, 1ull, 0x200000000ull, 0x1FFFFFFFFFull, ~0ull}) {
        EXPECT_EQ(vekCRCMulMod(3, 5, poly), 0u);
        EXPECT_EQ(vekCRCXPow8n(5, poly), 0u);
        EXPECT_EQ(vekCRCCombine(1, 2, 3, poly, 4), 0u);
    }
    // Degree 1: x mod (x + 1) is 1, mod x it is 0.
    EXPECT_EQ(vekCRCXPow8n(3, 0x3), 1u);
    EXPECT_EQ(vekCRCXPow8n(3, 0x2), 0u);
    EXPECT_EQ(vekCRCXPow8n(0, 0x2), 1u);
}

}  // namespace
