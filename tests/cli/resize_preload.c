/* Preloaded into vekcrc by parallel.sh: pread calls on the file named by
 * VEKCRC_TEST_FILE act on it as VEKCRC_TEST_MODE says, so that the tool's
 * handling of a file changing under it is tested deterministically:
 *   shrink  the first pread truncates the file to half its size
 *   grow    the first pread appends one byte
 *   slow    every pread sleeps 20 ms first (the progress bar gets to show) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static ssize_t (*real_pread)(int, void*, size_t, off_t);
static int done;

/* Resolved once, before the tool's threads exist. */
__attribute__((constructor)) static void find_pread(void) {
    real_pread = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread");
}

static void act(void) {
    const char* mode = getenv("VEKCRC_TEST_MODE");
    const char* file = getenv("VEKCRC_TEST_FILE");
    if (mode == NULL || file == NULL) return;
    if (strcmp(mode, "slow") == 0) {
        const struct timespec t = {0, 20 * 1000 * 1000};
        nanosleep(&t, NULL);
        return;
    }
    if (__atomic_exchange_n(&done, 1, __ATOMIC_SEQ_CST)) return;
    struct stat st;
    if (stat(file, &st) != 0) return;
    if (strcmp(mode, "shrink") == 0) {
        if (truncate(file, st.st_size / 2) != 0) abort();
    } else if (strcmp(mode, "grow") == 0) {
        const int fd = open(file, O_WRONLY | O_APPEND);
        if (fd < 0 || write(fd, "+", 1) != 1) abort();
        close(fd);
    }
}

ssize_t pread(int fd, void* buf, size_t n, off_t off) {
    act();
    return real_pread(fd, buf, n, off);
}

ssize_t pread64(int fd, void* buf, size_t n, off_t off) { return pread(fd, buf, n, off); }
