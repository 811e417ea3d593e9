// The shell's rules that need no window: the command line's start word, the
// autorun command, the saved file's name and the About window's year.
#pragma once

#include <string>
#include <vector>

// The arguments after the program path: separated by characters up to 32,
// a quoted stretch kept whole, a lone "" skipped, an argument wrapped in
// quotes unwrapped; counting stops at the first empty argument.
std::vector<std::string> CommandLineArguments(const std::string& commandLine);
// Whether the command line asks to start in the tray: exactly "mini".
bool StartsInTray(const std::string& commandLine);

// The command that starts the program at logon, in the tray: its path in
// double quotes, so that a path with blanks stays one argument, then the
// start word.
std::string AutorunCommand(const std::string& programPath);

// The file name with ".txt" in place of the last component's extension.
std::string ForceTxtExtension(const std::string& path);

// The year on the About window for a local date.
std::string AboutYear(int year, int month);
