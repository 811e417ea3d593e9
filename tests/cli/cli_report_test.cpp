// lanwick-cli's report on the router chain as tests/rig/chain.sh has it:
// routers limiting their ICMP errors as Linux does by default (a burst of
// six, then one a second), router 5 losing every fifth answer. Ten rounds
// paced for the routers' limit show only the loss that is there.
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

TEST(ConsoleReport, TenRoundsShowOnlyTheLossThatIsThere)
{
    TProcessOptions deadline;
    deadline.KillAfterMs = 20000;
    TProcessRun run = RunCli({"trace", "10.90.5.2", "--report", "-w", "1000"}, deadline);
    EXPECT_EQ(0, run.Status);
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(8u, lines.size());
    const char* hops[] = {"  1  10.90.10.2        0.0%    10", "  2  10.90.11.2        0.0%    10",
                          "  3  ???             100.0%    10", "  4  ???             100.0%    10",
                          "  5  10.90.14.2       20.0%    10", "  6  10.90.15.2        0.0%    10",
                          "  7  10.90.5.2         0.0%    10"};
    for (size_t hop = 0; hop < 7; ++hop)
        EXPECT_EQ(hops[hop], lines[hop + 1].substr(0, 33)) << lines[hop + 1];
}

} // namespace
