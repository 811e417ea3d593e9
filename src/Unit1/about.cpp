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
const int NameWidth = 64;
const int NameHeight = 22;
const char LicenceLine[] = "Free software under the MIT licence";
const char DonationLine[] = "If Lanwick saves you time, help it grow:";
const char FirstChannel[] = "Project fund:";
const char FirstAccount[] = "LANWICK-FUND-01";
const char SecondChannel[] = "Sponsors:";
const char SecondAccount[] = "lanwick-sponsors";
const char MakerText[] = "Made by the Lanwick developers, ";

using K = TControlKind;

TControl& CentredLabel(TControl& window, const std::string& text, int top)
{
    return CreateControl(K::Label, window, text, CentredOnText(top));
}

void LabelAt(TControl& window, const std::string& text, int left, int top)
{
    CreateControl(K::Label, window, text, SizedToText(left, top));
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

    CreateControl(K::Label, window, ProgramName, Centred(10, NameWidth, NameHeight));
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
