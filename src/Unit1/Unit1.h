// The main window: its construction, its small handlers and key filters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "controls/filedialog.h"
#include "controls/menu.h"
#include "controls/trayicon.h"
#include "core/shellrules.h"

struct TForm1 {
    ~TForm1();

    std::unique_ptr<TControl> Window;
    // What keeps the window answering while a tool runs in a click handler.
    std::unique_ptr<TWindowPump> Pump;
    std::unique_ptr<TMenu> MainMenu;
    std::unique_ptr<TFileDialog> SaveListDialog;
    std::unique_ptr<TTrayIcon> TrayIcon1;
    std::vector<std::unique_ptr<TControl>> AboutWindows;
    TControl* ToolTabs = nullptr;
    // Started with the word "mini": the window stays hidden, in the tray.
    bool StartHidden = false;
    // The wParam of the latest WM_SIZE: SIZE_RESTORED, SIZE_MINIMIZED, ….
    WPARAM WindowState = SIZE_RESTORED;

    TControl* PingHostLabel = nullptr;
    TControl* PingList = nullptr;
    TControl* PingHostEdit = nullptr;
    TControl* PingStartButton = nullptr;
    TControl* PingParamsGroup = nullptr;
    TControl* PingBytesLabel = nullptr;
    TControl* PingPacketsLabel = nullptr;
    TControl* PingTimeoutLabel = nullptr;
    TControl* PingBytesEdit = nullptr;
    TControl* PingPacketsEdit = nullptr;
    TControl* PingTimeoutEdit = nullptr;
    TControl* PingStopButton = nullptr;
    TControl* PingSaveButton = nullptr;

    TControl* IPToHostGroup = nullptr;
    TControl* IPToHostEdit = nullptr;
    TControl* HostResultEdit = nullptr;
    TControl* GetHostButton = nullptr;
    TControl* HostToIPGroup = nullptr;
    TControl* HostToIPEdit = nullptr;
    TControl* IPResultEdit = nullptr;
    TControl* GetIPButton = nullptr;

    TControl* ScanIPDashLabel = nullptr;
    TControl* ScanIPCurrentLabel = nullptr;
    TControl* ScanIPDotLabel = nullptr;
    TControl* ScanIPProgress = nullptr;
    TControl* ScanIPRangeGroup = nullptr;
    TControl* ScanIPPrefixEdit = nullptr;
    TControl* ScanIPFirstEdit = nullptr;
    TControl* ScanIPLastEdit = nullptr;
    TControl* ScanIPList = nullptr;
    TControl* ScanIPStartButton = nullptr;
    TControl* ScanIPStopButton = nullptr;
    TControl* ScanIPSaveButton = nullptr;

    TControl* ScanPortTimeoutLabel = nullptr;
    TControl* ScanPortHostLabel = nullptr;
    TControl* ScanPortCurrentLabel = nullptr;
    TControl* ScanPortProgress = nullptr;
    TControl* ScanPortList = nullptr;
    TControl* ScanPortHostEdit = nullptr;
    TControl* ScanPortStartButton = nullptr;
    TControl* ScanPortStopButton = nullptr;
    TControl* ScanPortSaveButton = nullptr;
    TControl* ScanPortTimeoutEdit = nullptr;

    TControl* TraceHostLabel = nullptr;
    TControl* TraceList = nullptr;
    TControl* TraceHostEdit = nullptr;
    TControl* TraceStartButton = nullptr;
    TControl* TraceParamsGroup = nullptr;
    TControl* TraceTimeoutLabel = nullptr;
    TControl* TraceMaxHopsLabel = nullptr;
    TControl* TraceTimeoutEdit = nullptr;
    TControl* TraceMaxHopsEdit = nullptr;
    TControl* TraceSaveButton = nullptr;
};

// The one main window of the program; null before CreateForm1 and after the
// form is gone.
extern TForm1* Form1;

// Builds the main window, hidden, with its menu, tabs and every control.
std::unique_ptr<TForm1> CreateForm1();

// Trace tab's Start button: the whole trace, with the tab's fields disabled.
void RunTrace();

// Binds every tool to its tab of this form and to the system's probes.
void BindTools(TForm1& form);

// Lets digits, the full stop and backspace through; drops everything else.
char DigitsAndDotFilter(char ch);

// Tray: hides and disables the window and shows the tray icon.
void HideToTray();
// The tray icon's mouse handler: a left button press brings the window back.
void TrayIconMouse(UINT mouseMessage);
// The window back on the screen, enabled, and the icon out of the tray; also
// when the shell never took the icon.
void ShowFromTray();
// File > Exit.
void ExitProgram();


// Save List: asks for a file name and writes the list's lines, each with
// CR LF, to it with the extension ".txt".
void SaveResultList(TControl& list);

// The autorun check mark from the registry (set only, never cleared).
void ReadAutorunState();
// File > Autorun: flips the mark, then writes or removes the Run value.
void ToggleAutorun();
// Whether the Autorun item carries its check mark.
bool AutorunChecked();

// Help > About: a further About window, shown at once.
void ShowAbout();
