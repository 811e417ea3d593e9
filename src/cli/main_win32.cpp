// lanwick-cli.exe: the tools over the same Win32 probes as the window.
#include <winsock2.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "cli/cli.h"
#include "cli/liveterminal_win32.h"
#include "probes/win32/deviceprobe.h"
#include "probes/win32/echofleetprobe.h"
#include "probes/win32/nameprobe.h"
#include "probes/win32/netlookup.h"
#include "probes/win32/netpingprobe.h"
#include "probes/win32/pathprobe.h"
#include "probes/win32/portprobe.h"
#include "probes/win32/tcppathprobe.h"

namespace {

volatile LONG interrupted = 0;

// The first Ctrl+C stops the run, which prints what it found; a second one
// goes on to the system's own handler, which ends the program ("HandlerRoutine
// callback function": FALSE passes the signal to the next handler).
BOOL WINAPI OnControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    return InterlockedExchange(&interrupted, 1) == 0;
}

bool Interrupted()
{
    return interrupted != 0;
}

std::wstring Widened(const std::string& text, UINT codePage)
{
    int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

// "WriteConsole function": a console shows the bytes written to it in its
// output code page (OEM by default), where names and UTF-8 would come out
// garbled; written as UTF-16 every character shows as it is. A write larger
// than the console's heap fails (ERROR_NOT_ENOUGH_MEMORY): the text goes in
// pieces, each checked. Pipes and files get the bytes.
const size_t ConsolePiece = 8192;

// False when a console refused the text; a stream's failures show when it
// is flushed.
bool Write(FILE* stream, DWORD standardHandle, const std::string& text, UINT codePage)
{
    HANDLE handle = GetStdHandle(standardHandle);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return true;
    }
    std::fflush(stream);
    return WriteInPieces<wchar_t>(Widened(text, codePage), ConsolePiece, [handle](const wchar_t* units, size_t count) {
        DWORD written = 0;
        return WriteConsoleW(handle, units, static_cast<DWORD>(count), &written, nullptr) ? size_t{written} : 0;
    });
}

class TWinConsole : public TConsole {
public:
    // Results and messages come in the ANSI code page, as the system's calls
    // give names; a JSON document in UTF-8.
    void WriteOut(const std::string& text) override { Out(Write(stdout, STD_OUTPUT_HANDLE, text, CP_ACP)); }
    void WriteOutUtf8(const std::string& text) override { Out(Write(stdout, STD_OUTPUT_HANDLE, text, CP_UTF8)); }
    void WriteErr(const std::string& text) override { Write(stderr, STD_ERROR_HANDLE, text, CP_ACP); }
    // A console that refused the output fails it as a full disk does.
    bool FlushOut(std::string& failure) override
    {
        if (outFailure_ != 0) {
            failure = "the console refused it (error " + std::to_string(outFailure_) + ")";
            return false;
        }
        return TConsole::FlushOut(failure);
    }
    bool Interrupted() const override { return ::Interrupted(); }
    bool ErrIsTerminal() const override { return _isatty(_fileno(stderr)) != 0; }
    const char* LineEnd() const override { return "\r\n"; }
    bool TextIsUtf8() const override { return false; }
    TLiveTerminal* LiveTerminal() override { return TWinTerminal::OutputIsConsole() ? &terminal_ : nullptr; }
    // The system's calls give texts in the ANSI code page.
    std::string ToUtf8(const std::string& systemText) const override
    {
        std::wstring text = Widened(systemText, CP_ACP);
        int wide = static_cast<int>(text.size());
        int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, &utf8[0], size, nullptr, nullptr);
        return utf8;
    }

    std::string FromUtf8(const std::string& utf8) const override
    {
        std::wstring text = Widened(utf8, CP_UTF8);
        int wide = static_cast<int>(text.size());
        int size = WideCharToMultiByte(CP_ACP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
        std::string system(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, 0, text.data(), wide, &system[0], size, nullptr, nullptr);
        return system;
    }

private:
    void Out(bool written)
    {
        if (!written && outFailure_ == 0)
            outFailure_ = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    }

    DWORD outFailure_ = 0;
    TWinTerminal terminal_;
};

// The vendors' table the release ships beside the program: the IEEE
// registry's blocks with their organizations, made when it is packed.
std::vector<std::string> VendorFiles()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length == sizeof path)
        return {};
    std::string folder(path, length);
    return {folder.substr(0, folder.find_last_of('\\') + 1) + "oui.csv"};
}

} // namespace

// Output goes out as written: line ends are the program's own.
int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleCtrlHandler(OnControl, TRUE);

    TWinConsole console;
    TWinNetPingProbe ping;
    TWinPathProbe paths(SystemCalls(), Interrupted);
    TWinTcpPathProbe tcpPaths;
    TWinPortProbe ports;
    TWinDeviceProbe devices;
    TWinNameProbe names;
    TWinEchoFleetProbe fleet;
    TCliSystem system = {console, std::make_shared<TWinNetLookup>(), ping, paths, tcpPaths, ports, devices, names, VendorFiles(),
                         &fleet};
    return RunConsoleProgram(std::vector<std::string>(argv + 1, argv + argc), system);
}
