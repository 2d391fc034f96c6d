// vekcrc: CRCs of files or standard input, printed and checked as sha256sum
// and cksum do.  `vekcrc --help` and vekcrc.1 describe the options.
//
// The parts: catalogue (the named CRCs), spec (a name or POLY[:INIT] into a
// CRC to compute), input (reading an input, streaming or on every core),
// check (check mode), output (result lines, escaping, the progress bar); this
// file is the driver: the options, then one line per input and CRC.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue.h"
#include "kernels/gf2.h"
#include "check.h"
#include "input.h"
#include "output.h"
#include "spec.h"
#include "tier.h"
#include "vekez4.h"

namespace {

using namespace vekcrc;

const char* const kProg = "vekcrc";

void print_entry(const Entry& e) {
    const int w = vek::gf2::degree_of(e.poly);
    char line[160];
    std::snprintf(line, sizeof line, "  %-20s %-12s %-11s %-11s %0*x", e.name, hex(e.poly).c_str(),
                  hex(e.init).c_str(), hex(e.xorout).c_str(), (w + 3) / 4, static_cast<unsigned>(e.check));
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
        "  -a NAME          compute the CRC called NAME (see below; case does not matter);\n"
        "                   -a cksum prints exactly what coreutils cksum prints\n"
        "  -p POLY[:INIT]   compute the CRC of polynomial POLY, register preset to INIT\n"
        "                   (default 0), no final XOR.  POLY has degree 8, 16, 24 or 32\n"
        "                   and is written with its leading term (0x104C11DB7, not\n"
        "                   0x04C11DB7); POLY and INIT in hexadecimal (0x...), octal\n"
        "                   (0...) or decimal; INIT at most 0xFFFFFFFF, only its low\n"
        "                   degree bits count\n"
        "  -c, --check      read lists of CRCs from the FILEs, in any form vekcrc or\n"
        "                   cksum prints, and check them; untagged lines need exactly\n"
        "                   one -a or -p\n"
        "      --tag        print every line as NAME (FILE) = CRC\n"
        "  -z, --zero       end each output line with NUL, not newline, and write file\n"
        "                   names as they are\n"
        "  -j, --jobs N     read a regular file or block device with N threads (default:\n"
        "                   one per available core; -j 1 reads it as a stream)\n"
        "  -h, --help       print this help and exit\n"
        "      --version    print the library's version and instruction-set tier and exit\n"
        "  --               end of options: every later argument is a FILE\n"
        "\n"
        "With --check (as sha256sum; the last of --status, --quiet and --warn wins):\n"
        "      --ignore-missing  skip listed files that do not exist\n"
        "      --quiet      print no line for a file that is OK\n"
        "      --status     print nothing; the exit status tells\n"
        "      --strict     fail on improperly formatted lines\n"
        "  -w, --warn       report each improperly formatted line\n"
        "\n"
        "-a and -p may be repeated; each FILE gets one line per CRC, in the order given.\n"
        "With one CRC a line is \"CRC  FILE\" (-a cksum: \"VALUE LENGTH FILE\", decimal);\n"
        "with several, with --tag, or with neither option it is \"NAME (FILE) = CRC\"\n"
        "in hexadecimal, NAME being CRC(POLY[:INIT]) for -p.  Without -a or -p the\n"
        "seven CRCs CRC16 ... CRC-16/T10-DIF of the list below are printed.  A FILE name\n"
        "holding a backslash or a newline is written with \\\\ and \\n, and its line\n"
        "starts with a backslash (not in cksum's form, nor with -z).\n"
        "\n"
        "Exit status: 0 on success, 1 if an input could not be read, a check failed or\n"
        "the output could not be written, 2 on a usage error.\n"
        "\n"
        "CRC names; CHECK is the CRC of the nine bytes \"123456789\":\n"
        "  NAME                 POLY         INIT        XOROUT      CHECK\n",
        stdout);
    for (const Entry* e = entries_begin(); e != entries_end(); ++e) print_entry(*e);
    std::fputs(
        "CRC16, CRC24C, CRC-24/LTE-A and CRC-24/LTE-B are the library's veksCRC16_8u,\n"
        "veksCRC24c_8u, veksCRC24a_8u and veksCRC24b_8u; the last three and gCRC16,\n"
        "gCRC11 and gCRC6 are 3GPP TS 38.212's, of the input's bits in order (gCRC11\n"
        "and gCRC6 through g*x^5 and g*x^2).  CRC16 (0x11023) is NOT gCRC16 (0x11021).\n"
        "CKSUM appends the input's length as cksum does (CRC-32/CKSUM does not).\n"
        "CRC-32/MPEG-2 is not zlib's CRC-32 (cbf43926): that one is reflected, which\n"
        "vekcrc does not compute, as it does not CRC-32C, CRC-16/ARC, CRC-16/KERMIT, ...\n",
        stdout);
}

