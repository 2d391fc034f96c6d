// The forms of a line, tried in this order (a backslash before any of them
// says the file name is escaped):
//   HEX  FILE          untagged, or "HEX *FILE": sha256sum's binary marker,
//                      accepted and meaning the same (every read is binary)
//   VALUE LENGTH FILE  cksum's: decimal value and length, one space apart
//   NAME (FILE) = HEX  tagged; split at the last ") = ", since the name has
//                      no blank and the value no parenthesis, but the file
//                      may hold both
// Empty lines and lines starting with '#' are skipped, and a line's final
// carriage return dropped, as sha256sum does.
#include "check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>

#include "input.h"
#include "output.h"

#ifndef O_BINARY
// Where the platform has no text mode the flag becomes 0, so OR-ing it into open's flags changes
// nothing.
#define O_BINARY 0
#endif

namespace vekcrc {

namespace {

const char* const kProg = "vekcrc";

// One parsed line, ready to compare. The length counts only when has_length is set, which the
// cksum form alone does; the other forms leave it at 0.
struct Line {
    Crc crc;
    std::string file;
    uint64_t expected = 0;
    bool has_length = false;
    uint64_t length = 0;
};

// Appends the whole list to text. A read error halfway returns false with the part already read
// still in text, so the caller must go by the result.
bool read_text(const std::string& name, std::string& text, std::string& err) {
    const int fd = name == "-" ? 0 : open(name.c_str(), O_RDONLY | O_BINARY);
    if (fd < 0) {
        err = std::strerror(errno);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        const auto got = read(fd, buf, sizeof buf);
        // A signal that interrupts the read is no error; the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            err = std::strerror(errno);
            ok = false;
            break;
        }
        if (got == 0) break;
        text.append(buf, static_cast<std::size_t>(got));
    }
    // Descriptor 0 is left open, as it was not opened here when the name is "-".
    if (fd != 0) close(fd);
    return ok;
}

// Takes at most 16 digits, which is 64 bits, so the shift never pushes a digit out. "1f" gives 1,
// then 1 << 4 | 15 = 31.
bool parse_hex(const std::string& s, uint64_t& v) {
    if (s.empty() || s.size() > 16) return false;
    v = 0;
    for (char c : s) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v << 4 | static_cast<uint64_t>(d);
    }
    return true;
}

// Decimal digits only, no more than fit in 64 bits.
bool parse_decimal(const std::string& s, uint64_t& v) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits; the loop still has to catch
    // the 20-digit numbers above it.
    if (s.empty() || s.size() > 20) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently. With v at
        // 1844674407370955161 a next digit 5 passes and a 6 is refused.
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    return true;
}

// The casts matter for file names beyond ASCII: a negative char passed to isxdigit or isdigit is
// undefined behaviour.
std::size_t count_digits(const std::string& s, std::size_t from, bool hex) {
    std::size_t i = from;
    while (i < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[i])) : std::isdigit(static_cast<unsigned char>(s[i]))) != 0) ++i;
    return i - from;
}

