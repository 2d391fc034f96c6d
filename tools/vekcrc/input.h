// Reading one input and computing its CRCs: streaming for pipes, terminals,
// small files and files whose size says nothing; every core for regular
// files and block devices whose size is known.
#ifndef VEKCRC_INPUT_H
#define VEKCRC_INPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "output.h"
#include "crcdef.h"

namespace vekcrc {

struct Digest {
    std::vector<uint64_t> values;  // the CRCs, as printed
    uint64_t length = 0;           // bytes read
};

// The threads of this process's CPU affinity mask (at least 1).
unsigned available_cores();

// The CRCs of one input ("-" is standard input), with up to `threads`
// threads; false with `err` (and `missing` for a file that does not exist)
// on failure, a file that changed size while it was read among them.
bool digest(const std::string& name, const std::vector<Crc>& crcs, unsigned threads, Digest& out, std::string& err,
            bool& missing, Progress& progress);

}  // namespace vekcrc

#endif
