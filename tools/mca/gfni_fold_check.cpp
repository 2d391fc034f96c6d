// Correctness prototype of the bit-reflected 512-bit folding loop (GFNI).
// Not part of the library; built and run by scripts/mca-fold-loop.sh --check.
// Needs AVX-512 F/BW/VL, VPCLMULQDQ and GFNI.
//
// The library folds MSB-first CRCs left-aligned: for degree d, P' = P x^(32-d),
// a 16-byte block is the big-endian 128-bit value V (first byte in bits
// 127..120), and a 64-bit lane constant K = k x^32 with k = x^e mod P' (a
// record's k[i]) stands for x^(e+32).  A pair (Klo, Khi) folds
// A = H x^64 + L as  L Klo + H Khi,  with (k[17], k[18]) = x^2016, x^2080 for
// 2048 bits and (k[15], k[16]) = x^992, x^1056 for 1024.
//
// Reflected domain.  Write rev_w for the reversal of a w-bit field.  A
// little-endian load of a block with each byte's bits reversed (one GFNI
// affine step, matrix 0x8040201008040201) is rev128(V): bit j of the register
// is bit 127 - j of V.  For 64-bit a, b,
//     clmul(rev64 a, rev64 b) = rev128(a b) >> 1,
// the product of two reversed 64-bit fields being one bit short of a 128-bit
// reversal.  K has its bit 0 clear, so rev64(K) has bit 63 clear and the
// missing shift moves into the constant without overflow:
//     clmul(rev64 a, rev64(K) << 1) = rev128(a K),
//     Kr := rev64(K) << 1 = rev64(k << 31) = rev32(k) << 1   (33 bits).
// rev128(A) holds rev64(H) in its low qword and rev64(L) in its high qword,
// so the halves swap roles: the reflected pair has Kr(khi) low, Kr(klo) high,
//     clmul(R.lo, Kr.lo) xor clmul(R.hi, Kr.hi)
//       = rev128(H Khi) xor rev128(L Klo) = rev128(fold(A)),
// and with R = rev128(A) and the reflected data block rev128(B) added, every
// reflected accumulator is exactly rev128 of the normal one.  After the loop
// one full 128-bit reversal per lane (GFNI bit reversal, then the byte
// reversal shuffle) gives the normal accumulators back.
//
// The check: for polynomials of degree 8, 16, 24 and 32, random buffers of a
// head (0..300 bytes), a body of 256..8192 bytes (multiples of 256) and a
// tail (0..300), at random offsets and with random presets: the head and the
// tail go bit by bit, the body through the reflected loop; the converted
// accumulators must equal those of today's byte-reversing loop bit for bit,
// and the whole CRC (the merged accumulators read as a message, then the
// tail) must equal the bit-serial CRC of the whole buffer.

#include <immintrin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "crc_generic/optpoly.h"

namespace {

using u128 = unsigned __int128;
using V = __m512i;

// ---------------------------------------------------------------------------
// Scalar algebra.

uint64_t rev64(uint64_t x) {
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i) r |= ((x >> i) & 1) << (63 - i);
    return r;
}

uint32_t rev32(uint32_t x) { return static_cast<uint32_t>(rev64(x) >> 32); }

u128 rev128(u128 x) {
    return (u128{rev64(static_cast<uint64_t>(x))} << 64) | rev64(static_cast<uint64_t>(x >> 64));
}

u128 clmul(uint64_t a, uint64_t b) {
    u128 r = 0;
    for (int i = 0; i < 64; ++i)
        if ((b >> i) & 1) r ^= u128{a} << i;
    return r;
}

// The lane constants: normal k x^32, reflected rev32(k) << 1.
uint64_t lane(uint32_t k) { return uint64_t{k} << 32; }
uint64_t lane_reflected(uint32_t k) { return uint64_t{rev32(k)} << 1; }

