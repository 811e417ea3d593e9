// The shell around the tools: menu commands, the tray, Save List, autorun
// and the About window, driven with real messages under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <fstream>
#include <memory>
#include <iterator>
#include <set>
#include <thread>

#include "Unit1/Unit1.h"
#include "Unit1/layout.h"
#include "support/support.h"

namespace {

const UINT AutorunId = 4097, SeparatorId = 4098, ExitId = 4099, AboutId = 4101;
const char RunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteKeyValueA(HKEY_CURRENT_USER, RunKey, "OsLanwick");
        form = CreateForm1();
    }
    // Whatever a test left in the queue (a WM_QUIT above all) goes before
    // the next test's dialogs could take it.
    void TearDown() override { ProcessMessages(); }

    HWND Main() const { return form->Window->Handle(); }
    void Command(UINT id) { SendMessageA(Main(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void TrayMouse(UINT mouseMessage)
    {
        SendMessageA(Main(), TTrayIcon::CallbackMessage, form->TrayIcon1->Id(), mouseMessage);
    }
    std::vector<HWND> AboutWindows()
    {
        std::vector<HWND> windows;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) {
                char caption[16] = {};
                GetWindowTextA(window, caption, sizeof caption);
                if (strcmp(caption, "About") == 0 && IsWindowVisible(window))
                    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(Shell, MenuCommandsReachTheirHandlers)
{
    Command(AutorunId);
    EXPECT_TRUE(AutorunChecked());
    Command(AboutId);
    EXPECT_EQ(1u, AboutWindows().size());
    // Positions below 4096 name items too: 5 is About.
    Command(5);
    EXPECT_EQ(2u, AboutWindows().size());
    // Items without handlers do nothing.
    for (UINT id : {4096u, SeparatorId, 4100u, 4102u})
        Command(id);
    EXPECT_EQ(2u, AboutWindows().size());
    EXPECT_TRUE(IsWindow(Main()));

    Command(ExitId);
    ProcessMessages();
    EXPECT_FALSE(IsWindow(Main()));
    EXPECT_TRUE(AppTerminated());
    EXPECT_TRUE(AboutWindows().empty());
}

TEST_F(Shell, MinimizeHidesToTheTrayAndALeftPressBringsTheWindowBack)
{
    TTrayIcon& icon = *form->TrayIcon1;
    ShowWindow(Main(), SW_SHOW);
    EXPECT_FALSE(icon.Active());
    EXPECT_EQ(0, icon.NotifyCount());

    SendMessageA(Main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(icon.Active());
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), icon.LastNotify());
    EXPECT_FALSE(IsWindowEnabled(Main()));
    EXPECT_FALSE(IsWindowVisible(Main()));
    // The window records the state its WM_SIZE reports.
    SendMessageA(Main(), WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(static_cast<WPARAM>(SIZE_MINIMIZED), form->WindowState);

    for (UINT other : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE, WM_LBUTTONUP})
        TrayMouse(other);
    EXPECT_TRUE(icon.Active());
    EXPECT_FALSE(IsWindowEnabled(Main()));

    TrayMouse(WM_LBUTTONDOWN);
    EXPECT_FALSE(icon.Active());
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), icon.LastNotify());
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_TRUE(IsWindowVisible(Main()));
    EXPECT_FALSE(IsIconic(Main()));
    EXPECT_EQ(static_cast<WPARAM>(SIZE_RESTORED), form->WindowState);
}

// Handles the thread's messages, timers included, for a while.
void PumpFor(DWORD ms)
{
    DWORD started = GetTickCount();
    while (GetTickCount() - started < ms) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        ProcessMessages();
    }
}

