// The Scan Port tab against listeners of this test on loopback, with the
// sandbox's own services database (see services).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <commctrl.h>

#include <thread>

#include "Unit1/Unit1.h"
#include "probes/win32/portprobe.h"
#include "scanport/scanport.h"
#include "support/support.h"

namespace {

// Wine finds the names of ports whose low byte is 128 or more only when the
// port is asked for sign-extended; each port is named either way.
TEST(PortProbe, NamesEveryServiceOfTheDatabase)
{
    TWinPortProbe probe;
    probe.Open();
    const struct {
        int port;
        const char* name;
    } cases[] = {{7, "echo"}, {80, "http"}, {135, "epmap"}, {1023, "lanwick"}, {1022, ""}, {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(c.name, probe.ServiceName(c.port)) << c.port;
    probe.Close();
}

// The socket of a failed connect connects again for the next port: each
// port ends as its own answer says, whatever the port before it answered,
// and a spare of the other address family is no answer for ::1.
TEST(PortProbe, EachPortEndsWithItsOwnAnswerOneAfterAnother)
{
    TListener http(80);
    TListener epmap(135);
    ASSERT_TRUE(http.Listening() && epmap.Listening());
    TWinPortProbe probe;
    probe.Open();
    TNetAddress v4 = TNetAddress::V4({127, 0, 0, 1});
    TNetAddress v6;
    ASSERT_TRUE(ParseAddressLiteral("::1", v6));
    const struct {
        const TNetAddress& address;
        int port;
        TConnectEnd end;
    } cases[] = {{v4, 79, TConnectEnd::Closed},  {v4, 80, TConnectEnd::Open},   {v4, 81, TConnectEnd::Closed},
                 {v4, 82, TConnectEnd::Closed},  {v4, 135, TConnectEnd::Open},  {v4, 136, TConnectEnd::Closed},
                 {v4, 137, TConnectEnd::Closed}, {v6, 80, TConnectEnd::Closed}, {v4, 80, TConnectEnd::Open}};
    for (const auto& c : cases) {
        TConnectEnd endedAtOnce = TConnectEnd::Open;
        const uint64_t tag = 70000 + static_cast<uint64_t>(c.port);
        ASSERT_TRUE(probe.Connect(c.address, c.port, tag, endedAtOnce)) << c.port;
        std::vector<TConnectResult> ended;
        for (int look = 0; look < 20 && ended.empty(); ++look)
            ended = probe.Await(100);
        ASSERT_EQ(1u, ended.size()) << c.port;
        EXPECT_EQ(c.port, ended[0].Port);
        EXPECT_EQ(tag, ended[0].Tag);
        EXPECT_EQ(c.end, ended[0].End) << AddressText(c.address) << " " << c.port;
    }
    probe.Close();
}

class ScanPortTab : public ::testing::Test {
protected:
    void SetUp() override { form = CreateForm1(); }

    std::vector<std::string> Scan(const char* host, const char* timeout)
    {
        f().ScanPortHostEdit->SetText(host);
        f().ScanPortTimeoutEdit->SetText(timeout);
        Click(*f().ScanPortStartButton);
        return Lines(*f().ScanPortList);
    }
    int Progress() { return static_cast<int>(SendMessageA(f().ScanPortProgress->Handle(), PBM_GETPOS, 0, 0)); }
    static long ConnectsMade() { return TcpCounter("ActiveOpens"); }

    TForm1& f() { return *form; }
    std::unique_ptr<TForm1> form;
};

TEST_F(ScanPortTab, ListsOpenPortsInOrderWithTheirServices)
{
    TListener listeners[] = {TListener(1023), TListener(7), TListener(1022), TListener(135), TListener(80)};
    for (const TListener& listener : listeners)
        ASSERT_TRUE(listener.Listening());
    long connectsBefore = ConnectsMade();
    std::vector<std::string> lines = Scan(" \t127.0.0.1 ", "1000");
    EXPECT_EQ((std::vector<std::string>{"  7      echo", "  80     http", "  135    epmap", "  1022", "  1023   lanwick"}),
              lines);
    EXPECT_EQ("Current ports: 992-1023", f().ScanPortCurrentLabel->GetText());
    EXPECT_EQ(31, Progress());
    // Every port from 0 to 1023 got its connect.
    EXPECT_EQ(connectsBefore + 1024, ConnectsMade());
    EXPECT_EQ(4, SendMessageA(f().ScanPortList->Handle(), LB_GETCURSEL, 0, 0));
    EXPECT_TRUE(f().ScanPortStartButton->GetEnabled());
    EXPECT_FALSE(f().ScanPortStopButton->GetEnabled());
    EXPECT_TRUE(f().ScanPortHostEdit->GetEnabled());
    EXPECT_TRUE(f().ScanPortTimeoutEdit->GetEnabled());
}

// Port 81 listens with an accept queue of one, which a connection of the
// test fills; the scan's SYN to it is dropped and retried about a second
// later, long after port 80 of the same batch has answered. The queue is
// drained meanwhile, so the retry completes within the timeout.
TEST_F(ScanPortTab, APortThatAnswersLaterWithinTheTimeoutIsListed)
{
    TListener early(80);
    TListener late(81, 0);
    ASSERT_TRUE(early.Listening() && late.Listening());
    SOCKET filler = ConnectLater(81);
    Sleep(100);
    u_long nonBlocking = 1;
    ioctlsocket(late.Socket(), FIONBIO, &nonBlocking);
    std::thread drain([&late] {
        Sleep(400);
        for (int i = 0; i < 40; ++i) {
            SOCKET accepted = accept(late.Socket(), nullptr, nullptr);
            if (accepted != INVALID_SOCKET)
                closesocket(accepted);
            Sleep(50);
        }
    });
    DWORD started = GetTickCount();
    std::vector<std::string> lines = Scan("127.0.0.1", "3000");
    DWORD took = GetTickCount() - started;
    drain.join();
    closesocket(filler);
    EXPECT_EQ((std::vector<std::string>{"  80     http", "  81"}), lines);
    // Port 81 came late: the batch waited for it (but not for the whole 3 s).
    EXPECT_GE(took, 500u);
}

// The connects of later batches that are under way when the run stops are
// closed with it.
TEST_F(ScanPortTab, StopEndsTheScanAfterTheCurrentBatch)
{
    TListener listener(7);
    size_t sockets = OpenTcpSockets();
    PostMessageA(f().ScanPortStopButton->Handle(), BM_CLICK, 0, 0);
    long connectsBefore = ConnectsMade();
    std::vector<std::string> lines = Scan("127.0.0.1", "1000");
    EXPECT_EQ(std::vector<std::string>{"  7      echo"}, lines);
    EXPECT_EQ("Current ports: 0-31", f().ScanPortCurrentLabel->GetText());
    EXPECT_EQ(0, Progress());
    // The first batch, port 0 included, and no more than were in flight.
    EXPECT_GE(ConnectsMade(), connectsBefore + 32);
    EXPECT_LT(ConnectsMade(), connectsBefore + 1024);
    EXPECT_LE(OpenTcpSockets(), sockets);
    EXPECT_TRUE(f().ScanPortStartButton->GetEnabled());
}

// A mistyped name must not read as a host with every port closed.
TEST_F(ScanPortTab, UnresolvableHostIsSaidToBeUnknownAndNothingIsConnected)
{
    TListener listener(80);
    f().ScanPortList->ListAdd("old line");
    long connectsBefore = ConnectsMade();
    DWORD started = GetTickCount();
    std::vector<std::string> lines = Scan(" nosuch.lanwick.test", "1000");
    EXPECT_LT(GetTickCount() - started, 500u);
    EXPECT_EQ(std::vector<std::string>{"Unknow  nosuch.lanwick.test"}, lines);
    EXPECT_EQ(connectsBefore, ConnectsMade());
    EXPECT_EQ("Current ports:", f().ScanPortCurrentLabel->GetText());
    EXPECT_TRUE(f().ScanPortStartButton->GetEnabled());
    EXPECT_FALSE(f().ScanPortStopButton->GetEnabled());
    EXPECT_TRUE(f().ScanPortHostEdit->GetEnabled());
}

// The sandbox has no route to 10.99.0.0: every connect fails at once, and
// the whole scan takes less than one wait for a connect.
TEST_F(ScanPortTab, ConnectsThatFailAtOnceAreNotWaitedFor)
{
    DWORD started = GetTickCount();
    std::vector<std::string> lines = Scan("10.99.99.99", "10000");
    EXPECT_LT(GetTickCount() - started, 10000u);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ("Current ports: 992-1023", f().ScanPortCurrentLabel->GetText());
}

TEST_F(ScanPortTab, ClosingTheWindowEndsTheScanAtOnceAndClosesItsConnects)
{
    long connectsBefore = ConnectsMade();
    size_t sockets = OpenTcpSockets();
    ShowWindow(f().Window->Handle(), SW_SHOW);
    PostMessageA(f().Window->Handle(), WM_CLOSE, 0, 0);
    Scan("127.0.0.1", "1000");
    EXPECT_TRUE(AppTerminated());
    EXPECT_LT(ConnectsMade(), connectsBefore + 1024);
    EXPECT_LE(OpenTcpSockets(), sockets);
}

TEST_F(ScanPortTab, RunsLeaveNoSocketOrHandleBehind)
{
    TListener listener(80);
    Scan("127.0.0.1", "200");
    size_t sockets = OpenTcpSockets();
    DWORD handles = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handles));
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(std::vector<std::string>{"  80     http"}, Scan("127.0.0.1", "200"));
    DWORD handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    EXPECT_LE(OpenTcpSockets(), sockets);
    EXPECT_EQ(handles, handlesAfter);
}

} // namespace