// Fills out from one line, taken by value because the leading backslash is cut off. On false, why
// holds the reason, or stays empty if the line has none of the known shapes; out may then be half
// filled.
bool parse_line(std::string line, const std::vector<Crc>& chosen, Line& out, std::string& why) {
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) line.erase(0, 1);
    std::string value_text, file_text;
    const std::size_t hexlen = count_digits(line, 0, true);
    const std::size_t declen = count_digits(line, 0, false);
    std::size_t lenlen = 0;
    // For "930766865 9 f.txt" declen is 9 and lenlen 1, so the name starts at 9 + 1 + 2 = 12.
    if (declen > 0 && declen < line.size() && line[declen] == ' ') lenlen = count_digits(line, declen + 1, false);
    // The size test comes first: it keeps both index reads inside the line and demands at least
    // one character of file name. A cksum line cannot land here, as its single blank is followed
    // by a digit.
    if (hexlen > 0 && line.size() > hexlen + 2 && line[hexlen] == ' ' &&
        (line[hexlen + 1] == ' ' || line[hexlen + 1] == '*')) {  // no tag is all hex digits
        if (chosen.size() != 1) {
            why = "an untagged line names no CRC: give one -a or -p";
            return false;
        }
        out.crc = chosen[0];
        value_text = line.substr(0, hexlen);
        file_text = line.substr(hexlen + 2);
    } else if (lenlen > 0 && line.size() > declen + lenlen + 2 && line[declen + 1 + lenlen] == ' ') {
        uint64_t value = 0;
        std::string err;
        // This branch returns before the digit count below is tested, so the 32-bit limit on the
        // value has to be enforced here. The CRC is cksum's whatever was chosen.
        if (!parse_decimal(line.substr(0, declen), value) || value > 0xFFFFFFFFu ||
            !parse_decimal(line.substr(declen + 1, lenlen), out.length) || !resolve_name("cksum", out.crc, err)) {
            why = "the value or the length of a cksum line is out of range";
            return false;
        }
        out.expected = value;
        out.has_length = true;
        out.file = line.substr(declen + lenlen + 2);  // cksum writes names unescaped
        return true;
    } else {
        // The first " (" ends the name and the last ") = " ends the file. "NAME (a (b) = c) = F4"
        // gives the file "a (b) = c" and the value "F4".
        const std::size_t open_paren = line.find(" (");
        const std::size_t close_paren = line.rfind(") = ");
        if (open_paren == std::string::npos || open_paren == 0 || close_paren == std::string::npos ||
            close_paren < open_paren + 2)
            return false;
        if (!resolve_name(line.substr(0, open_paren), out.crc, why)) return false;
        value_text = line.substr(close_paren + 4);
        file_text = line.substr(open_paren + 2, close_paren - open_paren - 2);
    }
    // The digit count must be exact, leading zeros included: a CRC of width 12 needs 3 digits, one
    // of width 16 needs 4. A value cut short is thus reported as a malformed line, not as a
    // mismatch.
    if (value_text.size() != static_cast<std::size_t>(out.crc.digits()) || !parse_hex(value_text, out.expected)) {
        why = "the CRC is not " + std::to_string(out.crc.digits()) + " hexadecimal digits";
        return false;
    }
    if (!escaped) {
        out.file = file_text;
        return true;
    }
    if (!unescape(file_text, out.file)) {
        why = "bad escape in the file name";
        return false;
    }
    return true;
}

