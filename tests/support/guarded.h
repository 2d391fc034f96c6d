// Memory flush against unreadable pages: a buffer whose bytes end exactly where
// a PROT_NONE page begins, or begin right after one, so any read outside the
// caller's bytes faults.
#ifndef VEKTEST_GUARDED_H
#define VEKTEST_GUARDED_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vektest {

class GuardedRegion {
public:
    // `size` usable bytes between two unreadable pages.
    explicit GuardedRegion(std::size_t size) {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        span_ = (size + page_ - 1) / page_ * page_;
        total_ = span_ + 2 * page_;
        void* m = mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        base_ = static_cast<uint8_t*>(m);
        if (mprotect(base_ + page_, span_, PROT_READ | PROT_WRITE) != 0) std::abort();
    }
    ~GuardedRegion() { munmap(base_, total_); }
    GuardedRegion(const GuardedRegion&) = delete;
    GuardedRegion& operator=(const GuardedRegion&) = delete;

    std::size_t capacity() const { return span_; }
    // n bytes whose last is the last readable byte.
    uint8_t* at_end(std::size_t n) { return base_ + page_ + span_ - n; }
    // n bytes whose first is the first readable byte.
    uint8_t* at_start(std::size_t) { return base_ + page_; }

    void read_only() { mprotect(base_ + page_, span_, PROT_READ); }
    // Fills the whole span with bytes from `next()` and makes it read-only.
    template <class Next>
    void fill_read_only(Next&& next) {
        for (std::size_t i = 0; i < span_; ++i) base_[page_ + i] = static_cast<uint8_t>(next());
        read_only();
    }
    void writable() { mprotect(base_ + page_, span_, PROT_READ | PROT_WRITE); }

private:
    std::size_t page_ = 0, span_ = 0, total_ = 0;
    uint8_t* base_ = nullptr;
};

}  // namespace vektest

#endif
