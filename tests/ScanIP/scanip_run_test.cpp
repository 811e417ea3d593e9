// The Scan IP tab's run over fake controls and a fake resolver.
#include <gtest/gtest.h>

#include <set>

#include "HostIP/HostIP.h"
#include "ScanIP/ScanIP.h"
#include "support/fakes.h"

namespace {

TEST(HostNumberPad, FillsSixCharactersWithTheNumber)
{
    const struct {
        uint32_t number;
        const char* pad;
    } cases[] = {{0, "     "}, {9, "     "}, {10, "    "}, {99, "    "}, {100, "   "},
                 {255, "   "}, {256, " "},   {4294967295u, " "}};
    for (const auto& c : cases)
        EXPECT_EQ(c.pad, HostNumberPad(c.number)) << c.number;
}

class IPScanRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.Names = {{"127.0.0.1", "localhost"}, {"127.0.0.10", "ten"}, {"127.0.0.200", "twohundred"},
                          {"10.1.300", "odd"}};
        BindResolver(sharedResolver);
        BindIPScanTab({prefix, first, last, start, stop, label, progress, list, pump});
    }

    // A run that waits for ever (for a lookup that never begins) fails
    // here, not at the test runner's limit.
    std::vector<std::string> Scan(const char* prefixText, const char* firstText, const char* lastText)
    {
        prefix.Text = prefixText;
        first.Text = firstText;
        last.Text = lastText;
        resolver.ClearAsked();
        progress.Positions.clear();
        TWatchdog watchdog(std::chrono::seconds(10), std::string("a scan of ") + prefixText);
        RunIPScan();
        return list.Texts();
    }

    void ExpectIdle()
    {
        EXPECT_TRUE(start.Enabled);
        EXPECT_FALSE(stop.Enabled);
        for (TFakeWidget* field : {&prefix, &first, &last})
            EXPECT_TRUE(field->Enabled);
    }

    TFakeWidget prefix{"127.0.0"}, first{"0"}, last{"255"}, start{"Start"}, stop{"Stop", false}, label{"Current IP:"};
    TFakeProgress progress;
    TFakeList list;
    TFakePump pump;
    std::shared_ptr<TFakeResolver> sharedResolver = std::make_shared<TFakeResolver>();
    TFakeResolver& resolver = *sharedResolver;
};

TEST_F(IPScanRun, ListsTheNamedAddressesOfTheRangeWithProgress)
{
    std::vector<std::string> lines = Scan("127.0.0", "0", "255");
    EXPECT_EQ((std::vector<std::string>{"127.0.0.1     localhost", "127.0.0.10    ten", "127.0.0.200   twohundred"}),
              lines);
    EXPECT_EQ(256u, resolver.Asked().size());
    EXPECT_EQ("Current IP: 127.0.0.255", label.Text);
    EXPECT_EQ(256u, label.Written.size());
    EXPECT_EQ(255, progress.Maximum);
    // Reset to 0 first, then one step per address.
    ASSERT_EQ(257u, progress.Positions.size());
    EXPECT_EQ(0, progress.Positions[0]);
    EXPECT_EQ(255, progress.Positions.back());
    EXPECT_EQ(2, list.Current);
    EXPECT_EQ("ten", std::get<std::string>(list.Lines[1].Record[2].Value));
    EXPECT_EQ(10, std::get<int64_t>(list.Lines[1].Record[1].Value));
    ExpectIdle();
}

TEST_F(IPScanRun, TheFieldsAreTakenAsTheyAre)
{
    EXPECT_EQ(std::vector<std::string>{"127.0.0.10    ten"}, Scan("127.0.0", "9abc", "12x"));
    EXPECT_EQ(std::vector<std::string>{"127.0.0.1     localhost"}, Scan("127.0.0", "", "1"));
    // Nothing checks the prefix: the odd text is looked up as it is.
    EXPECT_EQ(std::vector<std::string>{"10.1.300 odd"}, Scan("10.1", "300", "300"));
    EXPECT_EQ(0, progress.Maximum);
}

TEST_F(IPScanRun, FirstAboveLastClearsTheListAndLooksNothingUp)
{
    Scan("127.0.0", "1", "1");
    ASSERT_EQ(1u, list.Lines.size());
    EXPECT_TRUE(Scan("127.0.0", "20", "5").empty());
    EXPECT_TRUE(resolver.Asked().empty());
    EXPECT_EQ("Current IP: 127.0.0.1", label.Text);
    ExpectIdle();
}