struct Rng {
    uint64_t s;
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// The MSB-first CRC of degree d, register preset to init: (M x^d + init
// x^(8n)) mod P.
uint32_t crc_bitwise(uint64_t poly, uint32_t init, const uint8_t* p, size_t n) {
    const int d = vek::gf2::degree_of(poly);
    const uint64_t mask = (uint64_t{1} << d) - 1;
    uint64_t r = init & mask;
    for (size_t i = 0; i < n; ++i)
        for (int b = 7; b >= 0; --b) {
            const uint64_t fb = ((r >> (d - 1)) ^ (p[i] >> b)) & 1;
            r = (r << 1) & mask;
            if (fb) r ^= poly & mask;
        }
    return static_cast<uint32_t>(r);
}

int failures = 0;

void expect(bool ok, const char* what) {
    if (!ok && failures++ < 20) std::printf("FAIL: %s\n", what);
}

// The scalar identities the loop rests on, for random operands and every
// record constant of a few polynomials.
void check_algebra(Rng& rng) {
    for (int t = 0; t < 2000; ++t) {
        const uint64_t a = rng.next();
        const auto k = static_cast<uint32_t>(rng.next());
        expect(lane_reflected(k) == rev64(uint64_t{k} << 31), "rev32(k) << 1 == rev64(k << 31)");
        expect(clmul(rev64(a), lane_reflected(k)) == rev128(clmul(a, lane(k))), "reflected product");
        const uint32_t klo = static_cast<uint32_t>(rng.next()), khi = static_cast<uint32_t>(rng.next());
        const u128 A = (u128{rng.next()} << 64) | rng.next();
        const u128 normal = clmul(static_cast<uint64_t>(A), lane(klo)) ^ clmul(static_cast<uint64_t>(A >> 64), lane(khi));
        const u128 R = rev128(A);
        const u128 reflected = clmul(static_cast<uint64_t>(R), lane_reflected(khi)) ^
                               clmul(static_cast<uint64_t>(R >> 64), lane_reflected(klo));
        expect(reflected == rev128(normal), "reflected fold == rev128(normal fold)");
    }
}

// ---------------------------------------------------------------------------
// Vector code.  Imm is the GFNI affine step's constant byte: 0 on hardware;
// see main() for the emulator that complements every result bit.

inline V fold4(V a, V k, V b) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x00), _mm512_clmulepi64_epi128(a, k, 0x11), b,
                                     0x96);
}

inline V pair4(uint64_t lo, uint64_t hi) {
    return _mm512_set4_epi64(static_cast<long long>(hi), static_cast<long long>(lo), static_cast<long long>(hi),
                             static_cast<long long>(lo));
}

// (k[i], k[i+1]) as a normal and as a reflected fold pair.
inline V kpair(const vekCRCOptPoly& r, int i) { return pair4(lane(r.k[i]), lane(r.k[i + 1])); }
inline V kpair_reflected(const vekCRCOptPoly& r, int i) {
    return pair4(lane_reflected(r.k[i + 1]), lane_reflected(r.k[i]));
}

inline V reverse_bytes(V v) {
    return _mm512_shuffle_epi8(v, _mm512_set4_epi32(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F));
}

template <int Imm>
inline V reflect_bits(V v) {
    return _mm512_gf2p8affine_epi64_epi8(v, _mm512_set1_epi64(static_cast<long long>(0x8040201008040201ULL)), Imm);
}

// rev128 in every lane; its own inverse, so it converts either way.
template <int Imm>
inline V to_normal(V z) {
    return reverse_bytes(reflect_bits<Imm>(z));
}

// The reflected pair from the normal one in the vector unit: rev128 of a lane
// (Klo, Khi) is (rev64 Khi, rev64 Klo), and one more left shift per qword
// makes it (Kr(khi), Kr(klo)).  How a kernel can derive it from a run-time
// record without a scalar bit reversal.
template <int Imm>
inline V kpair_reflected_vector(const vekCRCOptPoly& r, int i) {
    return _mm512_maskz_slli_epi64(0xFF, to_normal<Imm>(kpair(r, i)), 1);  // GCC 12 warns on the unmasked form
}

inline V load(const uint8_t* p) { return _mm512_loadu_si512(p); }

// The preset I' = (init << s) mod 2^32 on the first four message bytes, big
// endian: in a little-endian load those are bits 0..31, byte-swapped.
inline V preset_raw(uint32_t init, int s) {
    const auto i = static_cast<uint32_t>(uint64_t{init} << s);
    return _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(__builtin_bswap32(i))));
}

enum Mode { kFour_ReduceReflected, kFour_ConvertFirst, kTwo };
const char* const kModeName[] = {"4 accumulators, 4->2 reflected", "4 accumulators, converted first",
                                 "2 accumulators"};

