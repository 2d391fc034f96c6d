// The named CRCs: one table (python/vekez4/catalogue.def, shared with the
// Python package) of names, aliases, parameters and check values.
#ifndef VEKCRC_CATALOGUE_H
#define VEKCRC_CATALOGUE_H

#include <cstddef>
#include <cstdint>

#include "vekez4.h"

namespace vekcrc {

using FixedFn = vekStatus(VEK_CALL*)(const uint8_t*, int32_t, uint32_t*);

// A named CRC.  poly carries its leading term (its degree is the width), init
// is the register preset, xorout the final XOR, check the CRC of the nine bytes
// "123456789"; length_suffix: the input's length follows the data, as cksum
// appends it.
struct Entry {
    const char* name;
    const char* aliases;  // space-separated, "" for none
    uint64_t poly;
    uint32_t init;
    uint32_t xorout;
    uint32_t check;
    bool length_suffix;
};

const Entry* entries_begin();
const Entry* entries_end();

// The entry whose name or alias is `name`, without regard to case; null if none.
const Entry* find_entry(const char* name);

// Whether `name` is a reflected CRC of the catalogue, which this tool refuses.
bool is_reflected(const char* name);

// The library's own export of a fixed CRC (zero preset) for poly, or null.
FixedFn fixed_export(uint64_t poly);

// The names printed when neither -a nor -p is given, in this order.
extern const char* const kDefaultNames[7];

bool same_name(const char* a, const char* b);

}  // namespace vekcrc

#endif