// Lookups run ahead of the address being listed, many at once: answers that
// come out of order still give the lines in address order.
TEST_F(IPScanRun, ManyLookupsAreUnderWayAtOnceAndTheLinesKeepTheAddressOrder)
{
    for (int n = 0; n <= 255; ++n)
        resolver.DelayMs["127.0.0." + std::to_string(n)] = 2;
    resolver.DelayMs["127.0.0.1"] = 40;
    resolver.DelayMs["127.0.0.10"] = 20;
    std::vector<std::string> lines = Scan("127.0.0", "0", "255");
    EXPECT_EQ((std::vector<std::string>{"127.0.0.1     localhost", "127.0.0.10    ten", "127.0.0.200   twohundred"}),
              lines);
    EXPECT_GT(resolver.MostAtOnce(), 8);
    EXPECT_LE(resolver.MostAtOnce(), 64);
    std::vector<std::string> asked = resolver.Asked();
    EXPECT_EQ(256u, asked.size());
    // Started in address order: no lookup begins more than the pool's width
    // ahead of one still to begin.
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_NEAR(static_cast<double>(i), std::stod(asked[i].substr(8)), 64.0) << asked[i];
}

// Stop is read after the address in progress, whose answer the run awaits;
// the lookups ahead of it are dropped unanswered, and a new run never shows
// an answer of an old one.
TEST_F(IPScanRun, StopEndsTheScanAfterTheCurrentAddressWithoutWaitingForLookupsAhead)
{
    std::set<std::string> ahead;
    for (int n = 4; n <= 255; ++n)
        ahead.insert("127.0.0." + std::to_string(n));
    // A slow first answer, given only once the run has waited a frame for
    // it (its second pump; the first comes before it asks): the lookups
    // ahead go out many at once. An answer slow by the clock alone could
    // come before a busy machine let the run see it was slow, and two
    // workers held on .4 and .5 would never ask .10.
    std::set<std::string> held = ahead;
    held.insert("127.0.0.1");
    resolver.Hold(held);
    int firstPumps = 0;
    pump.OnPump = [&, this] {
        if (label.Text == "Current IP: 127.0.0.1" && ++firstPumps == 2)
            resolver.Hold(ahead);
        if (label.Text == "Current IP: 127.0.0.3") {
            resolver.AwaitAsked("127.0.0.10");
            StopIPScan();
        }
    };
    EXPECT_EQ(std::vector<std::string>{"127.0.0.1     localhost"}, Scan("127.0.0", "1", "255"));
    EXPECT_EQ("Current IP: 127.0.0.3", label.Text);
    EXPECT_EQ(2, progress.Positions.back());
    ExpectIdle();
    // The old run's lookup of .10 is under way, holding the name it had
    // then; it answers only during the next run, whose own lookups see the
    // names as they are now.
    resolver.SetName("127.0.0.10", "");
    resolver.SetName("127.0.0.12", "twelve");
    pump.OnPump = [this] { resolver.Release(); };
    EXPECT_EQ((std::vector<std::string>{"127.0.0.12    twelve"}), Scan("127.0.0", "10", "12"));
}

TEST_F(IPScanRun, ClosingTheWindowDuringALookupEndsTheRunAtOnce)
{
    resolver.Hold({"127.0.0.2"});
    pump.OnPump = [this] {
        if (label.Text == "Current IP: 127.0.0.2" && pump.Pumps > 2)
            pump.Gone = true;
    };
    EXPECT_EQ(std::vector<std::string>{"127.0.0.1     localhost"}, Scan("127.0.0", "0", "255"));
    EXPECT_EQ(1, progress.Positions.back());
    EXPECT_EQ("Current IP: 127.0.0.2", label.Text);
    resolver.Release();
}

TEST_F(IPScanRun, MinusOneAsLastRunsPast255UntilStop)
{
    pump.OnPump = [this] {
        if (label.Text == "Current IP: 127.0.0.300")
            StopIPScan();
    };
    std::vector<std::string> lines = Scan("127.0.0", "0", "-1");
    EXPECT_EQ(300, progress.Positions.back());
    EXPECT_EQ(3u, lines.size());
    EXPECT_EQ(-1, progress.Maximum);
}

} // namespace
