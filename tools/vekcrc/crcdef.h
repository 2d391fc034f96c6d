// A CRC to compute, from a name (-a, a tag of a checked line), from
// POLY[:INIT] or from the catalogue's notation (-p, CRC(...) tags).
#ifndef VEKCRC_CRCDEF_H
#define VEKCRC_CRCDEF_H

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue.h"
#include "vekany.h"

namespace vekcrc {

// One CRC of a run, ready to compute: the companion's record of its model
// (33.5 KiB, on the heap, shared by the copies of a run).
struct Crc {
    std::string tag;  // printed in tagged lines
    int width = 0;
    bool length_suffix = false;
    std::shared_ptr<const vekaModel> model;

    int digits() const { return (width + 3) / 4; }
};

// -p's argument: "POLY[:INIT]" (POLY with its leading term, degree 8, 16, 24
// or 32, no final XOR) or "width=W poly=P [init=I] [refin=B] [refout=B]
// [xorout=X]" in the catalogue's notation (fields apart by blanks or commas;
// refout defaults to refin; check=, residue= and name= are accepted and the
// check value is verified).  On failure `err` says what is wrong, with a hint
// for a polynomial without its leading term or written reflected.
bool parse_poly_arg(const std::string& text, Crc& out, std::string& err);

// A name or alias, or "CRC(...)" around -p's argument.
bool resolve_name(const std::string& name, Crc& out, std::string& err);

// The CRC of an entry; false if the companion refuses its parameters.
bool entry_crc(const Entry& e, Crc& out);

std::string hex(uint64_t v);

}  // namespace vekcrc

#endif
