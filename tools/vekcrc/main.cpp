// vekcrc: CRCs of files or standard input, printed and checked like sha256sum
// does.  `vekcrc --help` and vekcrc.1 describe the options.
//
// Files are read in chunks into one buffer, so memory stays constant for any
// input size; each CRC continues from chunk to chunk by handing its register
// back to veksCRC_8u as init: for the definition
//     CRC(init, M) = (init * x^(8n) + M * x^d) mod P
// and M = A * x^(8|B|) + B,
//     CRC(init, A || B) = CRC(CRC(init, A), B),
// so the chained result equals the one-call result bit for bit.  The fixed CRCs
// (init 0) take their own export for the first chunk and veksCRC_8u with their
// polynomial, which it has built in, for the rest.  The library rejects an
// empty buffer (status -6); an empty chunk changes no register, so none is
// passed, and an empty input's CRC is the preset itself, init masked to d bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernels/gf2.h"
#include "tier.h"
#include "vekez4.h"

#if defined(_WIN32)
#include <io.h>
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

const char* const kProg = "vekcrc";

using FixedFn = vekStatus(VEK_CALL*)(const uint8_t*, int32_t, uint32_t*);

// A named CRC.  init is the register preset, xorout the final XOR, check the
// published CRC of the nine bytes "123456789".
struct Entry {
    const char* name;
    const char* aliases;  // space-separated, "" for none
    uint64_t poly;
    uint32_t init;
    uint32_t xorout;
    uint32_t check;
    FixedFn fixed;  // the library's export of this CRC (init 0), or null
};

// The names printed when neither -a nor -p is given, in this order.
const Entry kDefault[] = {
    {"crc16", "", 0x11023, 0, 0, 0x9867, veksCRC16_8u},
    {"crc24a", "", 0x1864CFB, 0, 0, 0xcde703, veksCRC24a_8u},
    {"crc24b", "", 0x1800063, 0, 0, 0x23ef52, veksCRC24b_8u},
    {"crc24c", "", 0x1B2B117, 0, 0, 0xf48279, veksCRC24c_8u},
    {"crc32", "", 0x104C11DB7, 0xFFFFFFFF, 0, 0x0376e6e7, nullptr},
    {"crc16-ccitt", "", 0x11021, 0xFFFF, 0, 0x29b1, nullptr},
    {"t10dif", "", 0x18BB7, 0, 0, 0xd0db, nullptr},
};

