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

#include <atomic>
#include <chrono>
#include <thread>

#include "core/icmp.h"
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

TEST(ConsolePing, AnswersTimeoutsAndErrorsAsTheTabShowsThemAndASummary)
{
    AllowUnprivilegedPing();
    for (bool unprivileged : {false, true}) {
        SCOPED_TRACE(unprivileged);
        TProcessOptions options;
        options.Unprivileged = unprivileged;
        TProcessRun run = RunCli({"ping", "127.0.0.1", "-n", "3", "-l", "100"}, options);
        EXPECT_EQ(0, run.Status);
        std::vector<std::string> lines = SplitLines(run.Out);
        ASSERT_EQ(7u, lines.size());
        for (size_t i = 1; i < 4; ++i) {
            EXPECT_EQ("127.0.0.1         100     ", lines[i].substr(0, 26));
            EXPECT_EQ("OK", lines[i].substr(33));
        }
        EXPECT_EQ("Packets: sent 3, received 3, lost 0 (0% loss)", lines[5]);
        EXPECT_EQ(0u, lines[6].rfind("Round trip: min ", 0));
        run = RunCli({"ping", "10.78.4.2", "-n", "2", "-w", "300"}, options);
        EXPECT_EQ(1, run.Status);
        EXPECT_EQ("IP                Bytes   RTT    Satus\n"
                  "10.78.4.2         0       0      TIMEOUT\n"
                  "10.78.4.2         0       0      TIMEOUT\n"
                  "\n"
                  "Packets: sent 2, received 0, lost 2 (100% loss)\n",
                  run.Out);
    }
    TProcessRun run = RunCli({"--csv", "ping", "10.78.9.9", "-n", "1", "-w", "1000"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("10.78.9.9,0,0,ERROR,11003,host unreachable\r", SplitLines(run.Out).back());
    // The router's answer to a connect: no route, not a closed port. The
    // SYN is sent again after a second should the router's limit on such
    // answers have taken the first.
    run = RunCli({"scanport", "10.78.9.9", "-p", "80", "-w", "5000"});
    EXPECT_EQ(2, run.Status);
    EXPECT_EQ("", run.Out);
    EXPECT_EQ("lanwick-cli: scanport: 10.78.9.9: no route to the host\n", run.Err);
}

// Another pinger of the same target, beside ours, with the same sequence
// numbers: a raw socket reads every echo reply that comes to this host,
// and only those with our identifier answer us. The target answers the
// other pinger (from 10.78.10.3) and drops our requests.
class TOtherPinger {
public:
    TOtherPinger() : socket_(socket(AF_INET, SOCK_RAW, IPPROTO_ICMP))
    {
        sockaddr_in from = {};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, "10.78.10.3", &from.sin_addr);
        if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
            ADD_FAILURE() << "no raw ICMP socket from 10.78.10.3";
        thread_ = std::thread([this] { Ping(); });
    }
    ~TOtherPinger()
    {
        stop_ = true;
        thread_.join();
        close(socket_);
    }
    int Answers() const { return answers_; }

private:
    // Sequences 0 to 3, each every 10 ms, and the answers counted.
    void Ping()
    {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        inet_pton(AF_INET, "10.78.10.2", &to.sin_addr);
        while (!stop_) {
            for (uint16_t sequence = 0; sequence < 4; ++sequence) {
                std::vector<uint8_t> request = EchoRequest(TFamily::V4, Identifier, sequence, 8, 0);
                sendto(socket_, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            uint8_t datagram[1500];
            ssize_t got;
            TIcmpFields fields;
            while ((got = recv(socket_, datagram, sizeof datagram, MSG_DONTWAIT)) > 0)
                if (ReadIcmp4Datagram(datagram, static_cast<size_t>(got), fields) && fields.Type == IcmpType::EchoReply &&
                    fields.Identifier == Identifier)
                    ++answers_;
        }
    }

    static constexpr uint16_t Identifier = 0x4c57;
    int socket_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answers_{0};
    std::thread thread_;
};

TEST(ConsolePing, AnotherPingersRepliesAreNotOurs)
{
    TOtherPinger other;
    TProcessRun run = RunCli({"ping", "10.78.10.2", "-n", "3", "-w", "300"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("Packets: sent 3, received 0, lost 3 (100% loss)", SplitLines(run.Out).back());
    EXPECT_GT(other.Answers(), 0) << "the target answered nobody";
}

// What went wrong is said at once on the error stream, with status 2: a name
// that does not exist, no permission for ICMP, no route to the target,
// output that cannot be written.
TEST(ConsoleErrors, EachIsSaidAtOnceWithStatus2)
{
    for (const char* command : {"ping", "trace", "scanport", "host"}) {
        TProcessRun run = RunCli({command, "nosuch.lanwick.test"});
        EXPECT_EQ(2, run.Status) << command;
        EXPECT_EQ("", run.Out) << command;
        EXPECT_EQ(std::string("lanwick-cli: ") + command + ": nosuch.lanwick.test: unknown host\n", run.Err);
    }

    DenyUnprivilegedPing();
    TProcessOptions unprivileged;
    unprivileged.Unprivileged = true;
    for (const char* command : {"ping", "trace"}) {
        TProcessRun run = RunCli({command, "127.0.0.1"}, unprivileged);
        EXPECT_EQ(2, run.Status) << command;
        EXPECT_EQ("", run.Out) << command;
        EXPECT_EQ(std::string("lanwick-cli: ") + command +
                      ": no ICMP socket (run as root, or allow this group in net.ipv4.ping_group_range): ",
                  run.Err.substr(0, run.Err.find(": ", 40) + 2))
            << command;
    }
    AllowUnprivilegedPing();

    // The sandbox has no route to 10.1.0.0: every send and connect is
    // refused at once, in less than one wait (however slowly a busy
    // machine starts the program: 2 s was seen).
    TProcessRun run = RunCli({"ping", "10.1.2.3", "-n", "2", "-w", "5000"});
    EXPECT_EQ(2, run.Status);
    EXPECT_LT(run.Ms, 5000);
    EXPECT_EQ("10.1.2.3          0       0      ERROR (11002)", SplitLines(run.Out)[1]);
    EXPECT_EQ("lanwick-cli: ping: 10.1.2.3: no route to the host\n", run.Err);
    run = RunCli({"trace", "10.1.2.3"});
    EXPECT_EQ(2, run.Status);
    EXPECT_LT(run.Ms, 5000);
    EXPECT_EQ("0.0.0.0          |0     UNREACHABLE", Hop(SplitLines(run.Out)[1]));
    run = RunCli({"scanport", "10.1.2.3"});
    EXPECT_EQ(2, run.Status);
    EXPECT_EQ("", run.Out);
    EXPECT_EQ("lanwick-cli: scanport: 10.1.2.3: no route to the host\n", run.Err);

    TProcessOptions full;
    full.OutToFull = true;
    run = RunCli({"ping", "127.0.0.1", "-n", "1"}, full);
    EXPECT_EQ(2, run.Status);
    EXPECT_EQ("lanwick-cli: cannot write the output: No space left on device\n", run.Err);
}

// Ctrl+C abandons the wait in flight: the process ends at once, with what
// was found, and says it stopped.
TEST(ConsoleInterrupt, CtrlCEndsTheRunAtOnceWithWhatWasFound)
{
    TProcessOptions options;
    options.InterruptAfterMs = 300;
    TProcessRun run = RunCli({"ping", SilentHost, "-n", "256", "-w", "10000"}, options);
    EXPECT_EQ(130, run.Status);
    EXPECT_LT(run.MsAfterInterrupt, 1000);
    EXPECT_EQ("IP                Bytes   RTT    Satus\n\nPackets: sent 0, received 0, lost 0 (0% loss)\n", run.Out);
    EXPECT_EQ("lanwick-cli: stopped\n", run.Err);

    // Pressed while the second request waits: the first one's line stands.
    long sentBefore = IcmpEchoesSent();
    options.InterruptAfterMs = -1;
    options.InterruptWhen = [sentBefore] { return IcmpEchoesSent() >= sentBefore + 2; };
    run = RunCli({"--json", "ping", SilentHost, "-n", "256", "-w", "1000"}, options);
    options.InterruptWhen = nullptr;
    EXPECT_EQ(130, run.Status);
    nlohmann::json document = nlohmann::json::parse(run.Out);
    EXPECT_TRUE(document["stopped"]);
    EXPECT_EQ(1u, document["results"].size());
    EXPECT_EQ(256, document["parameters"]["packets"]);

    options.InterruptAfterMs = 300;
    run = RunCli({"scanport", SilentHost, "-w", "10000"}, options);
    EXPECT_EQ(130, run.Status);
    EXPECT_LT(run.MsAfterInterrupt, 1000);
}

// The router after the first hop of 10.78.7.2 sends no time-exceeded answer.
TEST(ConsoleTrace, KeepGoingProbesPastASilentHop)
{
    TProcessRun run = RunCli({"trace", "10.78.7.2", "-w", "300"});
    EXPECT_EQ(1, run.Status);
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("0.0.0.0          |0     TIMEOUT", Hop(lines[2]));
    run = RunCli({"--csv", "trace", "10.78.7.2", "-w", "300", "--keep-going"});
    EXPECT_EQ(0, run.Status);
    lines = SplitLines(run.Out);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("hop,address,time_ms,ttl,status\r", lines[0]);
    EXPECT_EQ("2,0.0.0.0,", lines[2].substr(0, 10));
    EXPECT_EQ("3,10.78.7.2,", lines[3].substr(0, 12));
}

TEST(ConsoleProgress, ALongScanShowsItsProgressOnATerminalAndTakesItAway)
{
    TProcessOptions terminal;
    terminal.ErrOnTerminal = true;
    TProcessRun run = RunCli({"scanport", SilentHost, "-p", "0-99", "-w", "900"}, terminal);
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("", run.Out);
    EXPECT_NE(std::string::npos, run.Err.find("\rscanport: 0 of 100 ports tested")) << run.Err;
    // The progress line is taken away before the scan says it found nothing.
    const std::string note = "lanwick-cli: scanport: 10.78.1.9: none of 100 ports open (0 refused, 100 silent)\r\n";
    ASSERT_GT(run.Err.size(), note.size());
    EXPECT_EQ(note, run.Err.substr(run.Err.size() - note.size()));
    const std::string progress = run.Err.substr(0, run.Err.size() - note.size());
    EXPECT_EQ('\r', progress.back());
    EXPECT_EQ(std::string::npos, progress.substr(progress.rfind('\r', progress.size() - 2)).find_first_not_of("\r "));

    run = RunCli({"-q", "scanport", SilentHost, "-p", "0-99", "-w", "900"}, terminal);
    EXPECT_EQ(note, run.Err);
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
    run = RunCli({"scanport", "127.0.0.1", "-p", "1023,80,1-10,40000"});
    EXPECT_EQ("  7      echo\n  80     http\n  1023   lanwick\n  40000\n", run.Out);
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

// The sandbox's hosts file gives 127.0.1.1 a name that would retitle and
// recolour a terminal, and 127.0.1.2 one that a spreadsheet would run.
TEST(ConsoleLookups, HostileNamesAreEscapedInTextAndCsv)
{
    TProcessRun run = RunCli({"scanip", "127.0.1", "1", "2"});
    EXPECT_EQ("127.0.1.1     evil\\x1b]0;TITLE\\x07\\x1b[31m.lanwick.test\n127.0.1.2     =HYPERLINK(\"http://x\")\n",
              run.Out);
    run = RunCli({"--csv", "scanip", "127.0.1", "1", "2"});
    EXPECT_EQ("address,host_number,name\r\n127.0.1.1,1,evil\\x1b]0;TITLE\\x07\\x1b[31m.lanwick.test\r\n"
              "127.0.1.2,2,\"'=HYPERLINK(\"\"http://x\"\")\"\r\n",
              run.Out);
    run = RunCli({"--json", "host", "127.0.1.1"});
    EXPECT_EQ("evil\x1b]0;TITLE\x07\x1b[31m.lanwick.test", nlohmann::json::parse(run.Out)["results"][0]["name"]);
}

TEST(ConsoleLookups, ScanIPAndHostAskTheSandboxsHostsFile)
{
    const std::string named =
        "127.0.0.1     localhost\n127.0.0.10    ten.lanwick.test\n127.0.0.200   twohundred.lanwick.test\n";
    for (std::vector<std::string> arguments : {std::vector<std::string>{"scanip", "127.0.0", "0", "255"},
                                               {"scanip", "127.0.0."}, {"scanip", "127.0.0.0/24"}}) {
        TProcessRun run = RunCli(arguments);
        EXPECT_EQ(0, run.Status) << run.Err;
        EXPECT_EQ(named, run.Out);
    }
    EXPECT_EQ("127.0.0.10    ten.lanwick.test\n", RunCli({"scanip", "127.0.0.8/29"}).Out);
    TProcessRun run = RunCli({"host", "ten.lanwick.test"});
    EXPECT_EQ("127.0.0.10\n", run.Out);
    run = RunCli({"host", "127.0.0.200"});
    EXPECT_EQ("twohundred.lanwick.test\n", run.Out);
    run = RunCli({"--json", "host", "127.0.0.9"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ(nlohmann::json::array({"host: 127.0.0.9 has no name"}), nlohmann::json::parse(run.Out)["messages"]);
}

} // namespace
