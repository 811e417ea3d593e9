// lanwick-cli.exe under Wine, started as a real process in the test's own
// network namespaces (see topology.sh): for the same runs, its default
// output is the tab's list, line for line.
#include <gtest/gtest.h>

#include <algorithm>

#include <winsock2.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Unit1/Unit1.h"
#include "support/support.h"

namespace {

// A line with the columns that measure time (the ping's RTT, the trace's
// Time) blanked: they differ from run to run.
std::vector<std::string> Untimed(std::vector<std::string> lines, size_t from, size_t to)
{
    for (std::string& line : lines)
        if (line.size() >= to)
            line.replace(from, to - from, to - from, '*');
    return lines;
}

class ConsoleBesideTab : public ::testing::Test {
protected:
    void SetUp() override { form = CreateForm1(); }

    std::vector<std::string> Tab(TControl& start, TControl& list)
    {
        Click(start);
        return Lines(list);
    }

    std::unique_ptr<TForm1> form;
};

// The lines before the blank line that comes before a summary.
std::vector<std::string> BeforeSummary(std::vector<std::string> lines)
{
    lines.erase(std::find(lines.begin(), lines.end(), ""), lines.end());
    return lines;
}

TEST_F(ConsoleBesideTab, PingPrintsThePingTabsLinesAndASummary)
{
    TForm1& f = *form;
    const struct {
        const char *host, *packets, *timeout;
        int status;
        const char* summary;
    } cases[] = {{"10.78.4.2", "2", "300", 1, "Packets: sent 2, received 0, lost 2 (100% loss)"},
                 {"127.0.0.1", "3", "1000", 0, "Packets: sent 3, received 3, lost 0 (0% loss)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        TCliRun run = RunCli(std::string("ping ") + c.host + " -n " + c.packets + " -w " + c.timeout);
        f.PingHostEdit->SetText(c.host);
        f.PingPacketsEdit->SetText(c.packets);
        f.PingTimeoutEdit->SetText(c.timeout);
        EXPECT_EQ(Untimed(Tab(*f.PingStartButton, *f.PingList), 26, 33), Untimed(BeforeSummary(run.Lines()), 26, 33));
        std::vector<std::string> lines = run.Lines();
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), c.summary));
        EXPECT_EQ(static_cast<DWORD>(c.status), run.Status);
        EXPECT_EQ("", run.Err);
    }
    TCliRun run = RunCli("ping nosuch.lanwick.test");
    EXPECT_EQ(2u, run.Status);
    EXPECT_EQ("", run.Out);
    EXPECT_EQ("lanwick-cli: ping: nosuch.lanwick.test: unknown host\r\n", run.Err);
}

TEST_F(ConsoleBesideTab, TracePrintsTheTraceTabsLines)
{
    TForm1& f = *form;
    for (const char* host : {"10.78.3.2", "10.78.4.2", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        TCliRun run = RunCli(std::string("trace ") + host + " -w 300");
        f.TraceHostEdit->SetText(host);
        f.TraceTimeoutEdit->SetText("300");
        EXPECT_EQ(Untimed(Tab(*f.TraceStartButton, *f.TraceList), 17, 25), Untimed(run.Lines(), 17, 25));
    }
}

// Through a gateway that redirects each request to a router of its own
// segment (and forwards it all the same), the ICMP service and the trace
// take the echo reply as the answer: a redirect is advice. Each run has a
// target of its own, reached from an address of its own, so that each has
// the gateway's allowance of redirects.
TEST_F(ConsoleBesideTab, ARedirectingGatewayAnswersNothing)
{
    TForm1& f = *form;
    TCliRun run = RunCli("ping 10.97.1.2 -n 4 -i 200 -w 1000");
    std::vector<std::string> lines = run.Lines();
    ASSERT_EQ(8u, lines.size()) << run.Out;
    for (size_t line = 1; line <= 4; ++line)
        EXPECT_EQ("OK", lines[line].substr(33)) << lines[line];
    EXPECT_EQ(0u, run.Status);

    f.PingHostEdit->SetText("10.97.1.3");
    f.PingPacketsEdit->SetText("4");
    f.PingTimeoutEdit->SetText("1000");
    lines = Tab(*f.PingStartButton, *f.PingList);
    ASSERT_EQ(5u, lines.size());
    for (size_t line = 1; line <= 4; ++line)
        EXPECT_EQ("OK", lines[line].substr(33)) << lines[line];

    run = RunCli("trace 10.97.1.4 -w 1000");
    EXPECT_EQ((std::vector<std::string>{"IP               ****    TTL   Status", "10.97.0.2        ****    64    OK",
                                        "10.97.0.3        ****    64    OK", "10.97.1.4        ****    63    OK"}),
              Untimed(run.Lines(), 17, 21));
    EXPECT_EQ(0u, run.Status);
}

TEST_F(ConsoleBesideTab, TheScansAndLookupsPrintTheTabsLines)
{
    TForm1& f = *form;
    TListener listeners[] = {TListener(7), TListener(80), TListener(135), TListener(1022), TListener(1023)};
    TCliRun run = RunCli("scanport 127.0.0.1");
    EXPECT_EQ(Tab(*f.ScanPortStartButton, *f.ScanPortList), run.Lines());
    EXPECT_EQ(5u, run.Lines().size());
    EXPECT_EQ(0u, run.Status);

    run = RunCli("scanip 127.0.0 0 255");
    EXPECT_EQ(Tab(*f.ScanIPStartButton, *f.ScanIPList), run.Lines());
    EXPECT_EQ(3u, run.Lines().size());

    f.HostToIPEdit->SetText("ten.lanwick.test");
    Click(*f.GetIPButton);
    EXPECT_EQ(std::vector<std::string>{f.IPResultEdit->GetText()}, RunCli("host ten.lanwick.test").Lines());
    f.IPToHostEdit->SetText("127.0.0.200");
    Click(*f.GetHostButton);
    EXPECT_EQ(std::vector<std::string>{f.HostResultEdit->GetText()}, RunCli("host 127.0.0.200").Lines());
}

// The text of a console's screen buffer, rows joined.
std::wstring ConsoleScreen()
{
    HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(screen, &info);
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwCursorPosition.Y + 1);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, &text[0], cells, {0, 0}, &read);
    CloseHandle(screen);
    text.resize(read);
    return text;
}

