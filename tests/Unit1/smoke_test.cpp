// End to end: lanwick.exe started as a real process, its window found by
// caption, a screenshot saved, closed with WM_CLOSE, exit code 0.
#include <gtest/gtest.h>

#include "support/support.h"

namespace {

TEST(Smoke, StartsShowsItsWindowAndClosesCleanly)
{
    TProgram lanwick;
    ASSERT_NO_FATAL_FAILURE(StartLanwick(lanwick));
    HWND window = WaitForVisibleWindow("Lanwick", 20000);
    ASSERT_NE(nullptr, window);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    EXPECT_EQ(lanwick.process.dwProcessId, owner);

    // A ping of LocalHost, so that the picture shows the columns of a result.
    HWND start = FindChild(window, "Button", "Start");
    HWND list = FindChild(window, "ListBox", "");
    ASSERT_TRUE(start && list);
    PostMessageA(start, BM_CLICK, 0, 0);
    for (int i = 0; i < 200 && SendMessageA(list, LB_GETCOUNT, 0, 0) < 5; ++i)
        Sleep(25);
    EXPECT_EQ(5, SendMessageA(list, LB_GETCOUNT, 0, 0));

    Sleep(500);  // let it paint
    RECT area;
    GetWindowRect(window, &area);
    std::vector<uint8_t> pixels = CaptureScreen(area);
    // A painted window has more than one colour in it.
    bool varied = false;
    for (size_t i = 3; i < pixels.size() && !varied; ++i)
        varied = pixels[i] != pixels[i % 3];
    EXPECT_TRUE(varied);
    EXPECT_TRUE(SaveScreenshot(window, "smoke.png"));

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, lanwick.WaitForExit(20000));
    EXPECT_EQ(nullptr, FindWindowA(nullptr, "Lanwick"));
}

} // namespace
