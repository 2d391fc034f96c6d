/*
 * Turns a catalogue name or a POLY[:INIT] text into a Crc ready to compute. resolve_name tries the
 * catalogue first and hands the inside of "CRC(...)" to parse_poly_arg, which validates the
 * numbers and explains a refused polynomial. Both routes end in make_crc, which derives the
 * shifted polynomial, preset and folding constants from the degree.
 */
#include "spec.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "kernels/gf2.h"

namespace vekcrc {

namespace {

// Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own.
uint32_t low_mask(int d) { return d >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << d) - 1; }

// A number in C notation: 0x... hexadecimal, 0... octal, else decimal; no sign,
// no blanks, nothing after it.
bool parse_number(const std::string& s, uint64_t& v) {
    // strtoull would skip blanks and accept a sign, turning "-1" into a huge value; demanding a
    // leading digit rules both out.
    if (s.empty() || !(s[0] >= '0' && s[0] <= '9')) return false;
    // strtoull sets errno on overflow but never clears it. Base 0 selects the notation, and "08"
    // is refused because parsing stops at the 8.
    errno = 0;
    char* end = nullptr;
    const unsigned long long x = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') return false;
    v = x;
    return true;
}

bool make_crc(const std::string& tag, uint64_t poly, uint32_t init, uint32_t xorout, bool length_suffix, Crc& out) {
    out.tag = tag;
    out.poly = poly;
    out.width = vek::gf2::degree_of(poly);
    // Width 6 gives shift 2 and a library degree of 8; width 16 gives 0, thanks to the outer
    // modulo.
    out.shift = (8 - out.width % 8) % 8;
    out.lib_poly = poly << out.shift;
    // Masked before shifting, so excess preset bits cannot reach the register.
    out.init = (init & low_mask(out.width)) << out.shift;
    out.xorout = xorout & low_mask(out.width);
    out.length_suffix = length_suffix;
    out.fixed = fixed_export(out.lib_poly);
    return veksGenCRCOptPoly_8u(out.lib_poly, &out.rec) == vekStatusOk;
}

}  // namespace

std::string hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%" PRIX64, v);
    return buf;
}

void entry_crc(const Entry& e, Crc& out) { make_crc(e.name, e.poly, e.init, e.xorout, e.length_suffix, out); }

bool parse_poly_arg(const std::string& text, Crc& out, std::string& err) {
    const std::size_t colon = text.find(':');
    // Without a colon, find returns npos and substr takes the whole text.
    const std::string ptext = text.substr(0, colon);
    uint64_t poly = 0, init = 0;
    if (!parse_number(ptext, poly)) {
        err = "polynomial '" + ptext + "' is not a number (write it as 0x..., 0... for octal, or in decimal)";
        return false;
    }
    if (colon != std::string::npos) {
        const std::string itext = text.substr(colon + 1);
        if (!parse_number(itext, init)) {
            err = "init '" + itext + "' is not a number (write it as 0x..., 0... for octal, or in decimal)";
            return false;
        }
        if (init > 0xFFFFFFFFull) {
            err = "init " + itext + " is larger than 0xFFFFFFFF";
            return false;
        }
    }
    const int d = vek::gf2::degree_of(poly);
    if (!vek::gf2::valid_degree(d)) {
        if (poly < 2) {
            err = "polynomial " + ptext + " has degree " + std::string(d < 0 ? "-infinity" : "0") +
                  ", not 8, 16, 24 or 32";
            return false;
        }
        const bool is_hex = ptext.size() > 2 && (ptext[1] == 'x' || ptext[1] == 'X');
        err = "polynomial " + ptext + (is_hex ? "" : " (" + hex(poly) + ")") + " has degree " + std::to_string(d) +
              ", not 8, 16, 24 or 32";
        if (d < 32) {
            // The next supported width above the degree, used for the hints below.
            const int w = d < 8 ? 8 : d < 16 ? 16 : d < 24 ? 24 : 32;
            if ((poly & 1) == 0 && d == w - 1) {
                // Every CRC polynomial has the term 1; an even value whose top
                // bit is x^(w-1) is the reflected notation of a degree-w one.
                uint64_t normal = 0;
                // Mirrors the w low bits: 0x8408 has degree 15, so w is 16, normal becomes 0x1021
                // and the hint shows 0x11021.
                for (int i = 0; i < w; ++i)
                    if ((poly >> i) & 1) normal |= uint64_t{1} << (w - 1 - i);
                err += ": " + hex(poly) + " looks like the reflected form of " + hex(normal | uint64_t{1} << w) +
                       ", and vekcrc computes non-reflected CRCs only, which differ from reflected ones";
            } else if ((poly & 1) != 0) {
                // 0x1021 has degree 12, so 0x11021 is suggested; 0x7 yields 0x107 or 0x100000007.
                err += ": did you leave out the leading term? try " + hex(poly | uint64_t{1} << w);
                if (w == 8) err += " (or " + hex(poly | uint64_t{1} << 32) + " for a 32-bit CRC)";
            }
        }
        return false;
    }
    // The tag is built from the parsed, masked values, so different spellings of one CRC share it:
    // "263" and "0x107:0" both become CRC(0x107).
    const uint32_t masked = static_cast<uint32_t>(init) & low_mask(d);
    const std::string tag = "CRC(" + hex(poly) + (masked != 0 ? ":" + hex(masked) : std::string()) + ")";
    if (!make_crc(tag, poly, masked, 0, false, out)) {
        err = "the library rejects polynomial " + hex(poly);
        return false;
    }
    return true;
}

bool resolve_name(const std::string& name, Crc& out, std::string& err) {
    if (const Entry* e = find_entry(name.c_str())) {
        entry_crc(*e, out);
        return true;
    }
    // Five characters are the wrapper itself, so a longer name has something inside; tags made by
    // parse_poly_arg are read back this way.
    if (name.size() > 5 && name.compare(0, 4, "CRC(") == 0 && name.back() == ')')
        return parse_poly_arg(name.substr(4, name.size() - 5), out, err);
    // Affects only the message; the name is refused either way.
    if (is_reflected(name.c_str()))
        err = "'" + name + "' is a reflected CRC (least significant bit first); vekcrc computes non-reflected CRCs only";
    else
        err = "unknown CRC '" + name + "'; 'vekcrc --help' lists the names";
    return false;
}

}  // namespace vekcrc
