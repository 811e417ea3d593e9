// Any command line: the start-word rule reads it without fault, its
// arguments are never empty, it starts in the tray exactly for the one word
// "mini", and an autorun command made of any path starts in the tray.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/shellrules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = CommandLineArguments(line);
    for (const std::string& argument : arguments)
        if (argument.empty())
            std::abort();
    if (StartsInTray(line) != (arguments.size() == 1 && arguments[0] == "mini"))
        std::abort();

    // A Windows path holds no double quote and no control character.
    std::string path;
    for (char ch : line)
        if (ch != '"' && static_cast<unsigned char>(ch) >= 32)
            path += ch;
    if (!path.empty() && path.find_first_not_of(' ') != std::string::npos && !StartsInTray(AutorunCommand(path)))
        std::abort();
    return 0;
}
