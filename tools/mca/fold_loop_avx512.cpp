// The 512-bit folding loop in isolation, one function per variant, for
// llvm-mca (scripts/mca-fold-loop.sh compiles this file with -S and hands the
// loop's basic block to llvm-mca).  Not part of the library.
//
// Each function folds `n` bytes (a multiple of its pass size, at least one
// pass) into accumulators that already hold the first pass.  The name ends in
// the bytes one loop iteration consumes; the script turns llvm-mca's cycles
// per iteration into cycles per 256 bytes with it.  Unrolling is disabled so
// that one iteration is one pass.
//
// Flags: those of the AVX-512 + VPCLMULQDQ tier, plus -mgfni.

#include <immintrin.h>

#include <cstdint>

#if defined(__clang__)
#define VEK_NO_UNROLL _Pragma("clang loop unroll(disable)")
#else
#define VEK_NO_UNROLL _Pragma("GCC unroll 1")
#endif

namespace {

using V = __m512i;

inline V fold(V a, V k, V b) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x00), _mm512_clmulepi64_epi128(a, k, 0x11), b,
                                     0x96);
}

inline V load(const uint8_t* p) { return _mm512_loadu_si512(p); }

// Normal domain: the byte order of each 128-bit lane reversed (port 5).
inline V load_reversed(const uint8_t* p) {
    return _mm512_shuffle_epi8(load(p), _mm512_set4_epi32(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F));
}

// Reflected domain: the bits of each byte reversed (GFNI; ports 0/1).
inline V load_reflected(const uint8_t* p) {
    return _mm512_gf2p8affine_epi64_epi8(load(p), _mm512_set1_epi64(static_cast<long long>(0x8040201008040201ULL)), 0);
}

}  // namespace

