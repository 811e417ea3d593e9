// The main window as built: every control of the five tabs checked against
// the layout tables, driven with real messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <map>

#include "Unit1/Unit1.h"
#include "Unit1/layout.h"
#include "support/support.h"

namespace {

struct TKindExpectation {
    const char* className;
    DWORD required;    // style bits that must be set
    DWORD forbidden;   // style bits that must be clear
    DWORD exAnyOf;     // one of these extended bits must be set
    bool windowColour;
    int font;
};

const DWORD Child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD EditBits = Child | WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL;

TKindExpectation ExpectationFor(K kind)
{
    switch (kind) {
    case K::Label:
        return {"Static", Child | SS_NOTIFY | SS_NOPREFIX | SS_LEFTNOWORDWRAP, 0, 0, false, DEFAULT_GUI_FONT};
    case K::Button:
        return {"Button", Child | WS_TABSTOP | BS_PUSHLIKE | BS_NOTIFY, BS_TYPEMASK, 0, false, DEFAULT_GUI_FONT};
    case K::GroupBox:
        return {"Button", Child | BS_GROUPBOX, WS_TABSTOP, WS_EX_CONTROLPARENT, false, DEFAULT_GUI_FONT};
    case K::Edit:
        return {"Edit", EditBits, ES_NUMBER | ES_READONLY | ES_MULTILINE, WS_EX_CLIENTEDGE, true, DEFAULT_GUI_FONT};
    case K::NumberEdit:
        return {"Edit", EditBits | ES_NUMBER, ES_READONLY | ES_MULTILINE, WS_EX_CLIENTEDGE, true, DEFAULT_GUI_FONT};
    case K::ResultEdit:
        return {"Edit", EditBits | ES_READONLY, ES_NUMBER | ES_MULTILINE, WS_EX_CLIENTEDGE, true, DEFAULT_GUI_FONT};
    case K::ResultList:
        return {"ListBox",
                Child | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS | LBS_EXTENDEDSEL |
                    LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
                LBS_SORT, WS_EX_CLIENTEDGE, true, ANSI_FIXED_FONT};
    case K::ProgressBar:
        // The bar draws its own edge and clears the extended edge bits.
        return {"msctls_progress32", Child | PBS_SMOOTH, 0, 0, false, DEFAULT_GUI_FONT};
    default:
        return {"", 0, 0, 0, false, 0};
    }
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

RECT ClientOf(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return client;
}

// The brush a container hands out for a child's WM_CTLCOLOR* message.
HBRUSH BackgroundOf(HWND child, K kind)
{
    UINT msg = kind == K::ResultList ? WM_CTLCOLORLISTBOX
               : kind == K::Label    ? WM_CTLCOLORSTATIC
                                     : WM_CTLCOLOREDIT;
    HDC dc = GetDC(child);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(GetParent(child), msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child)));
    ReleaseDC(child, dc);
    return brush;
}

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override { form = CreateForm1(); }

    HWND Main() const { return form->Window->Handle(); }
    HWND Tabs() const { return form->ToolTabs->Handle(); }
    // Pages are found through a control on each, since switching pages
    // changes their z-order.
    HWND Page(int index) const
    {
        const TControl* onPage[] = {form->PingHostLabel, form->IPToHostGroup, form->ScanIPDashLabel,
                                    form->ScanPortTimeoutLabel, form->TraceHostLabel};
        return GetParent(onPage[index]->Handle());
    }
    std::vector<int> VisiblePages() const
    {
        std::vector<int> visible;
        for (int i = 0; i < 5; ++i)
            if (GetWindowLongA(Page(i), GWL_STYLE) & WS_VISIBLE)
                visible.push_back(i);
        return visible;
    }
    void ClickTab(int index)
    {
        RECT item;
        SendMessageA(Tabs(), TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
        LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageA(Tabs(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(Tabs(), WM_LBUTTONUP, 0, at);
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(Form1Test, EveryControlMatchesTheLayoutTables)
{
    const TForm1& f = *form;
    for (const TExpected& e : Layout) {
        SCOPED_TRACE(e.name);
        const TControl* control = f.*e.member;
        ASSERT_NE(nullptr, control);
        HWND window = control->Handle();
        ASSERT_TRUE(IsWindow(window));
        TKindExpectation kind = ExpectationFor(e.kind);

        HWND expectedParent = e.group ? (f.*e.group)->Handle() : Page(e.page);
        EXPECT_EQ(expectedParent, GetParent(window));
        EXPECT_STRCASEEQ(kind.className, ClassOf(window).c_str());
        EXPECT_EQ(e.text, control->GetText());

        RECT expected = ExpectedRect(e, ClientOf(GetParent(window)), 96);
        RECT actual = RectInParent(window);
        EXPECT_EQ(expected.left, actual.left);
        EXPECT_EQ(expected.top, actual.top);
        EXPECT_EQ(expected.right, actual.right);
        EXPECT_EQ(expected.bottom, actual.bottom);

        DWORD style = GetWindowLongA(window, GWL_STYLE);
        EXPECT_EQ(kind.required, style & kind.required) << std::hex << style;
        EXPECT_EQ(0u, style & kind.forbidden) << std::hex << style;
        if (kind.exAnyOf) {
            EXPECT_NE(0u, GetWindowLongA(window, GWL_EXSTYLE) & kind.exAnyOf);
        }
        EXPECT_EQ(e.enabled, control->GetEnabled());
        EXPECT_EQ(e.enabled, IsWindowEnabled(window) != FALSE);

        EXPECT_EQ(GetStockObject(kind.font), reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
        if (e.kind != K::GroupBox && e.kind != K::Button && e.kind != K::ProgressBar) {
            bool onWindowColour = BackgroundOf(window, e.kind) == GetSysColorBrush(COLOR_WINDOW);
            EXPECT_EQ(kind.windowColour, onWindowColour);
        }
    }
}

TEST_F(Form1Test, ControlsAreCreatedInTableOrder)
{
    std::map<HWND, std::vector<HWND>> expected;
    for (const TExpected& e : Layout) {
        HWND window = ((*form).*e.member)->Handle();
        expected[GetParent(window)].push_back(window);
    }
    for (const auto& [parent, children] : expected) {
        std::vector<HWND> actual;
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            actual.push_back(child);
        EXPECT_EQ(children, actual);
    }
}

TEST_F(Form1Test, MainWindowHasFixedSizeCaptionAndMenu)
{
    char caption[32] = {};
    GetWindowTextA(Main(), caption, sizeof caption);
    EXPECT_STREQ("Lanwick", caption);

    DWORD style = GetWindowLongA(Main(), GWL_STYLE);
    EXPECT_EQ(0u, style & WS_MAXIMIZEBOX);
    DWORD required = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    EXPECT_EQ(required, style & required);
    EXPECT_FALSE(IsWindowVisible(Main()));

    // The client area is 569 x 347 before the menu bar takes its height.
    RECT outer;
    GetWindowRect(Main(), &outer);
    RECT unmenued = {0, 0, 569, 347};
    AdjustWindowRectEx(&unmenued, style, FALSE, 0);
    EXPECT_EQ(unmenued.right - unmenued.left, outer.right - outer.left);
    EXPECT_EQ(unmenued.bottom - unmenued.top, outer.bottom - outer.top);
    RECT client = ClientOf(Main());
    EXPECT_EQ(569, client.right);
    EXPECT_LT(client.bottom, 347);
    RECT tabs = RectInParent(Tabs());
    EXPECT_EQ(0, tabs.left);
    EXPECT_EQ(0, tabs.top);
    EXPECT_EQ(client.right, tabs.right);
    EXPECT_EQ(client.bottom, tabs.bottom);

    MINMAXINFO info = {};
    SendMessageA(Main(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(outer.right - outer.left, info.ptMinTrackSize.x);
    EXPECT_EQ(outer.bottom - outer.top, info.ptMinTrackSize.y);
    EXPECT_EQ(info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
    EXPECT_EQ(info.ptMinTrackSize.y, info.ptMaxTrackSize.y);

    // Centred on the screen.
    EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2, outer.left);
    EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2, outer.top);
}

TEST_F(Form1Test, SizingBorderAnswersNowhere)
{
    RECT outer;
    GetWindowRect(Main(), &outer);
    int midX = (outer.left + outer.right) / 2;
    int midY = (outer.top + outer.bottom) / 2;
    const struct {
        int x, y;
        LRESULT hit;
    } points[] = {
        {outer.left + 1, midY, HTNOWHERE},        {outer.right - 2, midY, HTNOWHERE},
        {midX, outer.bottom - 2, HTNOWHERE},      {outer.left + 1, outer.top + 1, HTNOWHERE},
        {outer.right - 2, outer.bottom - 2, HTNOWHERE},
        {midX, midY, HTCLIENT},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(p.hit, SendMessageA(Main(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
    }
}

TEST_F(Form1Test, MenuBarCarriesItsItemsAndIdentifiers)
{
    HMENU bar = GetMenu(Main());
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(2, GetMenuItemCount(bar));
    const struct {
        HMENU menu;
        int index;
        const char* text;
        UINT id;
        bool separator;
    } items[] = {
        {bar, 0, "File", 4096, false},
        {GetSubMenu(bar, 0), 0, "Autorun", 4097, false},
        {GetSubMenu(bar, 0), 1, "", 4098, true},
        {GetSubMenu(bar, 0), 2, "Exit", 4099, false},
        {bar, 1, "Help", 4100, false},
        {GetSubMenu(bar, 1), 0, "About", 4101, false},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.id);
        char text[32] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE;
        info.dwTypeData = text;
        info.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(item.menu, item.index, TRUE, &info));
        EXPECT_EQ(item.id, info.wID);
        EXPECT_EQ(item.separator, (info.fType & MFT_SEPARATOR) != 0);
        if (item.separator)
            EXPECT_TRUE(info.fState & MFS_DISABLED);
        else
            EXPECT_STREQ(item.text, text);
    }
    EXPECT_EQ(3, GetMenuItemCount(GetSubMenu(bar, 0)));
    EXPECT_EQ(1, GetMenuItemCount(GetSubMenu(bar, 1)));
}

TEST_F(Form1Test, TabsStartOnPingWithOnlyItsPageShown)
{
    EXPECT_EQ(5, SendMessageA(Tabs(), TCM_GETITEMCOUNT, 0, 0));
    const char* texts[] = {"Ping", "Host&&IP", "Scan IP", "Scan Port", "Trace"};
    for (int i = 0; i < 5; ++i) {
        char text[32] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(Tabs(), TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(texts[i], text);
    }
    EXPECT_EQ(0, SendMessageA(Tabs(), TCM_GETCURSEL, 0, 0));
    EXPECT_EQ(std::vector<int>{0}, VisiblePages());
    DWORD style = GetWindowLongA(Tabs(), GWL_STYLE);
    EXPECT_TRUE(style & TCS_FOCUSNEVER);
    EXPECT_FALSE(style & WS_TABSTOP);

    // Each page fills the tab's display area.
    RECT display = ClientOf(Tabs());
    SendMessageA(Tabs(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (int i = 0; i < 5; ++i) {
        RECT page = RectInParent(Page(i));
        EXPECT_EQ(display.left, page.left);
        EXPECT_EQ(display.top, page.top);
        EXPECT_EQ(display.right, page.right);
        EXPECT_EQ(display.bottom, page.bottom);
    }
}

TEST_F(Form1Test, ClickingATabShowsExactlyItsPage)
{
    for (int tab : {3, 1, 4, 0, 2}) {
        ClickTab(tab);
        EXPECT_EQ(tab, SendMessageA(Tabs(), TCM_GETCURSEL, 0, 0));
        EXPECT_EQ(std::vector<int>{tab}, VisiblePages());
    }
}

TEST_F(Form1Test, FilteredFieldsTakeOnlyDigitsFullStopsAndBackspace)
{
    for (TControl* field : {form->IPToHostEdit, form->ScanIPPrefixEdit}) {
        field->SetText("");
        // Letters, blanks, Tab and the clipboard shortcuts (^C, ^V, ^X) are dropped.
        Type(*field, "1a2. \t3x\x03\x16\x18-9");
        EXPECT_EQ("12.39", field->GetText());
        Type(*field, "\b\b");
        EXPECT_EQ("12.", field->GetText());
    }
}

TEST_F(Form1Test, TypedTabIsDroppedInEveryField)
{
    for (TControl* field : {form->PingHostEdit, form->HostToIPEdit, form->TraceHostEdit}) {
        field->SetText("");
        Type(*field, "a\tb");
        EXPECT_EQ("ab", field->GetText());
    }
}

TEST_F(Form1Test, FilterFunctionPassesExactlyDigitsDotAndBackspace)
{
    std::string passed;
    for (int ch = 1; ch < 256; ++ch)
        if (DigitsAndDotFilter(static_cast<char>(ch)) == static_cast<char>(ch))
            passed += static_cast<char>(ch);
        else
            EXPECT_EQ('\0', DigitsAndDotFilter(static_cast<char>(ch))) << ch;
    EXPECT_EQ("\b.0123456789", passed);
}

// This test program carries the program's resources, manifest included: the
// layout above holds with the common controls of version 6, whose buttons
// answer BCM_GETIDEALSIZE (those of version 5, and user32's, do not).
TEST_F(Form1Test, ButtonsAreThoseOfTheCommonControlsOfVersion6)
{
    SIZE ideal = {0, 0};
    EXPECT_TRUE(SendMessageA(form->PingStartButton->Handle(), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
    EXPECT_GT(ideal.cx, 0);
    EXPECT_GT(ideal.cy, 0);
}

TEST_F(Form1Test, ListOperationsAddCountReadAndMakeTheLastLineCurrent)
{
    TControl& list = *form->PingList;
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(i, list.ListAdd("line " + std::to_string(i)));
    EXPECT_EQ(40, list.ListCount());
    EXPECT_EQ("line 39", list.ListLineText(39));
    EXPECT_EQ("", list.ListLineText(40));
    list.ListSetCurrent(39);
    // Lines added within a frame are drawn, and scrolled to, at the next one.
    PaintHeldControls();
    // The list hides its scroll bar, and with it WS_VSCROLL, until it has
    // more lines than it shows.
    EXPECT_TRUE(GetWindowLongA(list.Handle(), GWL_STYLE) & WS_VSCROLL);
    // The current line is scrolled fully into view.
    RECT client = ClientOf(list.Handle());
    RECT line;
    SendMessageA(list.Handle(), LB_GETITEMRECT, 39, reinterpret_cast<LPARAM>(&line));
    EXPECT_GT(SendMessageA(list.Handle(), LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_GE(line.top, client.top);
    EXPECT_LE(line.bottom, client.bottom);
    list.ListClear();
    EXPECT_EQ(0, list.ListCount());
}

TEST_F(Form1Test, ProgressOperationsSetRangeAndPosition)
{
    EXPECT_EQ(31, SendMessageA(form->ScanPortProgress->Handle(), PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(100, SendMessageA(form->ScanIPProgress->Handle(), PBM_GETRANGE, FALSE, 0));
    form->ScanIPProgress->ProgressMaximum(7);
    form->ScanIPProgress->ProgressPosition(5);
    EXPECT_EQ(7, SendMessageA(form->ScanIPProgress->Handle(), PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(5, SendMessageA(form->ScanIPProgress->Handle(), PBM_GETPOS, 0, 0));
}

TEST_F(Form1Test, SetEnabledChangesTheWindowState)
{
    TControl& stop = *form->PingStopButton;
    stop.SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(stop.Handle()));
    EXPECT_TRUE(stop.GetEnabled());
    stop.SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(stop.Handle()));
}

TEST_F(Form1Test, MessageLoopEndsOnCloseAndDestroysTheWindow)
{
    PostMessageA(Main(), WM_CLOSE, 0, 0);
    RunMessageLoop(*form->Window, false);
    EXPECT_TRUE(AppTerminated());
    EXPECT_FALSE(IsWindow(form->PingList->Handle()));
    EXPECT_EQ(nullptr, form->Window->Handle());
}

// A handler that runs a pump until its Stop button goes off, as the tools do.
TEST_F(Form1Test, ClosingDuringARunActsAsAStopRequestAndLeavesNoDeadWindowTouched)
{
    TForm1& f = *form;
    int rounds = 0;
    f.PingStartButton->OnClick = [&f, &rounds] {
        f.PingStopButton->SetEnabled(true);
        f.PingList->ListClear();
        while (f.PingStopButton->GetEnabled()) {
            f.PingList->ListAdd("tick");
            f.PingList->ListSetCurrent(f.PingList->ListCount() - 1);
            if (++rounds == 3)
                f.Window->CloseWindow();
            ProcessMessages();
        }
        // The window is gone: reads give nothing, writes do nothing.
        EXPECT_EQ("", f.PingHostEdit->GetText());
        EXPECT_EQ(0, f.PingList->ListCount());
        f.PingList->ListAdd("after");
        f.PingStartButton->SetEnabled(true);
        f.PingHostEdit->SetText("x");
    };
    ShowWindow(Main(), SW_SHOW);
    Click(*f.PingStartButton);
    EXPECT_EQ(3, rounds);
    EXPECT_TRUE(AppTerminated());
    EXPECT_FALSE(IsWindow(Main()));
    EXPECT_FALSE(f.PingStopButton->GetEnabled());
}

} // namespace
