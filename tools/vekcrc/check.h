// Check mode: lists of CRCs, in any form vekcrc or cksum prints, recomputed.
#ifndef VEKCRC_CHECK_H
#define VEKCRC_CHECK_H

#include <string>
#include <vector>

#include "crcdef.h"

namespace vekcrc {

// sha256sum's options; the last of --status, --quiet and --warn given wins,
// as there.
struct CheckOptions {
    bool status = false;          // no output, the exit status only
    bool quiet = false;           // no line for a file that is OK
    bool warn = false;            // a message for each improperly formatted line
    bool strict = false;          // improperly formatted lines fail the check
    bool ignore_missing = false;  // listed files that do not exist are skipped
    unsigned threads = 1;
};

// Checks every list ("-" is standard input); true if all is well.  Untagged
// lines name no CRC and take the one -a or -p of `chosen`.
bool check_lists(const std::vector<std::string>& lists, const std::vector<Crc>& chosen, const CheckOptions& opt);

}  // namespace vekcrc

#endif
