// Memory flush against unreadable pages: a buffer whose bytes end exactly where
// a PROT_NONE page begins, or begin right after one, so any read outside the
// caller's bytes faults.
#ifndef VEKTEST_GUARDED_H
#define VEKTEST_GUARDED_H

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX  // keep std::min and std::max usable in the tests
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vektest {

class GuardedRegion {
public:
    // `size` usable bytes between two unreadable pages.
    explicit GuardedRegion(std::size_t size) {
        page_ = page_size();
        span_ = (size + page_ - 1) / page_ * page_;
        total_ = span_ + 2 * page_;
        base_ = static_cast<uint8_t*>(map_no_access(total_));
        writable();
    }
    ~GuardedRegion() { unmap(base_, total_); }
    GuardedRegion(const GuardedRegion&) = delete;
    GuardedRegion& operator=(const GuardedRegion&) = delete;

    std::size_t capacity() const { return span_; }
    // n bytes whose last is the last readable byte.
    uint8_t* at_end(std::size_t n) { return base_ + page_ + span_ - n; }
    // n bytes whose first is the first readable byte.
    uint8_t* at_start(std::size_t) { return base_ + page_; }

    void read_only() { protect(base_ + page_, span_, false); }
    void writable() { protect(base_ + page_, span_, true); }
    // Fills the whole span with bytes from `next()` and makes it read-only.
    template <class Next>
    void fill_read_only(Next&& next) {
        for (std::size_t i = 0; i < span_; ++i) base_[page_ + i] = static_cast<uint8_t>(next());
        read_only();
    }

private:
#if defined(_WIN32)
    static std::size_t page_size() {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        return si.dwPageSize;
    }
    static void* map_no_access(std::size_t n) {
        void* m = VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
        if (m == nullptr) std::abort();
        return m;
    }
    static void unmap(void* p, std::size_t) { VirtualFree(p, 0, MEM_RELEASE); }
    static void protect(void* p, std::size_t n, bool write) {
        DWORD old;
        if (!VirtualProtect(p, n, write ? PAGE_READWRITE : PAGE_READONLY, &old)) std::abort();
    }
#else
    static std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
    static void* map_no_access(std::size_t n) {
        void* m = mmap(nullptr, n, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        return m;
    }
    static void unmap(void* p, std::size_t n) { munmap(p, n); }
    static void protect(void* p, std::size_t n, bool write) {
        if (mprotect(p, n, write ? PROT_READ | PROT_WRITE : PROT_READ) != 0) std::abort();
    }
#endif

    std::size_t page_ = 0, span_ = 0, total_ = 0;
    uint8_t* base_ = nullptr;
};

}  // namespace vektest

#endif
