// The table itself is python/vekez4/catalogue.def, expanded here.
#include "catalogue.h"

namespace vekcrc {

namespace {

const Entry kEntries[] = {
#define VEK_CRC(name, poly, init, xorout, check, aliases) {name, aliases, poly, init, xorout, check, false},
#define VEK_CKSUM(name, poly, init, xorout, check, aliases) {name, aliases, poly, init, xorout, check, true},
#define VEK_REFLECTED(names)
#include "catalogue.def"
#undef VEK_CRC
#undef VEK_CKSUM
#undef VEK_REFLECTED
};

const char* const kReflected[] = {
#define VEK_CRC(name, poly, init, xorout, check, aliases)
#define VEK_CKSUM(name, poly, init, xorout, check, aliases)
#define VEK_REFLECTED(names) names,
#include "catalogue.def"
#undef VEK_CRC
#undef VEK_CKSUM
#undef VEK_REFLECTED
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `name` is one of the space-separated words of `list`, without case.
bool in_list(const char* name, const char* list) {
    for (const char* p = list; *p != '\0';) {
        while (*p == ' ') ++p;
        const char* q = name;
        while (*p != '\0' && *p != ' ' && *q != '\0' && upper(*p) == upper(*q)) ++p, ++q;
        if (*q == '\0' && (*p == ' ' || *p == '\0')) return true;
        while (*p != '\0' && *p != ' ') ++p;
    }
    return false;
}

}  // namespace

const char* const kDefaultNames[7] = {"CRC16",         "CRC-24/LTE-A",    "CRC-24/LTE-B",  "CRC24C",
                                      "CRC-32/MPEG-2", "CRC-16/IBM-3740", "CRC-16/T10-DIF"};

bool same_name(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (upper(*a) != upper(*b)) return false;
    return *a == *b;
}

const Entry* entries_begin() { return kEntries; }
const Entry* entries_end() { return kEntries + sizeof kEntries / sizeof kEntries[0]; }

const Entry* find_entry(const char* name) {
    if (*name == '\0') return nullptr;
    for (const Entry& e : kEntries)
        if (same_name(name, e.name) || in_list(name, e.aliases)) return &e;
    return nullptr;
}

bool is_reflected(const char* name) {
    if (*name == '\0') return false;
    for (const char* list : kReflected)
        if (in_list(name, list)) return true;
    return false;
}

FixedFn fixed_export(uint64_t poly) {
    switch (poly) {
        case 0x11023: return veksCRC16_8u;
        case 0x1864CFB: return veksCRC24a_8u;
        case 0x1800063: return veksCRC24b_8u;
        case 0x1B2B117: return veksCRC24c_8u;
        default: return nullptr;
    }
}

}  // namespace vekcrc
