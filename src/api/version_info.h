/* The module's version numbers and texts, in one place for the version record
 * (version.cpp) and the Windows version resource (vekez4.rc).  Only
 * preprocessor definitions: the resource compiler reads this file too. */
#ifndef VEK_CORE_VERSION_INFO_H
#define VEK_CORE_VERSION_INFO_H

#define VEK_VERSION_MAJOR 2026
#define VEK_VERSION_MINOR 0
#define VEK_VERSION_UPDATE 0
/* Written as eight lowercase hexadecimal digits: the version text spells it so. */
#define VEK_VERSION_REVISION 0xa7ad6ebc
/* Fourth field of the numeric file and product version. */
#define VEK_VERSION_BUILD 1

#define VEK_VERSION_STR_(x) #x
#define VEK_VERSION_STR(x) VEK_VERSION_STR_(x)

/* "2026.0.0 (r0xa7ad6ebc)": major.minor.update and the revision. */
#define VEK_VERSION_TEXT                                                              \
    VEK_VERSION_STR(VEK_VERSION_MAJOR) "." VEK_VERSION_STR(VEK_VERSION_MINOR) "."     \
    VEK_VERSION_STR(VEK_VERSION_UPDATE) " (r" VEK_VERSION_STR(VEK_VERSION_REVISION) ")"
/* "2026.0.0.1": the numeric version as text. */
#define VEK_FILE_VERSION_TEXT                                                         \
    VEK_VERSION_STR(VEK_VERSION_MAJOR) "." VEK_VERSION_STR(VEK_VERSION_MINOR) "."     \
    VEK_VERSION_STR(VEK_VERSION_UPDATE) "." VEK_VERSION_STR(VEK_VERSION_BUILD)

/* targetCode repeats the code in parentheses at the end of the name. */
#define VEK_TARGET_CODE "z4"
#define VEK_LIB_NAME "vekE AVX-512F/CD/BW/DQ/VL (" VEK_TARGET_CODE ")"
#define VEK_BUILD_DATE "Mar 27 2026"

#endif
