/*
 * Formats result lines for stdout and draws progress on stderr. print_result chooses between
 * cksum's decimal form, the tagged form and plain hexadecimal, and sends names through escape
 * unless lines end in NUL or cksum's form is used; unescape turns such a name back. Progress keeps
 * the state of one input at a time: begin resets it, step redraws at a limited rate, and end wipes
 * whatever was drawn.
 */
#include "output.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>

namespace vekcrc {

std::string escape(const std::string& s, bool& escaped) {
    // The leading backslash of the line is left to the caller, which learns from this flag that it
    // is due.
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
        // A backslash at the very end has nothing to escape. On failure out holds the part decoded
        // so far.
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

void print_result(const Crc& c, const std::string& file, bool named, uint64_t value, uint64_t length,
                  const LineForm& form) {
    const char end = form.zero ? '\0' : '\n';
    // Tagging wins over cksum's form: with it the value is printed in hexadecimal and the length
    // is left out.
    if (c.length_suffix && !form.tagged) {
        std::printf("%" PRIu64 " %" PRIu64, value, length);
        if (named) {
            std::putchar(' ');
            std::fwrite(file.data(), 1, file.size(), stdout);
        }
        std::putchar(end);
        return;
    }
    bool esc = false;
    const std::string f = form.zero ? file : escape(file, esc);
    if (esc) std::putchar('\\');
    if (form.tagged) {
        std::printf("%s (", c.tag.c_str());
        std::fwrite(f.data(), 1, f.size(), stdout);
        // Zero-padded to the CRC's digit count: 0x2A of a 16-bit CRC prints as 002a.
        std::printf(") = %0*" PRIx64, c.digits(), value);
    } else {
        std::printf("%0*" PRIx64 "  ", c.digits(), value);
        std::fwrite(f.data(), 1, f.size(), stdout);
    }
    std::putchar(end);
}

namespace {

std::string human(uint64_t bytes) {
    char buf[32];
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    if (mib < 1024)
        std::snprintf(buf, sizeof buf, "%.1f MiB", mib);
    else
        std::snprintf(buf, sizeof buf, "%.2f GiB", mib / 1024);
    return buf;
}

}  // namespace

Progress::Progress() : enabled_(isatty(2) != 0) {}

void Progress::begin(const std::string& name, uint64_t size) {
    name_ = name;
    size_ = size;
    start_ = Clock::now();
    last_ = start_;
    shown_ = false;
}

void Progress::step(uint64_t done) {
    if (!enabled_) return;
    const auto now = Clock::now();
    // Nothing is drawn in the first second; after the first drawing, updates are at least 100 ms
    // apart.
    if (now - start_ < std::chrono::seconds(1) || (shown_ && now - last_ < std::chrono::milliseconds(100))) return;
    last_ = now;
    shown_ = true;
    bool esc;
    std::string shown = name_ == "-" ? "(standard input)" : escape(name_, esc);
    // Keeps the last 27 characters, which with the dots makes 30.
    if (shown.size() > 30) shown = "..." + shown.substr(shown.size() - 27);
    if (size_ > 0) {
        const int width = 30;
        const double part = static_cast<double>(done) / static_cast<double>(size_);
        const int filled = static_cast<int>(part * width);
        // Clamped because done can exceed size_. Half done gives 15 marks, and resize adds 15
        // dots.
        std::string bar(static_cast<std::size_t>(filled > width ? width : filled), '#');
        bar.resize(width, '.');
        std::fprintf(stderr, "\r%s [%s] %3d%% of %s", shown.c_str(), bar.c_str(), static_cast<int>(100 * part),
                     human(size_).c_str());
    } else {
        std::fprintf(stderr, "\r%s %s", shown.c_str(), human(done).c_str());
    }
    std::fflush(stderr);
}

void Progress::end() {
    // Clears the line only if something was drawn.
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
}

}  // namespace vekcrc