// The non-reflected CRCs of widths 8, 16, 24 and 32 from the published
// catalogue of parametrised CRCs, by their catalogue names.
const Entry kCatalogue[] = {
    {"CRC-8/SMBUS", "CRC-8", 0x107, 0x00, 0x00, 0xf4, nullptr},
    {"CRC-8/I-432-1", "CRC-8/ITU", 0x107, 0x00, 0x55, 0xa1, nullptr},
    {"CRC-8/AUTOSAR", "", 0x12F, 0xFF, 0xFF, 0xdf, nullptr},
    {"CRC-8/CDMA2000", "", 0x19B, 0xFF, 0x00, 0xda, nullptr},
    {"CRC-8/DVB-S2", "", 0x1D5, 0x00, 0x00, 0xbc, nullptr},
    {"CRC-8/GSM-A", "", 0x11D, 0x00, 0x00, 0x37, nullptr},
    {"CRC-8/GSM-B", "", 0x149, 0x00, 0xFF, 0x94, nullptr},
    {"CRC-8/HITAG", "", 0x11D, 0xFF, 0x00, 0xb4, nullptr},
    {"CRC-8/I-CODE", "", 0x11D, 0xFD, 0x00, 0x7e, nullptr},
    {"CRC-8/LTE", "", 0x19B, 0x00, 0x00, 0xea, nullptr},
    {"CRC-8/MIFARE-MAD", "", 0x11D, 0xC7, 0x00, 0x99, nullptr},
    {"CRC-8/NRSC-5", "", 0x131, 0xFF, 0x00, 0xf7, nullptr},
    {"CRC-8/OPENSAFETY", "", 0x12F, 0x00, 0x00, 0x3e, nullptr},
    {"CRC-8/SAE-J1850", "", 0x11D, 0xFF, 0xFF, 0x4b, nullptr},
    {"CRC-16/XMODEM", "CRC-16/ACORN CRC-16/LTE CRC-16/V-41-MSB XMODEM ZMODEM", 0x11021, 0, 0, 0x31c3, nullptr},
    {"CRC-16/IBM-3740", "CRC-16/AUTOSAR CRC-16/CCITT-FALSE", 0x11021, 0xFFFF, 0, 0x29b1, nullptr},
    {"CRC-16/GENIBUS", "CRC-16/DARC CRC-16/EPC CRC-16/EPC-C1G2 CRC-16/I-CODE", 0x11021, 0xFFFF, 0xFFFF, 0xd64e,
     nullptr},
    {"CRC-16/GSM", "", 0x11021, 0, 0xFFFF, 0xce3c, nullptr},
    {"CRC-16/SPI-FUJITSU", "CRC-16/AUG-CCITT", 0x11021, 0x1D0F, 0, 0xe5cc, nullptr},
    {"CRC-16/T10-DIF", "", 0x18BB7, 0, 0, 0xd0db, nullptr},
    {"CRC-16/UMTS", "CRC-16/BUYPASS CRC-16/VERIFONE", 0x18005, 0, 0, 0xfee8, nullptr},
    {"CRC-16/CMS", "", 0x18005, 0xFFFF, 0, 0xaee7, nullptr},
    {"CRC-16/DDS-110", "", 0x18005, 0x800D, 0, 0x9ecf, nullptr},
    {"CRC-16/CDMA2000", "", 0x1C867, 0xFFFF, 0, 0x4c06, nullptr},
    {"CRC-16/DECT-R", "R-CRC-16", 0x10589, 0, 0x0001, 0x007e, nullptr},
    {"CRC-16/DECT-X", "X-CRC-16", 0x10589, 0, 0, 0x007f, nullptr},
    {"CRC-16/EN-13757", "", 0x13D65, 0, 0xFFFF, 0xc2b7, nullptr},
    {"CRC-16/PROFIBUS", "CRC-16/IEC-61158-2", 0x11DCF, 0xFFFF, 0xFFFF, 0xa819, nullptr},
    {"CRC-16/TELEDISK", "", 0x1A097, 0, 0, 0x0fb3, nullptr},
    {"CRC-16/OPENSAFETY-A", "", 0x15935, 0, 0, 0x5d38, nullptr},
    {"CRC-16/OPENSAFETY-B", "", 0x1755B, 0, 0, 0x20fe, nullptr},
    {"CRC-16/LJ1200", "", 0x16F63, 0, 0, 0xbdf4, nullptr},
    {"CRC-16/M17", "", 0x15935, 0xFFFF, 0, 0x772b, nullptr},
    {"CRC-24/LTE-A", "", 0x1864CFB, 0, 0, 0xcde703, veksCRC24a_8u},
    {"CRC-24/LTE-B", "", 0x1800063, 0, 0, 0x23ef52, veksCRC24b_8u},
    {"CRC-24/OPENPGP", "", 0x1864CFB, 0xB704CE, 0, 0x21cf02, nullptr},
    {"CRC-24/FLEXRAY-A", "", 0x15D6DCB, 0xFEDCBA, 0, 0x7979bd, nullptr},
    {"CRC-24/FLEXRAY-B", "", 0x15D6DCB, 0xABCDEF, 0, 0x1f23b8, nullptr},
    {"CRC-24/INTERLAKEN", "", 0x1328B63, 0xFFFFFF, 0xFFFFFF, 0xb4f3e6, nullptr},
    {"CRC-24/OS-9", "", 0x1800063, 0xFFFFFF, 0xFFFFFF, 0x200fa5, nullptr},
    {"CRC-32/MPEG-2", "", 0x104C11DB7, 0xFFFFFFFF, 0, 0x0376e6e7, nullptr},
    {"CRC-32/BZIP2", "CRC-32/AAL5 CRC-32/DECT-B B-CRC-32", 0x104C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, 0xfc891918,
     nullptr},
    {"CRC-32/CKSUM", "CKSUM CRC-32/POSIX", 0x104C11DB7, 0, 0xFFFFFFFF, 0x765e7680, nullptr},
    {"CRC-32/XFER", "XFER", 0x1000000AF, 0, 0, 0xbd0be338, nullptr},
    {"CRC-32/AIXM", "CRC-32Q", 0x1814141AB, 0, 0, 0x3010bf7f, nullptr},
};

