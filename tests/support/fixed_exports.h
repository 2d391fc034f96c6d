// The four fixed CRCs as the tests call them: both exports, the polynomial
// and the width, for the tests that go through every family.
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
};

inline const FixedExport kFixedExports[] = {
    {"CRC16", veksCRC16_8u, veksCRC16_1u, 0x11023, 16},
    {"CRC24a", veksCRC24a_8u, veksCRC24a_1u, 0x1864CFB, 24},
    {"CRC24b", veksCRC24b_8u, veksCRC24b_1u, 0x1800063, 24},
    {"CRC24c", veksCRC24c_8u, veksCRC24c_1u, 0x1B2B117, 24},
};

}  // namespace vektest

#endif
