// Loads vekez4.dll the way an application does and checks what it sees: every
// export by name and by ordinal (the same address), one call of each against
// published check values, the loader entry on thread attach/detach and on
// unload, and the version resource.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "vekez4.h"

namespace {

// Drives the loaded DLL through function pointers from GetProcAddress and tallies the results in
// the two counters here. A failed check is printed and counted but does not end the run, so the
// helpers test a pointer themselves and return or skip when it is null. main loads the module,
// passes its handle to one helper per topic, unloads it, then loads it again for a shorter pass.
// The process exit code comes from g_failed.
int g_checks = 0;
int g_failed = 0;

// Returns nothing and does not abort, so a caller that goes on to dereference the value just
// checked needs its own null test.
void check(bool ok, const char* what) {
    ++g_checks;
    if (!ok) {
        ++g_failed;
        std::printf("FAILED: %s\n", what);
    }
}

// A null FARPROC comes out as a null Fn, which is how the callers below detect a missing export.
template <class Fn>
Fn as(FARPROC p) {
    // FARPROC is a generic code pointer; copying the bits avoids a cast
    // between unrelated function types.
    static_assert(sizeof(Fn) == sizeof(FARPROC), "code pointers of one size");
    Fn f;
    std::memcpy(&f, &p, sizeof f);
    return f;
}

using VersionFn = const vekLibVersion*(VEK_CALL*)(void);
using ByteFn = vekStatus(VEK_CALL*)(const uint8_t*, int32_t, uint32_t*);
using BitFn = vekStatus(VEK_CALL*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t);
using GenericFn = vekStatus(VEK_CALL*)(const uint8_t*, int32_t, uint64_t, const vekCRCOptPoly*, uint32_t,
                                        uint32_t*);
using GenPolyFn = vekStatus(VEK_CALL*)(uint64_t, vekCRCOptPoly*);

struct Export {
    const char* name;
    WORD ordinal;
};

// By name, with the ordinals in the alphabetical order of the names.
constexpr Export kExports[] = {
    {"vekeGetLibVersion", 1}, {"veksCRC16_1u", 2},  {"veksCRC16_8u", 3},  {"veksCRC24a_1u", 4},
    {"veksCRC24a_8u", 5},     {"veksCRC24b_1u", 6}, {"veksCRC24b_8u", 7}, {"veksCRC24c_1u", 8},
    {"veksCRC24c_8u", 9},     {"veksCRC_8u", 10},   {"veksGenCRCOptPoly_8u", 11},
};
// The ordinals run from 1 without gaps, so this count, 11, is also the last ordinal, and
// check_exports probes 12 as the first one past the end.
constexpr int kExportCount = sizeof(kExports) / sizeof(kExports[0]);

// No terminating zero: the array is exactly the 9 bytes, or 72 bits, that the calls below pass as
// the length.
const uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The fixed members: byte form, bit form, width, CRC of "123456789".
struct Fixed {
    const char* byte_name;
    const char* bit_name;
    int width;
    // Right-aligned in the low bits, as the byte form returns it; check_fixed shifts it to build
    // the bytes expected from the bit form.
    uint32_t check;
};
constexpr Fixed kFixed[] = {
    {"veksCRC16_8u", "veksCRC16_1u", 16, 0x9867},
    {"veksCRC24a_8u", "veksCRC24a_1u", 24, 0xCDE703},
    {"veksCRC24b_8u", "veksCRC24b_1u", 24, 0x23EF52},
    {"veksCRC24c_8u", "veksCRC24c_1u", 24, 0xF48279},
};

// Every name resolves, to the same address as its ordinal; nothing lies past
// the last ordinal.
void check_exports(HMODULE h) {
    char what[128];
    for (const Export& e : kExports) {
        const FARPROC by_name = GetProcAddress(h, e.name);
        // MAKEINTRESOURCEA puts the ordinal in the low word of the name argument, which
        // GetProcAddress takes as a number instead of a string.
        const FARPROC by_ordinal = GetProcAddress(h, MAKEINTRESOURCEA(e.ordinal));
        std::snprintf(what, sizeof what, "%s resolves by name", e.name);
        check(by_name != nullptr, what);
        std::snprintf(what, sizeof what, "%s is ordinal %u", e.name, static_cast<unsigned>(e.ordinal));
        // The null test is needed because two failed lookups would compare equal and pass.
        check(by_name != nullptr && by_name == by_ordinal, what);
    }
    check(GetProcAddress(h, MAKEINTRESOURCEA(kExportCount + 1)) == nullptr, "no ordinal past the last export");
    check(GetProcAddress(h, "DllMain") == nullptr, "the loader entry is not exported");
}

void check_version(HMODULE h) {
    const auto get = as<VersionFn>(GetProcAddress(h, "vekeGetLibVersion"));
    // Silent, because check_exports has already counted a missing name as a failure; the other
    // helpers skip missing exports of vekez4.dll in the same way.
    if (get == nullptr) return;
    const vekLibVersion* v = get();
    check(v != nullptr && v == get(), "vekeGetLibVersion returns one constant record");
    if (v == nullptr) return;
    check(v->major == 2026 && v->minor == 0 && v->update == 0, "version numbers");
    // Compared as unsigned because the value has its top bit set and would be negative in a signed
    // 32-bit field.
    check(static_cast<uint32_t>(v->revision) == 0xa7ad6ebcu, "revision");
    // memcmp over four bytes also covers the two zeros after "z4"; strcmp would stop at the first
    // of them.
    check(std::memcmp(v->targetCode, "z4\0\0", 4) == 0, "targetCode");
    check(std::strcmp(v->name, "vekE AVX-512F/CD/BW/DQ/VL (z4)") == 0, "name text");
    check(std::strcmp(v->version, "2026.0.0 (r0xa7ad6ebc)") == 0, "version text");
    check(std::strcmp(v->buildDate, "Mar 27 2026") == 0, "build date text");
}

void check_fixed(HMODULE h) {
    char what[128];
    for (const Fixed& f : kFixed) {
        const auto byte_fn = as<ByteFn>(GetProcAddress(h, f.byte_name));
        if (byte_fn != nullptr) {
            // A start value that differs from the expected CRCs, so a call that reports success
            // without writing its output still fails.
            uint32_t crc = 0xDEADBEEF;
            std::snprintf(what, sizeof what, "%s of \"123456789\"", f.byte_name);
            check(byte_fn(kDigits, 9, &crc) == vekStatusOk && crc == f.check, what);
            std::snprintf(what, sizeof what, "%s checks pointers before the length", f.byte_name);
            // The null source and the zero length arrive together, so the returned status shows
            // which of them is tested first.
            check(byte_fn(nullptr, 0, &crc) == vekStatusNullPointer, what);
        }
        const auto bit_fn = as<BitFn>(GetProcAddress(h, f.bit_name));
        if (bit_fn != nullptr) {
            // The whole 72 bits, the CRC stored little-endian from bit dst of
            // byte 0 into zeroed bytes.
            for (int dst : {0, 5}) {
                uint8_t out[5] = {0, 0, 0, 0, 0};
                // 64 bits wide because the loop below shifts by up to 32, which is undefined for a
                // 32-bit value. For 0xCDE703 at bit 5 the field is 0x19BCE060, so the bytes must
                // be 60 E0 BC 19 00. A 24-bit CRC at bit 5 ends inside byte 3, so byte 4 also
                // shows that nothing is written past the field.
                const uint64_t field = static_cast<uint64_t>(f.check) << dst;
                bool same = true;
                const vekStatus st = bit_fn(kDigits, 0, out, dst, 72);
                for (int i = 0; i < 5; ++i) same = same && out[i] == static_cast<uint8_t>(field >> (8 * i));
                std::snprintf(what, sizeof what, "%s of \"123456789\" at destination bit %d", f.bit_name, dst);
                check(st == vekStatusOk && same, what);
            }
        }
    }
}

void check_generic(HMODULE h) {
    const auto crc = as<GenericFn>(GetProcAddress(h, "veksCRC_8u"));
    const auto gen = as<GenPolyFn>(GetProcAddress(h, "veksGenCRCOptPoly_8u"));
    if (crc == nullptr || gen == nullptr) return;
    struct Case {
        const char* what;
        uint64_t poly;
        uint32_t init;
        uint32_t check;
        // A warning status still comes with a correct CRC: the first call in the loop requires
        // both this status and the check value.
        vekStatus status;  // without a record of the caller's
    };
    const Case cases[] = {
        {"CRC-32/MPEG-2 (built-in record)", 0x104C11DB7, 0xFFFFFFFF, 0x0376E6E7, vekStatusOk},
        {"T10-DIF (built-in constants)", 0x18BB7, 0, 0xD0DB, vekStatusOk},
        {"CRC-16/UMTS (no record: bit-serial)", 0x18005, 0, 0xFEE8, vekStatusNoOptPolyWarning},
        {"CRC-8/SMBUS (no record: bit-serial)", 0x107, 0, 0xF4, vekStatusNoOptPolyWarning},
    };
    char what[128];
    for (const Case& c : cases) {
        uint32_t out = 0xDEADBEEF;
        check(crc(kDigits, 9, c.poly, nullptr, c.init, &out) == c.status && out == c.check, c.what);
        // With the caller's record every polynomial folds.
        vekCRCOptPoly rec;
        std::snprintf(what, sizeof what, "%s with a generated record", c.what);
        // Reset so that the right answer from the call without a record cannot stand in for this
        // one.
        out = 0xDEADBEEF;
        // Relies on && running left to right: gen has to fill rec before crc is given it.
        check(gen(c.poly, &rec) == vekStatusOk && crc(kDigits, 9, c.poly, &rec, c.init, &out) == vekStatusOk &&
                  out == c.check,
              what);
    }
    vekCRCOptPoly rec;
    // 0x1021 lacks the x^16 term, so its highest set bit is bit 12; the 16-bit polynomial in full
    // would be 0x11021.
    check(gen(0x1021, &rec) == vekStatusBadPolyDegree, "veksGenCRCOptPoly_8u rejects degree 12");
}

// arg is the address of a ByteFn, not the function itself, so what passes through LPVOID is an
// ordinary data pointer. The result travels back as the thread's exit code, 0 for success.
DWORD WINAPI worker(LPVOID arg) {
    const auto fn = reinterpret_cast<ByteFn*>(arg);
    uint32_t crc = 0;
    return ((*fn)(kDigits, 9, &crc) == vekStatusOk && crc == 0x9867) ? 0 : 1;
}

// A thread started and ended while the module is loaded passes its loader
// entry (thread attach and detach); unloading passes it once more.
void check_threads_and_unload(HMODULE h) {
    ByteFn fn = as<ByteFn>(GetProcAddress(h, "veksCRC16_8u"));
    if (fn == nullptr) return;
    HANDLE t = CreateThread(nullptr, 0, worker, &fn, 0, nullptr);
    check(t != nullptr, "CreateThread");
    if (t == nullptr) return;
    DWORD code = 1;
    // The exit code is read after the wait has reported the thread's end; for a running thread
    // GetExitCodeThread would yield STILL_ACTIVE.
    check(WaitForSingleObject(t, 30000) == WAIT_OBJECT_0 && GetExitCodeThread(t, &code) && code == 0,
          "a thread calls the module between its attach and detach");
    // Releases the handle of a finished thread. The unloading half happens in main, which calls
    // FreeLibrary after this returns.
    CloseHandle(t);
}

// data must already hold the block read by GetFileVersionInfoW. VerQueryValueW returns a pointer
// into that block, and the text is copied out of it. A failed lookup gives "<missing>", which
// matches no expected text and so fails the caller's comparison.
std::wstring query_string(const std::vector<BYTE>& data, const wchar_t* sub) {
    void* p = nullptr;
    UINT n = 0;
    if (!VerQueryValueW(data.data(), sub, &p, &n) || p == nullptr || n == 0) return L"<missing>";
    return std::wstring(static_cast<const wchar_t*>(p));
}

// Widens byte by byte, which is right for ASCII text such as the version string; going through
// unsigned char prevents sign extension of bytes above 0x7F.
std::wstring widen(const char* s) {
    std::wstring w;
    for (; *s != '\0'; ++s) w += static_cast<wchar_t>(static_cast<unsigned char>(*s));
    return w;
}

// The version resource as Explorer and installers read it.
void check_resource(HMODULE h) {
    wchar_t path[MAX_PATH];
    const DWORD len = GetModuleFileNameW(h, path, MAX_PATH);
    // A length equal to MAX_PATH means the path was truncated, so it counts as a failure too.
    check(len > 0 && len < MAX_PATH, "GetModuleFileNameW");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    check(size > 0, "the module has a version resource");
    if (size == 0) return;
    std::vector<BYTE> data(size);
    check(GetFileVersionInfoW(path, 0, size, data.data()) != 0, "GetFileVersionInfoW");

    // Set by VerQueryValueW to point into data, as tr is below, so data has to outlive both.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT n = 0;
    const bool have = VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &n) && fixed != nullptr &&
                      n >= sizeof(VS_FIXEDFILEINFO);
    check(have, "VS_FIXEDFILEINFO present");
    if (have) {
        // Each half packs two 16-bit parts, high part first: 2026 and 0 give 0x07EA0000, 0 and 1
        // give 0x00000001.
        const DWORD ms = (2026u << 16) | 0u, ls = (0u << 16) | 1u;  // 2026.0.0.1
        check(fixed->dwSignature == 0xFEEF04BD, "VS_FIXEDFILEINFO signature");
        check(fixed->dwFileVersionMS == ms && fixed->dwFileVersionLS == ls, "numeric file version 2026.0.0.1");
        check(fixed->dwProductVersionMS == ms && fixed->dwProductVersionLS == ls,
              "numeric product version 2026.0.0.1");
        check(fixed->dwFileType == VFT_DLL, "file type DLL");
    }

