// Prints the tier the library's dispatcher runs on this processor, for the
// comparison with what `vekcrc --version` says.
#include <cstdio>

#include "dispatch/dispatch.h"

int main() {
    std::puts(vek::active_tier_name());
    return 0;
}
