// lanwick-cli natively, started as a real process in the test's own network
// namespaces (see topology.sh): routes, pings and scans over real sockets,
// as root (raw sockets) and as an unprivileged user (ICMP datagram sockets),
// Ctrl+C and the progress line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "support/process.h"

namespace {

const char SilentHost[] = "10.78.1.9";

// A hop line without its Time column, which varies.
std::string Hop(const std::string& line)
{
    return line.substr(0, 17) + "|" + line.substr(25);
}

const struct {
    const char* host;
    const char* timeout;
    std::vector<const char*> hops;
    int status;
} Routes[] = {
    {"10.78.3.2", "1000", {"10.78.1.2        |64    OK", "10.78.2.2        |63    OK", "10.78.3.2        |62    OK"}, 0},
    {"10.78.9.9", "1000", {"10.78.1.2        |64    OK", "10.78.5.2        |63    UNREACHABLE"}, 1},
    {"10.78.4.2", "300", {"10.78.1.2        |64    OK", "10.78.2.2        |63    OK", "0.0.0.0          |0     TIMEOUT"}, 1},
    {"127.0.0.1", "1000", {"127.0.0.1        |64    OK"}, 0},
};

void ExpectRoutes(const TProcessOptions& options)
{
    for (const auto& route : Routes) {
        SCOPED_TRACE(route.host);
        TProcessRun run = RunCli({"trace", route.host, "-w", route.timeout}, options);
        EXPECT_EQ(route.status, run.Status);
        EXPECT_EQ("", run.Err);
        std::vector<std::string> lines = SplitLines(run.Out);
        ASSERT_EQ(route.hops.size() + 1, lines.size());
        EXPECT_EQ("IP               Time    TTL   Status", lines[0]);
        for (size_t hop = 0; hop < route.hops.size(); ++hop)
            EXPECT_EQ(route.hops[hop], Hop(lines[hop + 1]));
    }
}

TEST(ConsoleTrace, AsRootOverARawSocket)
{
    ExpectRoutes({});
}

TEST(ConsoleTrace, AsAnUnprivilegedUserOverAnIcmpDatagramSocket)
{
    AllowUnprivilegedPing();
    TProcessOptions unprivileged;
    unprivileged.Unprivileged = true;
    ExpectRoutes(unprivileged);
}

TEST(ConsolePing, AnswersTimeoutsAndErrorsAsTheTabShowsThem)
{
    AllowUnprivilegedPing();
    for (bool unprivileged : {false, true}) {
        SCOPED_TRACE(unprivileged);
        TProcessOptions options;
        options.Unprivileged = unprivileged;
        TProcessRun run = RunCli({"ping", "127.0.0.1", "-n", "3", "-l", "100"}, options);
        EXPECT_EQ(0, run.Status);
        std::vector<std::string> lines = SplitLines(run.Out);
        ASSERT_EQ(4u, lines.size());
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ("127.0.0.1         100     ", lines[i].substr(0, 26));
            EXPECT_EQ("OK", lines[i].substr(33));
        }
        run = RunCli({"ping", "10.78.4.2", "-n", "2", "-w", "300"}, options);
        EXPECT_EQ(1, run.Status);
        EXPECT_EQ("IP                Bytes   RTT    Satus\n"
                  "10.78.4.2         0       0      TIMEOUT\n"
                  "10.78.4.2         0       0      TIMEOUT\n",
                  run.Out);
    }
    TProcessRun run = RunCli({"ping", "10.78.9.9", "-n", "1", "-w", "1000"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("10.78.9.9         0       0      ERROR (11003)", SplitLines(run.Out).back());
    run = RunCli({"ping", "nosuch.lanwick.test"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("Unknow nosuch.lanwick.test\n", run.Out);
}

TEST(ConsoleInterrupt, CtrlCEndsTheRunAfterTheRequestInFlightAndPrintsWhatWasFound)
{
    TProcessOptions options;
    options.InterruptAfterMs = 300;
    TProcessRun run = RunCli({"ping", SilentHost, "-n", "256", "-w", "1000"}, options);
    EXPECT_EQ(130, run.Status);
    EXPECT_EQ("IP                Bytes   RTT    Satus\n10.78.1.9         0       0      TIMEOUT\n", run.Out);

    run = RunCli({"--json", "ping", SilentHost, "-n", "256", "-w", "1000"}, options);
    EXPECT_EQ(130, run.Status);
    nlohmann::json document = nlohmann::json::parse(run.Out);
    EXPECT_TRUE(document["stopped"]);
    EXPECT_EQ(1u, document["results"].size());
    EXPECT_EQ(256, document["parameters"]["packets"]);
}

TEST(ConsoleProgress, ALongScanShowsItsProgressOnATerminalAndTakesItAway)
{
    TProcessOptions terminal;
    terminal.ErrOnTerminal = true;
    TProcessRun run = RunCli({"scanport", SilentHost, "-p", "0-99", "-w", "900"}, terminal);
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("", run.Out);
    EXPECT_NE(std::string::npos, run.Err.find("\rscanport: 0 of 100 ports tested")) << run.Err;
    ASSERT_FALSE(run.Err.empty());
    EXPECT_EQ('\r', run.Err.back());
    EXPECT_EQ(std::string::npos, run.Err.substr(run.Err.rfind('\r', run.Err.size() - 2)).find_first_not_of("\r "));

    run = RunCli({"-q", "scanport", SilentHost, "-p", "0-99", "-w", "900"}, terminal);
    EXPECT_EQ("", run.Err);
}

// A listening socket on 127.0.0.1.
class TListener {
public:
    explicit TListener(uint16_t port, int backlog = SOMAXCONN) : socket_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening_ = bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(socket_, backlog) == 0;
    }
    ~TListener() { close(socket_); }
    bool Listening() const { return listening_; }
    int Socket() const { return socket_; }

private:
    int socket_;
    bool listening_;
};

TEST(ConsoleScanPort, ListsTheOpenPortsInOrderWithTheirServices)
{
    TListener listeners[] = {TListener(1023), TListener(7), TListener(1022), TListener(135), TListener(80),
                             TListener(40000)};
    for (const TListener& listener : listeners)
        ASSERT_TRUE(listener.Listening());
    TProcessRun run = RunCli({"scanport", " 127.0.0.1\t"});
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ("  7      echo\n  80     http\n  135    epmap\n  1022\n  1023   lanwick\n", run.Out);
    run = RunCli({"--csv", "scanport", "127.0.0.1", "-p", "1000-65535"});
    EXPECT_EQ("port,service\r\n1022,\r\n1023,lanwick\r\n40000,\r\n", run.Out);
    run = RunCli({"scanport", "nosuch.lanwick.test"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("Unknow nosuch.lanwick.test\n", run.Out);
}

// Port 81 listens with an accept queue that a connection of the test fills;
// the scan's SYN to it is dropped and retried a second later, long after
// port 80 has answered, and the queue is drained meanwhile.
TEST(ConsoleScanPort, APortThatAnswersLaterWithinTheTimeoutIsListed)
{
    TListener early(80);
    TListener late(81, 0);
    ASSERT_TRUE(early.Listening() && late.Listening());
    int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(81);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    usleep(100000);
    fcntl(late.Socket(), F_SETFL, O_NONBLOCK);
    std::thread drain([&late] {
        usleep(400000);
        for (int i = 0; i < 40; ++i) {
            int accepted = accept(late.Socket(), nullptr, nullptr);
            if (accepted >= 0)
                close(accepted);
            usleep(50000);
        }
    });
    TProcessRun run = RunCli({"scanport", "127.0.0.1", "-p", "80-81", "-w", "3000"});
    drain.join();
    close(filler);
    EXPECT_EQ("  80     http\n  81\n", run.Out);
}

TEST(ConsoleLookups, ScanIPAndHostAskTheSandboxsHostsFile)
{
    TProcessRun run = RunCli({"scanip", "127.0.0", "0", "255"});
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ("127.0.0.1     localhost\n127.0.0.10    ten.lanwick.test\n127.0.0.200   twohundred.lanwick.test\n",
              run.Out);
    run = RunCli({"host", "ten.lanwick.test"});
    EXPECT_EQ("127.0.0.10\n", run.Out);
    run = RunCli({"host", "127.0.0.200"});
    EXPECT_EQ("twohundred.lanwick.test\n", run.Out);
    run = RunCli({"--json", "host", "nosuch.lanwick.test"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ(nlohmann::json::array({"host: nosuch.lanwick.test has no address"}),
              nlohmann::json::parse(run.Out)["messages"]);
}

} // namespace
