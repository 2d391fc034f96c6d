// A CRC to compute, from a name (-a, a tag of a checked line) or from
// POLY[:INIT] (-p, CRC(...) tags).
#ifndef VEKCRC_SPEC_H
#define VEKCRC_SPEC_H

#include <cstdint>
#include <string>

#include "catalogue.h"
#include "vekez4.h"

namespace vekcrc {

// One CRC of a run, ready to compute.  The library takes degrees 8, 16, 24
// and 32; a width w between is computed on lib_poly = poly x^s, s = (-w) mod
// 8, whose register is the wanted one shifted left by s (catalogue.def).
struct Crc {
    std::string tag;          // printed in tagged lines
    uint64_t poly = 0;        // with its leading term; its degree is the width
    int width = 0;
    int shift = 0;
    uint64_t lib_poly = 0;    // poly << shift, of degree 8, 16, 24 or 32
    uint32_t init = 0;        // the library register's preset: (init mod x^w) << shift
    uint32_t xorout = 0;
    bool length_suffix = false;
    FixedFn fixed = nullptr;  // the export that computes a zero-preset piece of lib_poly, or null
    vekCRCOptPoly rec{};      // folding constants for lib_poly, built-in or not

    int digits() const { return (width + 3) / 4; }
    // The printed value of a library register.
    uint32_t value(uint32_t reg) const { return (reg >> shift) ^ xorout; }
};

// -p's "POLY[:INIT]" (also inside "CRC(...)"); on failure `err` says what is
// wrong, with a hint for a polynomial without its leading term or reflected.
bool parse_poly_arg(const std::string& text, Crc& out, std::string& err);

// A name or alias of the catalogue, or "CRC(POLY[:INIT])".
bool resolve_name(const std::string& name, Crc& out, std::string& err);

// The CRC of a catalogue entry.
void entry_crc(const Entry& e, Crc& out);

std::string hex(uint64_t v);

}  // namespace vekcrc

#endif
