/*
 * Turns the ways of writing a CRC into one form, a Crc holding the library's model. A name is
 * looked up in the catalogue first; a "CRC(...)" tag is unwrapped and read like -p's argument,
 * which is either KEY=VALUE fields or POLY[:INIT]. Each route fills an Entry and ends in
 * entry_crc, which generates the model. The tags built here are written so that the same code can
 * read them back from a checked line. Failures return false, and the parsing functions put the
 * reason in err.
 */
#include "crcdef.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernels/gf2.h"

namespace vekcrc {

namespace {

// Shifting a 64-bit value by 64 is undefined, hence the separate case. low_mask(8) is 0xFF.
uint64_t low_mask(int w) { return w >= 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1; }

// A number in C notation: 0x... hexadecimal, 0... octal, else decimal; no sign,
// no blanks, nothing after it.
bool parse_number(const std::string& s, uint64_t& v) {
    // strtoull would itself skip blanks and accept a sign, so the first character must be a digit.
    if (s.empty() || !(s[0] >= '0' && s[0] <= '9')) return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long x = std::strtoull(s.c_str(), &end, 0);
    // errno catches overflow, and the end test catches leftovers: "08" stops at the 8, which is
    // not octal, and is refused.
    if (errno != 0 || *end != '\0') return false;
    v = x;
    return true;
}

bool parse_bool(const std::string& s, bool& v) {
    if (same_name(s, "true") || s == "1") return v = true, true;
    if (same_name(s, "false") || s == "0") return v = false, true;
    return false;
}

std::string number_hint() { return " (write it as 0x..., 0... for octal, or in decimal)"; }

// The catalogue's notation; fields apart by blanks or commas.
bool parse_fields(const std::string& text, Crc& out, std::string& err) {
    Entry e;
    bool have_width = false, have_poly = false, have_refout = false, have_check = false;
    uint64_t width = 0, check = 0;
    std::size_t at = 0;
    // Two separators in a row, as in "width=16, poly=0x1021", leave an empty field that is
    // skipped. A key given twice keeps its last value.
    while (at < text.size()) {
        const std::size_t end = text.find_first_of(" ,", at);
        const std::string field = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (field.empty()) continue;
        const std::size_t eq = field.find('=');
        if (eq == std::string::npos) {
            err = "'" + field + "' is not KEY=VALUE";
            return false;
        }
        const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
        bool ok = true;
        if (key == "width") ok = parse_number(value, width), have_width = true;
        else if (key == "poly") ok = parse_number(value, e.poly), have_poly = true;
        else if (key == "init") ok = parse_number(value, e.init);
        else if (key == "xorout") ok = parse_number(value, e.xorout);
        else if (key == "refin") ok = parse_bool(value, e.refin);
        else if (key == "refout") ok = parse_bool(value, e.refout), have_refout = true;
        else if (key == "check") ok = parse_number(value, check), have_check = true;
        else if (key == "residue" || key == "name") ok = true;
        else {
            err = "unknown field '" + key + "' (width, poly, init, refin, refout, xorout, check, residue, name)";
            return false;
        }
        if (!ok) {
            err = key + " '" + value + "' is not " +
                  (key == "refin" || key == "refout" ? std::string("true or false") : "a number" + number_hint());
            return false;
        }
    }
    if (!have_width || !have_poly) {
        err = "width= and poly= are needed";
        return false;
    }
    // Tested while still 64 bits wide, before the narrowing to int and before low_mask uses it.
    if (width < 3 || width > 64) {
        err = "width " + std::to_string(width) + " is not from 3 to 64";
        return false;
    }
    e.width = static_cast<int>(width);
    // Done after the loop, so the fields may come in any order.
    if (!have_refout) e.refout = e.refin;
    // With width=16, poly=0x11021 has a bit above 0xFFFF and is refused with the hint about the
    // leading term.
    for (const auto& [what, v] : {std::pair<const char*, uint64_t>{"poly", e.poly}, {"init", e.init},
                                  {"xorout", e.xorout}, {"check", check}})
        if ((v & ~low_mask(e.width)) != 0) {
            err = std::string(what) + " " + hex(v) + " is wider than " + std::to_string(e.width) + " bits" +
                  (std::string(what) == "poly" ? " (the catalogue writes poly without its x^width term)" : "");
            return false;
        }
    // The fields are joined by commas because a tagged line is split at its first " (" and its
    // name may hold no blank. The longest tag is well under 200 characters.
    char tag[200];
    std::snprintf(tag, sizeof tag, "CRC(width=%d,poly=%s,init=%s,refin=%s,refout=%s,xorout=%s)", e.width,
                  hex(e.poly).c_str(), hex(e.init).c_str(), e.refin ? "true" : "false", e.refout ? "true" : "false",
                  hex(e.xorout).c_str());
    e.tag = tag;
    if (!entry_crc(e, out)) {
        err = "the library rejects this model";
        return false;
    }
    if (have_check) {
        // Spelled out as an array so that sizeof is 9, without a string's closing zero.
        static const uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
        uint64_t got = 0;
        vekaCRC_8u(kCheck, sizeof kCheck, out.model.get(), &got);
        // out is already filled at this point, so callers must go by the result.
        if (got != check) {
            err = "the model's check value is " + hex(got) + ", not " + hex(check);
            return false;
        }
    }
    return true;
}

}  // namespace

std::string hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%" PRIX64, v);
    return buf;
}