extern "C" {

// (a) Today's loop: four accumulators, 256 B per pass, byte reversal per 64 B.
void fold_a_shuffle_256(const uint8_t* p, int64_t n, V* z, V k) {
    V z0 = z[0], z1 = z[1], z2 = z[2], z3 = z[3];
    VEK_NO_UNROLL
    for (int64_t pos = 0; pos < n; pos += 256) {
        z0 = fold(z0, k, load_reversed(p + pos));
        z1 = fold(z1, k, load_reversed(p + pos + 64));
        z2 = fold(z2, k, load_reversed(p + pos + 128));
        z3 = fold(z3, k, load_reversed(p + pos + 192));
    }
    z[0] = z0, z[1] = z1, z[2] = z2, z[3] = z3;
}

// (b) The same fold in the bit-reflected domain: each byte's bits reversed by
// GFNI, reflected lane constants in k.
void fold_b_gfni_256(const uint8_t* p, int64_t n, V* z, V k) {
    V z0 = z[0], z1 = z[1], z2 = z[2], z3 = z[3];
    VEK_NO_UNROLL
    for (int64_t pos = 0; pos < n; pos += 256) {
        z0 = fold(z0, k, load_reflected(p + pos));
        z1 = fold(z1, k, load_reflected(p + pos + 64));
        z2 = fold(z2, k, load_reflected(p + pos + 128));
        z3 = fold(z3, k, load_reflected(p + pos + 192));
    }
    z[0] = z0, z[1] = z1, z[2] = z2, z[3] = z3;
}

// A load the compiler cannot fold into the VPTERNLOGQ that uses it.
inline V load_opaque(const uint8_t* p) {
    V v = load(p);
    __asm__("" : "+v"(v));
    return v;
}

// (c1) Reference, not an MSB-first CRC: a natively reflected CRC (CRC-32 of
// gzip) needs no data transform at all; the floor of any transform-free loop.
// Compilers fold its load into VPTERNLOGQ, and llvm-mca then charges the
// load's latency to the accumulator chain (6 + 8 cycles per pass), which the
// hardware does not (the load issues early); c1 keeps the load separate so
// the model shows the port bound, c1f is the folded form as compiled.
void fold_c1_reflected_native_256(const uint8_t* p, int64_t n, V* z, V k) {
    V z0 = z[0], z1 = z[1], z2 = z[2], z3 = z[3];
    VEK_NO_UNROLL
    for (int64_t pos = 0; pos < n; pos += 256) {
        z0 = fold(z0, k, load_opaque(p + pos));
        z1 = fold(z1, k, load_opaque(p + pos + 64));
        z2 = fold(z2, k, load_opaque(p + pos + 128));
        z3 = fold(z3, k, load_opaque(p + pos + 192));
    }
    z[0] = z0, z[1] = z1, z[2] = z2, z[3] = z3;
}

void fold_c1f_reflected_native_folded_load_256(const uint8_t* p, int64_t n, V* z, V k) {
    V z0 = z[0], z1 = z[1], z2 = z[2], z3 = z[3];
    VEK_NO_UNROLL
    for (int64_t pos = 0; pos < n; pos += 256) {
        z0 = fold(z0, k, load(p + pos));
        z1 = fold(z1, k, load(p + pos + 64));
        z2 = fold(z2, k, load(p + pos + 128));
        z3 = fold(z3, k, load(p + pos + 192));
    }
    z[0] = z0, z[1] = z1, z[2] = z2, z[3] = z3;
}

// (c2) GFNI with eight accumulators, 512 B per pass (fold by 4096 bits): does
// the 4-accumulator loop leave latency exposed?
void fold_c2_gfni_x8_512(const uint8_t* p, int64_t n, V* z, V k) {
    V z0 = z[0], z1 = z[1], z2 = z[2], z3 = z[3], z4 = z[4], z5 = z[5], z6 = z[6], z7 = z[7];
    VEK_NO_UNROLL
    for (int64_t pos = 0; pos < n; pos += 512) {
        z0 = fold(z0, k, load_reflected(p + pos));
        z1 = fold(z1, k, load_reflected(p + pos + 64));
        z2 = fold(z2, k, load_reflected(p + pos + 128));
        z3 = fold(z3, k, load_reflected(p + pos + 192));
        z4 = fold(z4, k, load_reflected(p + pos + 256));
        z5 = fold(z5, k, load_reflected(p + pos + 320));
        z6 = fold(z6, k, load_reflected(p + pos + 384));
        z7 = fold(z7, k, load_reflected(p + pos + 448));
    }
    z[0] = z0, z[1] = z1, z[2] = z2, z[3] = z3, z[4] = z4, z[5] = z5, z[6] = z6, z[7] = z7;
}

// (c3) Half the blocks reversed by the shuffle, half by GFNI: moves one
// port-5 uop per 128 B to ports 0/1 only where the shuffle is kept, so it
// should sit between (a) and (b).
void fold_c3_mixed_256(const uint8_t* p, int64_t n, V* z, V k) {
    V z0 = z[0], z1 = z[1], z2 = z[2], z3 = z[3];
    VEK_NO_UNROLL
    for (int64_t pos = 0; pos < n; pos += 256) {
        z0 = fold(z0, k, load_reversed(p + pos));
        z1 = fold(z1, k, load_reflected(p + pos + 64));
        z2 = fold(z2, k, load_reversed(p + pos + 128));
        z3 = fold(z3, k, load_reflected(p + pos + 192));
    }
    z[0] = z0, z[1] = z1, z[2] = z2, z[3] = z3;
}

// The two-accumulator loop for 256..511 bytes (128 B per pass, fold by 1024
// bits), shuffle and GFNI: each accumulator's chain per pass is its two
// multiplies (one port, so issued a cycle apart) and a VPTERNLOGQ, so latency,
// not ports, may bound it.
void fold_d_shuffle_x2_128(const uint8_t* p, int64_t n, V* z, V k) {
    V z0 = z[0], z1 = z[1];
    VEK_NO_UNROLL
    for (int64_t pos = 0; pos < n; pos += 128) {
        z0 = fold(z0, k, load_reversed(p + pos));
        z1 = fold(z1, k, load_reversed(p + pos + 64));
    }
    z[0] = z0, z[1] = z1;
}

void fold_d_gfni_x2_128(const uint8_t* p, int64_t n, V* z, V k) {
    V z0 = z[0], z1 = z[1];
    VEK_NO_UNROLL
    for (int64_t pos = 0; pos < n; pos += 128) {
        z0 = fold(z0, k, load_reflected(p + pos));
        z1 = fold(z1, k, load_reflected(p + pos + 64));
    }
    z[0] = z0, z[1] = z1;
}

}  // extern "C"
