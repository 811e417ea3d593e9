// The Scan Port tab's run over fake controls and fake connection tests:
// batches, progress, the timeout's rules, Stop, an unknown host.
#include <gtest/gtest.h>

#include "HostIP/HostIP.h"
#include "scanport/scanport.h"
#include "support/fakes.h"

namespace {

TEST(PortLine, PutsTheServiceNameAtTheTenthCharacter)
{
    const struct {
        int port;
        const char* service;
        const char* line;
    } cases[] = {
        {7, "echo", "  7      echo"},      {80, "http", "  80     http"},
        {135, "epmap", "  135    epmap"},  {1023, "x", "  1023   x"},
        {0, "", "  0"},                    {1022, "", "  1022"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, PortLine(c.port, c.service));
}

class PortScanRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.Addresses = {{"127.0.0.1", {127, 0, 0, 1}}, {"gate", {10, 0, 0, 1}}};
        BindResolver(resolver);
        Bind(TPortRange());
        probe.OpenPorts = {0, 7, 80, 1022, 1023, 1024};
        probe.Services = {{7, "echo"}, {80, "http"}, {1023, "lanwick"}};
    }
    void Bind(const TPortRange& ports)
    {
        BindPortScanTab({host, timeout, start, stop, label, progress, list, pump, ports}, probe);
    }
    std::vector<std::string> Scan(const char* hostText, const char* timeoutText)
    {
        host.Text = hostText;
        timeout.Text = timeoutText;
        probe.Batches.clear();
        RunPortScan();
        return list.Texts();
    }
    void ExpectIdle()
    {
        EXPECT_TRUE(start.Enabled);
        EXPECT_FALSE(stop.Enabled);
        EXPECT_TRUE(host.Enabled);
        EXPECT_TRUE(timeout.Enabled);
        EXPECT_EQ(probe.Opens, probe.Closes);
    }

    TFakeWidget host{"127.0.0.1"}, timeout{"1000"}, start{"Start"}, stop{"Stop", false}, label{"Current ports:"};
    TFakeProgress progress;
    TFakeList list;
    TFakePump pump;
    TFakeResolver resolver;
    TFakePortProbe probe;
};

TEST_F(PortScanRun, TestsPorts0To1023In32BatchesOf32AndListsTheOpenOnesInOrder)
{
    std::vector<std::string> lines = Scan(" \t127.0.0.1 ", "1000");
    EXPECT_EQ((std::vector<std::string>{"  0", "  7      echo", "  80     http", "  1022", "  1023   lanwick"}), lines);
    ASSERT_EQ(32u, probe.Batches.size());
    for (size_t batch = 0; batch < 32; ++batch) {
        EXPECT_EQ(static_cast<int>(batch * 32), probe.Batches[batch].First);
        EXPECT_EQ(32, probe.Batches[batch].Count);
        EXPECT_EQ(1000, probe.Batches[batch].Wait);
        EXPECT_EQ((TAddressBytes{127, 0, 0, 1}), probe.Batches[batch].Address);
    }
    EXPECT_EQ("127.0.0.1", resolver.Asked.back());
    EXPECT_EQ("Current ports: 992-1023", label.Text);
    EXPECT_EQ("Current ports: 0-31", label.Written.front());
    EXPECT_EQ(31, progress.Maximum);
    EXPECT_EQ(31, progress.Positions.back());
    EXPECT_EQ(4, list.Current);
    EXPECT_EQ(1, list.Clears);
    EXPECT_EQ(1023, std::get<int64_t>(list.Lines[4].Record[0].Value));
    EXPECT_EQ("lanwick", std::get<std::string>(list.Lines[4].Record[1].Value));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(list.Lines[0].Record[1].Value));
    ExpectIdle();
}

TEST_F(PortScanRun, TheTimeoutIsReadBeforeEachBatchAndLimitedTo10Seconds)
{
    const struct {
        const char* text;
        int32_t wait;
        const char* shown;
    } cases[] = {
        {"0", 0, "0"},         {"", 0, ""},           {"250ms", 250, "250ms"}, {"10000", 10000, "10000"},
        {"-5", 0, "-5"},       {"abc", 0, "abc"},     {"+30", 30, "+30"},
        {"10001", 10000, "10000"}, {"99999999", 10000, "10000"},
    };
    for (const auto& c : cases) {
        Scan("127.0.0.1", c.text);
        for (const auto& batch : probe.Batches)
            EXPECT_EQ(c.wait, batch.Wait) << c.text;
        EXPECT_EQ(c.shown, timeout.Text) << c.text;
    }
}

TEST_F(PortScanRun, StopEndsTheScanAfterTheCurrentBatch)
{
    probe.OnBatch = [this](size_t batch) {
        if (batch == 3)
            StopPortScan();
    };
    std::vector<std::string> lines = Scan("127.0.0.1", "1000");
    EXPECT_EQ(3u, probe.Batches.size());
    EXPECT_EQ((std::vector<std::string>{"  0", "  7      echo", "  80     http"}), lines);
    EXPECT_EQ("Current ports: 64-95", label.Text);
    EXPECT_EQ(2, progress.Positions.back());
    ExpectIdle();
}

TEST_F(PortScanRun, AnUnknownHostIsSaidSoAndNothingIsTested)
{
    list.Lines.push_back(HeaderLine("old line"));
    std::vector<std::string> lines = Scan(" nosuch", "1000");
    EXPECT_EQ(std::vector<std::string>{"Unknow  nosuch"}, lines);
    EXPECT_EQ(TLineKind::Message, list.Lines[0].Kind);
    EXPECT_TRUE(probe.Batches.empty());
    EXPECT_EQ("Current ports:", label.Text);
    EXPECT_TRUE(progress.Positions.empty());
    ExpectIdle();
}

TEST_F(PortScanRun, AnyRangeInBatchesOfAnyWidthKeepsThePortOrder)
{
    Bind({1000, 1100, 40});
    std::vector<std::string> lines = Scan("gate", "5");
    EXPECT_EQ((std::vector<std::string>{"  1022", "  1023   lanwick", "  1024"}), lines);
    ASSERT_EQ(3u, probe.Batches.size());
    EXPECT_EQ(1080, probe.Batches[2].First);
    EXPECT_EQ(21, probe.Batches[2].Count);
    EXPECT_EQ("Current ports: 1080-1100", label.Text);
    EXPECT_EQ(2, progress.Maximum);

    Bind({65535, 65535, 1000});
    Scan("gate", "5");
    ASSERT_EQ(1u, probe.Batches.size());
    EXPECT_EQ(1, probe.Batches[0].Count);
}

} // namespace
