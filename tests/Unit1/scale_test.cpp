// The window at the display scales of 100, 125, 150 and 200 %. Wine reads
// the prefix's LogPixels once per process, so the run at 96 DPI starts this
// program again at 120, 144 and 192 and each run checks the window at its
// own DPI; the run at 96 also moves the window to a display of 150 % and
// back, as WM_DPICHANGED tells a window on Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "Unit1/Unit1.h"
#include "Unit1/layout.h"
#include "support/support.h"

namespace {

// Set by the run at 96 for the runs it starts: their DPI, and the heights of
// the two fonts' text at 96 DPI.
const char DpiVariable[] = "LANWICK_TEST_DPI";
const char HeightsVariable[] = "LANWICK_TEST_TEXT_HEIGHTS";
const char Sample[] = "Xg";

UINT RunDpi()
{
    const char* dpi = std::getenv(DpiVariable);
    return dpi ? static_cast<UINT>(std::atoi(dpi)) : 96;
}

UINT DpiForWindow(HWND window)
{
    using TGetDpi = UINT(WINAPI*)(HWND);
    auto getDpi = reinterpret_cast<TGetDpi>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    return getDpi ? getDpi(window) : 0;
}

SIZE OuterAt(int clientWidth, int clientHeight, DWORD style, UINT dpi)
{
    using TAdjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    auto adjust = reinterpret_cast<TAdjust>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi")));
    RECT outer = {0, 0, AtDpi(clientWidth, dpi), AtDpi(clientHeight, dpi)};
    adjust(&outer, style, FALSE, 0, dpi);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

int IconSizeAt(int metric, UINT dpi)
{
    using TMetric = int(WINAPI*)(int, UINT);
    auto forDpi = reinterpret_cast<TMetric>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetSystemMetricsForDpi")));
    return forDpi(metric, dpi);
}

HFONT FontOf(HWND window)
{
    return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
}

SIZE TextExtent(HWND window, HFONT font, const std::string& text)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

std::string TextOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The sample's height in the stock GUI and fixed fonts: at 96 DPI, as the
// run at 96 measured them.
struct THeights {
    int gui, fixed;
};

THeights MeasuredHeights()
{
    HWND desktop = GetDesktopWindow();
    return {TextExtent(desktop, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), Sample).cy,
            TextExtent(desktop, static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT)), Sample).cy};
}

THeights HeightsAt96()
{
    const char* heights = std::getenv(HeightsVariable);
    if (!heights)
        return MeasuredHeights();
    THeights passed = {};
    sscanf(heights, "%d,%d", &passed.gui, &passed.fixed);
    return passed;
}

// The text fits where the control draws it, in the control's font, as it
// does at 96 DPI (where a box lower than its text shows the text's top
// only); and the font has grown with the DPI (its text at least as high as
// at 96, scaled, less a pixel of rounding).
void ExpectTextFits(HWND window, K kind, UINT dpi, int heightAt96)
{
    HFONT font = FontOf(window);
    THeights at96 = HeightsAt96();
    int least = kind == K::ResultList ? AtDpi(at96.fixed, dpi) - 1 : AtDpi(at96.gui, dpi) - 1;
    EXPECT_GE(TextExtent(window, font, Sample).cy, least);
    if (kind == K::ResultList || kind == K::ProgressBar)
        return;
    RECT area;
    GetClientRect(window, &area);
    if (kind == K::Edit || kind == K::NumberEdit || kind == K::ResultEdit)
        SendMessageA(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    std::string text = TextOf(window);
    SIZE extent = TextExtent(window, font, text);
    EXPECT_LE(extent.cx, area.right - area.left) << '"' << text << '"';
    if (kind != K::GroupBox && heightAt96 >= at96.gui) {
        EXPECT_LE(extent.cy, area.bottom - area.top) << '"' << text << '"';
    }
}

void ExpectRectNear(const RECT& expected, const RECT& actual)
{
    EXPECT_NEAR(expected.left, actual.left, 1);
    EXPECT_NEAR(expected.top, actual.top, 1);
    EXPECT_NEAR(expected.right, actual.right, 1);
    EXPECT_NEAR(expected.bottom, actual.bottom, 1);
}

RECT ClientOf(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return client;
}

// Every control at its 96-DPI rectangle scaled to dpi, the tabs filling the
// client area, each page the tabs' display area, every text whole. The
// client area is checked where the frame is drawn for dpi too: Wine draws
// it at the process's DPI whatever the window's.
void ExpectLaidOutAt(const TForm1& f, UINT dpi)
{
    HWND tabs = f.ToolTabs->Handle();
    RECT client = ClientOf(f.Window->Handle());
    if (dpi == RunDpi()) {
        EXPECT_NEAR(AtDpi(569, dpi), client.right, 1);
    }
    ExpectRectNear(client, RectInParent(tabs));
    RECT display = ClientOf(tabs);
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (const TExpected& e : Layout) {
        SCOPED_TRACE(e.name);
        HWND window = (f.*e.member)->Handle();
        HWND parent = GetParent(window);
        if (!e.group) {
            ExpectRectNear(display, RectInParent(parent));
        }
        ExpectRectNear(ExpectedRect(e, ClientOf(parent), dpi), RectInParent(window));
        ExpectTextFits(window, e.kind, dpi, e.height);
    }
}

// The window's icons at the DPI's small and large icon sizes.
void ExpectIconsAt(HWND window, UINT dpi)
{
    const struct {
        WPARAM which;
        int metric;
    } icons[] = {{ICON_SMALL, SM_CXSMICON}, {ICON_BIG, SM_CXICON}};
    for (const auto& icon : icons) {
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, icon.which, 0)), &info));
        BITMAP colour = {};
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
        EXPECT_EQ(IconSizeAt(icon.metric, dpi), colour.bmWidth);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
}

