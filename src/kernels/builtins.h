// The built-in polynomials: the one list behind the constant records of
// crcOptPolyTable, the polynomials the generic CRC recognises, the slicing
// tables, every tier's kernels with built-in constants and the fixed CRCs.
// Each of those is made from the list through an index sequence, so a
// polynomial listed is a polynomial served (and tested) everywhere.
//
// The module's seven are a contract: their order is that of crcOptPolyTable,
// and any other polynomial reaches veksCRC_8u's record or bit-serial route
// (status 53).  A library that builds more kernels on the same bodies keeps
// its polynomials in a list of its own of the same type, one line each, and
// instantiates the same templates with it (records_of, tables_of,
// make_table): nothing the module is made of reads that list.
#ifndef VEK_KERNELS_BUILTINS_H
#define VEK_KERNELS_BUILTINS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "kernels/gf2.h"

namespace vek {

// The fixed CRCs: each has a byte export and a bit-window export.
enum class FixedCrc : int8_t { none, crc16, crc24a, crc24b, crc24c };

struct BuiltinPoly {
    uint64_t poly;    // with its x^width term: bit i is the coefficient of x^i
    int32_t width;    // its degree: 8, 16, 24 or 32
    FixedCrc fixed;   // the fixed CRC with this polynomial, if any
};

inline constexpr BuiltinPoly kModuleBuiltins[] = {
    {0x11023, 16, FixedCrc::crc16},       // x^16 + x^12 + x^5 + x + 1 (not CCITT's 0x11021)
    {0x11021, 16, FixedCrc::none},        // CRC-16-CCITT
    {0x18BB7, 16, FixedCrc::none},        // CRC-16 of T10 DIF
    {0x1864CFB, 24, FixedCrc::crc24a},    // gCRC24A of 3GPP TS 38.212
    {0x1800063, 24, FixedCrc::crc24b},    // gCRC24B
    {0x1B2B117, 24, FixedCrc::crc24c},    // gCRC24C
    {0x104C11DB7, 32, FixedCrc::none},    // CRC-32 of IEEE 802.3
};
inline constexpr int kBuiltinCount = static_cast<int>(sizeof(kModuleBuiltins) / sizeof(kModuleBuiltins[0]));


// The entry of the fixed CRC f: its one index into every per-entry table.
constexpr int fixed_entry(FixedCrc f) {
    for (int i = 0; i < kBuiltinCount; ++i)
        if (kModuleBuiltins[i].fixed == f) return i;
    return -1;
}

namespace builtins_detail {

// The width is the polynomial's degree, and each fixed CRC is listed once.
template <std::size_t N>
constexpr bool well_formed(const BuiltinPoly (&list)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        const uint64_t p = list[i].poly;
        const int32_t w = list[i].width;
        if (!gf2::valid_degree(w) || gf2::degree_of(p) != w) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (list[j].poly == p || (list[i].fixed != FixedCrc::none && list[j].fixed == list[i].fixed))
                return false;
    }
    return true;
}

}  // namespace builtins_detail

// What builtin_slot finds for a polynomial: the entry and its width when
// slot.poly equals it, nothing of it otherwise.
struct BuiltinSlot {
    uint64_t poly;
    int32_t entry;  // -1 in an empty slot
    int32_t width;  // 0 in an empty slot
};

// Where builtin_slot looks: a table of 2^kHashBits slots indexed by the top
// bits of the low 32 bits of poly * kMultiplier, the first odd multiplier from
// a fixed start that puts every listed polynomial in a slot of its own.  One
// multiply, one load and one compare for any poly, where a chain of compares
// grows with the list.  The multiplier stays below 2^31, so that it is the
// multiply's immediate operand rather than a 64-bit constant loaded first.
namespace builtins_detail {

constexpr int kHashBits = 4;
static_assert(kBuiltinCount <= (1 << kHashBits), "room for every entry");

constexpr unsigned slot_of(uint64_t poly, uint64_t m) {
    return static_cast<uint32_t>(poly * m) >> (32 - kHashBits);
}

constexpr bool separates(uint64_t m) {
    for (int i = 0; i < kBuiltinCount; ++i)
        for (int j = 0; j < i; ++j)
            if (slot_of(kModuleBuiltins[i].poly, m) == slot_of(kModuleBuiltins[j].poly, m)) return false;
    return true;
}

constexpr uint64_t find_multiplier() {
    uint64_t m = 0x1E3779B1;  // the low 29 bits of 2^32 / golden ratio, odd
    while (!separates(m)) m += 2;
    return m;
}

inline constexpr uint64_t kMultiplier = find_multiplier();
static_assert(kMultiplier < (uint64_t{1} << 31), "an immediate operand of the multiply");

// An empty slot holds entry 0's polynomial, which lives in a slot of its own:
// no poly that hashes to an empty slot equals it, so one compare of poly
// decides for every slot, and poly 0 finds nothing either.
constexpr std::array<BuiltinSlot, (1 << kHashBits)> make_slots() {
    std::array<BuiltinSlot, (1 << kHashBits)> t{};
    for (BuiltinSlot& s : t) s = {kModuleBuiltins[0].poly, -1, 0};
    for (int i = 0; i < kBuiltinCount; ++i)
        t[slot_of(kModuleBuiltins[i].poly, kMultiplier)] = {kModuleBuiltins[i].poly, i, kModuleBuiltins[i].width};
    return t;
}

inline constexpr std::array<BuiltinSlot, (1 << kHashBits)> kSlots = make_slots();

}  // namespace builtins_detail

// The one slot poly can be in: poly is built in exactly when the slot's poly
// equals it.
constexpr const BuiltinSlot& builtin_slot(uint64_t poly) {
    using namespace builtins_detail;
    return kSlots[slot_of(poly, kMultiplier)];
}

// The index of poly in the module's list, or -1: the polynomials the generic
// CRC has constants for.
constexpr int builtin_entry(uint64_t poly) {
    const BuiltinSlot& s = builtin_slot(poly);
    return s.poly == poly ? s.entry : -1;
}

namespace builtins_detail {
constexpr bool finds_every_entry() {
    for (int i = 0; i < kBuiltinCount; ++i)
        if (builtin_entry(kModuleBuiltins[i].poly) != i ||
            builtin_slot(kModuleBuiltins[i].poly).width != kModuleBuiltins[i].width)
            return false;
    // A slot's poly can only match a poly that hashes to it: every slot whose
    // own poly hashes to it holds an entry.
    for (std::size_t j = 0; j < kSlots.size(); ++j)
        if (slot_of(kSlots[j].poly, kMultiplier) == j && kSlots[j].entry < 0) return false;
    return builtin_entry(0) == -1;
}
}  // namespace builtins_detail

static_assert(builtins_detail::well_formed(kModuleBuiltins), "every width a degree, every entry once");
static_assert(builtins_detail::finds_every_entry(), "builtin_entry finds each entry");
static_assert(kBuiltinCount == 7 && fixed_entry(FixedCrc::crc16) == 0 && fixed_entry(FixedCrc::crc24a) == 3 &&
                  fixed_entry(FixedCrc::crc24b) == 4 && fixed_entry(FixedCrc::crc24c) == 5,
              "the seven entries of crcOptPolyTable, in their order");

}  // namespace vek

#endif
