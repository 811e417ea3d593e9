// The IEEE registry's CSV rows as the vendor table takes them, and the
// vendor of a MAC: the smallest block that holds it.
#include <gtest/gtest.h>

#include "core/vendors.h"

namespace {

TEST(CsvRows, QuotedFieldsDoubledQuotesAndLineEnds)
{
    const std::string text = "a,\"b, c\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",,x\nlast";
    size_t at = 0;
    EXPECT_EQ((std::vector<std::string>{"a", "b, c", "say \"hi\""}), ReadCsvRow(text, at));
    EXPECT_EQ((std::vector<std::string>{"two\nlines", "", "x"}), ReadCsvRow(text, at));
    EXPECT_EQ((std::vector<std::string>{"last"}), ReadCsvRow(text, at));
    EXPECT_EQ(text.size(), at);
}

const char Registry[] =
    "Registry,Assignment,Organization Name,Organization Address\n"
    "MA-L,B827EB,Raspberry Pi Foundation,Mitchell Wood House Caldecote\n"
    "MA-L,001A11,\"Google, Inc.\",1600 Amphitheater Parkway\n"
    "MA-L,70B3D5,IEEE Registration Authority,445 Hoes Lane\n"
    "MA-S,70B3D5F2F,TELEPLATFORMS,\"Polbina st., 3/1 Moscow\"\n"
    "MA-M,70B3D51,Seven Tiny,Somewhere\n"
    "IAB,0050C2123,An old block,Nowhere\n"
    "MA-L,XYZ123,Not hexadecimal,\n"
    "MA-L,12345,Too short,\n";

TEST(VendorTable, TheSmallestBlockThatHoldsTheMac)
{
    TVendorTable vendors;
    EXPECT_TRUE(vendors.Empty());
    EXPECT_EQ(5u, vendors.Add(Registry));
    const struct {
        TMac mac;
        const char* vendor;
    } cases[] = {
        {{0xb8, 0x27, 0xeb, 0x00, 0x00, 0x10}, "Raspberry Pi Foundation"},
        {{0x00, 0x1a, 0x11, 0xff, 0xff, 0xff}, "Google, Inc."},
        {{0x70, 0xb3, 0xd5, 0xf2, 0xf0, 0x13}, "TELEPLATFORMS"},
        {{0x70, 0xb3, 0xd5, 0xf2, 0xe0, 0x13}, "IEEE Registration Authority"},
        {{0x70, 0xb3, 0xd5, 0x1a, 0xbc, 0xde}, "Seven Tiny"},
        {{0x00, 0x50, 0xc2, 0x12, 0x30, 0x00}, ""},
        {{0x02, 0x00, 0x00, 0x00, 0x00, 0x14}, LocallyAdministeredVendor},
        {{0xba, 0x27, 0xeb, 0x00, 0x00, 0x10}, LocallyAdministeredVendor},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.vendor, vendors.VendorOf(c.mac)) << MacText(c.mac);
}

TEST(VendorTable, NothingTakenFromEmptyOrForeignText)
{
    TVendorTable vendors;
    EXPECT_EQ(0u, vendors.Add(""));
    EXPECT_EQ(0u, vendors.Add("\"unclosed,MA-L,B827EB"));
    EXPECT_EQ(0u, vendors.Add("just text\n\n,,,\n"));
    EXPECT_TRUE(vendors.Empty());
    EXPECT_EQ("", vendors.VendorOf({0xb8, 0x27, 0xeb, 0, 0, 0}));
}

} // namespace
