#include "support/support.h"
#include "support/snmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

void Click(const TControl& button)
{
    SendMessageA(button.Handle(), BM_CLICK, 0, 0);
}

void Type(const TControl& control, const std::string& text)
{
    for (char ch : text)
        SendMessageA(control.Handle(), WM_CHAR, static_cast<unsigned char>(ch), 1);
}

std::vector<std::string> Lines(const TControl& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.ListCount(); ++i)
        lines.push_back(list.ListLineText(i));
    return lines;
}

RECT RectInParent(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string WindowsPath(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    return path;
}

namespace {

// A counter of one group of the sandbox's /proc/net/snmp.
long SnmpCounter(const std::string& group, const std::string& name)
{
    std::ifstream snmp("Z:\\proc\\net\\snmp");
    return ::SnmpCounter(snmp, group, name);
}

} // namespace

long IcmpCounter(const std::string& name)
{
    return SnmpCounter("Icmp:", name);
}

long TcpCounter(const std::string& name)
{
    return SnmpCounter("Tcp:", name);
}

long IpCounter(const std::string& name)
{
    return SnmpCounter("Ip:", name);
}

bool IsSocket(SOCKET s)
{
    int type = 0;
    int length = sizeof type;
    return getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) == 0;
}

SOCKET ConnectLater(u_short port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return s;
}

size_t OpenTcpSockets()
{
    size_t count = 0;
    for (const char* table : {"Z:\\proc\\net\\tcp", "Z:\\proc\\net\\tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);  // the column titles
        while (std::getline(lines, line)) {
            // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
            std::istringstream fields(line);
            std::string field;
            for (int column = 0; column < 10 && fields >> field; ++column) {
            }
            count += field != "0";
        }
    }
    return count;
}

TProgram::~TProgram()
{
    if (!started)
        return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

long TProgram::WaitForExit(DWORD timeoutMs)
{
    if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<long>(code);
}

void StartLanwick(TProgram& program, const std::string& arguments)
{
    const char* exe = getenv("LANWICK_EXE");
    ASSERT_NE(nullptr, exe) << "LANWICK_EXE is not set";
    std::string commandLine = "\"" + WindowsPath(exe) + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    StartCommandLine(program, commandLine);
}

void StartCommandLine(TProgram& program, std::string commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &program.process))
        << GetLastError();
    program.started = true;
}

HWND WaitForVisibleWindow(const char* caption, DWORD timeoutMs)
{
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        HWND window = FindWindowA(nullptr, caption);
        if (window && IsWindowVisible(window))
            return window;
        Sleep(50);
    }
    return nullptr;
}

