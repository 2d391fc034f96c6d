// The named models the companion knows: RevEng's catalogue of width 3 to 64
// and the CRCs of 3GPP TS 38.212 (catalogue.cpp).
#ifndef VEK_ANY_CATALOGUE_H
#define VEK_ANY_CATALOGUE_H

#include <cstdint>

namespace vek::any {

struct CatalogueModel {
    const char* name;
    const char* aliases;  // each alias ended by a NUL, the list by an empty one
    int32_t width;
    uint64_t poly, init;
    bool refin, refout;
    uint64_t xorout, check, residue;
};

extern const CatalogueModel kCatalogue[];
extern const int kCatalogueCount;
// The first kRevEngCount entries are the catalogue's; the rest are 3GPP's.
extern const int kRevEngCount;

}  // namespace vek::any

#endif