class ScaledWindow : public ::testing::Test {
protected:
    void SetUp() override { form = CreateForm1(); }
    HWND Main() const { return form->Window->Handle(); }

    std::unique_ptr<TForm1> form;
};

TEST_F(ScaledWindow, LaysItselfOutAtItsDpi)
{
    UINT dpi = RunDpi();
    ASSERT_EQ(dpi, DpiForWindow(Main()));
    SIZE outer = OuterAt(569, 347, GetWindowLongA(Main(), GWL_STYLE), dpi);
    RECT window;
    GetWindowRect(Main(), &window);
    EXPECT_NEAR(outer.cx, window.right - window.left, 1);
    EXPECT_NEAR(outer.cy, window.bottom - window.top, 1);
    ExpectLaidOutAt(*form, dpi);
    ExpectIconsAt(Main(), dpi);
}

TEST_F(ScaledWindow, AboutWindowAtItsDpi)
{
    UINT dpi = RunDpi();
    ShowAbout();
    HWND about = FindWindowA(nullptr, "About");
    ASSERT_NE(nullptr, about);
    RECT outer;
    GetWindowRect(about, &outer);
    EXPECT_NEAR(AtDpi(300, dpi), outer.right - outer.left, 1);
    EXPECT_NEAR(AtDpi(250, dpi), outer.bottom - outer.top, 1);
    RECT client = ClientOf(about);
    HWND child = GetWindow(about, GW_CHILD);
    for (const TAboutRow& row : AboutRows()) {
        SCOPED_TRACE(row.text);
        ASSERT_NE(nullptr, child);
        RECT at = RectInParent(child);
        int width = at.right - at.left;
        EXPECT_NEAR(AtDpi(row.top, dpi), at.top, 1);
        if (row.width >= 0) {
            EXPECT_NEAR(AtDpi(row.width, dpi), width, 1);
            EXPECT_NEAR(AtDpi(row.height, dpi), at.bottom - at.top, 1);
        }
        EXPECT_NEAR(row.left >= 0 ? AtDpi(row.left, dpi) : (client.right - width) / 2, at.left, 1);
        ExpectTextFits(child, row.className == "Edit" ? K::ResultEdit : K::Label, dpi,
                       row.height >= 0 ? row.height : INT_MAX);
        child = GetWindow(child, GW_HWNDNEXT);
    }
}