// Catalogue names of reflected CRCs (least significant bit first), which this
// tool does not compute.
const char* const kReflected[] = {
    "CRC-32", "CRC-32/ISO-HDLC", "CRC-32/ADCCP", "CRC-32/V-42", "CRC-32/XZ", "PKZIP", "CRC-32/JAMCRC", "JAMCRC",
    "CRC-32C", "CRC-32/ISCSI", "CRC-32/BASE91-C", "CRC-32/CASTAGNOLI", "CRC-32/INTERLAKEN", "CRC-32/AUTOSAR",
    "CRC-32D", "CRC-32/BASE91-D", "CRC-32/MEF", "CRC-32/CD-ROM-EDC", "CRC-16/ARC", "ARC", "CRC-16", "CRC-16/LHA",
    "CRC-IBM", "CRC-16/KERMIT", "KERMIT", "CRC-16/CCITT", "CRC-16/CCITT-TRUE", "CRC-16/V-41-LSB", "CRC-CCITT",
    "CRC-16/MODBUS", "MODBUS", "CRC-16/USB", "CRC-16/MAXIM-DOW", "CRC-16/MAXIM", "CRC-16/IBM-SDLC",
    "CRC-16/ISO-HDLC", "CRC-16/ISO-IEC-14443-3-B", "CRC-16/X-25", "CRC-B", "X-25", "CRC-16/MCRF4XX",
    "CRC-16/RIELLO", "CRC-16/TMS37157", "CRC-16/ISO-IEC-14443-3-A", "CRC-A", "CRC-16/DNP", "CRC-16/NRSC-5",
    "CRC-8/MAXIM-DOW", "CRC-8/MAXIM", "DOW-CRC", "CRC-8/ROHC", "CRC-8/WCDMA", "CRC-8/TECH-3250", "CRC-8/AES",
    "CRC-8/EBU", "CRC-8/DARC", "CRC-8/BLUETOOTH", "CRC-24/BLE", "CRC32C",
};

using vek::gf2::degree_of;

uint32_t low_mask(int d) { return d >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << d) - 1; }

bool same_name(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        const int la = (ca >= 'a' && ca <= 'z') ? ca - 32 : ca, lb = (cb >= 'a' && cb <= 'z') ? cb - 32 : cb;
        if (la != lb) return false;
    }
    return *a == *b;
}

bool in_list(const char* name, const char* list) {  // list: space-separated words
    std::string word;
    for (const char* p = list;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty() && same_name(name, word.c_str())) return true;
            word.clear();
            if (*p == '\0') return false;
        } else {
            word += *p;
        }
    }
}

// The CRCs of one run, ready to compute.
struct Crc {
    std::string tag;
    uint64_t poly = 0;
    int degree = 0;
    uint32_t init = 0;    // already masked to the degree
    uint32_t xorout = 0;
    FixedFn fixed = nullptr;
    vekCRCOptPoly rec{};  // folding constants for any polynomial, built-in or not

    int digits() const { return degree / 4; }
};

bool make_crc(const std::string& tag, uint64_t poly, uint32_t init, uint32_t xorout, FixedFn fixed, Crc& out) {
    out.tag = tag;
    out.poly = poly;
    out.degree = degree_of(poly);
    out.init = init & low_mask(out.degree);
    out.xorout = xorout & low_mask(out.degree);
    out.fixed = fixed;
    return veksGenCRCOptPoly_8u(poly, &out.rec) == vekStatusOk;
}

// A named CRC, tagged by its name in capitals (crc16 prints as CRC16).
void entry_crc(const Entry& e, Crc& out) {
    std::string tag = e.name;
    for (char& ch : tag)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    make_crc(tag, e.poly, e.init, e.xorout, e.fixed, out);
}

