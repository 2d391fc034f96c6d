// Streaming: the input is read in chunks into one buffer, each CRC's running
// state (the companion's vekaState) continued from chunk to chunk; an empty
// input's CRC is that of no bytes.
//
// In parallel: a file of known size is cut into chunks; each thread takes the
// next chunk, reads it with pread into its own buffer, and computes each CRC
// of it as a whole message; the chunk CRCs are joined in order by the
// companion's combine, CRC(A || B) from CRC(A), CRC(B) and |B|, which applies
// the model's init and xorout once, for every model (either bit order, any
// width).  Memory is the threads' buffers and one word per chunk and CRC,
// with at most kMaxChunks chunks: bounded for any size.
#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#define VEKCRC_PARALLEL 1
#endif
#if defined(_WIN32)
#include <io.h>
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>


namespace vekcrc {

namespace {

// 256 KiB: large enough that a call's fixed cost vanishes, small enough that
// the chunk stays in the second-level cache while every CRC reads it.  The
// buffer is page-aligned: read(2) into a heap block 16 bytes past a page
// boundary (where malloc puts blocks this large) measured three times the
// system time on Zen 3.
constexpr std::size_t kStreamChunk = 256 * 1024;
alignas(4096) uint8_t g_stream[kStreamChunk];

#if defined(VEKCRC_PARALLEL)
// Parallel path: each thread reads pieces of kPiece bytes (one pread, then
// every CRC over it while it is in the second-level cache; 256 KiB measured
// best of 256 KiB to 2 MiB with 15 threads on Zen 5); a chunk is a whole
// number of pieces.  kMaxThreads pieces bound the buffers at 16 MiB.
constexpr std::size_t kPiece = 256 << 10;
constexpr unsigned kMaxThreads = 64;
constexpr uint64_t kMaxChunks = 4096;
#endif

bool failed(const Crc& c, vekStatus s, std::string& err) {
    if (s >= 0) return false;
    err = c.tag + " failed with status " + std::to_string(s);
    return true;
}

// Printed values from the CRCs of the input: cksum's length (least
// significant byte first, as few bytes as it takes) joined on by combine.
bool finish(const std::vector<Crc>& crcs, std::vector<uint64_t>& values, uint64_t length, Digest& out,
            std::string& err) {
    uint8_t len_bytes[8];
    int64_t n = 0;
    for (uint64_t v = length; v != 0; v >>= 8) len_bytes[n++] = static_cast<uint8_t>(v);
    out.length = length;
    for (std::size_t i = 0; i < crcs.size(); ++i) {
        if (!crcs[i].length_suffix || n == 0) continue;
        uint64_t tail = 0;
        if (failed(crcs[i], vekaCRC_8u(len_bytes, n, crcs[i].model.get(), &tail), err) ||
            failed(crcs[i], vekaCRCCombine(values[i], tail, n, crcs[i].model.get(), &values[i]), err))
            return false;
    }
    out.values = values;
    return true;
}

#if defined(VEKCRC_PARALLEL)
// File systems whose files report a size unrelated to their contents.
bool size_means_nothing(int fd) {
#if defined(__linux__)
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0) return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEBUGFS_MAGIC: case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC: case EFIVARFS_MAGIC: case PSTOREFS_MAGIC: case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC: case BPF_FS_MAGIC:
            return true;
        default:
            return false;
    }
#else
    (void)fd;
    return false;
#endif
}

// The bytes a parallel read may take from fd's current offset: the size of a
// regular file or block device, 0 where it cannot be proved.
uint64_t provable_size(int fd, uint64_t& start) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) return 0;
    const off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0 || size_means_nothing(fd)) return 0;
    uint64_t size = static_cast<uint64_t>(st.st_size);
#if defined(__linux__)
    if (S_ISBLK(st.st_mode) && ioctl(fd, BLKGETSIZE64, &size) != 0) return 0;
#endif
    start = static_cast<uint64_t>(pos);
    return size > start ? size - start : 0;
}

struct Job {
    int fd;
    uint64_t start, size, chunk, chunks;
    const std::vector<Crc>* crcs;
    std::vector<uint64_t> chunk_crcs;  // chunk-major: chunks x crcs
    std::atomic<uint64_t> next{0}, done{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = 0;
    std::string err;

    void fail(const std::string& why) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failed.exchange(true)) err = why;
    }
};

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

void work(Job& job) {
    const std::vector<Crc>& crcs = *job.crcs;
    std::unique_ptr<uint8_t, FreeDeleter> buf(static_cast<uint8_t*>(std::aligned_alloc(4096, kPiece)));
    std::vector<vekaState> states(crcs.size());
    std::string err;
    while (buf && !job.failed.load(std::memory_order_relaxed)) {
        const uint64_t i = job.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= job.chunks) break;
        for (std::size_t k = 0; k < crcs.size(); ++k) vekaCRCStart(crcs[k].model.get(), &states[k]);
        const uint64_t end = std::min(job.size, (i + 1) * job.chunk);
        bool ok = true;
        for (uint64_t at = i * job.chunk; ok && at < end;) {
            const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kPiece, end - at));
            for (std::size_t got = 0; got < want;) {
                const ssize_t r = pread(job.fd, buf.get() + got, want - got, static_cast<off_t>(job.start + at + got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) {
                    job.fail(r < 0 ? std::strerror(errno) : "the file shrank while it was read");
                    ok = false;
                    break;
                }
                got += static_cast<std::size_t>(r);
            }
            for (std::size_t k = 0; ok && k < crcs.size(); ++k)
                if (failed(crcs[k], vekaCRCUpdate_8u(buf.get(), static_cast<int64_t>(want), &states[k]), err)) {
                    job.fail(err);
                    ok = false;
                }
            at += want;
            job.done.fetch_add(want, std::memory_order_relaxed);
        }
        if (!ok) break;
        for (std::size_t k = 0; k < crcs.size(); ++k) vekaCRCFinish(&states[k], &job.chunk_crcs[i * crcs.size() + k]);
    }
    if (!buf) job.fail(std::strerror(ENOMEM));
    std::lock_guard<std::mutex> lock(job.mutex);
    if (--job.running == 0) job.finished.notify_all();
}

