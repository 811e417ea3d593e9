// The window's side of the LAN benchmark (lan.sh): each job timed from the
// Start click to Start enabled again, on the LAN of tests/rig/lan.sh, and
// the slowest answer of the window to a message while lookups wait on a
// DNS server that never answers. Prints one "job<TAB>milliseconds" line per
// figure, for lan.sh's table.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "Unit1/Unit1.h"
#include "timing.h"

namespace {

// The sandbox's resolver asks this server from the next lookup on.
void UseDnsServer(const char* address)
{
    std::ofstream("Z:\\etc\\resolv.conf", std::ios::trunc | std::ios::binary)
        << "nameserver " << address << "\noptions timeout:2 attempts:1\n";
}

// The slowest answer to WM_NULL, asked from a second thread every 10 ms
// while job runs on this one.
double SlowestAnswer(HWND window, const std::function<void()>& job)
{
    std::atomic<bool> done{false}, exited{false};
    double slowest = 0;
    std::thread asker([&] {
        while (!done) {
            double sent = NowMs();
            DWORD_PTR result;
            SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            slowest = std::max(slowest, NowMs() - sent);
            Sleep(10);
        }
        exited = true;
    });
    job();
    done = true;
    // Answers the asker's last question while it ends.
    while (!exited) {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(1);
    }
    asker.join();
    return slowest;
}

void Click(TControl& button)
{
    SendMessageA(button.Handle(), BM_CLICK, 0, 0);
}

void Print(const char* job, double ms)
{
    std::printf("%s\t%.0f\n", job, ms);
    std::fflush(stdout);
}

} // namespace

int main()
{
    std::unique_ptr<TForm1> form = CreateForm1();
    TForm1& f = *form;
    ShowWindow(f.Window->Handle(), SW_SHOW);
    ProcessMessages();
    UseDnsServer("10.77.2.53");

    f.ScanIPPrefixEdit->SetText("10.77.2");
    Print("scanip-lan", Median(7, [&] { Click(*f.ScanIPStartButton); }));
    f.ScanPortHostEdit->SetText("10.77.3.10");
    Print("scanport-firewalled", Median(3, [&] { Click(*f.ScanPortStartButton); }));
    f.ScanPortHostEdit->SetText("10.77.4.11");
    Print("scanport-refusing", Median(7, [&] { Click(*f.ScanPortStartButton); }));

    UseDnsServer("10.77.2.54");
    f.ScanIPLastEdit->SetText("7");
    Print("scanip-silent", Median(3, [&] { Click(*f.ScanIPStartButton); }));
    f.HostToIPEdit->SetText("nas.lan.test");
    f.PingHostEdit->SetText("nas.lan.test");
    HWND window = f.Window->Handle();
    double slowest = std::max({SlowestAnswer(window, [&] { Click(*f.GetIPButton); }),
                               SlowestAnswer(window, [&] { Click(*f.PingStartButton); }),
                               SlowestAnswer(window, [&] { Click(*f.ScanIPStartButton); })});
    Print("answer-silent", slowest);
    UseDnsServer("10.77.2.53");
    return 0;
}
