// Traces while other programs' echo requests and replies, some larger than
// any small buffer, cross the sandbox (see noisy-topology.sh): no hop line may
// take another program's packet, or a failed read of one, for the answer to
// its probe.
#include <gtest/gtest.h>

#include "Unit1/Unit1.h"
#include "support/support.h"

namespace {

TEST(TraceUnderNoise, EveryHopLineNamesTheRightAnswer)
{
    std::unique_ptr<TForm1> form = CreateForm1();
    // The other pings are under way.
    long receivedBefore = IcmpCounter("InEchoReps");
    long reassembledBefore = IpCounter("ReasmOKs");
    Sleep(200);
    ASSERT_GT(IcmpCounter("InEchoReps"), receivedBefore);
    // The large ones arrive in fragments.
    ASSERT_GT(IpCounter("ReasmOKs"), reassembledBefore);

    form->TraceHostEdit->SetText("10.78.3.2");
    form->TraceTimeoutEdit->SetText("1000");
    for (int run = 0; run < 25; ++run) {
        SCOPED_TRACE(run);
        Click(*form->TraceStartButton);
        std::vector<std::string> lines = Lines(*form->TraceList);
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
