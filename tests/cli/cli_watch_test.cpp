// The live screens as a person sees them: lanwick-cli in a tmux pane on the
// router chain (tests/rig/chain.sh: router 5 loses every fifth answer), its
// keys sent as a person types them, the pane read back, and the terminal's
// settings (stty -a) and cursor after each way the program can end. Also
// ping of several hosts of the chain at once, natively and unprivileged.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/process.h"

namespace {

const char Target[] = "10.90.5.2";

std::string Captured(const std::string& command)
{
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char block[4096];
    size_t got;
    while (pipe && (got = std::fread(block, 1, sizeof block, pipe.get())) > 0)
        text.append(block, got);
    return text;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A tmux server of the test's own, its one pane 100 x 30 running a shell
// that keeps the terminal's settings before and after the program.
class TmuxPane {
public:
    explicit TmuxPane(const std::string& arguments)
    {
        char folder[] = "/tmp/lanwick-watch-XXXXXX";
        dir_ = mkdtemp(folder);
        tmux_ = "tmux -L lanwick-watch-" + std::to_string(getpid()) + " -f /dev/null ";
        std::string script = "trap : INT; stty -a > " + dir_ + "/before; " + std::getenv("LANWICK_CLI") + " " + arguments +
                             "; s=\\$?; stty -a > " + dir_ + "/after; echo \\$s > " + dir_ + "/status; sleep 600";
        Tmux("new-session -d -x 100 -y 30 \"sh -c '" + script + "'\"");
        Tmux("pipe-pane -o 'cat >> " + dir_ + "/bytes'");
    }
    ~TmuxPane()
    {
        Tmux("kill-server");
        Captured("rm -rf " + dir_);
    }
    std::string Tmux(const std::string& command) const { return Captured(tmux_ + command + " 2>&1"); }
    std::string Screen() const { return Tmux("capture-pane -p"); }
    void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }
    // Waits up to 30 s for the screen to hold text.
    bool Shows(const std::string& text) const
    {
        for (int tries = 0; tries < 300; ++tries) {
            if (Screen().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The program's exit status, once the shell has written it.
    int Status() const
    {
        for (int tries = 0; tries < 300; ++tries) {
            std::string status = FileText(dir_ + "/status");
            if (!status.empty())
                return std::stoi(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
    // The program's process: the shell's child.
    pid_t Program() const
    {
        std::string shell = Tmux("list-panes -F '#{pane_pid}'");
        std::string children = FileText("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                                        std::to_string(std::stoi(shell)) + "/children");
        return children.empty() ? -1 : std::stoi(children);
    }
    std::string Before() const { return FileText(dir_ + "/before"); }
    std::string After() const { return FileText(dir_ + "/after"); }
    bool CursorShown() const { return Tmux("display -p '#{cursor_flag}'") == "1\n"; }
    size_t BytesWritten() const { return FileText(dir_ + "/bytes").size(); }

private:
    std::string dir_, tmux_;
};

// The round a screen shows in its title, or -1.
int RoundShown(const std::string& screen)
{
    size_t at = screen.find("round ");
    return at == std::string::npos ? -1 : std::atoi(screen.c_str() + at + 6);
}

std::string RowOf(const std::string& screen, const std::string& start)
{
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, start.size(), start) == 0)
            return line;
    return "";
}

void ExpectTerminalGivenBack(const TmuxPane& pane)
{
    EXPECT_FALSE(pane.Before().empty());
    EXPECT_EQ(pane.Before(), pane.After());
    EXPECT_TRUE(pane.CursorShown());
}

TEST(ConsoleWatch, TraceShowsTheLossyHopMovingAndTheKeysWork)
{
    // A round a second, as the routers' limit of their answers takes.
    TmuxPane pane(std::string("trace ") + Target + " --watch -w 1000");
    ASSERT_TRUE(pane.Shows("round 6,")) << pane.Screen();
    std::string screen = pane.Screen();
    EXPECT_NE(std::string::npos, screen.find("Hop  Address          Loss%  Sent    Last"));
    EXPECT_EQ(0u, RowOf(screen, "  1  10.90.10.2        0.0%").find("  1"));
    EXPECT_EQ(0u, RowOf(screen, "  3  ???             100.0%").find("  3"));
    // Router 5 loses every fifth answer: its loss is there and moves.
    std::string lossy = RowOf(screen, "  5  10.90.14.2");
    ASSERT_FALSE(lossy.empty()) << screen;
    EXPECT_NE("  0.0%", lossy.substr(21, 6)) << lossy;

    pane.Keys("p");
    ASSERT_TRUE(pane.Shows("PAUSED"));
    int paused = RoundShown(pane.Screen());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(paused, RoundShown(pane.Screen()));
    pane.Keys("p");
    ASSERT_TRUE(pane.Shows("round " + std::to_string(paused + 1) + ","));
    EXPECT_EQ(std::string::npos, pane.Screen().find("PAUSED"));

    // r: the counters from zero, the first round after it counted alone.
    pane.Keys("r");
    ASSERT_TRUE(pane.Shows("round 1,")) << pane.Screen();
    std::string restarted = pane.Screen();
    if (RoundShown(restarted) == 1) {
        EXPECT_EQ("     1", RowOf(restarted, "  1  10.90.10.2").substr(27, 6)) << restarted;
    }

    pane.Keys("q");
    EXPECT_EQ(0, pane.Status());
    EXPECT_TRUE(pane.Shows("the target answered"));
    // The table stays on the screen above the summary.
    EXPECT_NE(std::string::npos, pane.Screen().find("  7  10.90.5.2"));
    ExpectTerminalGivenBack(pane);
}

TEST(ConsoleWatch, EveryWayOfEndingGivesTheTerminalBack)
{
    const struct {
        const char* how;
        int signal;  // sent to the program; 0: the key is typed
        int status;
    } ends[] = {{"C-c", 0, 130}, {"SIGTERM", SIGTERM, 130}, {"SIGSEGV", SIGSEGV, 128 + SIGSEGV},
                {"SIGHUP", SIGHUP, 128 + SIGHUP}};
    for (const auto& end : ends) {
        TmuxPane pane(std::string("trace ") + Target + " --watch -w 1000");
        ASSERT_TRUE(pane.Shows("round 1,")) << pane.Screen();
        if (end.signal == 0)
            pane.Keys(end.how);
        else
            ASSERT_EQ(0, kill(pane.Program(), end.signal)) << end.how;
        EXPECT_EQ(end.status, pane.Status()) << end.how;
        ExpectTerminalGivenBack(pane);
        if (end.status == 130) {
            EXPECT_TRUE(pane.Shows("; stopped")) << end.how;
        }
    }
}

TEST(ConsoleWatch, CountRoundsEndTheScreenAndARoundWritesLittle)
{
    TmuxPane pane(std::string("trace ") + Target + " --watch -c 20 -i 100 -w 1000");
    EXPECT_EQ(0, pane.Status());
    ASSERT_TRUE(pane.Shows("trace: 20 rounds, the target answered")) << pane.Screen();
    ExpectTerminalGivenBack(pane);
    // The whole table is about 9 lines of 70 characters; each round
    // rewrites only the lines that changed.
    size_t bytes = pane.BytesWritten();
    std::printf("trace --watch: %zu bytes for 20 rounds (%zu a round)\n", bytes, bytes / 20);
    EXPECT_LT(bytes / 20, 9u * 80);
}

TEST(ConsoleWatch, WatchIntoAPipeIsAUsageErrorThatNamesTheReport)
{
    TProcessRun run = RunCli({"trace", Target, "--watch"});
    EXPECT_EQ(2, run.Status);
    EXPECT_EQ("", run.Out);
    EXPECT_NE(std::string::npos, run.Err.find("use --report")) << run.Err;
}

// Hosts of the chain answering, a blackholed one silent, a name that does
// not resolve: a row each, exit status 1.
void PingSeveral(const TProcessOptions& options)
{
    TProcessRun run = RunCli({"ping", Target, "10.90.9.5", "10.90.10.2", "nosuch.invalid", "-n", "3", "-w", "500", "-i",
                              "200"},
                             options);
    EXPECT_EQ(1, run.Status) << run.Err;
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(5u, lines.size()) << run.Out << run.Err;
    EXPECT_EQ(0u, lines[1].find("10.90.5.2         10.90.5.2           3    3   0.0%")) << lines[1];
    EXPECT_EQ("10.90.9.5         10.90.9.5           3    0 100.0%", lines[2]);
    EXPECT_EQ(0u, lines[3].find("10.90.10.2        10.90.10.2          3    3   0.0%")) << lines[3];
    EXPECT_EQ("nosuch.invalid    unknown host", lines[4]);
}

TEST(ConsolePingMany, ListsEveryHostAsRootAndUnprivileged)
{
    PingSeveral({});
    AllowUnprivilegedPing();
    TProcessOptions unprivileged;
    unprivileged.Unprivileged = true;
    PingSeveral(unprivileged);
    DenyUnprivilegedPing();
}

TEST(ConsolePingMany, OneHostKeepsItsLines)
{
    TProcessRun run = RunCli({"ping", Target, "-n", "2"});
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ(0u, run.Out.find("IP                Bytes   RTT")) << run.Out;
    EXPECT_NE(std::string::npos, run.Out.find("Packets: sent 2, received 2, lost 0 (0% loss)"));
}

} // namespace
