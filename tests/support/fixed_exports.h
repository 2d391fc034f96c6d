// The four fixed CRCs as the tests call them: both exports, the polynomial,
// the width and the published check value, for every test that goes through
// the family.
#ifndef VEKTEST_FIXED_EXPORTS_H
#define VEKTEST_FIXED_EXPORTS_H

#include <cstdint>

#include "vekez4.h"

namespace vektest {

struct FixedExport {
    const char* name;
    vekStatus (*bytes)(const uint8_t*, int32_t, uint32_t*);
    vekStatus (*bits)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t);
    uint64_t poly;
    int width;
    uint32_t check;  // CRC of "123456789"
};

inline const FixedExport kFixedExports[] = {
    {"CRC16", veksCRC16_8u, veksCRC16_1u, 0x11023, 16, 0x9867},
    {"CRC24a", veksCRC24a_8u, veksCRC24a_1u, 0x1864CFB, 24, 0xCDE703},
    {"CRC24b", veksCRC24b_8u, veksCRC24b_1u, 0x1800063, 24, 0x23EF52},
    {"CRC24c", veksCRC24c_8u, veksCRC24c_1u, 0x1B2B117, 24, 0xF48279},
};
// Their indices in kFixedExports.
enum { kCrc16, kCrc24a, kCrc24b, kCrc24c };

}  // namespace vektest

#endif