// A shell that holds the icons it took, refuses to add one it holds, and
// refuses the first adds, as a taskbar that is not ready yet at logon does;
// the adds it was asked for are counted.
struct TRefusingShell {
    int Refusals = 0;
    int Adds = 0;
    std::set<UINT> Icons;
    BOOL operator()(DWORD message, NOTIFYICONDATAA* data)
    {
        bool held = Icons.count(data->uID) > 0;
        switch (message) {
        case NIM_ADD:
            ++Adds;
            if (held || Refusals-- > 0)
                return FALSE;
            Icons.insert(data->uID);
            return TRUE;
        case NIM_DELETE:
            Icons.erase(data->uID);
            return held;
        default:
            return held;
        }
    }
};

std::shared_ptr<TRefusingShell> UseShell(TTrayIcon& icon, int refusals)
{
    auto shell = std::make_shared<TRefusingShell>();
    shell->Refusals = refusals;
    icon.Notifier = [shell](DWORD message, NOTIFYICONDATAA* data) { return (*shell)(message, data); };
    return shell;
}

TEST_F(Shell, TaskbarRestartReAddsOnlyAnActiveIcon)
{
    TTrayIcon& icon = *form->TrayIcon1;
    auto shell = UseShell(icon, 0);
    UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    EXPECT_EQ(taskbarCreated, TTrayIcon::TaskbarCreatedMessage());

    SendMessageA(Main(), taskbarCreated, 0, 0);
    EXPECT_EQ(0, icon.NotifyCount());

    HideToTray();
    // The taskbar restarted: its icons are gone.
    shell->Icons.clear();
    int calls = icon.NotifyCount();
    SendMessageA(Main(), taskbarCreated, 0, 0);
    EXPECT_EQ(calls + 1, icon.NotifyCount());
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), icon.LastNotify());
    EXPECT_EQ(1u, shell->Icons.size());
    EXPECT_TRUE(icon.Shown());
}

// A change of the display's scale sends "TaskbarCreated" while the icon is
// still there: the icon is brought up to date, and the window stays in the
// tray.
TEST_F(Shell, TaskbarCreatedWhileTheIconIsThereKeepsItInTheTray)
{
    TTrayIcon& icon = *form->TrayIcon1;
    auto shell = UseShell(icon, 0);
    icon.RetryIntervalMs = 20;
    icon.Retries = 2;
    HideToTray();
    ASSERT_TRUE(icon.Shown());
    SendMessageA(Main(), TTrayIcon::TaskbarCreatedMessage(), 0, 0);
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), icon.LastNotify());
    EXPECT_TRUE(icon.Shown());
    PumpFor(200);
    EXPECT_TRUE(icon.Active());
    EXPECT_FALSE(IsWindowVisible(Main()));
    EXPECT_EQ(1u, shell->Icons.size());
}

TEST_F(Shell, AnIconTheShellRefusesIsAskedForAgainUntilItIsTaken)
{
    TTrayIcon& icon = *form->TrayIcon1;
    auto shell = UseShell(icon, 2);
    icon.RetryIntervalMs = 20;
    HideToTray();
    EXPECT_TRUE(icon.Active());
    EXPECT_FALSE(icon.Shown());
    PumpFor(300);
    EXPECT_TRUE(icon.Shown());
    EXPECT_EQ(3, shell->Adds);
    PumpFor(100);
    EXPECT_EQ(3, shell->Adds);
    EXPECT_FALSE(IsWindowVisible(Main()));

    // A taskbar that comes up takes a refused icon at once.
    SendMessageA(Main(), WM_CLOSE, 0, 0);
    form = CreateForm1();
    TTrayIcon& again = *form->TrayIcon1;
    auto late = UseShell(again, 1);
    again.RetryIntervalMs = 60000;
    HideToTray();
    EXPECT_FALSE(again.Shown());
    SendMessageA(Main(), TTrayIcon::TaskbarCreatedMessage(), 0, 0);
    EXPECT_TRUE(again.Shown());
    EXPECT_EQ(2, late->Adds);
}

