// Help > About: a small modeless window with the program's name and maker.
#include "Unit1.h"

#include <algorithm>

namespace {

const char AboutCaption[] = "About";
const int AboutWidth = 300;
const int AboutHeight = 250;
const DWORD AboutStyle =
    (WS_OVERLAPPEDWINDOW & ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const char ProgramName[] = "Lanwick";
const char LicenceLine[] = "Free software under the MIT licence";
const char DonationLine[] = "If Lanwick saves you time, help it grow:";
const char FirstChannel[] = "Project fund:";
const char FirstAccount[] = "LANWICK-FUND-01";
const char SecondChannel[] = "Sponsors:";
const char SecondAccount[] = "lanwick-sponsors";
const char MakerText[] = "Made by the Lanwick developers, ";

using K = TControlKind;

int ClientWidth(const TControl& window)
{
    RECT client;
    GetClientRect(window.Handle(), &client);
    return client.right;
}

TControl& CentredLabel(TControl& window, const std::string& text, int top)
{
    TControl& label = CreateControl(K::Label, window, text, 0, top, 64, 22);
    label.SizeToText();
    RECT size;
    GetWindowRect(label.Handle(), &size);
    label.MoveTo((ClientWidth(window) - (size.right - size.left)) / 2, top);
    return label;
}

void LabelAt(TControl& window, const std::string& text, int left, int top)
{
    TControl& label = CreateControl(K::Label, window, text, left, top, 64, 22);
    label.SizeToText();
}

std::string LocalYear()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return AboutYear(now.wYear, now.wMonth);
}

} // namespace

void ShowAbout()
{
    TForm1& f = *Form1;
    auto& windows = f.AboutWindows;
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [](const std::unique_ptr<TControl>& w) { return !w->Exists(); }),
                  windows.end());

    std::unique_ptr<TControl> about = CreateTopLevelWindow(AboutCaption, AboutStyle, AboutWidth, AboutHeight,
                                                           f.Window->Handle());
    TControl& window = *about;
    window.SetOuterSize(AboutWidth, AboutHeight);
    window.MakeFixedSize();
    CentreOnScreen(window);

    TControl& name = CreateControl(K::Label, window, ProgramName, 0, 10, 64, 22);
    name.MoveTo((ClientWidth(window) - 64) / 2, 10);
    CentredLabel(window, LicenceLine, 40);
    CentredLabel(window, DonationLine, 80);
    LabelAt(window, FirstChannel, 40, 103);
    CreateControl(K::ReadOnlyEdit, window, FirstAccount, 130, 100, 120, 22);
    LabelAt(window, SecondChannel, 40, 128);
    CreateControl(K::ReadOnlyEdit, window, SecondAccount, 130, 125, 120, 22);
    CentredLabel(window, MakerText + LocalYear(), 180);

    ShowWindow(window.Handle(), SW_SHOW);
    windows.push_back(std::move(about));
}
