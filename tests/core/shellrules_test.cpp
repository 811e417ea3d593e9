// The shell's rules without a window: the start word, the autorun command,
// the saved file's name and the About window's year.
#include <gtest/gtest.h>

#include "core/shellrules.h"

namespace {

TEST(CommandLine, StartsInTheTrayOnlyForExactlyMini)
{
    const struct {
        const char* arguments;
        bool tray;
    } cases[] = {
        {"mini", true},    {"\"mini\"", true}, {"\"\" mini", true}, {"  mini  ", true},
        {"Mini", false},   {"MINI", false},    {"mini x", false},   {"x mini", false},
        {"", false},       {"minix", false},   {"\"mini", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.tray, StartsInTray(std::string("\"C:\\Program Files\\lanwick.exe\" ") + c.arguments))
            << c.arguments;
        EXPECT_EQ(c.tray, StartsInTray(std::string("lanwick.exe ") + c.arguments)) << c.arguments;
    }
}

TEST(CommandLine, SplitsArgumentsByBlanksOutsideQuotes)
{
    using V = std::vector<std::string>;
    EXPECT_EQ((V{"a", "b c", "d"}), CommandLineArguments("x.exe a \"b c\" d"));
    EXPECT_EQ((V{"a", "b"}), CommandLineArguments("x.exe a \"\" b"));
    EXPECT_EQ((V{"x\"y z\""}), CommandLineArguments("x.exe x\"y z\""));
    EXPECT_EQ((V{"a"}), CommandLineArguments("\"C:\\my dir\\x.exe\"\ta\r\n"));
    EXPECT_EQ(V{}, CommandLineArguments("x.exe"));
}

TEST(SaveListName, ForcesTheTxtExtensionOnTheFileNameOnly)
{
    const struct {
        const char *chosen, *saved;
    } cases[] = {
        {"C:\\out\\list.log", "C:\\out\\list.txt"},
        {"C:\\out\\list", "C:\\out\\list.txt"},
        {"C:\\out\\list.txt", "C:\\out\\list.txt"},
        {"C:\\out\\list.", "C:\\out\\list.txt"},
        {"C:\\my.data\\list", "C:\\my.data\\list.txt"},
        {"C:\\my.data\\list.csv", "C:\\my.data\\list.txt"},
        {"list.tar.gz", "list.tar.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.saved, ForceTxtExtension(c.chosen));
}

TEST(AboutYear, ReadsTwoThousandNineFromMarch2009)
{
    const struct {
        int year, month;
        const char* text;
    } cases[] = {{2008, 12, "2008"}, {2009, 1, "2008"}, {2009, 2, "2008"},
                 {2009, 3, "2009"},  {2026, 12, "2009"}, {1999, 6, "2008"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, AboutYear(c.year, c.month)) << c.year << "-" << c.month;
}

// Windows starts the Run value's command line at logon; a path with blanks in
// quotes stays one argument, so the start word is the only one after it.
TEST(AutorunCommand, QuotesThePathSoThatTheStartWordIsTheOnlyArgument)
{
    for (const char* path : {"C:\\Program Files\\Lanwick\\lanwick.exe", "C:\\lanwick.exe",
                             "D:\\my tools\\net kit\\lanwick.exe"}) {
        std::string command = AutorunCommand(path);
        EXPECT_EQ("\"" + std::string(path) + "\" mini", command);
        EXPECT_TRUE(StartsInTray(command)) << command;
    }
    // As the value was written before: the blanks split the path.
    EXPECT_FALSE(StartsInTray("C:\\Program Files\\Lanwick\\lanwick.exe mini"));
}

} // namespace
