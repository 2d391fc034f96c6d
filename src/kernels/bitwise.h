// The bit-serial CRC register, shared by every slow path: the fixed CRCs
// (register preset to zero) and the generic bit-serial kernel (preset to init).
#ifndef VEK_KERNELS_BITWISE_H
#define VEK_KERNELS_BITWISE_H

#include <cstddef>
#include <cstdint>

namespace vek {

// One byte into a register of degree d (8 <= d <= 32): the byte's top bit lands
// on x^(d-1); each of the eight steps multiplies by x and, when x^d appears,
// adds poly, whose x^d term clears it.  Bits of r above d - 1 are carried along
// untouched (shifted up with every step).
inline uint64_t bitwise_byte(uint64_t r, uint8_t b, uint64_t poly, int d) {
    const uint64_t top = uint64_t{1} << (d - 1);
    r ^= uint64_t{b} << (d - 8);
    for (int i = 0; i < 8; ++i) r = (r & top) ? (r << 1) ^ poly : r << 1;
    return r;
}

// The register after n bytes, four per iteration and then the rest one at a time.
inline uint64_t bitwise_update(uint64_t r, const uint8_t* p, std::size_t n, uint64_t poly, int d) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        r = bitwise_byte(r, p[i], poly, d);
        r = bitwise_byte(r, p[i + 1], poly, d);
        r = bitwise_byte(r, p[i + 2], poly, d);
        r = bitwise_byte(r, p[i + 3], poly, d);
    }
    for (; i < n; ++i) r = bitwise_byte(r, p[i], poly, d);
    return r;
}

// The register after the n >= 1 bytes at p, byte 0 taken ANDed with first_mask
// and byte n-1 with last_mask (both masks when n = 1): a bit window whose edge
// bits enter as zeros.  Reads exactly p[0..n-1]; the masks apply to copies.
inline uint64_t bitwise_masked(uint64_t r, const uint8_t* p, std::size_t n, uint8_t first_mask,
                               uint8_t last_mask, uint64_t poly, int d) {
    if (n == 1) return bitwise_byte(r, static_cast<uint8_t>(p[0] & first_mask & last_mask), poly, d);
    r = bitwise_byte(r, static_cast<uint8_t>(p[0] & first_mask), poly, d);
    r = bitwise_update(r, p + 1, n - 2, poly, d);
    return bitwise_byte(r, static_cast<uint8_t>(p[n - 1] & last_mask), poly, d);
}

}  // namespace vek

#endif
