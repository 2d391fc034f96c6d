// vekcrc: CRCs of files or standard input, printed and checked as sha256sum
// and cksum do.  `vekcrc --help` and vekcrc.1 describe the options.
//
// The parts: catalogue (the named CRCs), crcdef (a name or POLY[:INIT] into a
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
#include "check.h"
#include "input.h"
#include "output.h"
#include "crcdef.h"
#include "tier.h"
#include "vekez4.h"

namespace {

using namespace vekcrc;

// Prefix of the driver's own messages on stderr: usage errors, write errors and inputs that could
// not be read.
const char* const kProg = "vekcrc";

// One model: its names, then its parameters and check value in the
// catalogue's notation.
void print_listing(const Listing& l) {
    const Entry& e = l.entry;
    // The first name is read without a test, so a listing must hold at least one; the loop starts
    // at 1 and puts a comma before each further name.
    std::string names = "  " + l.names[0];
    for (std::size_t i = 1; i < l.names.size(); ++i) names += ", " + l.names[i];
    // The strings returned by hex() are temporaries that live until the end of this statement,
    // which keeps their c_str() pointers valid while printf runs.
    std::printf("%s\n      width=%d poly=%s init=%s refin=%s refout=%s xorout=%s check=%s%s\n", names.c_str(),
                e.width, hex(e.poly).c_str(), hex(e.init).c_str(), e.refin ? "true" : "false",
                e.refout ? "true" : "false", hex(e.xorout).c_str(), hex(e.check).c_str(),
                e.length_suffix ? " (cksum's: length appended)" : "");
}

void print_help() {
    // fputs takes the text as it is, with no format processing. This part ends with the heading of
    // the CRC list, so the loop over listing() has to follow it directly, before the closing
    // notes.
    std::fputs(
        "Usage: vekcrc [OPTION]... [FILE]...\n"
        "Print or check CRCs of FILEs; with no FILE, or when FILE is -, read standard input.\n"
        "Every CRC of width 3 to 64 in the catalogue's model: a WIDTH-bit register\n"
        "preset to INIT, bytes entering most significant bit first (REFIN false) or\n"
        "least significant first (REFIN true), the result reflected if REFOUT, then\n"
        "XORed with XOROUT.\n"
        "\n"
        "  -a NAME          compute the CRC called NAME (see below; case does not matter);\n"
        "                   -a cksum prints exactly what coreutils cksum prints\n"
        "  -p POLY[:INIT]   compute the CRC of polynomial POLY, register preset to INIT\n"
        "                   (default 0), no reflection, no final XOR.  POLY has degree\n"
        "                   8, 16, 24 or 32 and is written with its leading term\n"
        "                   (0x104C11DB7, not 0x04C11DB7); INIT at most 0xFFFFFFFF\n"
        "  -p 'width=W poly=P init=I refin=B refout=B xorout=X'\n"
        "                   any model in the catalogue's notation: W from 3 to 64, P\n"
        "                   without its x^W term; init and xorout default to 0, refin\n"
        "                   to false, refout to refin; fields apart by blanks or\n"
        "                   commas; check=C is verified; numbers in hexadecimal\n"
        "                   (0x...), octal (0...) or decimal\n"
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
        "in hexadecimal, NAME being CRC(...) around -p's argument.  Without -a or -p\n"
        "the seven CRCs CRC16 ... CRC-16/T10-DIF of the list below are printed.  A FILE name\n"
        "holding a backslash or a newline is written with \\\\ and \\n, and its line\n"
        "starts with a backslash (not in cksum's form, nor with -z).\n"
        "\n"
        "Exit status: 0 on success, 1 if an input could not be read, a check failed or\n"
        "the output could not be written, 2 on a usage error.\n"
        "\n"
        "CRC names (every name of a model computes it; CHECK is the CRC of the nine\n"
        "bytes \"123456789\"):\n",
        stdout);
    for (const Listing& l : listing()) print_listing(l);
    std::fputs(
        "CRC16, CRC24C, CRC-24/LTE-A and CRC-24/LTE-B are the library's veksCRC16_8u,\n"
        "veksCRC24c_8u, veksCRC24a_8u and veksCRC24b_8u; CRC16 (0x1023) is NOT gCRC16\n"
        "(0x1021).  gCRC24A ... gCRC6 are 3GPP TS 38.212's, of the input's bits in order.\n"
        "CKSUM appends the input's length as cksum does (CRC-32/CKSUM does not).\n"
        "CRC-32/MPEG-2 (the old default CRC32) is not zlib's CRC-32 (cbf43926), which is\n"
        "CRC-32/ISO-HDLC, also called crc32b as cksum -a spells it.\n",
        stdout);
}

void print_version() {
    // The tool has no version of its own: the library's version string is printed for both.
    const vekLibVersion* v = vekeGetLibVersion();
    std::printf(
        "vekcrc %s\nlibrary: %s %s, built %s (the release's fixed date: every build of this version says it)\n"
        "instruction-set tier: %s\n",
        v->version, v->name, v->version, v->buildDate, vekcrc_tier_name());
}

int usage_error(const std::string& msg) {
    std::fprintf(stderr, "%s: %s\nTry 'vekcrc --help'.\n", kProg, msg.c_str());
    // Returning the exit status lets main write "return usage_error(...)". Every such call comes
    // before the first result line, so a usage error leaves no partial output.
    return 2;
}

// Output errors (a full disk, a closed pipe) surface at the latest when
// stdout is flushed and closed: any of them makes the run fail.
int finish(int rc) {
    // The order matters: fflush pushes out what is still buffered, ferror catches a write that
    // failed earlier in the run, and fclose reports what only shows on closing. stdout is closed
    // afterwards, so nothing may be printed after this call. A failure replaces even a status of 0
    // with 1.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0) {
        std::fprintf(stderr, "%s: write error: %s\n", kProg, std::strerror(errno));
        return 1;
    }
    return rc;
}

