// Helpers shared by the tests: driving controls with real messages, paths
// for Wine, and a PNG writer for screenshots.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "controls/controls.h"

// Clicks a button as the user would: the button's own BM_CLICK.
void Click(const TControl& button);

// Types a text into a control character by character with WM_CHAR.
void Type(const TControl& control, const std::string& text);

// The list's lines, in order.
std::vector<std::string> Lines(const TControl& list);

// A control's rectangle relative to its parent window's client area.
RECT RectInParent(HWND window);

// "Z:\..." for a path of the Linux side, as Wine maps the root.
std::string WindowsPath(const std::string& unixPath);

// lanwick.exe started as a real process with the given arguments.
struct TProgram {
    PROCESS_INFORMATION process = {};
    bool started = false;
    ~TProgram();
    // Waits for the process to end; its exit code, or -1 when it did not end in time.
    long WaitForExit(DWORD timeoutMs);
};
void StartLanwick(TProgram& program, const std::string& arguments = "");
// A program started from a whole command line, as Windows starts a Run value.
void StartCommandLine(TProgram& program, std::string commandLine);

// lanwick-cli.exe (LANWICK_CLI) run with these arguments to its end (a
// minute at most), its standard output and error written to files.
struct TCliRun {
    std::string Out, Err;
    DWORD Status = 0;
    // The output's lines, without their CR LF.
    std::vector<std::string> Lines() const;
};
TCliRun RunCli(const std::string& arguments);

// The program's visible top-level window with that caption, waited for.
HWND WaitForVisibleWindow(const char* caption, DWORD timeoutMs);

// The descendants, in z-order depth first, of that class and text.
std::vector<HWND> FindChildren(HWND parent, const char* className, const char* text);
// The first of them, or null.
HWND FindChild(HWND parent, const char* className, const char* text);

// Saves a window's pixels as LANWICK_SHOTS/NAME; false when nothing was saved.
bool SaveScreenshot(HWND window, const std::string& name);

// A counter of the sandbox's ICMP statistics, such as "OutEchos", read from
// the kernel's /proc/net/snmp through Wine's Z: drive; -1 when not found.
long IcmpCounter(const std::string& name);
// The same for the TCP statistics, such as "ActiveOpens".
long TcpCounter(const std::string& name);
// The same for the IP statistics, such as "ReasmOKs".
long IpCounter(const std::string& name);

// The TCP sockets open in the sandbox (listeners, connects in flight,
// connections), from the kernel's tables; one that only waits out its
// TIME_WAIT is none. The threads of the system's pool hold descriptors of
// their own, so counting descriptors would not tell.
size_t OpenTcpSockets();

// Whether s is a socket still open.
bool IsSocket(SOCKET s);

// A non-blocking connect to a loopback port, left in flight.
SOCKET ConnectLater(u_short port);

// A socket listening on 127.0.0.1 for as long as the object lives, with the
// socket library started for it.
class TListener {
public:
    explicit TListener(u_short port, int backlog = SOMAXCONN);
    ~TListener();
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;
    bool Listening() const { return listening_; }
    SOCKET Socket() const { return socket_; }

private:
    struct TStarted {
        TStarted();
        ~TStarted();
    } started_;
    SOCKET socket_;
    bool listening_;
};

// Closes the window when a run that promised to end is still going limitMs
// after the object was made, so that a hang ends the run at once (a closed
// window stops every tool) and fails the test instead of waiting it out.
class TDeadline {
public:
    TDeadline(HWND window, DWORD limitMs);
    ~TDeadline();
    TDeadline(const TDeadline&) = delete;
    TDeadline& operator=(const TDeadline&) = delete;
    bool Passed() const { return passed_; }

private:
    HANDLE ended_;
    std::atomic<bool> passed_{false};
    std::thread thread_;
};

// From a second thread, asks a window for WM_NULL every 20 ms or so while
// the test's thread runs a tool, and beside it a window whose own thread
// does nothing but answer: the machine's share of an answer's time (a busy
// machine keeps any thread waiting now and then). After a while it clicks a
// button once and notes whether a watched control is enabled. Finish()
// waits for the threads to end, answering the last question.
class TAnswerTimer {
public:
    TAnswerTimer(HWND window, HWND buttonToClick = nullptr, DWORD clickAfterMs = 0, HWND watched = nullptr);
    ~TAnswerTimer() { Finish(); }
    TAnswerTimer(const TAnswerTimer&) = delete;
    TAnswerTimer& operator=(const TAnswerTimer&) = delete;
    void Finish();
    // The slowest answer, less the idle window's slowest: the window's own.
    DWORD SlowestOwn() const { return slowest > idleSlowest ? slowest - idleSlowest : 0; }

    DWORD slowest = 0;
    DWORD idleSlowest = 0;
    int answers = 0;
    int unanswered = 0;
    // How long the button took to go disabled after its click.
    DWORD clickHandledIn = INFINITE;
    // Whether the watched control was enabled at the click's time; -1 when
    // that time never came.
    int watchedEnabled = -1;

private:
    void Ask(HWND window, HWND button, DWORD clickAfterMs, HWND watched);
    void AnswerIdly();

    std::atomic<bool> done_{false};
    std::atomic<bool> exited_{false};
    std::atomic<HWND> idle_{nullptr};
    std::atomic<DWORD> idleThreadId_{0};
    std::thread idleThread_;
    std::thread thread_;
};

// Writes 24-bit RGB pixels, rows top to bottom, as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

// The pixels of a screen rectangle, rows top to bottom, 3 bytes each.
std::vector<uint8_t> CaptureScreen(const RECT& area);
