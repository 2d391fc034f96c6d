// vekcrc: fixed CRCs of files or standard input, printed like sha256sum does.
//
//   vekcrc [-a crc16|crc24a|crc24b|crc24c]... [FILE|-]...
//
// With no -a every CRC is printed in tagged form, "CRC24A (file) = cde703";
// with -a the chosen ones are printed as "cde703  file".  No FILE, or "-",
// reads standard input.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vekez4.h"

namespace {

struct Algorithm {
    const char* name;
    const char* tag;
    int hex_digits;
    vekStatus (*fn)(const uint8_t*, int32_t, uint32_t*);
};

const Algorithm kAlgorithms[] = {
    {"crc16", "CRC16", 4, veksCRC16_8u},
    {"crc24a", "CRC24A", 6, veksCRC24a_8u},
    {"crc24b", "CRC24B", 6, veksCRC24b_8u},
    {"crc24c", "CRC24C", 6, veksCRC24c_8u},
};

constexpr std::size_t kMaxLen = 0x7FFFFFFF;  // one call takes a signed 32-bit length

int usage(const char* prog) {
    std::fprintf(stderr, "usage: %s [-a crc16|crc24a|crc24b|crc24c]... [FILE|-]...\n", prog);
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
    std::vector<const Algorithm*> chosen;
    std::vector<std::string> files;
    bool tagged = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-a") {
            if (++i >= argc) return usage(argv[0]);
            const Algorithm* found = nullptr;
            for (const Algorithm& a : kAlgorithms)
                if (std::strcmp(a.name, argv[i]) == 0) found = &a;
            if (found == nullptr) {
                std::fprintf(stderr, "%s: unknown CRC '%s'\n", argv[0], argv[i]);
                return usage(argv[0]);
            }
            chosen.push_back(found);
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
        for (const Algorithm& a : kAlgorithms) chosen.push_back(&a);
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
        for (const Algorithm* a : chosen) {
            uint32_t crc = 0;  // the remainder of an empty message is 0
            if (!data.empty()) {
                const vekStatus st = a->fn(data.data(), static_cast<int32_t>(data.size()), &crc);
                if (st != vekStatusOk) {
                    std::fprintf(stderr, "%s: %s: %s failed with status %d\n", argv[0], name.c_str(), a->tag,
                                 static_cast<int>(st));
                    rc = 1;
                    continue;
                }
            }
            if (tagged)
                std::printf("%s (%s) = %0*x\n", a->tag, name.c_str(), a->hex_digits, static_cast<unsigned>(crc));
            else
                std::printf("%0*x  %s\n", a->hex_digits, static_cast<unsigned>(crc), name.c_str());
        }
    }
    return rc;
}
