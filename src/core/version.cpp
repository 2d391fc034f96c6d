#include "vekez4.h"

namespace {

// The version text is major.minor.update and the revision as eight lowercase
// hex digits; targetCode repeats the code in parentheses at the end of name.
constexpr vekLibVersion kVersion = {
    2026,
    0,
    0,
    static_cast<int32_t>(0xa7ad6ebcu),
    {'z', '4', '\0', '\0'},
    "vekE AVX-512F/CD/BW/DQ/VL (z4)",
    "2026.0.0 (r0xa7ad6ebc)",
    "Mar 27 2026",
};

}  // namespace

extern "C" VEK_API const vekLibVersion* VEK_CALL vekeGetLibVersion(void) {
    return &kVersion;
}