// n a multiple of 256 (4 accumulators) or 128 (2), n >= 256: the normal-domain
// accumulators of blocks 0..3 (z[0]) and 4..7 (z[1]) after the loop and the
// reduction to two, the reflected way.
template <int Imm>
void body_reflected(const uint8_t* p, int64_t n, uint32_t init, int s, const vekCRCOptPoly& r, Mode mode, V z[2]) {
    const V first = reflect_bits<Imm>(_mm512_xor_si512(load(p), preset_raw(init, s)));
    if (mode == kTwo) {
        const V k1024 = kpair_reflected(r, 15);
        V z0 = first, z1 = reflect_bits<Imm>(load(p + 64));
        for (int64_t pos = 128; pos < n; pos += 128) {
            z0 = fold4(z0, k1024, reflect_bits<Imm>(load(p + pos)));
            z1 = fold4(z1, k1024, reflect_bits<Imm>(load(p + pos + 64)));
        }
        z[0] = to_normal<Imm>(z0);
        z[1] = to_normal<Imm>(z1);
        return;
    }
    const V k2048 = kpair_reflected(r, 17);
    V z0 = first, z1 = reflect_bits<Imm>(load(p + 64)), z2 = reflect_bits<Imm>(load(p + 128)),
      z3 = reflect_bits<Imm>(load(p + 192));
    for (int64_t pos = 256; pos < n; pos += 256) {
        z0 = fold4(z0, k2048, reflect_bits<Imm>(load(p + pos)));
        z1 = fold4(z1, k2048, reflect_bits<Imm>(load(p + pos + 64)));
        z2 = fold4(z2, k2048, reflect_bits<Imm>(load(p + pos + 128)));
        z3 = fold4(z3, k2048, reflect_bits<Imm>(load(p + pos + 192)));
    }
    if (mode == kFour_ReduceReflected) {
        const V k1024 = kpair_reflected(r, 15);
        z[0] = to_normal<Imm>(fold4(z0, k1024, z2));
        z[1] = to_normal<Imm>(fold4(z1, k1024, z3));
    } else {
        const V k1024 = kpair(r, 15);
        z[0] = fold4(to_normal<Imm>(z0), k1024, to_normal<Imm>(z2));
        z[1] = fold4(to_normal<Imm>(z1), k1024, to_normal<Imm>(z3));
    }
}

// Today's loop (byte reversal per block, normal constants), the same shape.
void body_normal(const uint8_t* p, int64_t n, uint32_t init, int s, const vekCRCOptPoly& r, Mode mode, V z[2]) {
    const V first = reverse_bytes(_mm512_xor_si512(load(p), preset_raw(init, s)));
    const V k1024 = kpair(r, 15);
    if (mode == kTwo) {
        V z0 = first, z1 = reverse_bytes(load(p + 64));
        for (int64_t pos = 128; pos < n; pos += 128) {
            z0 = fold4(z0, k1024, reverse_bytes(load(p + pos)));
            z1 = fold4(z1, k1024, reverse_bytes(load(p + pos + 64)));
        }
        z[0] = z0, z[1] = z1;
        return;
    }
    const V k2048 = kpair(r, 17);
    V z0 = first, z1 = reverse_bytes(load(p + 64)), z2 = reverse_bytes(load(p + 128)), z3 = reverse_bytes(load(p + 192));
    for (int64_t pos = 256; pos < n; pos += 256) {
        z0 = fold4(z0, k2048, reverse_bytes(load(p + pos)));
        z1 = fold4(z1, k2048, reverse_bytes(load(p + pos + 64)));
        z2 = fold4(z2, k2048, reverse_bytes(load(p + pos + 128)));
        z3 = fold4(z3, k2048, reverse_bytes(load(p + pos + 192)));
    }
    z[0] = fold4(z0, k1024, z2);
    z[1] = fold4(z1, k1024, z3);
}

// The eight normal block values as the 128-byte message they stand for: block
// j, big endian, at bytes 16j..16j+15.  Its CRC with preset 0 is the CRC of
// the body with its preset: both are the same value times x^32 mod P'.
void serialize(const V z[2], uint8_t out[128]) {
    alignas(64) uint64_t q[16];
    _mm512_store_si512(q, z[0]);
    _mm512_store_si512(q + 8, z[1]);
    for (int j = 0; j < 8; ++j)
        for (int b = 0; b < 16; ++b) {
            const uint64_t word = b < 8 ? q[2 * j + 1] : q[2 * j];
            out[16 * j + b] = static_cast<uint8_t>(word >> (8 * (7 - b % 8)));
        }
}

