// The module's loader entry.  The library keeps no state and needs no set-up,
// so process and thread attach and detach have nothing to do and always
// succeed.  extern "C": a C++-mangled name would leave the runtime's default
// entry linked in its place without a word.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
