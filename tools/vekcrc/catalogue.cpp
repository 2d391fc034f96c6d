// The companion's catalogue, with the names of catalogue.def in front.
#include "catalogue.h"

#include <cstring>
#include <memory>

#include "vekany.h"

namespace vekcrc {

namespace {

// The kind decides how a row resolves. Own carries its parameters itself, while the other three
// borrow those of the companion model they name. Tag and Cksum put their own name in the tag,
// Alias keeps the model's, and Cksum also recomputes the check value.
enum class Kind { Own, Tag, Alias, Cksum };

struct Local {
    Kind kind;
    const char* name;
    const char* model;  // the catalogue's name of the model, or null for Own
    int width;
    uint64_t poly, init, xorout, check;
    const char* aliases;
};

// Row order matters: find_entry takes the first match, and listing keeps this order.
const Local kLocal[] = {
#define VEK_OWN(name, width, poly, init, xorout, check, aliases) \
    {Kind::Own, name, nullptr, width, poly, init, xorout, check, aliases},
#define VEK_TAG(name, model) {Kind::Tag, name, model, 0, 0, 0, 0, 0, ""},
#define VEK_ALIAS(name, model) {Kind::Alias, name, model, 0, 0, 0, 0, 0, ""},
#define VEK_CKSUM(name, model) {Kind::Cksum, name, model, 0, 0, 0, 0, 0, ""},
#include "catalogue.def"
#undef VEK_OWN
#undef VEK_TAG
#undef VEK_ALIAS
#undef VEK_CKSUM
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The tag is the primary name, so a lookup by a secondary name still reports the primary one.
Entry from_catalogue(const vekaCatalogueEntry& c) {
    Entry e;
    e.tag = c.primary;
    e.width = c.width;
    e.poly = c.poly;
    e.init = c.init;
    e.xorout = c.xorout;
    e.check = c.check;
    e.refin = c.refin != 0;
    e.refout = c.refout != 0;
    return e;
}

// Entry i of the companion's catalogue, in its order of names.
template <class F>
void each_catalogue_name(F&& f) {
    int32_t n = 0;
    // The walk ends early once f returns true. A failed count visits nothing, and an entry that
    // can't be read is skipped.
    if (vekaGetCatalogueCount(&n) != vekStatusOk) return;
    for (int32_t i = 0; i < n; ++i) {
        vekaCatalogueEntry c;
        if (vekaGetCatalogue(i, &c) == vekStatusOk && f(c)) return;
    }
}

bool catalogue_entry(const std::string& name, Entry& out) {
    bool found = false;
    each_catalogue_name([&](const vekaCatalogueEntry& c) {
        if (!same_name(name, c.name)) return false;
        out = from_catalogue(c);
        found = true;
        return true;
    });
    return found;
}

// A borrowed model is looked up in the companion's catalogue alone, so a row cannot refer to
// another row of kLocal. On false, out may already be overwritten.
bool local_entry(const Local& l, Entry& out) {
    if (l.kind == Kind::Own) {
        out = Entry{l.name, l.width, l.poly, l.init, l.xorout, l.check, false, false, false};
        return true;
    }
    if (!catalogue_entry(l.model, out)) return false;
    if (l.kind != Kind::Alias) out.tag = l.name;
    if (l.kind == Kind::Cksum) {
        // cksum's check value is that of "123456789" and its length, 9.
        out.length_suffix = true;
        // Ten bytes: the nine ASCII digits, then the length as one byte of value 9. The result
        // replaces the check value copied from the catalogue.
        const uint8_t msg[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 9};
        std::unique_ptr<vekaModel> m(new vekaModel);
        if (vekaGenModel_8u(out.width, out.poly, out.init, out.refin, out.refout, out.xorout, m.get()) != vekStatusOk ||
            vekaCRC_8u(msg, sizeof msg, m.get(), &out.check) != vekStatusOk)
            return false;
    }
    return true;
}

}  // namespace

const char* const kDefaultNames[7] = {"CRC16",         "CRC-24/LTE-A",    "CRC-24/LTE-B",  "CRC24C",
                                      "CRC-32/MPEG-2", "CRC-16/IBM-3740", "CRC-16/T10-DIF"};

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Local names and aliases win over the companion's. Once a local row matches, its result is final:
// if its model can't be resolved, the catalogue is not tried under the same name.
bool find_entry(const std::string& name, Entry& out) {
    if (name.empty()) return false;
    for (const Local& l : kLocal) {
        if (same_name(name, l.name)) return local_entry(l, out);
        if (l.kind == Kind::Own) {
            // The space-separated aliases of a model of the tool's own.
            for (const char* p = l.aliases; *p != '\0';) {
                while (*p == ' ') ++p;
                const char* q = p;
                while (*q != '\0' && *q != ' ') ++q;
                // Trailing spaces leave p at the terminator and q equal to p; the test drops that
                // empty word.
                if (q != p && same_name(name, std::string(p, q))) return local_entry(l, out);
                p = q;
            }
        }
    }
    return catalogue_entry(name, out);
}

std::vector<Listing> listing() {
    std::vector<Listing> out;
    for (const Local& l : kLocal) {
        Entry e;
        if (l.kind == Kind::Alias || !local_entry(l, e)) continue;
        out.push_back(Listing{e, {l.name}});
    }
    each_catalogue_name([&](const vekaCatalogueEntry& c) {
        if (std::strcmp(c.name, c.primary) == 0) out.push_back(Listing{from_catalogue(c), {}});
        // A name of the tool's own takes precedence (cksum: cksum's lines).
        for (const Local& l : kLocal)
            if (same_name(c.name, l.name)) return false;
        // This name joins the listing pushed last, so a primary name has to come before its
        // secondary names in the companion's order.
        out.back().names.push_back(c.name);
        return false;
    });
    // Runs last because an alias may belong to a listing from either pass. It is attached only
    // where its model is the listing's first name.
    for (const Local& l : kLocal)
        if (l.kind == Kind::Alias)
            for (Listing& m : out)
                if (same_name(m.names[0], l.model)) m.names.push_back(l.name);
    return out;
}

}  // namespace vekcrc
