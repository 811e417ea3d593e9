#include "shellrules.h"

namespace {

const char StartWord[] = "mini";
const char TextExtension[] = ".txt";
// y * 12 + m of February 2009: from March 2009 on the year reads 2009.
const int LastMonthOf2008Text = 2009 * 12 + 2;

bool IsBlank(char ch)
{
    return static_cast<unsigned char>(ch) <= 32;
}

// Skips blanks and lone "" pairs before an argument.
size_t SkipToArgument(const std::string& line, size_t at)
{
    for (;;) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        bool lonePair = line.compare(at, 2, "\"\"") == 0 && (at + 2 == line.size() || IsBlank(line[at + 2]));
        if (!lonePair)
            return at;
        at += 2;
    }
}

// Reads one argument from at: up to a blank outside quotes.
std::string ReadArgument(const std::string& line, size_t& at)
{
    std::string argument;
    bool quoted = false;
    for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
        if (line[at] == '"')
            quoted = !quoted;
        argument += line[at];
    }
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
        argument = argument.substr(1, argument.size() - 2);
    return argument;
}

} // namespace

std::vector<std::string> CommandLineArguments(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    size_t at = SkipToArgument(commandLine, 0);
    ReadArgument(commandLine, at);  // the program's path
    for (;;) {
        at = SkipToArgument(commandLine, at);
        std::string argument = ReadArgument(commandLine, at);
        if (argument.empty())
            return arguments;
        arguments.push_back(argument);
    }
}

bool StartsInTray(const std::string& commandLine)
{
    std::vector<std::string> arguments = CommandLineArguments(commandLine);
    return arguments.size() == 1 && arguments[0] == StartWord;
}

std::string AutorunCommand(const std::string& programPath)
{
    return "\"" + programPath + "\" " + StartWord;
}

std::string ForceTxtExtension(const std::string& path)
{
    // The extension is looked for in the file's own name, not in its folders.
    size_t nameStart = path.find_last_of("\\/");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = path.rfind('.');
    std::string base = dot != std::string::npos && dot >= nameStart ? path.substr(0, dot) : path;
    return base + TextExtension;
}

std::string AboutYear(int year, int month)
{
    return year * 12 + month > LastMonthOf2008Text ? "2009" : "2008";
}