const Entry* find_entry(const char* name) {
    for (const Entry& e : kDefault)
        if (same_name(name, e.name)) return &e;
    for (const Entry& e : kCatalogue)
        if (same_name(name, e.name) || in_list(name, e.aliases)) return &e;
    return nullptr;
}

bool is_reflected(const char* name) {
    for (const char* r : kReflected)
        if (same_name(name, r)) return true;
    return false;
}

std::string hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%" PRIX64, v);
    return buf;
}

// A number in C notation: 0x... hexadecimal, 0... octal, else decimal; no sign,
// no blanks, nothing after it.
bool parse_number(const std::string& s, uint64_t& v) {
    if (s.empty() || !((s[0] >= '0' && s[0] <= '9'))) return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long x = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') return false;
    v = x;
    return true;
}

// "POLY[:INIT]" of -p, or the same inside "CRC(...)" of a tagged line.  On
// failure `err` says what is wrong.
bool parse_poly_arg(const std::string& text, Crc& out, std::string& err) {
    const std::size_t colon = text.find(':');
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
    const int d = degree_of(poly);
    if (d != 8 && d != 16 && d != 24 && d != 32) {
        if (poly < 2) {
            err = "polynomial " + ptext + " has degree " + std::string(d < 0 ? "-infinity" : "0") +
                  ", not 8, 16, 24 or 32";
            return false;
        }
        const bool is_hex = ptext.size() > 2 && (ptext[1] == 'x' || ptext[1] == 'X');
        err = "polynomial " + ptext + (is_hex ? "" : " (" + hex(poly) + ")") + " has degree " + std::to_string(d) +
              ", not 8, 16, 24 or 32";
        if (d < 32) {
            const int w = d < 8 ? 8 : d < 16 ? 16 : d < 24 ? 24 : 32;
            if ((poly & 1) == 0 && d == w - 1) {
                // Every CRC polynomial has the term 1; an even value whose top
                // bit is x^(w-1) is the reflected notation of a degree-w one.
                uint64_t normal = 0;
                for (int i = 0; i < w; ++i)
                    if ((poly >> i) & 1) normal |= uint64_t{1} << (w - 1 - i);
                err += ": " + hex(poly) + " looks like the reflected form of " + hex(normal | uint64_t{1} << w) +
                       ", and vekcrc computes non-reflected CRCs only, which differ from reflected ones";
            } else if ((poly & 1) != 0) {
                err += ": did you leave out the leading term? try " + hex(poly | uint64_t{1} << w);
                if (w == 8) err += " (or " + hex(poly | uint64_t{1} << 32) + " for a 32-bit CRC)";
            }
        }
        return false;
    }
    const uint32_t masked = static_cast<uint32_t>(init) & low_mask(d);
    const std::string tag = "CRC(" + hex(poly) + (masked != 0 ? ":" + hex(masked) : std::string()) + ")";
    if (!make_crc(tag, poly, masked, 0, nullptr, out)) {
        err = "the library rejects polynomial " + hex(poly);
        return false;
    }
    return true;
}

// A name of -a, or the tag of a checked line.
bool resolve_name(const std::string& name, Crc& out, std::string& err) {
    if (const Entry* e = find_entry(name.c_str())) {
        entry_crc(*e, out);
        return true;
    }
    if (name.size() > 5 && name.compare(0, 4, "CRC(") == 0 && name.back() == ')')
        return parse_poly_arg(name.substr(4, name.size() - 5), out, err);
    if (is_reflected(name.c_str()))
        err = "'" + name + "' is a reflected CRC (least significant bit first); vekcrc computes non-reflected CRCs only";
    else
        err = "unknown CRC '" + name + "'; 'vekcrc --help' lists the names";
    return false;
}

// sha256sum's escaping: a name holding a backslash or a newline is written
// with \\ and \n, and its line starts with a backslash.
std::string escape(const std::string& s, bool& escaped) {
    escaped = s.find_first_of("\\\n") != std::string::npos;
    if (!escaped) return s;
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        if (s[i] == '\\')
            out += '\\';
        else if (s[i] == 'n')
            out += '\n';
        else
            return false;
    }
    return true;
}

