// The main window's life in the tray, the start word and File > Exit.
#include "Unit1.h"

namespace {

const char StartWord[] = "mini";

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

void HideToTray()
{
    HWND window = Form1->Window->Handle();
    ShowWindow(window, SW_HIDE);
    EnableWindow(window, FALSE);
    Form1->TrayIcon1->SetActive(true);
}

void TrayIconMouse(UINT mouseMessage)
{
    if (mouseMessage != WM_LBUTTONDOWN)
        return;
    TForm1& f = *Form1;
    HWND window = f.Window->Handle();
    EnableWindow(window, TRUE);
    ShowWindow(window, SW_SHOW);
    if (f.WindowState != SIZE_RESTORED) {
        f.WindowState = SIZE_RESTORED;
        ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    f.TrayIcon1->SetActive(false);
}

void ExitProgram()
{
    Form1->Window->CloseWindow();
}