template <int Imm>
void check_crcs(Rng& rng) {
    const uint64_t polys[] = {0x107,     0x131,     0x11021,     0x18BB7,      0x1864CFB,   0x1800063,
                              0x1B2B117, 0x104C11DB7, 0x11EDC6F41, 0x100000000 | (rng.next() & 0xFFFFFFFF) | 1,
                              0x1000000 | (rng.next() & 0xFFFFFF) | 1, 0x10000 | (rng.next() & 0xFFFF) | 1,
                              0x100 | (rng.next() & 0xFF) | 1};
    std::vector<uint8_t> buf(64 + 300 + 8192 + 300);
    int cases = 0;
    for (const uint64_t poly : polys) {
        vekCRCOptPoly rec{};
        vek::fill_opt_poly(poly, rec);
        const int d = vek::gf2::degree_of(poly);
        const int s = 32 - d;
        for (int i = 1; i <= 17; i += 2)
            expect(_mm512_cmpneq_epi64_mask(kpair_reflected_vector<Imm>(rec, i), kpair_reflected(rec, i)) == 0,
                   "reflected pair derived in the vector unit");
        for (int64_t n = 256; n <= 8192; n += 256)
            for (Mode mode : {kFour_ReduceReflected, kFour_ConvertFirst, kTwo}) {
                const size_t off = rng.next() % 64, head = rng.next() % 301, tail = rng.next() % 301;
                for (auto& b : buf) b = static_cast<uint8_t>(rng.next());
                const uint8_t* p = buf.data() + off;
                const uint64_t pick = rng.next() % 4;
                const uint32_t mask = static_cast<uint32_t>((uint64_t{1} << d) - 1);
                const uint32_t init = pick == 0 ? 0 : pick == 1 ? mask : static_cast<uint32_t>(rng.next()) & mask;

                const uint32_t c_head = crc_bitwise(poly, init, p, head);
                // The preset reflected in the vector unit: rev128 of I' on the top 32 bits.
                const auto top = static_cast<uint32_t>(uint64_t{c_head} << s);
                const V top_reflected = to_normal<Imm>(
                    _mm512_zextsi128_si512(_mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(top)), 12)));
                expect(_mm512_cmpneq_epi64_mask(top_reflected, reflect_bits<Imm>(preset_raw(c_head, s))) == 0,
                       "preset reflected two ways");
                V zr[2], zn[2];
                body_reflected<Imm>(p + head, n, c_head, s, rec, mode, zr);
                body_normal(p + head, n, c_head, s, rec, mode, zn);
                uint8_t msg[128];
                serialize(zr, msg);
                const uint32_t c_body = crc_bitwise(poly, 0, msg, sizeof msg);
                const uint32_t got = crc_bitwise(poly, c_body, p + head + n, tail);
                const uint32_t want = crc_bitwise(poly, init, p, head + static_cast<size_t>(n) + tail);

                const bool same_state = _mm512_cmpneq_epi64_mask(zr[0], zn[0]) == 0 &&
                                        _mm512_cmpneq_epi64_mask(zr[1], zn[1]) == 0;
                if ((!same_state || got != want) && failures++ < 20)
                    std::printf("FAIL: poly %#llx %s body %lld head %zu tail %zu init %#x: crc %#x want %#x, %s\n",
                                static_cast<unsigned long long>(poly), kModeName[mode], static_cast<long long>(n),
                                head, tail, init, got, want,
                                same_state ? "accumulators equal" : "accumulators differ from the normal loop");
                ++cases;
            }
    }
    std::printf("%d buffers: 13 polynomials (degrees 8/16/24/32), bodies 256..8192, 3 loop shapes\n", cases);
}

}  // namespace

int main() {
    Rng rng{0x9E3779B97F4A7C15ULL};
    check_algebra(rng);

    // An affine step with the zero matrix yields its constant byte.  Bochs
    // 2.7 computes each result bit with even parity (the PF convention), so
    // it complements every bit; the constant 0xFF undoes that there.  The
    // instructions run are otherwise the same as on hardware.
    volatile long long zero = 0;
    const __m128i probe = _mm_gf2p8affine_epi64_epi8(_mm_set1_epi64x(zero), _mm_set1_epi64x(zero), 0);
    const int probe_byte = _mm_cvtsi128_si32(probe) & 0xFF;
    if (probe_byte == 0) {
        check_crcs<0>(rng);
    } else if (probe_byte == 0xFF) {
        std::printf("note: GF2P8AFFINEQB complements its result here, as Bochs 2.7 does (even parity); "
                    "testing with the constant byte 0xFF, which undoes it\n");
        check_crcs<0xFF>(rng);
    } else {
        std::printf("FAIL: GF2P8AFFINEQB of zero gives %#x\n", probe_byte);
        return 1;
    }
    std::printf("%s (%d failures)\n", failures ? "FAIL" : "PASS", failures);
    return failures ? 1 : 0;
}