// A progress bar on stderr, only when stderr is a terminal and only once an
// input has taken a second.
class Progress {
public:
    Progress() : enabled_(isatty(2) != 0) {}
    void begin(const std::string& name, uint64_t size) {
        name_ = name;
        size_ = size;
        start_ = Clock::now();
        last_ = start_;
        shown_ = false;
    }
    void step(uint64_t done) {
        if (!enabled_) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || (shown_ && now - last_ < std::chrono::milliseconds(100)))
            return;
        last_ = now;
        shown_ = true;
        bool esc;
        std::string shown = name_ == "-" ? "(standard input)" : escape(name_, esc);
        if (shown.size() > 30) shown = "..." + shown.substr(shown.size() - 27);
        if (size_ > 0) {
            const int width = 30;
            const double part = static_cast<double>(done) / static_cast<double>(size_);
            const int filled = static_cast<int>(part * width);
            std::string bar(static_cast<std::size_t>(filled > width ? width : filled), '#');
            bar.resize(width, '.');
            std::fprintf(stderr, "\r%s [%s] %3d%% of %s", shown.c_str(), bar.c_str(), static_cast<int>(100 * part),
                         human(size_).c_str());
        } else {
            std::fprintf(stderr, "\r%s %s", shown.c_str(), human(done).c_str());
        }
        std::fflush(stderr);
    }
    void end() {
        if (shown_) std::fputs("\r\033[K", stderr);
        shown_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    static std::string human(uint64_t bytes) {
        char buf[32];
        const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
        if (mib < 1024)
            std::snprintf(buf, sizeof buf, "%.1f MiB", mib);
        else
            std::snprintf(buf, sizeof buf, "%.2f GiB", mib / 1024);
        return buf;
    }
    bool enabled_;
    bool shown_ = false;
    std::string name_;
    uint64_t size_ = 0;
    Clock::time_point start_, last_;
};

// 256 KiB: large enough that a call's fixed cost vanishes, small enough that
// the chunk stays in the second-level cache while every CRC reads it.  The
// buffer is page-aligned: read(2) into a heap block 16 bytes past a page
// boundary (where malloc puts blocks this large) measured three times the
// system time on Zen 3.
constexpr std::size_t kChunk = 256 * 1024;
alignas(4096) uint8_t g_chunk[kChunk];

// The CRCs of one input ("-" is standard input) into `values` (final XOR
// applied); false with `err` on a read error.
bool digest(const std::string& name, const std::vector<Crc>& crcs, std::vector<uint32_t>& values, std::string& err,
            Progress& progress) {
    uint8_t* const buf = g_chunk;
    const bool is_stdin = name == "-";
    const int fd = is_stdin ? 0 : open(name.c_str(), O_RDONLY | O_BINARY);
    if (fd < 0) {
        err = std::strerror(errno);
        return false;
    }
#if defined(_WIN32)
    if (is_stdin) _setmode(0, O_BINARY);
#endif
    uint64_t size = 0;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<uint64_t>(st.st_size);
#if defined(POSIX_FADV_SEQUENTIAL)
    if (size > 0) (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    values.resize(crcs.size());
    for (std::size_t i = 0; i < crcs.size(); ++i) values[i] = crcs[i].init;
    progress.begin(name, size);
    bool first = true, ok = true;
    uint64_t done = 0;
    for (;;) {
        const auto got = read(fd, buf, static_cast<unsigned>(kChunk));
        if (got < 0) {
            if (errno == EINTR) continue;
            err = std::strerror(errno);
            ok = false;
            break;
        }
        if (got == 0) break;
        const auto n = static_cast<int32_t>(got);
        for (std::size_t i = 0; i < crcs.size(); ++i) {
            const Crc& c = crcs[i];
            const vekStatus s = first && c.fixed != nullptr ? c.fixed(buf, n, &values[i])
                                                            : veksCRC_8u(buf, n, c.poly, &c.rec, values[i],
                                                                         &values[i]);
            if (s < 0) {
                err = c.tag + " failed with status " + std::to_string(s);
                ok = false;
            }
        }
        if (!ok) break;
        first = false;
        done += static_cast<uint64_t>(got);
        progress.step(done);
    }
    progress.end();
    if (!is_stdin) close(fd);
    for (std::size_t i = 0; i < crcs.size(); ++i) values[i] ^= crcs[i].xorout;
    return ok;
}

void print_result(const Crc& c, const std::string& file, uint32_t value, bool tagged) {
    bool esc;
    const std::string f = escape(file, esc);
    if (tagged)
        std::printf("%s%s (%s) = %0*x\n", esc ? "\\" : "", c.tag.c_str(), f.c_str(), c.digits(),
                    static_cast<unsigned>(value));
    else
        std::printf("%s%0*x  %s\n", esc ? "\\" : "", c.digits(), static_cast<unsigned>(value), f.c_str());
}

bool read_text(const std::string& name, std::string& text, std::string& err) {
    const int fd = name == "-" ? 0 : open(name.c_str(), O_RDONLY | O_BINARY);
    if (fd < 0) {
        err = std::strerror(errno);
        return false;
    }
    char buf[65536];
    for (;;) {
        const auto got = read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            err = std::strerror(errno);
            if (fd != 0) close(fd);
            return false;
        }
        if (got == 0) break;
        text.append(buf, static_cast<std::size_t>(got));
    }
    if (fd != 0) close(fd);
    return true;
}

