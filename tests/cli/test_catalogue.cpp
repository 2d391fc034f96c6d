// Every entry of the tool's catalogue gives its check value over "123456789"
// by an independent bit-serial CRC of its own width (gCRC11 and gCRC6
// included), and by the tool's own way (the library over the lifted
// polynomial); every name and alias finds its entry, without case.
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "catalogue.h"
#include "spec.h"
#include "support/reference.h"

namespace {

const uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

uint32_t reference_check(const vekcrc::Entry& e) {
    const int w = vektest::ref_degree(e.poly);
    uint8_t msg[9 + 8];
    std::memcpy(msg, kCheck, 9);
    std::size_t n = 9;
    if (e.length_suffix) msg[n++] = 9;  // cksum's length: one byte for nine
    const uint32_t mask = w == 32 ? 0xFFFFFFFFu : (1u << w) - 1;
    return vektest::ref_crc(msg, n, e.poly, e.init & mask) ^ e.xorout;
}

TEST(Catalogue, EveryEntryGivesItsCheckValue) {
    std::size_t count = 0;
    for (const vekcrc::Entry* e = vekcrc::entries_begin(); e != vekcrc::entries_end(); ++e, ++count) {
        SCOPED_TRACE(e->name);
        EXPECT_EQ(reference_check(*e), e->check);
        vekcrc::Crc c;
        vekcrc::entry_crc(*e, c);
        uint32_t reg = c.init;
        ASSERT_GE(veksCRC_8u(kCheck, 9, c.lib_poly, &c.rec, reg, &reg), 0);
        if (c.length_suffix) {
            const uint8_t len = 9;
            ASSERT_GE(veksCRC_8u(&len, 1, c.lib_poly, &c.rec, reg, &reg), 0);
        }
        EXPECT_EQ(c.value(reg), e->check);
    }
    EXPECT_GE(count, 50u);
}

std::string upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

TEST(Catalogue, EveryNameAndAliasFindsItsEntryOnly) {
    std::set<std::string> seen;
    for (const vekcrc::Entry* e = vekcrc::entries_begin(); e != vekcrc::entries_end(); ++e) {
        std::string names = std::string(e->name) + " " + e->aliases;
        std::size_t at = 0;
        while (at < names.size()) {
            std::size_t end = names.find(' ', at);
            if (end == std::string::npos) end = names.size();
            const std::string name = names.substr(at, end - at);
            at = end + 1;
            if (name.empty()) continue;
            EXPECT_TRUE(seen.insert(upper(name)).second) << name << " names two entries";
            EXPECT_EQ(vekcrc::find_entry(name.c_str()), e) << name;
            std::string lower = name;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(vekcrc::find_entry(lower.c_str()), e) << lower;
            EXPECT_FALSE(vekcrc::is_reflected(name.c_str())) << name;
        }
    }
    EXPECT_EQ(vekcrc::find_entry(""), nullptr);
    EXPECT_EQ(vekcrc::find_entry("CRC-24/LTE"), nullptr);  // a prefix of a name is no name
    EXPECT_TRUE(vekcrc::is_reflected("crc-32c"));
}

}  // namespace
