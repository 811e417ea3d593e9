#include "Unit1.h"

#include "HostIP/HostIP.h"
#include "IdStack/IdComponent.h"
#include "ScanIP/ScanIP.h"
#include "ping/ping.h"
#include "probes/win32/lookup.h"
#include "probes/win32/pingprobe.h"
#include "probes/win32/portprobe.h"
#include "probes/win32/traceprobe.h"
#include "probes/win32/winsock.h"
#include "scanport/scanport.h"
#include "trace/trace.h"

TForm1* Form1 = nullptr;

namespace {

const char Caption[] = "Lanwick";
const char IconName[] = "ZFORM1_TRAYICON1";
const int ClientWidth = 569;
const int ClientHeight = 347;
const DWORD MainWindowStyle = (WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const int ProgressHeight = 20;
const char SaveListFilter[] = "Text files (*.txt)|*.txt";
const char TrayTooltip[] = "Lanwick";
// Walk positions of the menu items with handlers.
const int AutorunItem = 1;
const int ExitItem = 3;
const int AboutItem = 5;

const std::vector<std::string> MenuTemplate = {"File", "(", "Autorun", "-", "Exit", ")",
                                               "Help", "(", "About", ")"};
const std::vector<std::string> TabTexts = {"Ping", "Host&&IP", "Scan IP", "Scan Port", "Trace"};

using K = TControlKind;

TControl& Add(TControl& parent, K kind, const char* text, int x, int y, int width, int height)
{
    return CreateControl(kind, parent, text, x, y, width, height);
}

TControl& AddAt(TControl& parent, K kind, const TPlacement& placement)
{
    return CreateControl(kind, parent, "", placement);
}

TControl& AddDisabled(TControl& parent, K kind, const char* text, int x, int y, int width, int height)
{
    return CreateControl(kind, parent, text, x, y, width, height, false);
}

void BuildPingPage(TForm1& f, TControl& page)
{
    f.PingHostLabel = &Add(page, K::Label, "Host Name or IP:", 16, 8, 121, 17);
    f.PingList = &AddAt(page, K::ResultList, RightAligned(347));
    f.PingHostEdit = &Add(page, K::Edit, "LocalHost", 16, 24, 161, 22);
    f.PingStartButton = &Add(page, K::Button, "Start", 32, 208, 64, 22);
    f.PingParamsGroup = &Add(page, K::GroupBox, "Parameters", 16, 56, 161, 121);
    TControl& group = *f.PingParamsGroup;
    f.PingBytesLabel = &Add(group, K::Label, "Bytes:", 8, 27, 41, 17);
    f.PingPacketsLabel = &Add(group, K::Label, "Packets:", 8, 58, 57, 17);
    f.PingTimeoutLabel = &Add(group, K::Label, "Timeout:", 8, 90, 57, 17);
    f.PingBytesEdit = &Add(group, K::NumberEdit, "32", 88, 24, 57, 22);
    f.PingPacketsEdit = &Add(group, K::NumberEdit, "4", 88, 56, 57, 22);
    f.PingTimeoutEdit = &Add(group, K::NumberEdit, "5000", 88, 88, 57, 22);
    f.PingStopButton = &AddDisabled(page, K::Button, "Stop", 96, 208, 64, 22);
    f.PingSaveButton = &Add(page, K::Button, "Save List", 56, 248, 80, 22);
}

void BuildHostIPPage(TForm1& f, TControl& page)
{
    f.IPToHostGroup = &Add(page, K::GroupBox, "IP to Host", 16, 16, 177, 233);
    f.IPToHostEdit = &Add(*f.IPToHostGroup, K::Edit, "127.0.0.1", 16, 32, 145, 22);
    f.HostResultEdit = &Add(*f.IPToHostGroup, K::ResultEdit, "", 16, 80, 145, 22);
    f.GetHostButton = &Add(*f.IPToHostGroup, K::Button, "Get Host", 48, 152, 81, 22);
    f.HostToIPGroup = &Add(page, K::GroupBox, "Host to IP", 216, 16, 177, 233);
    f.HostToIPEdit = &Add(*f.HostToIPGroup, K::Edit, "LocalHost", 16, 32, 145, 22);
    f.IPResultEdit = &Add(*f.HostToIPGroup, K::ResultEdit, "", 16, 80, 145, 22);
    f.GetIPButton = &Add(*f.HostToIPGroup, K::Button, "Get IP", 48, 152, 81, 22);
}

void BuildScanIPPage(TForm1& f, TControl& page)
{
    f.ScanIPDashLabel = &Add(page, K::Label, "--", 164, 35, 9, 9);
    f.ScanIPCurrentLabel = &Add(page, K::Label, "Current IP:", 24, 104, 185, 17);
    f.ScanIPDotLabel = &Add(page, K::Label, " .", 117, 36, 9, 17);
    f.ScanIPProgress = &AddAt(page, K::ProgressBar, BottomAligned(ProgressHeight));
    f.ScanIPRangeGroup = &Add(page, K::GroupBox, "IP Addresses", 8, 8, 217, 65);
    TControl& group = *f.ScanIPRangeGroup;
    f.ScanIPPrefixEdit = &Add(group, K::Edit, "127.0.0", 8, 24, 100, 22);
    f.ScanIPFirstEdit = &Add(group, K::NumberEdit, "0", 120, 24, 33, 22);
    f.ScanIPLastEdit = &Add(group, K::NumberEdit, "255", 168, 24, 33, 22);
    f.ScanIPList = &AddAt(page, K::ResultList, RightAligned(299, ProgressHeight));
    f.ScanIPStartButton = &Add(page, K::Button, "Start", 56, 152, 64, 22);
    f.ScanIPStopButton = &AddDisabled(page, K::Button, "Stop", 120, 152, 64, 22);
    f.ScanIPSaveButton = &Add(page, K::Button, "Save List", 80, 216, 80, 22);
}

void BuildScanPortPage(TForm1& f, TControl& page)
{
    f.ScanPortTimeoutLabel = &Add(page, K::Label, "Timeout:", 56, 104, 64, 17);
    f.ScanPortHostLabel = &Add(page, K::Label, "Host Name or IP:", 48, 14, 113, 17);
    f.ScanPortCurrentLabel = &Add(page, K::Label, "Current ports:", 56, 72, 161, 22);
    f.ScanPortProgress = &AddAt(page, K::ProgressBar, BottomAligned(ProgressHeight));
    f.ScanPortList = &AddAt(page, K::ResultList, RightAligned(235, ProgressHeight));
    f.ScanPortHostEdit = &Add(page, K::Edit, "127.0.0.1", 48, 32, 177, 22);
    f.ScanPortStartButton = &Add(page, K::Button, "Start", 72, 168, 64, 22);
    f.ScanPortStopButton = &AddDisabled(page, K::Button, "Stop", 136, 168, 64, 22);
    f.ScanPortSaveButton = &Add(page, K::Button, "Save List", 96, 224, 81, 22);
    f.ScanPortTimeoutEdit = &Add(page, K::NumberEdit, "1000", 120, 101, 49, 22);
}

void BuildTracePage(TForm1& f, TControl& page)
{
    f.TraceHostLabel = &Add(page, K::Label, "Host Name or IP:", 32, 8, 113, 17);
    f.TraceList = &AddAt(page, K::ResultList, RightAligned(331));
    f.TraceHostEdit = &Add(page, K::Edit, "127.0.0.1", 24, 25, 161, 22);
    f.TraceStartButton = &Add(page, K::Button, "Start", 56, 184, 80, 22);
    f.TraceParamsGroup = &Add(page, K::GroupBox, "Parameters", 24, 56, 161, 97);
    TControl& group = *f.TraceParamsGroup;
    f.TraceTimeoutLabel = &Add(group, K::Label, "Timeout:", 8, 26, 57, 17);
    f.TraceMaxHopsLabel = &Add(group, K::Label, "Max Hops:", 8, 59, 72, 22);
    f.TraceTimeoutEdit = &Add(group, K::NumberEdit, "5000", 88, 24, 57, 22);
    f.TraceMaxHopsEdit = &Add(group, K::NumberEdit, "40", 88, 56, 57, 22);
    f.TraceSaveButton = &Add(page, K::Button, "Save List", 56, 232, 80, 22);
}

void AttachHandlers(TForm1& f)
{
    f.PingStartButton->OnClick = RunPing;
    f.PingStopButton->OnClick = StopPing;
    f.ScanIPStartButton->OnClick = RunIPScan;
    f.ScanIPStopButton->OnClick = StopIPScan;
    f.ScanPortStartButton->OnClick = RunPortScan;
    f.ScanPortStopButton->OnClick = StopPortScan;
    f.TraceStartButton->OnClick = RunTrace;
    f.PingSaveButton->OnClick = [&f] { SaveResultList(*f.PingList); };
    f.ScanIPSaveButton->OnClick = [&f] { SaveResultList(*f.ScanIPList); };
    f.ScanPortSaveButton->OnClick = [&f] { SaveResultList(*f.ScanPortList); };
    f.TraceSaveButton->OnClick = [&f] { SaveResultList(*f.TraceList); };
    f.GetHostButton->OnClick = GetHostClick;
    f.GetIPButton->OnClick = GetIPClick;
}

// Enter in a tool's input fields presses its Start (Get IP and Get Host on
// Host&IP); Esc on its page presses its Stop.
void BindKeys(TForm1& f)
{
    const struct {
        std::vector<TControl*> fields;
        TControl* start;
        TControl* stop;
    } tabs[] = {
        {{f.PingHostEdit, f.PingBytesEdit, f.PingPacketsEdit, f.PingTimeoutEdit}, f.PingStartButton, f.PingStopButton},
        {{f.IPToHostEdit}, f.GetHostButton, nullptr},
        {{f.HostToIPEdit}, f.GetIPButton, nullptr},
        {{f.ScanIPPrefixEdit, f.ScanIPFirstEdit, f.ScanIPLastEdit}, f.ScanIPStartButton, f.ScanIPStopButton},
        {{f.ScanPortHostEdit, f.ScanPortTimeoutEdit}, f.ScanPortStartButton, f.ScanPortStopButton},
        {{f.TraceHostEdit, f.TraceTimeoutEdit, f.TraceMaxHopsEdit}, f.TraceStartButton, nullptr},
    };
    for (const auto& tab : tabs) {
        for (TControl* field : tab.fields)
            field->DefaultButton = tab.start;
        if (tab.stop)
            tab.stop->Parent()->CancelButton = tab.stop;
    }
}

// The notification area shows the small icon at the system's scale, a
// standard size whose image the system shares and frees.
HICON TrayIconImage()
{
    int size = GetSystemMetrics(SM_CXSMICON);
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), IconName, IMAGE_ICON, size, size, LR_SHARED));
}