namespace {

struct TChildSearch {
    const char* className;
    const char* text;
    std::vector<HWND> found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<TChildSearch*>(lParam);
    char className[64] = {}, text[256] = {};
    GetClassNameA(window, className, sizeof className);
    // GetWindowText does not ask a window of another process for its text.
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    if (lstrcmpiA(className, search->className) == 0 && strcmp(text, search->text) == 0)
        search->found.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> FindChildren(HWND parent, const char* className, const char* text)
{
    TChildSearch search = {className, text, {}};
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindChild(HWND parent, const char* className, const char* text)
{
    std::vector<HWND> found = FindChildren(parent, className, text);
    return found.empty() ? nullptr : found.front();
}

bool SaveScreenshot(HWND window, const std::string& name)
{
    const char* folder = getenv("LANWICK_SHOTS");
    if (!folder)
        return false;
    RECT area;
    GetWindowRect(window, &area);
    std::vector<uint8_t> pixels = CaptureScreen(area);
    return WritePng(WindowsPath(std::string(folder) + "/" + name), area.right - area.left,
                    area.bottom - area.top, pixels);
}

namespace {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& body)
{
    PutBigEndian(out, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t offset = 0;
    do {
        size_t length = std::min<size_t>(raw.size() - offset, 65535);
        bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
        offset += length;
    } while (offset < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

} // namespace

TListener::TStarted::TStarted()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

TListener::TStarted::~TStarted()
{
    WSACleanup();
}

TListener::TListener(u_short port, int backlog) : socket_(socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(socket_, backlog) == 0;
}

TListener::~TListener()
{
    closesocket(socket_);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        auto row = rgb.begin() + static_cast<long>(y) * width * 3;
        raw.insert(raw.end(), row, row + width * 3);
    }
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", StoredZlib(raw));
    PutChunk(file, "IEND", {});

    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

std::vector<uint8_t> CaptureScreen(const RECT& area)
{
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    std::vector<uint8_t> rgb;
    const uint8_t* pixel = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < width * height; ++i, pixel += 4)
        rgb.insert(rgb.end(), {pixel[2], pixel[1], pixel[0]});
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rgb;
}

TDeadline::TDeadline(HWND window, DWORD limitMs)
    : ended_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), thread_([this, window, limitMs] {
          if (WaitForSingleObject(ended_, limitMs) != WAIT_TIMEOUT)
              return;
          passed_ = true;
          PostMessageA(window, WM_CLOSE, 0, 0);
      })
{
}

TDeadline::~TDeadline()
{
    SetEvent(ended_);
    thread_.join();
    CloseHandle(ended_);
}

TAnswerTimer::TAnswerTimer(HWND window, HWND buttonToClick, DWORD clickAfterMs, HWND watched)
    : idleThread_([this] { AnswerIdly(); })
{
    while (!idle_)
        Sleep(1);
    thread_ = std::thread([=] { Ask(window, buttonToClick, clickAfterMs, watched); });
}

void TAnswerTimer::Finish()
{
    done_ = true;
    while (!exited_) {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(1);
    }
    if (thread_.joinable())
        thread_.join();
    if (idleThread_.joinable()) {
        PostThreadMessageA(idleThreadId_, WM_QUIT, 0, 0);
        idleThread_.join();
    }
}

void TAnswerTimer::AnswerIdly()
{
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for WM_QUIT
    idleThreadId_ = GetCurrentThreadId();
    HWND window = CreateWindowExA(0, "STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    idle_ = window;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    DestroyWindow(window);
}

namespace {

// How long a window took to answer WM_NULL; false when it did not.
bool AnswerTime(HWND window, DWORD& took)
{
    DWORD sent = GetTickCount();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result))
        return false;
    took = GetTickCount() - sent;
    return true;
}

} // namespace

void TAnswerTimer::Ask(HWND window, HWND button, DWORD clickAfterMs, HWND watched)
{
    DWORD started = GetTickCount();
    bool clicked = button == nullptr;
    DWORD clickedAt = 0;
    while (!done_) {
        DWORD took = 0;
        if (AnswerTime(window, took)) {
            slowest = std::max(slowest, took);
            ++answers;
        } else {
            ++unanswered;
        }
        if (AnswerTime(idle_, took))
            idleSlowest = std::max(idleSlowest, took);
        if (!clicked && GetTickCount() - started >= clickAfterMs) {
            PostMessageA(button, BM_CLICK, 0, 0);
            clickedAt = GetTickCount();
            clicked = true;
        }
        if (clickedAt && clickHandledIn == INFINITE && !IsWindowEnabled(button))
            clickHandledIn = GetTickCount() - clickedAt;
        if (watched && watchedEnabled < 0 && GetTickCount() - started >= clickAfterMs)
            watchedEnabled = IsWindowEnabled(watched) ? 1 : 0;
        Sleep(20);
    }
    exited_ = true;
}

namespace {

HANDLE InheritedFile(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<std::string> TCliRun::Lines() const
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < Out.size();) {
        size_t end = Out.find("\r\n", at);
        lines.push_back(Out.substr(at, end - at));
        at = end == std::string::npos ? Out.size() : end + 2;
    }
    return lines;
}

TCliRun RunCli(const std::string& arguments)
{
    static int runs = 0;
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    std::string name = std::string(temp) + "cli-" + std::to_string(++runs);
    std::string out = name + ".out", err = name + ".err";
    HANDLE outFile = InheritedFile(out), errFile = InheritedFile(err);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outFile;
    startup.hStdError = errFile;
    std::string commandLine = "\"" + WindowsPath(std::getenv("LANWICK_CLI")) + "\" " + arguments;
    PROCESS_INFORMATION process = {};
    TCliRun run;
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, 120000);
        GetExitCodeProcess(process.hProcess, &run.Status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(outFile);
    CloseHandle(errFile);
    run.Out = FileText(out);
    run.Err = FileText(err);
    return run;
}
