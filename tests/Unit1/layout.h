// The main window's layout at 96 DPI, control by control, and where each
// control belongs at a DPI: the tables' rectangles scaled, aligned controls
// measured from their page's edges.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Unit1/Unit1.h"

using K = TControlKind;
inline const int Aligned = -1;

enum class Align { None, Right, RightAboveBar, Bottom };

struct TExpected {
    const char* name;
    TControl* TForm1::*member;
    int page;                   // tab index of the page the control sits on
    TControl* TForm1::*group;   // the group box it sits in, or null
    K kind;
    const char* text;
    int x, y, width, height;
    Align align;
    bool enabled;
};

#define C(member) #member, &TForm1::member
inline const TExpected Layout[] = {
    {C(PingHostLabel), 0, nullptr, K::Label, "Host Name or IP:", 16, 8, 121, 17, Align::None, true},
    {C(PingList), 0, nullptr, K::ResultList, "", Aligned, Aligned, 347, Aligned, Align::Right, true},
    {C(PingHostEdit), 0, nullptr, K::Edit, "LocalHost", 16, 24, 161, 22, Align::None, true},
    {C(PingStartButton), 0, nullptr, K::Button, "Start", 32, 208, 64, 22, Align::None, true},
    {C(PingParamsGroup), 0, nullptr, K::GroupBox, "Parameters", 16, 56, 161, 121, Align::None, true},
    {C(PingBytesLabel), 0, &TForm1::PingParamsGroup, K::Label, "Bytes:", 8, 27, 41, 17, Align::None, true},
    {C(PingPacketsLabel), 0, &TForm1::PingParamsGroup, K::Label, "Packets:", 8, 58, 57, 17, Align::None, true},
    {C(PingTimeoutLabel), 0, &TForm1::PingParamsGroup, K::Label, "Timeout:", 8, 90, 57, 17, Align::None, true},
    {C(PingBytesEdit), 0, &TForm1::PingParamsGroup, K::NumberEdit, "32", 88, 24, 57, 22, Align::None, true},
    {C(PingPacketsEdit), 0, &TForm1::PingParamsGroup, K::NumberEdit, "4", 88, 56, 57, 22, Align::None, true},
    {C(PingTimeoutEdit), 0, &TForm1::PingParamsGroup, K::NumberEdit, "5000", 88, 88, 57, 22, Align::None, true},
    {C(PingStopButton), 0, nullptr, K::Button, "Stop", 96, 208, 64, 22, Align::None, false},
    {C(PingSaveButton), 0, nullptr, K::Button, "Save List", 56, 248, 80, 22, Align::None, true},

    {C(IPToHostGroup), 1, nullptr, K::GroupBox, "IP to Host", 16, 16, 177, 233, Align::None, true},
    {C(IPToHostEdit), 1, &TForm1::IPToHostGroup, K::Edit, "127.0.0.1", 16, 32, 145, 22, Align::None, true},
    {C(HostResultEdit), 1, &TForm1::IPToHostGroup, K::ResultEdit, "", 16, 80, 145, 22, Align::None, true},
    {C(GetHostButton), 1, &TForm1::IPToHostGroup, K::Button, "Get Host", 48, 152, 81, 22, Align::None, true},
    {C(HostToIPGroup), 1, nullptr, K::GroupBox, "Host to IP", 216, 16, 177, 233, Align::None, true},
    {C(HostToIPEdit), 1, &TForm1::HostToIPGroup, K::Edit, "LocalHost", 16, 32, 145, 22, Align::None, true},
    {C(IPResultEdit), 1, &TForm1::HostToIPGroup, K::ResultEdit, "", 16, 80, 145, 22, Align::None, true},
    {C(GetIPButton), 1, &TForm1::HostToIPGroup, K::Button, "Get IP", 48, 152, 81, 22, Align::None, true},

    {C(ScanIPDashLabel), 2, nullptr, K::Label, "--", 164, 35, 9, 9, Align::None, true},
    {C(ScanIPCurrentLabel), 2, nullptr, K::Label, "Current IP:", 24, 104, 185, 17, Align::None, true},
    {C(ScanIPDotLabel), 2, nullptr, K::Label, " .", 117, 36, 9, 17, Align::None, true},
    {C(ScanIPProgress), 2, nullptr, K::ProgressBar, "", Aligned, Aligned, Aligned, 20, Align::Bottom, true},
    {C(ScanIPRangeGroup), 2, nullptr, K::GroupBox, "IP Addresses", 8, 8, 217, 65, Align::None, true},
    {C(ScanIPPrefixEdit), 2, &TForm1::ScanIPRangeGroup, K::Edit, "127.0.0", 8, 24, 100, 22, Align::None, true},
    {C(ScanIPFirstEdit), 2, &TForm1::ScanIPRangeGroup, K::NumberEdit, "0", 120, 24, 33, 22, Align::None, true},
    {C(ScanIPLastEdit), 2, &TForm1::ScanIPRangeGroup, K::NumberEdit, "255", 168, 24, 33, 22, Align::None, true},
    {C(ScanIPList), 2, nullptr, K::ResultList, "", Aligned, Aligned, 299, Aligned, Align::RightAboveBar, true},
    {C(ScanIPStartButton), 2, nullptr, K::Button, "Start", 56, 152, 64, 22, Align::None, true},
    {C(ScanIPStopButton), 2, nullptr, K::Button, "Stop", 120, 152, 64, 22, Align::None, false},
    {C(ScanIPSaveButton), 2, nullptr, K::Button, "Save List", 80, 216, 80, 22, Align::None, true},

    {C(ScanPortTimeoutLabel), 3, nullptr, K::Label, "Timeout:", 56, 104, 64, 17, Align::None, true},
    {C(ScanPortHostLabel), 3, nullptr, K::Label, "Host Name or IP:", 48, 14, 113, 17, Align::None, true},
    {C(ScanPortCurrentLabel), 3, nullptr, K::Label, "Current ports:", 56, 72, 161, 22, Align::None, true},
    {C(ScanPortProgress), 3, nullptr, K::ProgressBar, "", Aligned, Aligned, Aligned, 20, Align::Bottom, true},
    {C(ScanPortList), 3, nullptr, K::ResultList, "", Aligned, Aligned, 235, Aligned, Align::RightAboveBar, true},
    {C(ScanPortHostEdit), 3, nullptr, K::Edit, "127.0.0.1", 48, 32, 177, 22, Align::None, true},
    {C(ScanPortStartButton), 3, nullptr, K::Button, "Start", 72, 168, 64, 22, Align::None, true},
    {C(ScanPortStopButton), 3, nullptr, K::Button, "Stop", 136, 168, 64, 22, Align::None, false},
    {C(ScanPortSaveButton), 3, nullptr, K::Button, "Save List", 96, 224, 81, 22, Align::None, true},
    {C(ScanPortTimeoutEdit), 3, nullptr, K::NumberEdit, "1000", 120, 101, 49, 22, Align::None, true},

    {C(TraceHostLabel), 4, nullptr, K::Label, "Host Name or IP:", 32, 8, 113, 17, Align::None, true},
    {C(TraceList), 4, nullptr, K::ResultList, "", Aligned, Aligned, 331, Aligned, Align::Right, true},
    {C(TraceHostEdit), 4, nullptr, K::Edit, "127.0.0.1", 24, 25, 161, 22, Align::None, true},
    {C(TraceStartButton), 4, nullptr, K::Button, "Start", 56, 184, 80, 22, Align::None, true},
    {C(TraceParamsGroup), 4, nullptr, K::GroupBox, "Parameters", 24, 56, 161, 97, Align::None, true},
    {C(TraceTimeoutLabel), 4, &TForm1::TraceParamsGroup, K::Label, "Timeout:", 8, 26, 57, 17, Align::None, true},
    {C(TraceMaxHopsLabel), 4, &TForm1::TraceParamsGroup, K::Label, "Max Hops:", 8, 59, 72, 22, Align::None, true},
    {C(TraceTimeoutEdit), 4, &TForm1::TraceParamsGroup, K::NumberEdit, "5000", 88, 24, 57, 22, Align::None, true},
    {C(TraceMaxHopsEdit), 4, &TForm1::TraceParamsGroup, K::NumberEdit, "40", 88, 56, 57, 22, Align::None, true},
    {C(TraceSaveButton), 4, nullptr, K::Button, "Save List", 56, 232, 80, 22, Align::None, true},
};
#undef C