bool parse_hex(const std::string& s, uint32_t& v) {
    if (s.empty() || s.size() > 8) return false;
    v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    return true;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One line of a list, in either output form: the CRC it names (the only one
// chosen, for the untagged form), the file and the expected value.
bool parse_check_line(std::string line, const std::vector<Crc>& chosen, Crc& crc, std::string& file,
                      uint32_t& expected, std::string& why) {
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) line.erase(0, 1);
    std::string value_text, file_text;
    std::size_t hexlen = 0;
    while (hexlen < line.size() && std::isxdigit(static_cast<unsigned char>(line[hexlen])) != 0) ++hexlen;
    if (hexlen > 0 && line.size() > hexlen + 2 && line[hexlen] == ' ' &&
        (line[hexlen + 1] == ' ' || line[hexlen + 1] == '*')) {  // "CRC  FILE"; no tag is all hex digits
        if (chosen.size() != 1) {
            why = "an untagged line names no CRC: give one -a or -p";
            return false;
        }
        crc = chosen[0];
        value_text = line.substr(0, hexlen);
        file_text = line.substr(hexlen + 2);
    } else {  // "NAME (FILE) = CRC"
        const std::size_t open_paren = line.find(" (");
        const std::size_t close_paren = line.rfind(") = ");
        if (open_paren == std::string::npos || open_paren == 0 || close_paren == std::string::npos ||
            close_paren < open_paren + 2)
            return false;
        if (!resolve_name(line.substr(0, open_paren), crc, why)) return false;
        value_text = line.substr(close_paren + 4);
        file_text = line.substr(open_paren + 2, close_paren - open_paren - 2);
    }
    if (value_text.size() != static_cast<std::size_t>(crc.digits()) || !parse_hex(value_text, expected)) {
        why = "the CRC is not " + std::to_string(crc.digits()) + " hexadecimal digits";
        return false;
    }
    if (!escaped) {
        file = file_text;
        return true;
    }
    if (!unescape(file_text, file)) {
        why = "bad escape in the file name";
        return false;
    }
    return true;
}

// Check mode: every line of each list, in either output form, is recomputed;
// the untagged form names no CRC, so it needs exactly one -a or -p.
bool check_lists(const std::vector<std::string>& lists, const std::vector<Crc>& chosen) {
    Progress progress;
    bool all_ok = true;
    for (const std::string& list : lists) {
        std::string text, err;
        if (!read_text(list, text, err)) {
            std::fprintf(stderr, "%s: %s: %s\n", kProg, list.c_str(), err.c_str());
            all_ok = false;
            continue;
        }
        std::size_t bad_lines = 0, unreadable = 0, mismatched = 0, good_lines = 0, lineno = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) nl = text.size();
            std::string line = text.substr(pos, nl - pos);
            pos = nl + 1;
            ++lineno;
            Crc crc;
            std::string file, why;
            uint32_t expected = 0;
            const bool parsed = parse_check_line(line, chosen, crc, file, expected, why);
            if (!parsed) {
                ++bad_lines;
                std::fprintf(stderr, "%s: %s: %zu: improperly formatted CRC line%s%s\n", kProg, list.c_str(), lineno,
                             why.empty() ? "" : ": ", why.c_str());
                continue;
            }
            ++good_lines;
            std::vector<uint32_t> got;
            bool esc;
            const std::string shown = escape(file, esc);
            if (!digest(file, std::vector<Crc>{crc}, got, err, progress)) {
                std::fprintf(stderr, "%s: %s: %s\n", kProg, shown.c_str(), err.c_str());
                std::printf("%s%s: FAILED open or read\n", esc ? "\\" : "", shown.c_str());
                ++unreadable;
                continue;
            }
            const bool match = got[0] == expected;
            if (!match) ++mismatched;
            std::printf("%s%s: %s\n", esc ? "\\" : "", shown.c_str(), match ? "OK" : "FAILED");
        }
        if (good_lines == 0) {
            std::fprintf(stderr, "%s: %s: no properly formatted CRC lines found\n", kProg, list.c_str());
            all_ok = false;
            continue;
        }
        if (bad_lines > 0)
            std::fprintf(stderr, "%s: WARNING: %s improperly formatted\n", kProg,
                         plural(bad_lines, "line is", "lines are").c_str());
        if (unreadable > 0)
            std::fprintf(stderr, "%s: WARNING: %s not be read\n", kProg,
                         plural(unreadable, "listed file could", "listed files could").c_str());
        if (mismatched > 0)
            std::fprintf(stderr, "%s: WARNING: %s did NOT match\n", kProg,
                         plural(mismatched, "computed CRC", "computed CRCs").c_str());
        if (bad_lines + unreadable + mismatched > 0) all_ok = false;
    }
    return all_ok;
}

