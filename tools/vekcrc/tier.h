// Which instruction-set tier of the library runs on this processor.
#ifndef VEKCRC_TIER_H
#define VEKCRC_TIER_H

// One of "portable", "pclmul_sse41", "pclmul_avx512", "vpclmul_avx2",
// "vpclmul_avx512", "vpclmul_zen_avx512": a static string.
const char* vekcrc_tier_name();

#endif