// The 96-DPI length at dpi, rounded as MulDiv rounds.
inline int AtDpi(int length, UINT dpi)
{
    return MulDiv(length, static_cast<int>(dpi), 96);
}

// Where the control belongs in a parent whose client area is page.
inline RECT ExpectedRect(const TExpected& e, const RECT& page, UINT dpi)
{
    int margin = AtDpi(2, dpi), bar = AtDpi(20, dpi) + margin;
    if (e.align == Align::Right || e.align == Align::RightAboveBar) {
        int bottom = page.bottom - margin - (e.align == Align::RightAboveBar ? bar : 0);
        return {page.right - margin - AtDpi(e.width, dpi), margin, page.right - margin, bottom};
    }
    if (e.align == Align::Bottom)
        return {margin, page.bottom - margin - AtDpi(e.height, dpi), page.right - margin, page.bottom - margin};
    int left = AtDpi(e.x, dpi), top = AtDpi(e.y, dpi);
    return {left, top, left + AtDpi(e.width, dpi), top + AtDpi(e.height, dpi)};
}

// The About window's children in order, at 96 DPI.
struct TAboutRow {
    std::string className, text;
    int left, top, width, height;  // left -1: centred; width -1: sized to the text
};
inline std::vector<TAboutRow> AboutRows()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {
        {"Static", "Lanwick", -1, 10, 64, 22},
        {"Static", "Free software under the MIT licence", -1, 40, -1, -1},
        {"Static", "If Lanwick saves you time, help it grow:", -1, 80, -1, -1},
        {"Static", "Project fund:", 40, 103, -1, -1},
        {"Edit", "LANWICK-FUND-01", 130, 100, 120, 22},
        {"Static", "Sponsors:", 40, 128, -1, -1},
        {"Edit", "lanwick-sponsors", 130, 125, 120, 22},
        {"Static", "Made by the Lanwick developers, " + AboutYear(now.wYear, now.wMonth), -1, 180, -1, -1},
    };
}
