// End to end: lanwick.exe started as a real process, its window found by
// caption, a screenshot saved, closed with WM_CLOSE, exit code 0.
#include <gtest/gtest.h>

#include <string>

#include "support/support.h"

namespace {

std::string ProgramPath;
std::string ScreenshotPath;

HWND WaitForVisibleWindow(const char* caption, DWORD timeoutMs)
{
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        HWND window = FindWindowA(nullptr, caption);
        if (window && IsWindowVisible(window))
            return window;
        Sleep(50);
    }
    return nullptr;
}

TEST(Smoke, StartsShowsItsWindowAndClosesCleanly)
{
    std::string commandLine = "\"" + WindowsPath(ProgramPath) + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << GetLastError();

    HWND window = WaitForVisibleWindow("Lanwick", 20000);
    ASSERT_NE(nullptr, window);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    EXPECT_EQ(process.dwProcessId, owner);

    Sleep(500);  // let it paint
    RECT area;
    GetWindowRect(window, &area);
    std::vector<uint8_t> pixels = CaptureScreen(area);
    ASSERT_FALSE(pixels.empty());
    // A painted window has more than one colour in it.
    bool varied = false;
    for (size_t i = 3; i < pixels.size() && !varied; ++i)
        varied = pixels[i] != pixels[i % 3];
    EXPECT_TRUE(varied);
    EXPECT_TRUE(WritePng(ScreenshotPath, area.right - area.left, area.bottom - area.top, pixels));

    PostMessageA(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 20000));
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ(nullptr, FindWindowA(nullptr, "Lanwick"));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        fprintf(stderr, "usage: smoke_test LANWICK.EXE SCREENSHOT.PNG\n");
        return 2;
    }
    ProgramPath = argv[1];
    ScreenshotPath = WindowsPath(argv[2]);
    return RUN_ALL_TESTS();
}
