// The window on a LAN as users have it (see rig/lan.sh): names from a DNS
// server 20 ms away, a firewall that drops connects, a host that refuses
// them, a DNS server that never answers. The lines are what the loopback
// tests promise; no lookup and no wait keeps the window from answering.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

#include "Unit1/Unit1.h"
#include "support/support.h"

namespace {

const char Dns[] = "10.77.2.53";
const char SilentDns[] = "10.77.2.54";

// The sandbox's resolver asks this server from the next lookup on (the
// file is the sandbox's own copy, rewritten in place).
void UseDnsServer(const char* address)
{
    std::ofstream("Z:\\etc\\resolv.conf", std::ios::trunc | std::ios::binary)
        << "nameserver " << address << "\noptions timeout:2 attempts:1\n";
}

const std::vector<std::string> LanNames = {
    "10.77.2.1     gateway.lan.test", "10.77.2.5     nas.lan.test",    "10.77.2.9     printer.lan.test",
    "10.77.2.53    dns.lan.test",     "10.77.2.60    pc-1.lan.test",   "10.77.2.61    pc-2.lan.test",
    "10.77.2.62    pc-3.lan.test",    "10.77.2.63    pc-4.lan.test",   "10.77.2.100   laptop.lan.test",
    "10.77.2.128   phone.lan.test",   "10.77.2.200   tv.lan.test",     "10.77.2.254   ap.lan.test",
};

class Lan : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseDnsServer(Dns);
        form = CreateForm1();
        ShowWindow(f().Window->Handle(), SW_SHOW);
        ProcessMessages();
    }
    void TearDown() override { UseDnsServer(Dns); }

    std::vector<std::string> ScanIP(const char* prefix, const char* first, const char* last)
    {
        f().ScanIPPrefixEdit->SetText(prefix);
        f().ScanIPFirstEdit->SetText(first);
        f().ScanIPLastEdit->SetText(last);
        Click(*f().ScanIPStartButton);
        return Lines(*f().ScanIPList);
    }
    static void ExpectAnswered(const TAnswerTimer& timer)
    {
        EXPECT_LT(timer.SlowestOwn(), 100u) << timer.slowest << " ms, an idle window " << timer.idleSlowest;
        EXPECT_EQ(0, timer.unanswered);
        EXPECT_GT(timer.answers, 0);
    }

    TForm1& f() { return *form; }
    std::unique_ptr<TForm1> form;
};

TEST_F(Lan, ScanIPListsTheNamedAddressesInOrder)
{
    TAnswerTimer timer(f().Window->Handle());
    std::vector<std::string> lines = ScanIP("10.77.2", "0", "255");
    timer.Finish();
    ExpectAnswered(timer);
    EXPECT_EQ(LanNames, lines);
    EXPECT_EQ("Current IP: 10.77.2.255", f().ScanIPCurrentLabel->GetText());
}

TEST_F(Lan, ScanPortListsTheOpenPortsOfAFirewalledAndARefusingHost)
{
    for (const char* host : {"10.77.3.10", "10.77.4.11"}) {
        SCOPED_TRACE(host);
        f().ScanPortHostEdit->SetText(host);
        TAnswerTimer timer(f().Window->Handle());
        {
            // The firewall's silent ports are given up after their 1000 ms.
            TDeadline deadline(f().Window->Handle(), 5000);
            Click(*f().ScanPortStartButton);
            ASSERT_FALSE(deadline.Passed()) << "the scan did not end within 5 s";
        }
        timer.Finish();
        ExpectAnswered(timer);
        EXPECT_EQ((std::vector<std::string>{"  22     ssh", "  80     http", "  443    https"}),
                  Lines(*f().ScanPortList));
        EXPECT_EQ("Current ports: 992-1023", f().ScanPortCurrentLabel->GetText());
    }
}