void print_version() {
    const vekLibVersion* v = vekeGetLibVersion();
    std::printf(
        "vekcrc %s\nlibrary: %s %s, built %s (the release's fixed date: every build of this version says it)\n"
        "instruction-set tier: %s\n",
        v->version, v->name, v->version, v->buildDate, vekcrc_tier_name());
}

int usage_error(const std::string& msg) {
    std::fprintf(stderr, "%s: %s\nTry 'vekcrc --help'.\n", kProg, msg.c_str());
    return 2;
}

// Output errors (a full disk, a closed pipe) surface at the latest when
// stdout is flushed and closed: any of them makes the run fail.
int finish(int rc) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0) {
        std::fprintf(stderr, "%s: write error: %s\n", kProg, std::strerror(errno));
        return 1;
    }
    return rc;
}

bool parse_jobs(const std::string& s, unsigned& n) {
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    n = static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 10));
    return n >= 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Crc> chosen;
    std::vector<std::string> files;
    bool check = false, tag = false, zero = false, options_done = false;
    CheckOptions copt;
    std::vector<std::string> check_only;  // options given that mean something with -c only
    copt.threads = available_cores();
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
        } else if (arg == "-j" || arg == "--jobs" || arg.compare(0, 2, "-j") == 0 || arg.compare(0, 7, "--jobs=") == 0) {
            std::string value;
            if (arg == "-j" || arg == "--jobs") {
                if (i + 1 >= argc) return usage_error("option " + arg + " needs an argument");
                value = argv[++i];
            } else {
                value = arg.substr(arg[1] == 'j' ? 2 : 7);
            }
            if (!parse_jobs(value, copt.threads))
                return usage_error("-j " + value + ": the number of threads is a whole number from 1 to 999999");
        } else if (arg == "-c" || arg == "--check") {
            check = true;
        } else if (arg == "--tag") {
            tag = true;
        } else if (arg == "-z" || arg == "--zero") {
            zero = true;
        } else if (arg == "--status") {
            copt.status = true, copt.quiet = false, copt.warn = false;
            check_only.push_back(arg);
        } else if (arg == "--quiet") {
            copt.quiet = true, copt.status = false, copt.warn = false;
            check_only.push_back(arg);
        } else if (arg == "-w" || arg == "--warn") {
            copt.warn = true, copt.status = false, copt.quiet = false;
            check_only.push_back(arg);
        } else if (arg == "--strict") {
            copt.strict = true;
            check_only.push_back(arg);
        } else if (arg == "--ignore-missing") {
            copt.ignore_missing = true;
            check_only.push_back(arg);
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
    const bool named = !files.empty();
    if (!named) files.push_back("-");
    if (check) {
        if (zero) return usage_error("-z is for printing: lists are checked line by line");
        if (tag) return usage_error("--tag is for printing: lists of either form are checked");
        return finish(check_lists(files, chosen, copt) ? 0 : 1);
    }
    if (!check_only.empty()) return usage_error(check_only[0] + " means something only with -c (checking)");

    LineForm form;
    form.tagged = tag || chosen.size() != 1;
    form.zero = zero;
    if (chosen.empty()) {
        for (const char* name : kDefaultNames) {
            Crc c;
            entry_crc(*find_entry(name), c);
            chosen.push_back(c);
        }
    }
    int rc = 0;
    Progress progress;
    Digest got;
    for (const std::string& name : files) {
        std::string err;
        bool missing;
        if (!digest(name, chosen, copt.threads, got, err, missing, progress)) {
            bool esc;
            std::fflush(stdout);
            std::fprintf(stderr, "%s: %s: %s\n", kProg, escape(name, esc).c_str(), err.c_str());
            rc = 1;
            continue;
        }
        for (std::size_t i = 0; i < chosen.size(); ++i)
            print_result(chosen[i], name, named, got.values[i], got.length, form);
    }
    return finish(rc);
}
