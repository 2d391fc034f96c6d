// Published CRCs of the generic definition, (init * x^(8n) + M * x^d) mod P,
// MSB first, no reflection, no final XOR, for every path of the generic CRC
// (the export, and each kernel slot that takes the polynomial); and the
// polynomials the generic CRC has built in.
#ifndef VEKTEST_KNOWN_ANSWERS_H
#define VEKTEST_KNOWN_ANSWERS_H

#include <cstdint>

namespace vektest {

// The seven polynomials of crcOptPolyTable, in its order.
inline constexpr uint64_t kBuiltInPolys[] = {0x11023, 0x11021, 0x18BB7, 0x1864CFB, 0x1800063, 0x1B2B117, 0x104C11DB7};

inline bool is_built_in(uint64_t poly) {
    for (uint64_t p : kBuiltInPolys)
        if (p == poly) return true;
    return false;
}

struct KnownAnswer {
    uint64_t poly;
    uint32_t init;
    const char* msg;
    int32_t len;
    uint32_t crc;
};

inline const char kCheckString[] = "123456789";
inline const char kZeros[3] = {0, 0, 0};

inline const KnownAnswer kKnownAnswers[] = {
    {0x104C11DB7, 0xFFFFFFFF, kCheckString, 9, 0x0376E6E7},  // CRC-32/MPEG-2
    {0x104C11DB7, 0, kCheckString, 9, 0x89A1897F},
    {0x11021, 0xFFFF, kCheckString, 9, 0x29B1},  // CRC-16/IBM-3740
    {0x11021, 0, kCheckString, 9, 0x31C3},       // CRC-16/XMODEM
    {0x1864CFB, 0xFFFFFF, kCheckString, 9, 0xC3A394},
    {0x1864CFB, 0, kCheckString, 9, 0xCDE703},
    {0x1800063, 0, kCheckString, 9, 0x23EF52},
    {0x1B2B117, 0, kCheckString, 9, 0xF48279},
    {0x107, 0xFF, kCheckString, 9, 0xFB},
    {0x107, 0, kCheckString, 9, 0xF4},  // CRC-8/SMBUS
    {0x18BB7, 0, kCheckString, 9, 0xD0DB},  // CRC-16/T10-DIF
    {0x11023, 0, kCheckString, 9, 0x9867},
    {0x1000000AF, 0, kCheckString, 9, 0xBD0BE338},  // CRC-32/XFER
    // The tiny path: the whole of init takes part.
    {0x104C11DB7, 0xFFFFFFFF, kZeros, 1, 0x4E08BFB4},
    {0x104C11DB7, 0xFFFFFFFF, kZeros, 2, 0x00B7647D},
    {0x104C11DB7, 0xFFFFFFFF, kZeros, 3, 0xB7647D00},
    {0x11021, 0xFFFF, kZeros, 1, 0xE1F0},
    {0x1864CFB, 0xFFFFFF, kZeros, 1, 0x227A38},
    {0x1864CFB, 0xFFFFFF, kZeros, 2, 0xFC3CE4},
    {0x18BB7, 0x0001, kZeros, 1, 0x0100},
    {0x18BB7, 0x0100, kZeros, 1, 0x8BB7},
};

}  // namespace vektest

#endif