// Rather than stay running with neither an icon nor a window, the program
// shows its window when the shell never takes the icon.
TEST_F(Shell, AnIconTheShellNeverTakesGivesWayToTheWindow)
{
    TTrayIcon& icon = *form->TrayIcon1;
    auto shell = UseShell(icon, 1000);
    icon.RetryIntervalMs = 20;
    icon.Retries = 3;
    HideToTray();
    EXPECT_FALSE(IsWindowVisible(Main()));
    PumpFor(400);
    EXPECT_EQ(4, shell->Adds);
    EXPECT_FALSE(icon.Active());
    EXPECT_TRUE(IsWindowVisible(Main()));
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

TEST_F(Shell, CloseRemovesTheIconBeforeTheWindowGoes)
{
    TTrayIcon& icon = *form->TrayIcon1;
    HideToTray();
    ASSERT_TRUE(icon.Active());
    bool windowAliveAtRemoval = false;
    TMessageHook mainWindowHook = form->Window->OnMessage;
    form->Window->OnMessage = [&, mainWindowHook](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (msg == WM_DESTROY)
            windowAliveAtRemoval = !icon.Active() && icon.LastNotify() == static_cast<DWORD>(NIM_DELETE);
        return mainWindowHook(msg, wParam, lParam, result);
    };
    SendMessageA(Main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(windowAliveAtRemoval);
    EXPECT_FALSE(IsWindow(Main()));
}

TEST_F(Shell, TrayIconStaysOutUntilItHasAnIcon)
{
    TTrayIcon bare(Main());
    bare.SetTooltip("x");
    bare.SetActive(true);
    EXPECT_FALSE(bare.Active());
    EXPECT_EQ(0, bare.NotifyCount());
    bare.SetIcon(LoadIconA(nullptr, IDI_APPLICATION));
    bare.SetActive(true);
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), bare.LastNotify());
    bare.SetTooltip("y");
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), bare.LastNotify());
    int calls = bare.NotifyCount();
    bare.SetTooltip("y");
    bare.SetActive(true);
    EXPECT_EQ(calls, bare.NotifyCount());
}