void print_entry(const Entry& e) {
    const int d = degree_of(e.poly);
    char line[160];
    std::snprintf(line, sizeof line, "  %-20s %-12s %-11s %-11s %0*x", e.name, hex(e.poly).c_str(),
                  hex(e.init).c_str(), hex(e.xorout).c_str(), d / 4, static_cast<unsigned>(e.check));
    std::fputs(line, stdout);
    if (e.aliases[0] != '\0') std::printf("  (also %s)", e.aliases);
    std::putchar('\n');
}

void print_help() {
    std::fputs(
        "Usage: vekcrc [OPTION]... [FILE]...\n"
        "Print or check CRCs of FILEs; with no FILE, or when FILE is -, read standard input.\n"
        "Every CRC here is non-reflected: bytes enter most significant bit first, the\n"
        "register is preset to INIT, and the remainder is XORed with XOROUT.\n"
        "\n"
        "  -a NAME          compute the CRC called NAME (see below; case does not matter)\n"
        "  -p POLY[:INIT]   compute the CRC of polynomial POLY, register preset to INIT\n"
        "                   (default 0), no final XOR.  POLY has degree 8, 16, 24 or 32\n"
        "                   and is written with its leading term (0x104C11DB7, not\n"
        "                   0x04C11DB7); POLY and INIT in hexadecimal (0x...), octal\n"
        "                   (0...) or decimal; INIT at most 0xFFFFFFFF, only its low\n"
        "                   degree bits count\n"
        "  -c, --check      read lists of CRCs from the FILEs, in either output form, and\n"
        "                   check them; untagged lines need exactly one -a or -p\n"
        "      --tag        print every line as NAME (FILE) = CRC\n"
        "  -h, --help       print this help and exit\n"
        "      --version    print the library's version and instruction-set tier and exit\n"
        "  --               end of options: every later argument is a FILE\n"
        "\n"
        "-a and -p may be repeated; each FILE gets one line per CRC, in the order given.\n"
        "With one CRC a line is \"CRC  FILE\"; with several, with --tag, or with neither\n"
        "option (the seven CRCs crc16 ... t10dif) it is \"NAME (FILE) = CRC\", NAME being\n"
        "CRC(POLY[:INIT]) for -p.  A FILE name holding a backslash or a newline is\n"
        "written with \\\\ and \\n, and its line starts with a backslash.\n"
        "\n"
        "Exit status: 0 on success, 1 if an input could not be read, a check failed or\n"
        "the output could not be written, 2 on a usage error.\n"
        "\n"
        "CRC names; CHECK is the CRC of the nine bytes \"123456789\":\n"
        "  NAME                 POLY         INIT        XOROUT      CHECK\n",
        stdout);
    for (const Entry& e : kDefault) print_entry(e);
    for (const Entry& e : kCatalogue) print_entry(e);
    std::fputs(
        "crc24a, crc24b and crc24c are gCRC24A, gCRC24B and gCRC24C of 3GPP TS 38.212;\n"
        "crc16 (0x11023) is NOT that standard's gCRC16, which is CRC-16/XMODEM (0x11021).\n"
        "crc32 is CRC-32/MPEG-2, crc16-ccitt CRC-16/IBM-3740, t10dif CRC-16/T10-DIF.\n"
        "Reflected CRCs (CRC-32 of zlib, gzip and Ethernet, CRC-32C, CRC-16/ARC,\n"
        "CRC-16/KERMIT, ...) are not computed.\n",
        stdout);
}

