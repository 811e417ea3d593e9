// The main window: its construction, its small handlers and key filters.
#pragma once

#include <memory>
#include <string>

#include "controls/controls.h"
#include "controls/menu.h"

struct TForm1 {
    ~TForm1();

    std::unique_ptr<TControl> Window;
    std::unique_ptr<TMenu> MainMenu;
    TControl* ToolTabs = nullptr;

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

// Lets digits, the full stop and backspace through; drops everything else.
char DigitsAndDotFilter(char ch);
