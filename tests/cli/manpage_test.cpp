// The manual page, the bash completion and each command's --help name the
// same options: none of them may drift from the others.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "cli/commandline.h"

namespace {

using TOptions = std::map<std::string, std::set<std::string>>;  // by command; "" for the global ones

std::string FileText(const char* path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The options a help text lists: its lines that begin with "  -".
std::set<std::string> HelpOptions(const std::string& help, const std::string& after)
{
    std::set<std::string> options;
    std::istringstream lines(help.substr(help.find(after)));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  -", 0) == 0)
            options.insert(line.substr(2, line.find(' ', 2) - 2));
    return options;
}

// The options the manual page describes: "*-n* _COUNT_" lines, under
// "# OPTIONS" for every command, under "## COMMAND" for one.
TOptions ManualOptions(const std::string& page)
{
    TOptions options;
    std::string section;
    std::istringstream lines(page);
    std::smatch found;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# ", 0) == 0)
            section = line == "# OPTIONS" ? "" : "other";
        else if (line.rfind("## ", 0) == 0)
            section = line.substr(3);
        else if (section != "other" && std::regex_match(line, found, std::regex(R"(\*(-[-a-z0-9?]*)\*( _[A-Z_]+_)?)")))
            options[section].insert(found[1]);
    }
    return options;
}

// The options the completion offers: its valued= and flags= lists, and the
// ones it offers everywhere.
TOptions CompletionOptions(const std::string& script)
{
    TOptions options;
    std::smatch found;
    for (auto at = script.cbegin();
         std::regex_search(at, script.cend(), found, std::regex(R"re(\n\s*([a-z]+)\) valued="([^"]*)"(?: flags="([^"]*)")?)re"));
         at = found[0].second) {
        std::istringstream words(found[2].str() + " " + found[3].str());
        for (std::string word; words >> word;)
            options[found[1]].insert(word);
    }
    std::regex_search(script, found, std::regex(R"re(everywhere="([^"]*)")re"));
    std::istringstream words(found[1].str());
    for (std::string word; words >> word;)
        options[""].insert(word);
    return options;
}

TEST(ManualPage, NamesTheOptionsEachCommandsHelpNames)
{
    TOptions manual = ManualOptions(FileText(LANWICK_MANUAL_PAGE));
    TOptions completion = CompletionOptions(FileText(LANWICK_COMPLETION));
    std::set<std::string> global = HelpOptions(ProgramHelp(), "Options, anywhere");
    ASSERT_FALSE(global.empty());
    EXPECT_EQ(global, manual[""]);
    EXPECT_EQ(global, completion[""]);
    for (const TCommandEntry& command : Commands()) {
        SCOPED_TRACE(command.Name);
        std::set<std::string> help = command.Options.empty() ? std::set<std::string>()
                                                             : HelpOptions(CommandHelp(command), "Options:");
        EXPECT_EQ(help, manual[command.Name]);
        if (!help.empty()) {
            EXPECT_EQ(help, completion[command.Name]);
        }
    }
    EXPECT_EQ(Commands().size() + 1, manual.size());
}

} // namespace
