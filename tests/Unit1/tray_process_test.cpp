// End to end: lanwick.exe started with "mini" lives in the tray; a click on
// its icon brings the window; File > Exit ends it with 0 and no icon left; the
// autorun value of a copy in a folder with blanks starts it in the tray.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/support.h"

namespace {

// Wine's tray, with no desktop shell, is a window of its own holding one
// child window per icon.
HWND TrayIconWindow(DWORD timeoutMs)
{
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
        HWND icon = tray && IsWindowVisible(tray) ? FindWindowExA(tray, nullptr, "__winex11_tray_icon", nullptr)
                                                  : nullptr;
        if (icon)
            return icon;
        Sleep(50);
    }
    return nullptr;
}

bool TrayShowsAnIcon()
{
    HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
    return tray && IsWindowVisible(tray) && FindWindowExA(tray, nullptr, "__winex11_tray_icon", nullptr);
}

TEST(TrayProcess, MiniStartsInTheTrayAndTheIconBringsTheWindowBack)
{
    TProgram lanwick;
    ASSERT_NO_FATAL_FAILURE(StartLanwick(lanwick, "mini"));
    HWND icon = TrayIconWindow(20000);
    ASSERT_NE(nullptr, icon);
    HWND window = FindWindowA(nullptr, "Lanwick");
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(IsWindowEnabled(window));

    PostMessageA(icon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(icon, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(window, WaitForVisibleWindow("Lanwick", 10000));
    EXPECT_TRUE(IsWindowEnabled(window));
    for (int i = 0; i < 100 && TrayShowsAnIcon(); ++i)
        Sleep(50);
    EXPECT_FALSE(TrayShowsAnIcon());
    SaveScreenshot(window, "tray-restored.png");

    // File > Exit.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(4099, 0), 0);
    EXPECT_EQ(0, lanwick.WaitForExit(15000));
}

TEST(TrayProcess, ExitFromTheTrayStateLeavesNoIcon)
{
    TProgram lanwick;
    ASSERT_NO_FATAL_FAILURE(StartLanwick(lanwick, "\"mini\""));
    ASSERT_NE(nullptr, TrayIconWindow(20000));
    HWND window = FindWindowA(nullptr, "Lanwick");
    ASSERT_NE(nullptr, window);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, lanwick.WaitForExit(15000));
    for (int i = 0; i < 100 && TrayShowsAnIcon(); ++i)
        Sleep(50);
    EXPECT_FALSE(TrayShowsAnIcon());
}

TEST(TrayProcess, AnyOtherArgumentStartsOnScreen)
{
    TProgram lanwick;
    ASSERT_NO_FATAL_FAILURE(StartLanwick(lanwick, "Mini"));
    HWND window = WaitForVisibleWindow("Lanwick", 20000);
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_FALSE(TrayShowsAnIcon());
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, lanwick.WaitForExit(15000));
}

const char RunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string RunValue()
{
    char data[600] = {};
    DWORD length = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, RunKey, "OsLanwick", RRF_RT_REG_SZ, nullptr, data, &length) != ERROR_SUCCESS)
        return "<none>";
    return data;
}

// Where programs are installed: a folder with a blank in its path.
TEST(TrayProcess, TheAutorunValueOfACopyInAFolderWithBlanksStartsItInTheTray)
{
    std::string folder = "C:\\Program Files\\Lanwick Test";
    std::string copy = folder + "\\lanwick.exe";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(WindowsPath(getenv("LANWICK_EXE")).c_str(), copy.c_str(), FALSE));
    RegDeleteKeyValueA(HKEY_CURRENT_USER, RunKey, "OsLanwick");
    {
        TProgram installed;
        ASSERT_NO_FATAL_FAILURE(StartCommandLine(installed, "\"" + copy + "\""));
        HWND window = WaitForVisibleWindow("Lanwick", 20000);
        ASSERT_NE(nullptr, window);
        // File > Autorun.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(4097, 0), 0);
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(0, installed.WaitForExit(15000));
    }
    std::string value = RunValue();
    EXPECT_EQ("\"" + copy + "\" mini", value);

    TProgram atLogon;
    ASSERT_NO_FATAL_FAILURE(StartCommandLine(atLogon, value));
    ASSERT_NE(nullptr, TrayIconWindow(20000));
    HWND window = FindWindowA(nullptr, "Lanwick");
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(IsWindowVisible(window));
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, atLogon.WaitForExit(15000));
    RegDeleteKeyValueA(HKEY_CURRENT_USER, RunKey, "OsLanwick");
}

} // namespace