bool IsMenuCommand(WPARAM wParam, LPARAM lParam)
{
    return lParam == 0 && HIWORD(wParam) <= 1;
}

bool MainWindowMessage(TForm1& f, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (TTrayIcon::HandleWindowMessage(f.Window->Handle(), msg, wParam, lParam, result))
        return true;
    switch (msg) {
    case WM_COMMAND:
        if (!IsMenuCommand(wParam, lParam))
            return false;
        f.MainMenu->Command(LOWORD(wParam));
        result = 0;
        return true;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE)
            HideToTray();
        return false;
    case WM_SIZE:
        f.WindowState = wParam;
        return false;
    case WM_CLOSE:
        TTrayIcon::DeactivateAll(f.Window->Handle());
        PostQuitMessage(0);
        return false;
    }
    return false;
}

} // namespace

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

char DigitsAndDotFilter(char ch)
{
    bool passes = (ch >= '0' && ch <= '9') || ch == '.' || ch == '\b';
    return passes ? ch : '\0';
}

void RunTrace()
{
    TraceFromTab();
}

void BindTools(TForm1& f)
{
    // Winsock stays started while the window lives, so that no run's own
    // cleanup is the last: the last one closes what the library keeps of
    // every socket the process has had (under Wine one call to the wine
    // server for each slot of its table, 20 ms after a Scan Port).
    static TWinsockStart socketLibrary(MAKEWORD(2, 2));
    static TWinPingProbe pingProbe;
    static TWinPortProbe portProbe;
    static TWinTraceProbe traceProbe(EnsureSocketStack);
    TPump& pump = *f.Pump;
    BindResolver(std::make_shared<TWinLookup>());
    BindHostIPTab({*f.IPToHostEdit, *f.HostResultEdit, *f.GetHostButton, *f.HostToIPEdit, *f.IPResultEdit,
                   *f.GetIPButton, pump});
    BindPingTab({*f.PingHostEdit, *f.PingBytesEdit, *f.PingPacketsEdit, *f.PingTimeoutEdit, *f.PingStartButton,
                 *f.PingStopButton, *f.PingList, pump, TPingPace()},
                pingProbe);
    BindIPScanTab({*f.ScanIPPrefixEdit, *f.ScanIPFirstEdit, *f.ScanIPLastEdit, *f.ScanIPStartButton,
                   *f.ScanIPStopButton, *f.ScanIPCurrentLabel, *f.ScanIPProgress, *f.ScanIPList, pump});
    BindPortScanTab({*f.ScanPortHostEdit, *f.ScanPortTimeoutEdit, *f.ScanPortStartButton, *f.ScanPortStopButton,
                     *f.ScanPortCurrentLabel, *f.ScanPortProgress, *f.ScanPortList, pump, TPortRange()},
                    portProbe);
    BindTraceTab(
        {*f.TraceHostEdit, *f.TraceTimeoutEdit, *f.TraceMaxHopsEdit, *f.TraceStartButton, *f.TraceList, pump},
        traceProbe);
}