// out is written only once the library has accepted the parameters. The finished model is then
// held as const and shared by the copies of out.
bool entry_crc(const Entry& e, Crc& out) {
    auto m = std::make_shared<vekaModel>();
    if (vekaGenModel_8u(e.width, e.poly, e.init, e.refin, e.refout, e.xorout, m.get()) != vekStatusOk) return false;
    out.tag = e.tag;
    out.width = e.width;
    out.length_suffix = e.length_suffix;
    out.model = std::move(m);
    return true;
}

// An '=' anywhere selects the field notation. Otherwise the text is split at the first colon, and
// a missing one leaves init at 0.
bool parse_poly_arg(const std::string& text, Crc& out, std::string& err) {
    if (text.find('=') != std::string::npos) return parse_fields(text, out, err);
    const std::size_t colon = text.find(':');
    const std::string ptext = text.substr(0, colon);
    uint64_t poly = 0, init = 0;
    if (!parse_number(ptext, poly)) {
        err = "polynomial '" + ptext + "' is not a number" + number_hint();
        return false;
    }
    if (colon != std::string::npos) {
        const std::string itext = text.substr(colon + 1);
        if (!parse_number(itext, init)) {
            err = "init '" + itext + "' is not a number" + number_hint();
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
        // A polynomial given in decimal or octal is repeated in hexadecimal, where a missing term
        // is easier to see: "4129 (0x1021)".
        const bool is_hex = ptext.size() > 2 && (ptext[1] == 'x' || ptext[1] == 'X');
        err = "polynomial " + ptext + (is_hex ? "" : " (" + hex(poly) + ")") + " has degree " + std::to_string(d) +
              ", not 8, 16, 24 or 32";
        if (d < 32) {
            const int w = d < 8 ? 8 : d < 16 ? 16 : d < 24 ? 24 : 32;
            // 0x8408 has degree 15 and is even. Mirrored within 16 bits, its bits 15, 10 and 3
            // become 0, 5 and 12, giving 0x1021, or 0x11021 with the leading term.
            if ((poly & 1) == 0 && d == w - 1) {
                // Every CRC polynomial has the term 1; an even value whose top
                // bit is x^(w-1) is the reflected notation of a degree-w one.
                uint64_t normal = 0;
                for (int i = 0; i < w; ++i)
                    if ((poly >> i) & 1) normal |= uint64_t{1} << (w - 1 - i);
                err += ": " + hex(poly) + " looks like the reflected form of " + hex(normal | uint64_t{1} << w) +
                       "; a reflected CRC is -p 'width=" + std::to_string(w) + " poly=" + hex(normal) +
                       " refin=true' (with init= and xorout= as it needs) or a name such as -a CRC-32/ISO-HDLC";
            } else if ((poly & 1) != 0) {
                // 0x1021 has degree 12, so the next width up is 16 and the suggestion is 0x11021.
                // For 0x07 both 0x107 and 0x100000007 are offered.
                err += ": did you leave out the leading term? try " + hex(poly | uint64_t{1} << w);
                if (w == 8) err += " (or " + hex(poly | uint64_t{1} << 32) + " for a 32-bit CRC)";
            }
        }
        err += "; other widths in the catalogue's notation: -p 'width=W poly=P ...'";
        return false;
    }
    // Cut to the register's width before the tag is made, so 0x11021:0xFFFFFFFF and 0x11021:0xFFFF
    // get the same tag. An init of zero is left out of it.
    const uint64_t masked = init & low_mask(d);
    Entry e;
    e.tag = "CRC(" + hex(poly) + (masked != 0 ? ":" + hex(masked) : std::string()) + ")";
    e.width = d;
    // The Entry wants the polynomial without its leading term: 0x11021 becomes 0x1021.
    e.poly = poly & low_mask(d);
    e.init = masked;
    if (!entry_crc(e, out)) {
        err = "the library rejects polynomial " + hex(poly);
        return false;
    }
    return true;
}

bool resolve_name(const std::string& name, Crc& out, std::string& err) {
    Entry e;
    if (find_entry(name, e)) {
        if (entry_crc(e, out)) return true;
        err = "the library rejects the model of '" + name + "'";
        return false;
    }
    // More than 5 characters means something stands between the parentheses. Of "CRC(0x11021)", 12
    // long, the 7 characters from position 4 are passed on.
    if (name.size() > 5 && name.compare(0, 4, "CRC(") == 0 && name.back() == ')')
        return parse_poly_arg(name.substr(4, name.size() - 5), out, err);
    err = "unknown CRC '" + name + "'; 'vekcrc --help' lists the names";
    return false;
}

}  // namespace vekcrc