// The verb is part of the two forms where the message needs one: "1 line is", "2 lines are".
std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Each list is read whole, split, parsed once to collect the CRC tags, then parsed again to check
// and report. A failing list clears all_ok but does not stop the ones after it.
bool check_lists(const std::vector<std::string>& lists, const std::vector<Crc>& chosen, const CheckOptions& opt) {
    Progress progress;
    bool all_ok = true;
    for (const std::string& list : lists) {
        // Shared with check_run, where escape sets it anew for each file to say whether the output
        // line needs a leading backslash.
        bool esc;
        const std::string list_shown = list == "-" ? "standard input" : escape(list, esc);
        std::string text, err;
        if (!read_text(list, text, err)) {
            std::fprintf(stderr, "%s: %s: %s\n", kProg, list_shown.c_str(), err.c_str());
            all_ok = false;
            continue;
        }
        // Lines in order, each as it comes (sha256sum's order of messages);
        // a first pass finds whether the list holds several CRCs, in which
        // case each line says which one it checked.
        std::vector<std::string> raw;
        // Empty lines are kept so that an index plus one is the line number. A final newline adds
        // no extra line, and a last line without one is still taken.
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) nl = text.size();
            raw.push_back(text.substr(pos, nl - pos));
            if (!raw.back().empty() && raw.back().back() == '\r') raw.back().pop_back();
            pos = nl + 1;
        }
        std::set<std::string> tags;
        for (const std::string& line : raw) {
            Line parsed;
            std::string why;
            // The resolved tag is collected, not the name as written, so two spellings that
            // resolve to one tag count once. Reasons are dropped here; the second pass reports
            // them.
            if (!line.empty() && line[0] != '#' && parse_line(line, chosen, parsed, why)) tags.insert(parsed.crc.tag);
        }
        const bool name_crc = tags.size() > 1;

        std::size_t bad_lines = 0, good_lines = 0, unreadable = 0, mismatched = 0, matched = 0;
        std::string first_why;
        // Consecutive lines of one file (a list of several CRCs) are checked
        // by one reading of it, their results reported line by line.
        std::vector<Line> run;
        // Checks and reports the lines gathered in run, then empties it. It must be called before
        // a line of another file is added, and once more after the last line.
        const auto check_run = [&] {
            if (run.empty()) return;
            std::vector<Crc> crcs;
            // Same order as run, so got.values[k] belongs to run[k].
            for (const Line& l : run) crcs.push_back(l.crc);
            Digest got;
            bool missing = false;
            const bool read = digest(run[0].file, crcs, opt.threads, got, err, missing, progress);
            const std::string shown = escape(run[0].file, esc);
            for (std::size_t k = 0; k < run.size(); ++k) {
                const Line& l = run[k];
                const std::string suffix = name_crc ? " (" + l.crc.tag + ")" : "";
                if (!read) {
                    // A skipped line enters no counter, which lets the end of the list notice that
                    // nothing was verified.
                    if (missing && opt.ignore_missing) continue;
                    ++unreadable;
                    // Flushing stdout before writing to stderr keeps the messages in order when
                    // both go to the same place.
                    std::fflush(stdout);
                    std::fprintf(stderr, "%s: %s: %s\n", kProg, shown.c_str(), err.c_str());
                    if (!opt.status)
                        std::printf("%s%s: FAILED open or read%s\n", esc ? "\\" : "", shown.c_str(), suffix.c_str());
                    continue;
                }
                // A cksum line must agree in length as well as in value.
                const bool match = got.values[k] == l.expected && (!l.has_length || got.length == l.length);
                if (match)
                    ++matched;
                else
                    ++mismatched;
                if (!opt.status && (!match || !opt.quiet))
                    std::printf("%s%s: %s%s\n", esc ? "\\" : "", shown.c_str(), match ? "OK" : "FAILED",
                                suffix.c_str());
            }
            run.clear();
        };
        for (std::size_t lineno = 1; lineno <= raw.size(); ++lineno) {
            const std::string& line = raw[lineno - 1];
            if (line.empty() || line[0] == '#') continue;
            Line l;
            std::string why;
            if (!parse_line(line, chosen, l, why)) {
                check_run();  // messages in the order of the lines
                ++bad_lines;
                // Kept for the message about a list without one good line, where a single reason
                // tells more than none.
                if (first_why.empty() && !why.empty()) first_why = "line " + std::to_string(lineno) + ": " + why;
                if (opt.warn)
                    std::fprintf(stderr, "%s: %s: %zu: improperly formatted CRC line%s%s\n", kProg,
                                 list_shown.c_str(), lineno, why.empty() ? "" : ": ", why.c_str());
                continue;
            }
            ++good_lines;
            // Only neighbouring lines share a reading: a file that turns up again after another
            // one is read again. Comments and empty lines do not end a run.
            if (!run.empty() && run[0].file != l.file) check_run();
            run.push_back(std::move(l));
        }
        check_run();
        // Also reached by an empty list or one of comments only. The message appears even with
        // --status.
        if (good_lines == 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s: %s: no properly formatted CRC lines found%s%s%s\n", kProg, list_shown.c_str(),
                         first_why.empty() ? "" : " (", first_why.c_str(), first_why.empty() ? "" : ")");
            all_ok = false;
            continue;
        }
        if (!opt.status) {
            std::fflush(stdout);
            if (bad_lines > 0)
                std::fprintf(stderr, "%s: WARNING: %s improperly formatted\n", kProg,
                             plural(bad_lines, "line is", "lines are").c_str());
            if (unreadable > 0)
                std::fprintf(stderr, "%s: WARNING: %s not be read\n", kProg,
                             plural(unreadable, "listed file could", "listed files could").c_str());
            if (mismatched > 0)
                std::fprintf(stderr, "%s: WARNING: %s did NOT match\n", kProg,
                             plural(mismatched, "computed CRC", "computed CRCs").c_str());
            if (opt.ignore_missing && matched + mismatched == 0)
                std::fprintf(stderr, "%s: %s: no file was verified\n", kProg, list_shown.c_str());
        }
        // Malformed lines fail the list only with --strict. A list whose files were all skipped as
        // missing fails too, because nothing was compared.
        if (unreadable + mismatched > 0 || (opt.strict && bad_lines > 0) || matched + mismatched == 0) all_ok = false;
    }
    return all_ok;
}

}  // namespace vekcrc