// Drives the file dialog from a second thread: waits for it, reads the name
// it offers, then types a name and confirms, or cancels.
class TDialogDriver {
public:
    TDialogDriver(const std::string& name, bool confirm)
        : thread_([this, name, confirm, owner = GetCurrentThreadId()] { Drive(owner, name, confirm); })
    {
    }
    ~TDialogDriver() { thread_.join(); }
    std::string offered;
    bool refused = false;

private:
    static HWND FindDialog(DWORD thread)
    {
        HWND found = nullptr;
        for (int i = 0; i < 400 && !found; ++i) {
            EnumThreadWindows(
                thread,
                [](HWND window, LPARAM result) {
                    char name[16] = {};
                    GetClassNameA(window, name, sizeof name);
                    if (strcmp(name, "#32770") == 0 && IsWindowVisible(window)) {
                        *reinterpret_cast<HWND*>(result) = window;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&found));
            Sleep(25);
        }
        return found;
    }
    // The name box: an edit inside a combo box inside the extended combo
    // box of the explorer-style dialog.
    static HWND NameField(HWND dialog)
    {
        const int fileNameBox = 0x47C;
        HWND field = GetDlgItem(dialog, fileNameBox);
        for (const char* inner : {"ComboBox", "Edit"}) {
            HWND child = field ? FindWindowExA(field, nullptr, inner, nullptr) : nullptr;
            if (child)
                field = child;
        }
        return field;
    }
    static void Press(HWND dialog, int button)
    {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    }
    void Drive(DWORD owner, const std::string& name, bool confirm)
    {
        HWND dialog = FindDialog(owner);
        if (!dialog)
            return;
        HWND field = NameField(dialog);
        char text[300] = {};
        SendMessageA(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        offered = text;
        SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
        Press(dialog, confirm ? IDOK : IDCANCEL);
        // A dialog that refuses the name is cancelled, so no test hangs on it.
        for (int i = 0; i < 200 && IsWindow(dialog) && IsWindowVisible(dialog); ++i)
            Sleep(25);
        if (IsWindow(dialog) && IsWindowVisible(dialog)) {
            refused = true;
            Press(dialog, IDCANCEL);
        }
    }

    std::thread thread_;
};

// Answers the message box with this caption that the test's own thread shows
// next, from a second thread: records its text, then presses a button.
class TMessageBoxDriver {
public:
    TMessageBoxDriver(const char* caption, int button)
        : thread_([this, caption, button, owner = GetCurrentThreadId()] { Drive(owner, caption, button); })
    {
    }
    ~TMessageBoxDriver() { thread_.join(); }
    std::string text;
    bool shown = false;

private:
    struct TSearch {
        const char* caption;
        HWND found;
    };
    void Drive(DWORD owner, const char* caption, int button)
    {
        TSearch search = {caption, nullptr};
        for (int i = 0; i < 400 && !search.found; ++i) {
            EnumThreadWindows(
                owner,
                [](HWND window, LPARAM lParam) -> BOOL {
                    auto* search = reinterpret_cast<TSearch*>(lParam);
                    char title[64] = {};
                    GetWindowTextA(window, title, sizeof title);
                    if (strcmp(title, search->caption) == 0 && IsWindowVisible(window))
                        search->found = window;
                    return search->found ? FALSE : TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            Sleep(25);
        }
        if (!search.found)
            return;
        shown = true;
        for (HWND label : FindAllStatics(search.found)) {
            char line[512] = {};
            GetWindowTextA(label, line, sizeof line);
            text += line;
        }
        PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(search.found, button)));
    }
    static std::vector<HWND> FindAllStatics(HWND box)
    {
        std::vector<HWND> statics;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char className[16] = {};
            GetClassNameA(child, className, sizeof className);
            if (lstrcmpiA(className, "Static") == 0)
                statics.push_back(child);
        }
        return statics;
    }

    std::thread thread_;
};

const char ReplaceCaption[] = "Confirm Save As";
const char FailureCaption[] = "Save List";

std::string Folder()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "lanwick-save";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\my.data").c_str(), nullptr);
    return folder;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(Shell, SaveListWritesEachLineWithCrLfToANewTxtFile)
{
    std::string folder = Folder();
    form->TraceList->ListAdd("IP               Time    TTL   Status");
    form->TraceList->ListAdd("127.0.0.1        0       64    OK");
    form->TraceList->ListAdd("");
    {
        TDialogDriver driver(folder + "\\trace.log", true);
        Click(*form->TraceSaveButton);
        EXPECT_FALSE(driver.refused);
    }
    EXPECT_EQ("IP               Time    TTL   Status\r\n127.0.0.1        0       64    OK\r\n\r\n",
              Contents(folder + "\\trace.txt"));
    EXPECT_FALSE(Exists(folder + "\\trace.log"));
    EXPECT_EQ(folder + "\\trace.log", form->SaveListDialog->FileName);

    // The next Save List, on any tab, offers the name chosen last.
    std::string offered;
    {
        TDialogDriver driver(folder + "\\again", false);
        Click(*form->PingSaveButton);
        offered = driver.offered;
    }
    // The dialog opens in the chosen file's folder and shows its name.
    EXPECT_EQ("trace.log", offered);
}

TEST_F(Shell, SaveListOfAnEmptyListWritesAnEmptyFile)
{
    std::string folder = Folder();
    {
        TDialogDriver driver(folder + "\\my.data\\empty", true);
        Click(*form->ScanIPSaveButton);
    }
    ASSERT_TRUE(Exists(folder + "\\my.data\\empty.txt"));
    EXPECT_EQ("", Contents(folder + "\\my.data\\empty.txt"));
}

TEST_F(Shell, CancelledSaveListWritesNothingAndForgetsTheName)
{
    std::string folder = Folder();
    form->SaveListDialog->FileName = folder + "\\before.txt";
    form->ScanPortList->ListAdd("  80     http");
    {
        TDialogDriver driver(folder + "\\cancelled", false);
        Click(*form->ScanPortSaveButton);
        EXPECT_EQ("before.txt", driver.offered);
    }
    EXPECT_FALSE(Exists(folder + "\\cancelled.txt"));
    EXPECT_EQ("", form->SaveListDialog->FileName);
    std::string offered;
    {
        TDialogDriver driver(folder + "\\after", false);
        Click(*form->ScanPortSaveButton);
        offered = driver.offered;
    }
    EXPECT_EQ("", offered);
}

// Only the temporary files of a failed save would be left behind.
size_t TemporaryFiles(const std::string& folder)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\lwk*.tmp").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    size_t count = 0;
    do
        ++count;
    while (FindNextFileA(search, &entry));
    FindClose(search);
    return count;
}

void WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

// The ".txt" rule turns trace-10.0.0.1 into trace-10.0.0.txt, a file the
// dialog never asked about: it is replaced only when the user says so.
TEST_F(Shell, SaveListAsksBeforeReplacingAFileTheDialogDidNotName)
{
    std::string folder = Folder();
    std::string target = folder + "\\trace-10.0.0.txt";
    WriteFile(target, "old");
    form->TraceList->ListAdd("new line");
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        TMessageBoxDriver box(ReplaceCaption, answer);
        {
            TDialogDriver driver(folder + "\\trace-10.0.0.1", true);
            Click(*form->TraceSaveButton);
        }
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(target + " already exists.\nDo you want to replace it?", box.text);
        EXPECT_EQ(answer == IDYES ? "new line\r\n" : "old", Contents(target));
    }
    EXPECT_EQ(0u, TemporaryFiles(folder));
}

TEST_F(Shell, SaveListThatCannotWriteLeavesTheOldFileAndSaysWhy)
{
    std::string folder = Folder();
    form->ScanIPList->ListAdd("127.0.0.1     localhost");

    std::string aFolder = folder + "\\folder.txt";
    CreateDirectoryA(aFolder.c_str(), nullptr);
    std::string readOnly = folder + "\\readonly.txt";
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteFile(readOnly, "old");
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    std::string locked = folder + "\\locked.txt";
    WriteFile(locked, "old");
    HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);

    for (const std::string& target : {aFolder, readOnly, locked}) {
        SCOPED_TRACE(target);
        TMessageBoxDriver replace(ReplaceCaption, IDYES);
        TMessageBoxDriver failure(FailureCaption, IDOK);
        {
            // A name the dialog takes; the ".txt" rule then names the target.
            TDialogDriver driver(target.substr(0, target.size() - 4) + ".log", true);
            Click(*form->ScanIPSaveButton);
        }
        EXPECT_TRUE(replace.shown);
        ASSERT_TRUE(failure.shown);
        std::string said = target + " could not be saved:\n";
        EXPECT_EQ(said, failure.text.substr(0, said.size()));
        EXPECT_GT(failure.text.size(), said.size()) << "the system's reason";
    }
    CloseHandle(lock);
    EXPECT_TRUE(GetFileAttributesA(aFolder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ("old", Contents(readOnly));
    EXPECT_EQ("old", Contents(locked));
    EXPECT_EQ(0u, TemporaryFiles(folder));
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::string RunValue(DWORD* type = nullptr, DWORD* size = nullptr)
{
    char data[600] = {};
    DWORD length = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, RunKey, "OsLanwick", RRF_RT_ANY | RRF_NOEXPAND, type, data, &length) !=
        ERROR_SUCCESS)
        return "<none>";
    if (size)
        *size = length;
    return data;
}

