// Every name the tool takes (the companion's catalogue and the tool's own)
// gives its check value over "123456789" three ways: the listed value, an
// independent bit-serial CRC of the entry's width and bit orders, and the
// tool's own computation; every name finds its model without case, and the
// tool's own names resolve to the models they mean.
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "catalogue.h"
#include "companion/reference.h"
#include "crcdef.h"
#include "vekany.h"

namespace {

const uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

uint64_t reference_check(const vekcrc::Entry& e) {
    vektest::RefCrc ref(vektest::Model{e.width, e.poly, e.init, e.refin, e.refout, e.xorout});
    ref.bytes(kCheck, 9);
    if (e.length_suffix) ref.byte(9);  // cksum's length: one byte for nine
    return ref.value();
}

uint64_t tool_check(const vekcrc::Crc& c) {
    vekaState s;
    uint64_t v = 0;
    EXPECT_EQ(vekaCRCStart(c.model.get(), &s), vekStatusOk);
    EXPECT_EQ(vekaCRCUpdate_8u(kCheck, 9, &s), vekStatusOk);
    if (c.length_suffix) {
        const uint8_t len = 9;
        EXPECT_EQ(vekaCRCUpdate_8u(&len, 1, &s), vekStatusOk);
    }
    EXPECT_EQ(vekaCRCFinish(&s, &v), vekStatusOk);
    return v;
}

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

TEST(Catalogue, EveryNameGivesItsCheckValue) {
    std::set<std::string> seen;
    std::size_t names = 0;
    for (const vekcrc::Listing& l : vekcrc::listing()) {
        SCOPED_TRACE(l.names[0]);
        EXPECT_EQ(reference_check(l.entry), l.entry.check);
        for (const std::string& name : l.names) {
            ++names;
            EXPECT_TRUE(seen.insert(lower(name)).second) << name << " names two models";
            for (const std::string& spelling : {name, lower(name)}) {
                vekcrc::Crc c;
                std::string err;
                ASSERT_TRUE(vekcrc::resolve_name(spelling, c, err)) << spelling << ": " << err;
                EXPECT_EQ(c.width, l.entry.width);
                EXPECT_EQ(c.length_suffix, l.entry.length_suffix);
                EXPECT_EQ(tool_check(c), l.entry.check) << spelling;
            }
        }
    }
    // Every name of the companion's catalogue is among them.
    int32_t n = 0;
    ASSERT_EQ(vekaGetCatalogueCount(&n), vekStatusOk);
    for (int32_t i = 0; i < n; ++i) {
        vekaCatalogueEntry e;
        ASSERT_EQ(vekaGetCatalogue(i, &e), vekStatusOk);
        EXPECT_EQ(seen.count(lower(e.name)), 1u) << e.name;
    }
    EXPECT_GT(names, static_cast<std::size_t>(n));
}

TEST(Catalogue, TheToolsOwnNames) {
    struct Case {
        const char* name;
        const char* tag;
        uint64_t check;
    };
    // The default seven keep their tags; old spellings print the model's name.
    const Case cases[] = {
        {"CRC16", "CRC16", 0x9867},
        {"crc24c", "CRC24C", 0xF48279},
        {"gCRC24C", "gCRC24C", 0xF48279},
        {"crc24a", "CRC-24/LTE-A", 0xCDE703},
        {"CRC24B", "CRC-24/LTE-B", 0x23EF52},
        {"CRC32", "CRC-32/MPEG-2", 0x0376E6E7},
        {"crc32b", "CRC-32/ISO-HDLC", 0xCBF43926},
        {"CRC-32", "CRC-32/ISO-HDLC", 0xCBF43926},
        {"crc32c", "CRC-32/ISCSI", 0xE3069283},
        {"T10DIF", "CRC-16/T10-DIF", 0xD0DB},
        {"CRC16-CCITT", "CRC-16/IBM-3740", 0x29B1},
        {"cksum", "CKSUM", 0x377A6011},
        {"CRC-32/CKSUM", "CRC-32/CKSUM", 0x765E7680},
        {"CRC-64/XZ", "CRC-64/XZ", 0x995DC9BBDF1939FA},
        {"gCRC6", "gCRC6", 0x15},
    };
    for (const Case& k : cases) {
        vekcrc::Crc c;
        std::string err;
        ASSERT_TRUE(vekcrc::resolve_name(k.name, c, err)) << k.name << ": " << err;
        EXPECT_EQ(c.tag, k.tag) << k.name;
        EXPECT_EQ(tool_check(c), k.check) << k.name;
    }
    vekcrc::Crc c;
    std::string err;
    EXPECT_FALSE(vekcrc::resolve_name("", c, err));
    EXPECT_FALSE(vekcrc::resolve_name("CRC-24/LTE", c, err));  // a prefix of a name is no name
    EXPECT_NE(err.find("unknown CRC"), std::string::npos);
}

}  // namespace