// A move to a display of 150 % and back: the window takes each suggested
// rectangle and lays itself out anew; the fonts and icons made for 150 % are
// gone once it is back, and it holds no more GDI or USER objects than before.
TEST_F(ScaledWindow, FollowsAMoveToAnotherScaleAndBack)
{
    if (RunDpi() != 96)
        GTEST_SKIP() << "the run at 96 DPI moves the window";
    HANDLE self = GetCurrentProcess();
    DWORD gdiBefore = GetGuiResources(self, GR_GDIOBJECTS), userBefore = GetGuiResources(self, GR_USEROBJECTS);
    DWORD style = GetWindowLongA(Main(), GWL_STYLE);
    RECT was;
    GetWindowRect(Main(), &was);

    for (UINT dpi : {144u, 96u}) {
        SCOPED_TRACE(dpi);
        SIZE outer = OuterAt(569, 347, style, dpi);
        RECT suggested = {was.left, was.top, was.left + outer.cx, was.top + outer.cy};
        HFONT listFont = FontOf(form->PingList->Handle()), labelFont = FontOf(form->PingHostLabel->Handle());
        HICON smallIcon = reinterpret_cast<HICON>(SendMessageA(Main(), WM_GETICON, ICON_SMALL, 0));
        SendMessageA(Main(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

        RECT now;
        GetWindowRect(Main(), &now);
        ExpectRectNear(suggested, now);
        MINMAXINFO info = {};
        SendMessageA(Main(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(outer.cx, info.ptMaxTrackSize.x);
        EXPECT_EQ(outer.cy, info.ptMinTrackSize.y);
        ExpectLaidOutAt(*form, dpi);
        ExpectIconsAt(Main(), dpi);
        if (dpi == 96) {
            // The 150 % fonts and icon are freed; the stock fonts are back.
            EXPECT_EQ(0u, GetObjectType(listFont));
            EXPECT_EQ(0u, GetObjectType(labelFont));
            ICONINFO freed = {};
            EXPECT_FALSE(GetIconInfo(smallIcon, &freed));
            EXPECT_EQ(GetStockObject(ANSI_FIXED_FONT), FontOf(form->PingList->Handle()));
            EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), FontOf(form->PingHostLabel->Handle()));
        }
    }
    EXPECT_EQ(gdiBefore, GetGuiResources(self, GR_GDIOBJECTS));
    EXPECT_EQ(userBefore, GetGuiResources(self, GR_USEROBJECTS));
}

// The program's icon holds an image of each size the scales ask for, so
// that none is stretched from another.
TEST(ProgramIcon, HoldsAnImageForEachScale)
{
    HMODULE program = GetModuleHandleA(nullptr);
    HRSRC group = FindResourceA(program, "ZFORM1_TRAYICON1", MAKEINTRESOURCEA(14));
    ASSERT_NE(nullptr, group);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(program, group)));
    for (int size : {16, 20, 24, 32, 40, 48, 64}) {
        SCOPED_TRACE(size);
        int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        HRSRC image = FindResourceA(program, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));
        ASSERT_NE(nullptr, image);
        auto* bits = static_cast<const BYTE*>(LockResource(LoadResource(program, image)));
        bool png = memcmp(bits, "\x89PNG", 4) == 0;
        // A PNG's width is big-endian in its header chunk; a bitmap's is the
        // BITMAPINFOHEADER's.
        int width = png ? (bits[16] << 24 | bits[17] << 16 | bits[18] << 8 | bits[19])
                        : reinterpret_cast<const BITMAPINFOHEADER*>(bits)->biWidth;
        EXPECT_EQ(size, width);
        HICON icon = static_cast<HICON>(LoadImageA(program, "ZFORM1_TRAYICON1", IMAGE_ICON, size, size, 0));
        EXPECT_NE(nullptr, icon);
        DestroyIcon(icon);
    }
}

// The prefix's LogPixels for one run of a program, 96 again after it.
class TLogPixels {
public:
    explicit TLogPixels(DWORD dpi) { Set(dpi); }
    ~TLogPixels() { Set(96); }

private:
    static void Set(DWORD dpi)
    {
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", REG_DWORD,
                                                  &dpi, sizeof dpi));
    }
};

TEST(DisplayScales, EachScaleInARunOfItsOwn)
{
    if (RunDpi() != 96)
        GTEST_SKIP() << "started for one scale";
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    THeights at96 = MeasuredHeights();
    std::string heights = std::to_string(at96.gui) + "," + std::to_string(at96.fixed);
    SetEnvironmentVariableA(HeightsVariable, heights.c_str());
    for (DWORD dpi : {120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        TLogPixels logPixels(dpi);
        SetEnvironmentVariableA(DpiVariable, std::to_string(dpi).c_str());
        TProgram run;
        StartCommandLine(run, std::string("\"") + self + "\" --gtest_filter=ScaledWindow.*");
        EXPECT_EQ(0, run.WaitForExit(60000));
    }
    SetEnvironmentVariableA(DpiVariable, nullptr);
    SetEnvironmentVariableA(HeightsVariable, nullptr);
}

} // namespace