TEST_F(Shell, AutorunWritesAndRemovesTheRunValue)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    // The path in quotes: a folder with blanks must not split it.
    std::string expected = "\"" + std::string(path) + "\" mini";
    EXPECT_FALSE(AutorunChecked());

    Command(AutorunId);
    EXPECT_TRUE(AutorunChecked());
    DWORD type = 0, size = 0;
    EXPECT_EQ(expected, RunValue(&type, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(expected.size() + 1, size);
    EXPECT_TRUE(StartsInTray(RunValue()));

    Command(AutorunId);
    EXPECT_FALSE(AutorunChecked());
    EXPECT_EQ("<none>", RunValue());
}

TEST_F(Shell, AValueLeftByAnotherCopyPutsTheMarkOnAtStart)
{
    const BYTE other[] = "D:\\elsewhere\\lanwick.exe";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_CURRENT_USER, RunKey, "OsLanwick", REG_BINARY, other,
                                             sizeof other));
    form = CreateForm1();
    EXPECT_TRUE(AutorunChecked());
    Command(AutorunId);
    EXPECT_FALSE(AutorunChecked());
    EXPECT_EQ("<none>", RunValue());
}

TEST_F(Shell, AKeyThatCannotBeOpenedStillFlipsTheMark)
{
    HKEY parent;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                                           KEY_ALL_ACCESS, &parent));
    RegDeleteTreeA(parent, "Run");
    Command(AutorunId);
    EXPECT_TRUE(AutorunChecked());
    HKEY run;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(parent, "Run", 0, KEY_READ, &run));
    Command(AutorunId);
    EXPECT_FALSE(AutorunChecked());
    RegCreateKeyA(parent, "Run", &run);
    RegCloseKey(run);
    RegCloseKey(parent);
}

TEST_F(Shell, AboutWindowHasItsSizeRowsAndOwner)
{
    ShowAbout();
    std::vector<HWND> windows = AboutWindows();
    ASSERT_EQ(1u, windows.size());
    HWND about = windows[0];
    RECT outer;
    GetWindowRect(about, &outer);
    EXPECT_EQ(300, outer.right - outer.left);
    EXPECT_EQ(250, outer.bottom - outer.top);
    EXPECT_EQ(Main(), GetWindow(about, GW_OWNER));
    DWORD style = GetWindowLongA(about, GWL_STYLE);
    EXPECT_EQ(0u, style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    MINMAXINFO info = {};
    SendMessageA(about, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(300, info.ptMaxTrackSize.x);
    EXPECT_EQ(250, info.ptMinTrackSize.y);
    EXPECT_EQ(HTNOWHERE, SendMessageA(about, WM_NCHITTEST, 0, MAKELPARAM(outer.left + 1, (outer.top + outer.bottom) / 2)));

    RECT client;
    GetClientRect(about, &client);
    HWND child = GetWindow(about, GW_CHILD);
    for (const TAboutRow& row : AboutRows()) {
        SCOPED_TRACE(row.text);
        ASSERT_NE(nullptr, child);
        char className[32] = {}, text[128] = {};
        GetClassNameA(child, className, sizeof className);
        GetWindowTextA(child, text, sizeof text);
        EXPECT_STRCASEEQ(row.className.c_str(), className);
        EXPECT_EQ(row.text, text);
        RECT at = RectInParent(child);
        int width = at.right - at.left;
        EXPECT_EQ(row.top, at.top);
        if (row.width >= 0) {
            EXPECT_EQ(row.width, width);
            EXPECT_EQ(row.height, at.bottom - at.top);
        } else {
            EXPECT_GT(width, 5 * static_cast<int>(row.text.size()) / 2);
        }
        EXPECT_EQ(row.left >= 0 ? row.left : (client.right - width) / 2, at.left);
        if (row.className == "Edit") {
            EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & ES_READONLY);
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(nullptr, child);

    ShowAbout();
    EXPECT_EQ(2u, AboutWindows().size());
    SendMessageA(about, WM_CLOSE, 0, 0);
    EXPECT_EQ(1u, AboutWindows().size());
    EXPECT_TRUE(IsWindow(Main()));
    EXPECT_FALSE(AppTerminated());
}

} // namespace