// lanwick-cli.exe on a console of its own, which shows bytes in its OEM code
// page: what it writes shows character for character.
TEST(ConsoleWindow, WhatTheProgramWritesShowsAsItIs)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    SetConsoleOutputCP(437);
    std::string commandLine = "\"" + WindowsPath(std::getenv("LANWICK_CLI")) + "\" ping caf\xe9.lanwick.test";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    WaitForSingleObject(process.hProcess, 30000);
    commandLine = "\"" + WindowsPath(std::getenv("LANWICK_CLI")) + "\" --json host LocalHost";
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    WaitForSingleObject(process.hProcess, 30000);
    std::wstring screen = ConsoleScreen();
    FreeConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    EXPECT_NE(std::wstring::npos, screen.find(L"lanwick-cli: ping: caf\u00e9.lanwick.test: unknown host"));
    EXPECT_NE(std::wstring::npos, screen.find(L"\"address\": \"127.0.0.1\""));
}

// A document larger than a console takes in one write reaches it whole.
TEST(ConsoleWindow, ALargeJsonDocumentShowsWhole)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(SetConsoleScreenBufferSize(screen, {100, 3000}));
    CloseHandle(screen);
    std::string commandLine =
        "\"" + WindowsPath(std::getenv("LANWICK_CLI")) + "\" --json ping 127.0.0.1 -n 256 -l 0 -w 1000";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    WaitForSingleObject(process.hProcess, 30000);
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::wstring text = ConsoleScreen();
    FreeConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    EXPECT_EQ(0u, status);
    size_t results = 0;
    for (size_t at = text.find(L"\"status_code\""); at != std::wstring::npos; at = text.find(L"\"status_code\"", at + 1))
        ++results;
    EXPECT_EQ(256u, results);
    EXPECT_NE(std::wstring::npos, text.find(L"\"stopped\": false"));
}

TEST_F(ConsoleBesideTab, JsonAndExitStatusesUnderWindows)
{
    TCliRun run = RunCli("--json trace 10.78.3.2 -w 1000");
    EXPECT_EQ(0u, run.Status);
    nlohmann::json document = nlohmann::json::parse(run.Out);
    ASSERT_EQ(3u, document["results"].size());
    EXPECT_EQ("10.78.2.2", document["results"][1]["address"]);
    EXPECT_EQ(63, document["results"][1]["ttl"]);

    run = RunCli("ping -n x 127.0.0.1");
    EXPECT_EQ(2u, run.Status);
    EXPECT_EQ("", run.Out);
    EXPECT_EQ("lanwick-cli: ping: -n must be a whole number from 1 to 256, not 'x'; see lanwick-cli ping --help\r\n",
              run.Err);
}

} // namespace
