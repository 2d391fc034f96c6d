// What vekcrc writes: result lines in sha256sum's and cksum's forms, file
// names escaped as sha256sum escapes them, and the progress bar on a terminal.
#ifndef VEKCRC_OUTPUT_H
#define VEKCRC_OUTPUT_H

#include <chrono>
#include <cstdint>
#include <string>

#include "crcdef.h"

namespace vekcrc {

// sha256sum's escaping: a name holding a backslash or a newline is written
// with \\ and \n, and its line starts with a backslash (`escaped`).
std::string escape(const std::string& s, bool& escaped);
// The inverse; false for a backslash followed by anything but \ or n.
bool unescape(const std::string& s, std::string& out);

struct LineForm {
    bool tagged = false;  // "NAME (FILE) = HEX" rather than the untagged form
    bool zero = false;    // end lines with NUL and write names as they are
};

// One result line.  Untagged: "HEX  FILE", or for a CRC with the length
// appended cksum's "DECIMAL LENGTH FILE" (no FILE for standard input read
// without naming it, names never escaped, as cksum prints them).
void print_result(const Crc& c, const std::string& file, bool named, uint64_t value, uint64_t length,
                  const LineForm& form);

// A progress bar on stderr, only when stderr is a terminal and only once an
// input has taken a second; step() may be called as often as one likes.
class Progress {
public:
    Progress();
    void begin(const std::string& name, uint64_t size);  // size 0: unknown
    void step(uint64_t done);
    void end();

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    bool shown_ = false;
    std::string name_;
    uint64_t size_ = 0;
    Clock::time_point start_, last_;
};

}  // namespace vekcrc

#endif
