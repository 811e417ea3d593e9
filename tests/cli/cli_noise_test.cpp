// lanwick-cli's traces while other programs' echo requests and replies, some
// larger than any small buffer, cross the sandbox (see
// tests/trace/noisy-topology.sh): every hop line names the right answer,
// over a raw socket and over an ICMP datagram socket alike.
#include <gtest/gtest.h>

#include <fstream>

#include "support/process.h"
#include "support/snmp.h"

namespace {

long IcmpInEchoReplies()
{
    std::ifstream snmp("/proc/net/snmp");
    return SnmpCounter(snmp, "Icmp:", "InEchoReps");
}

TEST(ConsoleTraceUnderNoise, EveryHopLineNamesTheRightAnswer)
{
    long before = IcmpInEchoReplies();
    usleep(200000);
    ASSERT_GT(IcmpInEchoReplies(), before);
    AllowUnprivilegedPing();
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE(run);
        TProcessOptions options;
        options.Unprivileged = run % 3 == 2;
        TProcessRun trace = RunCli({"trace", "10.78.3.2", "-w", "1000"}, options);
        EXPECT_EQ(0, trace.Status);
        std::vector<std::string> lines = SplitLines(trace.Out);
        ASSERT_EQ(4u, lines.size());
        EXPECT_EQ("10.78.1.2        ", lines[1].substr(0, 17));
        EXPECT_EQ("64    OK", lines[1].substr(25));
        EXPECT_EQ("10.78.2.2        ", lines[2].substr(0, 17));
        EXPECT_EQ("63    OK", lines[2].substr(25));
        EXPECT_EQ("10.78.3.2        ", lines[3].substr(0, 17));
        EXPECT_EQ("62    OK", lines[3].substr(25));
    }
}

} // namespace
