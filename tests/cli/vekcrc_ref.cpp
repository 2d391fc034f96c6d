// vekcrc_ref POLY INIT XOROUT FILE: the CRC of FILE (register preset to INIT,
// final XOR XOROUT, non-reflected) computed twice without the tool's code:
//   - independently: the bit-serial long division of support/reference.h over
//     every 4 KiB block that holds a nonzero byte, and for a run of N zero
//     bytes the closed form crc <- crc * x^(8N) mod P (zeros add nothing to
//     the remainder but the shift), x^(8N) by square and multiply;
//   - by the library, veksCRC_8u over 1,000,003-byte pieces chained through
//     init, a piece size that shares no boundary with the tool's chunks.
// Both must agree; prints the CRC with degree/4 hex digits, exit 1 otherwise.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/reference.h"
#include "vekez4.h"

namespace {

// a * b mod p over GF(2), a and b of degree below d <= 32.
uint64_t mulmod(uint64_t a, uint64_t b, uint64_t p, int d) {
    uint64_t prod = 0;
    for (int i = 0; i < d; ++i)
        if ((b >> i) & 1) prod ^= a << i;
    for (int i = 2 * d - 2; i >= d; --i)
        if ((prod >> i) & 1) prod ^= p << (i - d);
    return prod;
}

// x^e mod p.
uint64_t xpow(uint64_t e, uint64_t p, int d) {
    uint64_t result = 1, base = 2 % p;  // d >= 8: x is already reduced
    for (; e != 0; e >>= 1) {
        if (e & 1) result = mulmod(result, base, p, d);
        base = mulmod(base, base, p, d);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: vekcrc_ref POLY INIT XOROUT FILE\n");
        return 2;
    }
    const uint64_t poly = std::strtoull(argv[1], nullptr, 0);
    const int d = vektest::ref_degree(poly);
    const uint64_t mask = (uint64_t{1} << d) - 1;
    const auto init = static_cast<uint32_t>(std::strtoull(argv[2], nullptr, 0) & mask);
    const auto xorout = static_cast<uint32_t>(std::strtoull(argv[3], nullptr, 0) & mask);
    std::FILE* f = std::fopen(argv[4], "rb");
    if (f == nullptr) {
        std::perror(argv[4]);
        return 2;
    }
    vekCRCOptPoly rec;
    if (veksGenCRCOptPoly_8u(poly, &rec) != vekStatusOk) return 2;

    constexpr std::size_t kPiece = 1000003, kBlock = 4096;
    std::vector<uint8_t> buf(kPiece);
    uint64_t independent = init, zeros = 0;
    uint32_t library = init;
    for (;;) {
        const std::size_t got = std::fread(buf.data(), 1, kPiece, f);
        if (got == 0) break;
        if (veksCRC_8u(buf.data(), static_cast<int32_t>(got), poly, &rec, library, &library) != vekStatusOk) return 2;
        for (std::size_t at = 0; at < got; at += kBlock) {
            const std::size_t n = got - at < kBlock ? got - at : kBlock;
            static const uint8_t kZeros[kBlock] = {};
            if (std::memcmp(buf.data() + at, kZeros, n) == 0) {
                zeros += n;
                continue;
            }
            independent = mulmod(independent, xpow(8 * zeros, poly, d), poly, d);
            zeros = 0;
            independent = vektest::ref_crc(buf.data() + at, n, poly, static_cast<uint32_t>(independent));
        }
    }
    if (std::ferror(f)) {
        std::perror(argv[4]);
        return 2;
    }
    std::fclose(f);
    independent = mulmod(independent, xpow(8 * zeros, poly, d), poly, d);
    if (independent != library) {
        std::fprintf(stderr, "vekcrc_ref: bit-serial %" PRIx64 " but chained library calls %" PRIx32 "\n",
                     independent, library);
        return 1;
    }
    std::printf("%0*" PRIx64 "\n", d / 4, independent ^ xorout);
    return 0;
}
