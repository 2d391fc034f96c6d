// The named CRCs: the companion library's catalogue (vekaGetCatalogue), and
// the few names of the tool's own (python/vekez4/catalogue.def, shared with
// the Python package): one model that the catalogue lacks, short tags, old
// spellings and cksum's length-appending form.
#ifndef VEKCRC_CATALOGUE_H
#define VEKCRC_CATALOGUE_H

#include <cstdint>
#include <string>
#include <vector>

namespace vekcrc {

// A named CRC in the catalogue's notation: poly without its x^width term,
// register preset init, refin/refout the bit orders, xorout the final XOR,
// check the CRC of the nine bytes "123456789"; tag the name printed in tagged
// lines; length_suffix: the input's length follows the data, as cksum
// appends it.
struct Entry {
    std::string tag;
    int width = 0;
    uint64_t poly = 0, init = 0, xorout = 0, check = 0;
    bool refin = false, refout = false;
    bool length_suffix = false;
};

// The entry whose name or alias is `name`, without regard to case.
bool find_entry(const std::string& name, Entry& out);

// One model and every name that computes it, for --help: the tool's own
// names first, then the catalogue's models in its order.
struct Listing {
    Entry entry;
    std::vector<std::string> names;  // names[0] is the tag
};
std::vector<Listing> listing();

// The names printed when neither -a nor -p is given, in this order.
extern const char* const kDefaultNames[7];

bool same_name(const std::string& a, const std::string& b);

}  // namespace vekcrc

#endif
