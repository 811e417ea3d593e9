// End to end: lanwick.exe started as a real process, its window found by
// caption, a screenshot saved, closed with WM_CLOSE, exit code 0.
#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <cstdlib>

#include "support/support.h"
#include "version.h"

namespace {

// The manifest an executable carries, as text.
std::string EmbeddedManifest(const char* programVariable)
{
    const char* path = std::getenv(programVariable);
    HMODULE program = path ? LoadLibraryExA(WindowsPath(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr;
    if (!program)
        return "";
    std::string text;
    if (HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)))
        text.assign(static_cast<const char*>(LockResource(LoadResource(program, found))), SizeofResource(program, found));
    FreeLibrary(program);
    return text;
}

// "Application manifests": assemblyIdentity is the first element inside
// assembly, and carries the program's version.
TEST(Manifest, EachExecutableNamesItsAssemblyFirstWithTheVersion)
{
    for (const char* program : {"LANWICK_EXE", "LANWICK_CLI"}) {
        SCOPED_TRACE(program);
        std::string manifest = EmbeddedManifest(program);
        size_t assembly = manifest.find("<assembly ");
        ASSERT_NE(std::string::npos, assembly);
        size_t firstElement = manifest.find('<', manifest.find('>', assembly));
        EXPECT_EQ(firstElement, manifest.find("<assemblyIdentity type=\"win32\" name=\"Lanwick\" version=\"" +
                                              std::string(LANWICK_VERSION) + ".0\"/>"));
    }
}

// "Setting the default DPI awareness for a process": the window's program is
// aware of each monitor's DPI (v2, else v1), each element in its own
// namespace; the console program declares nothing.
TEST(Manifest, OnlyTheWindowsProgramDeclaresPerMonitorDpiAwareness)
{
    const std::string dpiAware =
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>";
    const std::string dpiAwareness = "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                                     "PerMonitorV2, PerMonitor</dpiAwareness>";
    std::string window = EmbeddedManifest("LANWICK_EXE");
    size_t settings = window.find("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n    <windowsSettings>");
    size_t end = window.find("</windowsSettings>");
    ASSERT_NE(std::string::npos, settings);
    ASSERT_NE(std::string::npos, end);
    for (const std::string& element : {dpiAware, dpiAwareness}) {
        size_t at = window.find(element);
        EXPECT_TRUE(at > settings && at < end) << element;
    }

    std::string console = EmbeddedManifest("LANWICK_CLI");
    ASSERT_NE(std::string::npos, console.find("<assembly "));
    EXPECT_EQ(std::string::npos, console.find("dpiAware"));
}

// The path of the comctl32 a process has loaded, in lower case; empty when
// it has none.
std::string LoadedCommonControls(HANDLE process)
{
    HMODULE modules[512];
    DWORD size = 0;
    if (!EnumProcessModules(process, modules, sizeof modules, &size))
        return "";
    for (DWORD i = 0; i < size / sizeof(HMODULE); ++i) {
        char path[MAX_PATH] = {};
        GetModuleFileNameExA(process, modules[i], path, sizeof path);
        CharLowerA(path);
        std::string name = path;
        if (name.substr(name.find_last_of('\\') + 1) == "comctl32.dll")
            return name;
    }
    return "";
}

TEST(Smoke, StartsShowsItsWindowAndClosesCleanly)
{
    TProgram lanwick;
    ASSERT_NO_FATAL_FAILURE(StartLanwick(lanwick));
    HWND window = WaitForVisibleWindow("Lanwick", 20000);
    ASSERT_NE(nullptr, window);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    EXPECT_EQ(lanwick.process.dwProcessId, owner);
    // Its manifest asks for the common controls of version 6: the system's
    // side-by-side assembly of them is what it loaded. (Wine's comctl32 says
    // 5.81 to DllGetVersion whichever assembly it is loaded as.)
    EXPECT_NE(std::string::npos,
              LoadedCommonControls(lanwick.process.hProcess).find("\\winsxs\\amd64_microsoft.windows.common-controls_"
                                                                  "6595b64144ccf1df_6.0."));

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