    // One language and code page pair; the resource may list several, and the first is used for
    // the string lookups.
    struct Translation {
        WORD language, codepage;
    }* tr = nullptr;
    check(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr), &n) &&
              tr != nullptr && n >= sizeof(Translation),
          "translation table present");
    if (tr == nullptr) return;
    wchar_t key[64];
    // The string table is named by the pair as eight hex digits, so language 0x0409 with code page
    // 0x04B0 gives "040904b0". The finished key has 39 characters and fits the buffer with its
    // terminator.
    std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", tr->language, tr->codepage);
    const std::wstring product = query_string(data, key);
    check(product == L"2026.0.0 (r0xa7ad6ebc)", "ProductVersion text");
    const auto get = as<VersionFn>(GetProcAddress(h, "vekeGetLibVersion"));
    // Ties the two copies of the version text together, the one in the resource and the one in the
    // code's record.
    if (get != nullptr) check(product == widen(get()->version), "ProductVersion text is the record's version text");
    std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", tr->language, tr->codepage);
    check(query_string(data, key) == L"2026.0.0.1", "FileVersion text");
}

// vekcore.dll came in as vekez4's import and answers the feature query.
void check_core() {
    // GetModuleHandleW neither loads the module nor adds a reference, so a non-null result proves
    // it was already loaded, and there is nothing to free.
    HMODULE core = GetModuleHandleW(L"vekcore.dll");
    check(core != nullptr, "vekcore.dll loaded with vekez4.dll");
    if (core == nullptr) return;
    using FeatureFn = int32_t (*)(uint64_t);
    const auto feature = as<FeatureFn>(GetProcAddress(core, "ownGetFeature"));
    check(feature != nullptr, "vekcore.dll exports ownGetFeature");
    if (feature == nullptr) return;
    check(feature(0) == 0, "an empty feature mask names nothing");
    // The answers are reduced to zero or nonzero before comparing, and neither is required, since
    // it depends on the processor.
    const int32_t clmul = feature(0x800), again = feature(0x800);
    check((clmul != 0) == (again != 0), "the feature answer is stable");
    std::printf("ownGetFeature: clmul %d, vpclmul %d\n", clmul != 0, feature(0x800000000ULL) != 0);
}

}  // namespace

int main() {
    HMODULE h = LoadLibraryW(L"vekez4.dll");
    check(h != nullptr, "LoadLibraryW(vekez4.dll): the loader entry succeeds on process attach");
    if (h != nullptr) {
        check_exports(h);
        check_version(h);
        check_fixed(h);
        check_generic(h);
        check_core();
        check_resource(h);
        check_threads_and_unload(h);
        check(FreeLibrary(h) != 0, "FreeLibrary");
        // Holds because the single LoadLibraryW above is matched by one FreeLibrary; a reference
        // leaked in between would keep the module loaded.
        check(GetModuleHandleW(L"vekez4.dll") == nullptr, "unloaded after the last FreeLibrary");
        h = LoadLibraryW(L"vekez4.dll");
        check(h != nullptr, "loads again after unloading");
        if (h != nullptr) {
            // Looks its functions up again from the new handle, as addresses from the first load
            // are no longer valid.
            check_fixed(h);
            FreeLibrary(h);
        }
    }
    std::printf("load_module: %d passed, %d failed\n", g_checks - g_failed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