void print_version() {
    const vekLibVersion* v = vekeGetLibVersion();
    std::printf("vekcrc %s\nlibrary: %s %s, built %s\ninstruction-set tier: %s\n", v->version, v->name, v->version,
                v->buildDate, vekcrc_tier_name());
}

int usage_error(const std::string& msg) {
    std::fprintf(stderr, "%s: %s\nTry 'vekcrc --help'.\n", kProg, msg.c_str());
    return 2;
}

// Output errors (a full disk, a closed pipe) surface at the latest when
// stdout is flushed and closed: any of them makes the run fail.
int finish(int rc) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "%s: write error: %s\n", kProg, std::strerror(errno));
        return 1;
    }
    if (std::fclose(stdout) != 0) {
        std::fprintf(stderr, "%s: write error: %s\n", kProg, std::strerror(errno));
        return 1;
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Crc> chosen;
    std::vector<std::string> files;
    bool check = false, tag = false, options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "-a" || arg == "-p") {
            if (i + 1 >= argc) return usage_error("option " + arg + " needs an argument");
            const std::string value = argv[++i];
            Crc c;
            std::string err;
            if (!(arg == "-a" ? resolve_name(value, c, err) : parse_poly_arg(value, c, err)))
                return usage_error(arg + " " + value + ": " + err);
            chosen.push_back(c);
        } else if (arg == "-c" || arg == "--check") {
            check = true;
        } else if (arg == "--tag") {
            tag = true;
        } else if (arg == "-h" || arg == "--help") {
            print_help();
            return finish(0);
        } else if (arg == "--version") {
            print_version();
            return finish(0);
        } else {
            return usage_error("unknown option '" + arg + "'");
        }
    }
    if (files.empty()) files.push_back("-");
    if (check) return finish(check_lists(files, chosen) ? 0 : 1);

    const bool tagged = tag || chosen.size() != 1;
    if (chosen.empty()) {
        for (const Entry& e : kDefault) {
            Crc c;
            entry_crc(e, c);
            chosen.push_back(c);
        }
    }
    int rc = 0;
    Progress progress;
    std::vector<uint32_t> values;
    for (const std::string& name : files) {
        std::string err;
        if (!digest(name, chosen, values, err, progress)) {
            bool esc;
            std::fprintf(stderr, "%s: %s: %s\n", kProg, escape(name, esc).c_str(), err.c_str());
            rc = 1;
            continue;
        }
        for (std::size_t i = 0; i < chosen.size(); ++i) print_result(chosen[i], name, values[i], tagged);
    }
    return finish(rc);
}
