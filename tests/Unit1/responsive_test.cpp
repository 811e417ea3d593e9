// The window while its tools work: it answers at once while a tool waits on
// a silent host, Stop pressed during a wait still ends the run after that
// step, and what a run writes is drawn, a frame at a time and at its end.
#include <gtest/gtest.h>

#include <windows.h>

#include "Unit1/Unit1.h"
#include "support/support.h"

namespace {

const char SilentHost[] = "10.79.1.9";  // see topology.sh

class Responsive : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = CreateForm1();
        ShowWindow(f().Window->Handle(), SW_SHOW);
        ProcessMessages();
    }
    void ExpectAnsweredThroughout(const TAnswerTimer& timer)
    {
        EXPECT_LT(timer.SlowestOwn(), 100u) << timer.slowest << " ms, an idle window " << timer.idleSlowest;
        EXPECT_EQ(0, timer.unanswered);
        // Asked every 20 ms or so through a wait of 3 s.
        EXPECT_GE(timer.answers, 50);
    }

    TForm1& f() { return *form; }
    std::unique_ptr<TForm1> form;
};

TEST_F(Responsive, PingAnswersWhileItWaitsAndStopsAfterTheRequestInFlight)
{
    f().PingHostEdit->SetText(SilentHost);
    f().PingPacketsEdit->SetText("256");
    f().PingTimeoutEdit->SetText("3000");
    long sentBefore = IcmpCounter("OutEchos");
    TAnswerTimer timer(f().Window->Handle(), f().PingStopButton->Handle(), 1000);
    Click(*f().PingStartButton);
    timer.Finish();
    ExpectAnsweredThroughout(timer);
    EXPECT_LT(timer.clickHandledIn, 100u);
    EXPECT_EQ(sentBefore + 1, IcmpCounter("OutEchos"));
    std::vector<std::string> lines = Lines(*f().PingList);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("10.79.1.9         0       0      TIMEOUT", lines[1]);
}

TEST_F(Responsive, ScanPortAnswersWhileABatchWaitsAndStopsAfterIt)
{
    f().ScanPortHostEdit->SetText(SilentHost);
    f().ScanPortTimeoutEdit->SetText("3000");
    long connectsBefore = TcpCounter("ActiveOpens");
    TAnswerTimer timer(f().Window->Handle(), f().ScanPortStopButton->Handle(), 1000);
    DWORD started = GetTickCount();
    Click(*f().ScanPortStartButton);
    DWORD took = GetTickCount() - started;
    timer.Finish();
    ExpectAnsweredThroughout(timer);
    EXPECT_LT(timer.clickHandledIn, 100u);
    // The first batch waited its time, nothing answering; the connects of
    // the batches after it were under way meanwhile, and the run stopped
    // well short of the last port.
    EXPECT_GE(took, 2900u);
    EXPECT_GT(TcpCounter("ActiveOpens"), connectsBefore + 32);
    EXPECT_LT(TcpCounter("ActiveOpens"), connectsBefore + 1024);
    EXPECT_EQ("Current ports: 0-31", f().ScanPortCurrentLabel->GetText());
}

TEST_F(Responsive, TraceAnswersWhileAHopWaits)
{
    f().TraceHostEdit->SetText(SilentHost);
    f().TraceTimeoutEdit->SetText("3000");
    TAnswerTimer timer(f().Window->Handle());
    Click(*f().TraceStartButton);
    timer.Finish();
    ExpectAnsweredThroughout(timer);
    std::vector<std::string> lines = Lines(*f().TraceList);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("0.0.0.0          ", lines[1].substr(0, 17));
    EXPECT_EQ("0     TIMEOUT", lines[1].substr(25));
}

// Waits as the message loop does after a run, dispatching nothing: Wine hands
// what the window drew to the display while its thread waits.
void IdleAsTheMessageLoop()
{
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
}

// The pixels of a list line as the screen shows them: true when some of them
// are not the list's background, so its text is drawn.
bool LineIsDrawn(const TControl& list, int index)
{
    RECT line;
    if (SendMessageA(list.Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&line)) == LB_ERR)
        return false;
    RECT client;
    GetClientRect(list.Handle(), &client);
    if (line.top < client.top || line.bottom > client.bottom)
        return false;
    MapWindowPoints(list.Handle(), nullptr, reinterpret_cast<POINT*>(&line), 2);
    std::vector<uint8_t> pixels = CaptureScreen(line);
    COLORREF background = GetSysColor(COLOR_WINDOW);
    size_t inked = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        if (RGB(pixels[i], pixels[i + 1], pixels[i + 2]) != background)
            ++inked;
    return inked > 10;
}

TEST_F(Responsive, ARunShorterThanAFrameShowsItsLinesWhenItEnds)
{
    f().PingHostEdit->SetText("127.0.0.1");
    Click(*f().PingStartButton);
    ASSERT_EQ(5, f().PingList->ListCount());
    IdleAsTheMessageLoop();
    for (int line = 0; line < 5; ++line)
        EXPECT_TRUE(LineIsDrawn(*f().PingList, line)) << line;
}

TEST_F(Responsive, AfterARunOf256LinesTheListHoldsThemAllAndShowsTheLast)
{
    f().PingHostEdit->SetText("127.0.0.1");
    f().PingBytesEdit->SetText("0");
    f().PingPacketsEdit->SetText("256");
    Click(*f().PingStartButton);
    std::vector<std::string> lines = Lines(*f().PingList);
    ASSERT_EQ(257u, lines.size());
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ("127.0.0.1         0       ", lines[i].substr(0, 26)) << i;
    IdleAsTheMessageLoop();
    EXPECT_TRUE(LineIsDrawn(*f().PingList, 256));
    SaveScreenshot(f().Window->Handle(), "ping-256.png");
}

} // namespace
