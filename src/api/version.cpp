/*
 * Hands callers a pointer to one constant version record with static lifetime, so they must not
 * free it.
 */
#include "api/version_info.h"
#include "vekez4.h"

namespace {

// Revision 0xa7ad6ebc is above INT32_MAX, so the casts store it as -1481806148.
constexpr vekLibVersion kVersion = {
    VEK_VERSION_MAJOR,
    VEK_VERSION_MINOR,
    VEK_VERSION_UPDATE,
    static_cast<int32_t>(static_cast<uint32_t>(VEK_VERSION_REVISION)),
    {VEK_TARGET_CODE[0], VEK_TARGET_CODE[1], '\0', '\0'},
    VEK_LIB_NAME,
    VEK_VERSION_TEXT,
    VEK_BUILD_DATE,
};

static_assert(sizeof(VEK_TARGET_CODE) == 3, "targetCode holds two characters and two NUL bytes");

}  // namespace

extern "C" VEK_API const vekLibVersion* VEK_CALL vekeGetLibVersion(void) {
    return &kVersion;
}