std::unique_ptr<TForm1> CreateForm1()
{
    StartApplication();
    auto form = std::make_unique<TForm1>();
    TForm1& f = *form;
    f.Window = CreateTopLevelWindow(Caption, MainWindowStyle, ClientWidth, ClientHeight);
    TControl& window = *f.Window;
    f.Pump = std::make_unique<TWindowPump>(window);
    window.MakeFixedSize();

    window.SetIconResource(IconName);

    f.MainMenu = std::make_unique<TMenu>(MenuTemplate);
    f.MainMenu->AttachTo(window.Handle());
    f.MainMenu->SetHandler(AutorunItem, ToggleAutorun);
    f.MainMenu->SetHandler(ExitItem, ExitProgram);
    f.MainMenu->SetHandler(AboutItem, ShowAbout);

    f.SaveListDialog = std::make_unique<TFileDialog>(SaveListFilter);

    f.TrayIcon1 = std::make_unique<TTrayIcon>(window.Handle());
    f.TrayIcon1->SetIcon(TrayIconImage());
    f.TrayIcon1->SetTooltip(TrayTooltip);
    f.TrayIcon1->SetReAddAfterShellRestart(true);
    f.TrayIcon1->OnMouse = TrayIconMouse;
    f.TrayIcon1->OnCannotShow = ShowFromTray;

    std::vector<TControl*> pages = CreateToolTabs(window, TabTexts);
    f.ToolTabs = pages[0]->Parent();
    BuildPingPage(f, *pages[0]);
    BuildHostIPPage(f, *pages[1]);
    BuildScanIPPage(f, *pages[2]);
    BuildScanPortPage(f, *pages[3]);
    BuildTracePage(f, *pages[4]);
    f.ScanPortProgress->ProgressMaximum(31);

    f.IPToHostEdit->KeyFilter = DigitsAndDotFilter;
    f.ScanIPPrefixEdit->KeyFilter = DigitsAndDotFilter;
    f.SaveListDialog->Owner = window.Handle();
    BindTools(f);
    AttachHandlers(f);
    BindKeys(f);
    window.OnMessage = [&f](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        return MainWindowMessage(f, msg, wParam, lParam, result);
    };
    CentreOnScreen(window);
    Form1 = &f;

    if (StartsInTray(GetCommandLineA())) {
        f.StartHidden = true;
        HideToTray();
    }
    ReadAutorunState();
    return form;
}
