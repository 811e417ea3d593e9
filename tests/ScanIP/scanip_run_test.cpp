// The Scan IP tab's run over fake controls and a fake resolver.
#include <gtest/gtest.h>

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
        BindResolver(resolver);
        BindIPScanTab({prefix, first, last, start, stop, label, progress, list, pump});
    }

    std::vector<std::string> Scan(const char* prefixText, const char* firstText, const char* lastText)
    {
        prefix.Text = prefixText;
        first.Text = firstText;
        last.Text = lastText;
        resolver.Asked.clear();
        progress.Positions.clear();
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
    TFakeResolver resolver;
};

TEST_F(IPScanRun, ListsTheNamedAddressesOfTheRangeWithProgress)
{
    std::vector<std::string> lines = Scan("127.0.0", "0", "255");
    EXPECT_EQ((std::vector<std::string>{"127.0.0.1     localhost", "127.0.0.10    ten", "127.0.0.200   twohundred"}),
              lines);
    EXPECT_EQ(256u, resolver.Asked.size());
    EXPECT_EQ("127.0.0.0", resolver.Asked.front());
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
    EXPECT_TRUE(resolver.Asked.empty());
    EXPECT_EQ("Current IP: 127.0.0.1", label.Text);
    ExpectIdle();
}

TEST_F(IPScanRun, StopEndsTheScanAfterTheCurrentAddress)
{
    // The click arrives in the pump before the lookup of 127.0.0.3.
    pump.OnPump = [this] {
        if (label.Text == "Current IP: 127.0.0.3")
            StopIPScan();
    };
    Scan("127.0.0", "1", "255");
    EXPECT_EQ((std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.3"}), resolver.Asked);
    EXPECT_EQ(2, progress.Positions.back());
    ExpectIdle();
}

TEST_F(IPScanRun, MinusOneAsLastRunsPast255UntilStop)
{
    pump.OnPump = [this] {
        if (label.Text == "Current IP: 127.0.0.300")
            StopIPScan();
    };
    std::vector<std::string> lines = Scan("127.0.0", "0", "-1");
    EXPECT_EQ(301u, resolver.Asked.size());
    EXPECT_EQ(3u, lines.size());
    EXPECT_EQ(-1, progress.Maximum);
}

} // namespace