// Every lookup waits 2 s for a server that never answers; the window answers
// throughout, and Get IP and Get Host are disabled while theirs waits.
TEST_F(Lan, ASilentDnsServerNeverKeepsTheWindowFromAnswering)
{
    UseDnsServer(SilentDns);
    HWND window = f().Window->Handle();
    const struct {
        TControl* input;
        const char* text;
        TControl* button;
        TControl* output;
    } lookups[] = {
        {f().HostToIPEdit, "nas.lan.test", f().GetIPButton, f().IPResultEdit},
        {f().IPToHostEdit, "10.77.2.5", f().GetHostButton, f().HostResultEdit},
    };
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(lookup.text);
        lookup.input->SetText(lookup.text);
        lookup.output->SetText("stale");
        TAnswerTimer timer(window, nullptr, 500, lookup.button->Handle());
        Click(*lookup.button);
        timer.Finish();
        ExpectAnswered(timer);
        EXPECT_EQ(0, timer.watchedEnabled);
        EXPECT_TRUE(lookup.button->GetEnabled());
        EXPECT_EQ("", lookup.output->GetText());
    }

    f().PingHostEdit->SetText("nas.lan.test");
    f().TraceHostEdit->SetText("nas.lan.test");
    f().ScanPortHostEdit->SetText("nas.lan.test");
    for (TControl* start : {f().PingStartButton, f().TraceStartButton, f().ScanPortStartButton}) {
        TAnswerTimer timer(window, nullptr, 500, start->Handle());
        Click(*start);
        timer.Finish();
        ExpectAnswered(timer);
        EXPECT_EQ(0, timer.watchedEnabled);
    }
    EXPECT_EQ(std::vector<std::string>{"Unknow nas.lan.test"}, Lines(*f().PingList));
    EXPECT_EQ(std::vector<std::string>{"Unknow nas.lan.test"}, Lines(*f().ScanPortList));

    TAnswerTimer timer(window);
    EXPECT_TRUE(ScanIP("10.77.2", "0", "7").empty());
    timer.Finish();
    ExpectAnswered(timer);
}

// Stop is read after the address in progress; the lookups ahead of it are
// left unanswered, and the next run, with the DNS server answering again,
// lists only its own names.
TEST_F(Lan, StopDuringASilentSweepAndANewRunShowsOnlyItsOwnNames)
{
    UseDnsServer(SilentDns);
    TAnswerTimer timer(f().Window->Handle(), f().ScanIPStopButton->Handle(), 300);
    EXPECT_TRUE(ScanIP("10.77.2", "0", "255").empty());
    timer.Finish();
    ExpectAnswered(timer);
    EXPECT_LT(timer.clickHandledIn, 100u);
    EXPECT_EQ("Current IP: 10.77.2.0", f().ScanIPCurrentLabel->GetText());

    UseDnsServer(Dns);
    EXPECT_EQ((std::vector<std::string>{"10.77.2.60    pc-1.lan.test", "10.77.2.61    pc-2.lan.test"}),
              ScanIP("10.77.2", "58", "61"));
}

// lanwick.exe as a real process: its window closed while every lookup of a
// sweep waits on the silent server; the process ends without waiting for
// them, with code 0.
TEST(LanProgram, ClosingTheWindowMidSweepEndsTheProcessAtOnce)
{
    UseDnsServer(SilentDns);
    TProgram program;
    StartLanwick(program);
    HWND window = WaitForVisibleWindow("Lanwick", 10000);
    ASSERT_TRUE(window);
    HWND prefix = FindChild(window, "Edit", "127.0.0");
    ASSERT_TRUE(prefix);
    HWND page = GetParent(GetParent(prefix));
    HWND start = FindChild(page, "Button", "Start");
    HWND stop = FindChild(page, "Button", "Stop");
    ASSERT_TRUE(start && stop);
    PostMessageA(start, BM_CLICK, 0, 0);
    DWORD began = GetTickCount();
    while (!IsWindowEnabled(stop) && GetTickCount() - began < 5000)
        Sleep(10);
    ASSERT_TRUE(IsWindowEnabled(stop));
    DWORD closed = GetTickCount();
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, program.WaitForExit(5000));
    // Well within the 2 s that the lookups in flight go on waiting.
    EXPECT_LT(GetTickCount() - closed, 1500u);
    UseDnsServer(Dns);
}

} // namespace