bool parse_jobs(const std::string& s, unsigned& n) {
    // Only digits pass, because strtoul by itself would also accept blanks and a sign. The limit
    // of six digits keeps the value at 999999 or below, so neither strtoul nor the cast can
    // overflow.
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    n = static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 10));
    // Zero passes the digit test ("000" gives 0) and is refused here, after n has been
    // overwritten; the caller must not use n when the result is false.
    return n >= 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Kept in the order given and with duplicates, so naming a CRC twice prints its line twice.
    std::vector<Crc> chosen;
    std::vector<std::string> files;
    bool check = false, tag = false, zero = false, options_done = false;
    CheckOptions copt;
    std::vector<std::string> check_only;  // options given that mean something with -c only
    // Set before the options are read so that -j replaces it. Printing uses this field as well,
    // not just check mode.
    copt.threads = available_cores();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is shorter than two characters and so counts as a FILE, as does an empty
        // argument. Files do not end the options: "a.bin --tag" still sees --tag.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "-a" || arg == "-p") {
            if (i + 1 >= argc) return usage_error("option " + arg + " needs an argument");
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with a dash, and the increment keeps the loop from reading it again as an option.
            const std::string value = argv[++i];
            Crc c;
            std::string err;
            // Both parsers fill c on success and err on failure, so the two options differ only in
            // which one is called.
            if (!(arg == "-a" ? resolve_name(value, c, err) : parse_poly_arg(value, c, err)))
                return usage_error(arg + " " + value + ": " + err);
            chosen.push_back(c);
        } else if (arg == "-j" || arg == "--jobs" || arg.compare(0, 2, "-j") == 0 || arg.compare(0, 7, "--jobs=") == 0) {
            std::string value;
            if (arg == "-j" || arg == "--jobs") {
                if (i + 1 >= argc) return usage_error("option " + arg + " needs an argument");
                value = argv[++i];
            } else {
                // The number is attached: "-j8" is cut after 2 characters, "--jobs=8" after 7, the
                // length of "--jobs=". An empty rest is refused by parse_jobs.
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
            // Each of --status, --quiet and --warn sets its own flag and clears the other two, so
            // at most one is on: "--quiet --warn" leaves just warn. A new option of this group
            // must clear the others too.
            copt.status = true, copt.quiet = false, copt.warn = false;
            check_only.push_back(arg);
        } else if (arg == "--quiet") {
            copt.quiet = true, copt.status = false, copt.warn = false;
            check_only.push_back(arg);
        } else if (arg == "-w" || arg == "--warn") {
            copt.warn = true, copt.status = false, copt.quiet = false;
            check_only.push_back(arg);
        } else if (arg == "--strict") {
            // Independent of the three flags above, so it combines with whichever of them is in
            // force.
            copt.strict = true;
            check_only.push_back(arg);
        } else if (arg == "--ignore-missing") {
            copt.ignore_missing = true;
            check_only.push_back(arg);
        } else if (arg == "-h" || arg == "--help") {
            // Acts at once: later arguments are not looked at, but a faulty one before it has
            // already ended the run with status 2.
            print_help();
            return finish(0);
        } else if (arg == "--version") {
            print_version();
            return finish(0);
        } else {
            return usage_error("unknown option '" + arg + "'");
        }
    }
    // Recorded before "-" is added, so that print_result can tell "vekcrc -a cksum", which prints
    // no name, from "vekcrc -a cksum -", which prints "-".
    const bool named = !files.empty();
    if (!named) files.push_back("-");
    if (check) {
        // Conflicts are tested after the loop, so "-z -c" and "-c -z" are refused alike.
        if (zero) return usage_error("-z is for printing: lists are checked line by line");
        if (tag) return usage_error("--tag is for printing: lists of either form are checked");
        // chosen is passed before the default CRCs are filled in, so it is empty here when neither
        // -a nor -p was given.
        return finish(check_lists(files, chosen, copt) ? 0 : 1);
    }
    // Only the first of these options is named in the message, even if several were given.
    if (!check_only.empty()) return usage_error(check_only[0] + " means something only with -c (checking)");

    LineForm form;
    // Both none and several chosen give tagged lines, since the lines for one file could not be
    // told apart without names.
    form.tagged = tag || chosen.size() != 1;
    form.zero = zero;
    if (chosen.empty()) {
        for (const char* name : kDefaultNames) {
            Crc c;
            std::string err;
            // The defaults go through the same lookup as -a, and a name that does not resolve
            // stops the run before any input is read.
            if (!resolve_name(name, c, err)) return usage_error(err);
            chosen.push_back(c);
        }
    }
    int rc = 0;
    Progress progress;
    // Reused for every input; its contents are read only after digest() has returned true.
    Digest got;
    for (const std::string& name : files) {
        std::string err;
        bool missing;
        // One call per input delivers the values for all chosen CRCs, which matters for a pipe,
        // whose data can be read only once.
        if (!digest(name, chosen, copt.threads, got, err, missing, progress)) {
            bool esc;
            // Flushing first puts the results of earlier files ahead of this message when stdout
            // and stderr go to the same place.
            std::fflush(stdout);
            // The name is escaped so that a newline in it cannot split the message; the flag in
            // esc is not needed here.
            std::fprintf(stderr, "%s: %s: %s\n", kProg, escape(name, esc).c_str(), err.c_str());
            // A failed input does not stop the run: the remaining files are still processed and
            // the final status is 1.
            rc = 1;
            continue;
        }
        // values[i] belongs to chosen[i], so digest() has to keep the order of the CRCs it is
        // given.
        for (std::size_t i = 0; i < chosen.size(); ++i)
            print_result(chosen[i], name, named, got.values[i], got.length, form);
    }
    return finish(rc);
}
