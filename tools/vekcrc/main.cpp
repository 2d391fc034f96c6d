// vekcrc: CRCs of files or standard input, printed like sha256sum does.
//
//   vekcrc [-a NAME | -p POLY[:INIT]]... [FILE|-]...
//
// NAME is one of the fixed CRCs crc16, crc24a, crc24b, crc24c or one of the
// generic ones crc32 (0x104C11DB7, init 0xFFFFFFFF), crc16-ccitt (0x11021,
// init 0xFFFF) and t10dif (0x18BB7, init 0); -p takes any polynomial of degree
// 8, 16, 24 or 32 with its leading term, and an optional init (default 0).
// With neither option every named CRC is printed in tagged form,
// "CRC24A (file) = cde703"; otherwise the chosen ones are printed as
// "cde703  file".  No FILE, or "-", reads standard input.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "vekez4.h"

namespace {

// A fixed CRC (fn set) or a generic one (poly, init).
struct Algorithm {
    std::string name;
    std::string tag;
    int hex_digits;
    vekStatus (*fn)(const uint8_t*, int32_t, uint32_t*);
    uint64_t poly;
    uint32_t init;
};

const Algorithm kAlgorithms[] = {
    {"crc16", "CRC16", 4, veksCRC16_8u, 0, 0},
    {"crc24a", "CRC24A", 6, veksCRC24a_8u, 0, 0},
    {"crc24b", "CRC24B", 6, veksCRC24b_8u, 0, 0},
    {"crc24c", "CRC24C", 6, veksCRC24c_8u, 0, 0},
    {"crc32", "CRC32", 8, nullptr, 0x104C11DB7, 0xFFFFFFFF},
    {"crc16-ccitt", "CRC16-CCITT", 4, nullptr, 0x11021, 0xFFFF},
    {"t10dif", "T10DIF", 4, nullptr, 0x18BB7, 0},
};

// "POLY[:INIT]", both in C notation (0x..., octal or decimal).
bool parse_generic(const char* text, Algorithm& out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long poly = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || (*end != '\0' && *end != ':')) return false;
    unsigned long long init = 0;
    if (*end == ':') {
        const char* start = end + 1;
        init = std::strtoull(start, &end, 0);
        if (errno != 0 || end == start || *end != '\0' || init > 0xFFFFFFFFull) return false;
    }
    vekCRCOptPoly probe;
    if (veksGenCRCOptPoly_8u(poly, &probe) != vekStatusOk) return false;  // degree not 8, 16, 24 or 32
    int degree = 63;
    while (((poly >> degree) & 1) == 0) --degree;
    out = Algorithm{"", std::string("CRC(") + text + ")", (degree + 3) / 4, nullptr, poly, static_cast<uint32_t>(init)};
    return true;
}

// One CRC of a non-empty message; the generic ones with a record, so that a
// polynomial that is not built in takes the folding path too.
vekStatus compute(const Algorithm& a, const std::vector<uint8_t>& data, uint32_t& crc) {
    const auto n = static_cast<int32_t>(data.size());
    if (a.fn != nullptr) return a.fn(data.data(), n, &crc);
    vekCRCOptPoly rec;
    const vekStatus st = veksGenCRCOptPoly_8u(a.poly, &rec);
    if (st != vekStatusOk) return st;
    return veksCRC_8u(data.data(), n, a.poly, &rec, a.init, &crc);
}

constexpr std::size_t kMaxLen = 0x7FFFFFFF;  // one call takes a signed 32-bit length

int usage(const char* prog) {
    std::fprintf(stderr,
                 "usage: %s [-a crc16|crc24a|crc24b|crc24c|crc32|crc16-ccitt|t10dif | -p POLY[:INIT]]... "
                 "[FILE|-]...\n",
                 prog);
    return 2;
}

// Reads all of `f`; false with errno-style message on failure or overflow.
bool read_all(std::FILE* f, std::vector<uint8_t>& out, std::string& err) {
    out.clear();
    uint8_t buf[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buf, 1, sizeof buf, f);
        if (got > 0) {
            if (out.size() + got > kMaxLen) {
                err = "too long for one call (more than 2147483647 bytes)";
                return false;
            }
            out.insert(out.end(), buf, buf + got);
        }
        if (got < sizeof buf) {
            if (std::ferror(f)) {
                err = std::strerror(errno);
                return false;
            }
            return true;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Algorithm> chosen;
    std::vector<std::string> files;
    bool tagged = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-a") {
            if (++i >= argc) return usage(argv[0]);
            const Algorithm* found = nullptr;
            for (const Algorithm& a : kAlgorithms)
                if (a.name == argv[i]) found = &a;
            if (found == nullptr) {
                std::fprintf(stderr, "%s: unknown CRC '%s'\n", argv[0], argv[i]);
                return usage(argv[0]);
            }
            chosen.push_back(*found);
            tagged = false;
        } else if (arg == "-p") {
            if (++i >= argc) return usage(argv[0]);
            Algorithm a;
            if (!parse_generic(argv[i], a)) {
                std::fprintf(stderr, "%s: '%s' is not POLY[:INIT] with POLY of degree 8, 16, 24 or 32\n", argv[0],
                             argv[i]);
                return usage(argv[0]);
            }
            chosen.push_back(a);
            tagged = false;
        } else if (arg == "-h" || arg == "--help") {
            usage(argv[0]);
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "%s: unknown option '%s'\n", argv[0], argv[i]);
            return usage(argv[0]);
        } else {
            files.push_back(arg);
        }
    }
    if (chosen.empty())
        chosen.assign(std::begin(kAlgorithms), std::end(kAlgorithms));
    if (files.empty()) files.push_back("-");

    int rc = 0;
    std::vector<uint8_t> data;
    for (const std::string& name : files) {
        std::string err;
        bool ok;
        if (name == "-") {
            ok = read_all(stdin, data, err);
        } else {
            std::FILE* f = std::fopen(name.c_str(), "rb");
            if (f == nullptr) {
                err = std::strerror(errno);
                ok = false;
            } else {
                ok = read_all(f, data, err);
                std::fclose(f);
            }
        }
        if (!ok) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], name.c_str(), err.c_str());
            rc = 1;
            continue;
        }
        for (const Algorithm& a : chosen) {
            // An empty message leaves the register as it was preset: the low
            // degree bits of init (0 for the fixed CRCs).
            const int bits = 4 * a.hex_digits;
            uint32_t crc = bits >= 32 ? a.init : a.init & ((uint32_t{1} << bits) - 1);
            if (!data.empty()) {
                const vekStatus st = compute(a, data, crc);
                if (st != vekStatusOk) {
                    std::fprintf(stderr, "%s: %s: %s failed with status %d\n", argv[0], name.c_str(), a.tag.c_str(),
                                 static_cast<int>(st));
                    rc = 1;
                    continue;
                }
            }
            if (tagged)
                std::printf("%s (%s) = %0*x\n", a.tag.c_str(), name.c_str(), a.hex_digits, static_cast<unsigned>(crc));
            else
                std::printf("%0*x  %s\n", a.hex_digits, static_cast<unsigned>(crc), name.c_str());
        }
    }
    return rc;
}