bool digest_parallel(int fd, uint64_t start, uint64_t size, const std::vector<Crc>& crcs, unsigned threads,
                     Digest& out, std::string& err, Progress& progress) {
    Job job;
    job.fd = fd;
    job.start = start;
    job.size = size;
    const uint64_t pieces = (size + kPiece - 1) / kPiece;
    job.chunk = kPiece * ((pieces + kMaxChunks - 1) / kMaxChunks);
    job.chunks = (size + job.chunk - 1) / job.chunk;
    job.crcs = &crcs;
    job.chunk_crcs.assign(job.chunks * crcs.size(), 0);
    const auto n = static_cast<unsigned>(std::min<uint64_t>({threads, job.chunks, kMaxThreads}));
    std::vector<std::thread> pool;
    job.running = n;
    for (unsigned t = 0; t < n; ++t) {
        try {
            pool.emplace_back(work, std::ref(job));
        } catch (const std::system_error&) {  // out of threads: those running share the chunks
            std::lock_guard<std::mutex> lock(job.mutex);
            job.running -= n - t;
            break;
        }
    }
    if (pool.empty()) {  // not even one: this thread reads them all
        job.running = 1;
        work(job);
    }
    {
        std::unique_lock<std::mutex> lock(job.mutex);
        while (!job.finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return job.running == 0; })) {
            lock.unlock();
            progress.step(job.done.load(std::memory_order_relaxed));
            lock.lock();
        }
    }
    for (std::thread& t : pool) t.join();
    if (job.failed) {
        err = job.err;
        return false;
    }
    // A file that grew (or shrank and grew back) since its size was taken
    // would be reported with a CRC of no state it was ever in.
    struct stat st;
    uint8_t probe;
    if ((fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) != start + size) ||
        pread(fd, &probe, 1, static_cast<off_t>(start + size)) > 0) {
        err = "the file changed size while it was read";
        return false;
    }
    (void)lseek(fd, static_cast<off_t>(start + size), SEEK_SET);  // where a read to the end leaves it

    std::vector<uint64_t> values(crcs.size());
    const uint64_t last = size - (job.chunks - 1) * job.chunk;
    for (std::size_t k = 0; k < crcs.size(); ++k) {
        uint64_t v = job.chunk_crcs[k];
        for (uint64_t i = 1; i < job.chunks; ++i) {
            const auto len = static_cast<int64_t>(i + 1 == job.chunks ? last : job.chunk);
            if (failed(crcs[k], vekaCRCCombine(v, job.chunk_crcs[i * crcs.size() + k], len, crcs[k].model.get(), &v),
                       err))
                return false;
        }
        values[k] = v;
    }
    return finish(crcs, values, size, out, err);
}

#endif  // VEKCRC_PARALLEL

bool digest_stream(int fd, const std::vector<Crc>& crcs, Digest& out, std::string& err, Progress& progress) {
    std::vector<vekaState> states(crcs.size());
    for (std::size_t i = 0; i < crcs.size(); ++i)
        if (failed(crcs[i], vekaCRCStart(crcs[i].model.get(), &states[i]), err)) return false;
    uint64_t done = 0;
    for (;;) {
        const auto got = read(fd, g_stream, kStreamChunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            err = std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        for (std::size_t i = 0; i < crcs.size(); ++i)
            if (failed(crcs[i], vekaCRCUpdate_8u(g_stream, got, &states[i]), err)) return false;
        done += static_cast<uint64_t>(got);
        progress.step(done);
    }
    std::vector<uint64_t> values(crcs.size());
    for (std::size_t i = 0; i < crcs.size(); ++i) vekaCRCFinish(&states[i], &values[i]);
    return finish(crcs, values, done, out, err);
}

}  // namespace

unsigned available_cores() {
#if defined(VEKCRC_PARALLEL)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

bool digest(const std::string& name, const std::vector<Crc>& crcs, unsigned threads, Digest& out, std::string& err,
            bool& missing, Progress& progress) {
    missing = false;
    const bool is_stdin = name == "-";
    const int fd = is_stdin ? 0 : open(name.c_str(), O_RDONLY | O_BINARY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        err = std::strerror(errno);
        return false;
    }
#if defined(_WIN32)
    if (is_stdin) _setmode(0, O_BINARY);
#endif
    bool ok;
#if defined(VEKCRC_PARALLEL)
    uint64_t start = 0;
    const uint64_t size = provable_size(fd, start);
    if (size > 0) (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    progress.begin(name, size);
    // Two pieces at least: below that one thread reads as fast as several.
    if (threads > 1 && size >= 2 * kPiece)
        ok = digest_parallel(fd, start, size, crcs, threads, out, err, progress);
    else
        ok = digest_stream(fd, crcs, out, err, progress);
#else
    (void)threads;
    struct stat st;
    progress.begin(name, fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0);
    ok = digest_stream(fd, crcs, out, err, progress);
#endif
    progress.end();
    if (!is_stdin) close(fd);
    return ok;
}

}  // namespace vekcrc
