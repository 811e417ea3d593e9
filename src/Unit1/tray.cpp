// The main window's life in the tray, the start word and File > Exit.
#include "Unit1.h"


void HideToTray()
{
    HWND window = Form1->Window->Handle();
    ShowWindow(window, SW_HIDE);
    EnableWindow(window, FALSE);
    Form1->TrayIcon1->SetActive(true);
}

void ShowFromTray()
{
    TForm1& f = *Form1;
    HWND window = f.Window->Handle();
    EnableWindow(window, TRUE);
    ShowWindow(window, SW_SHOW);
    if (f.WindowState != SIZE_RESTORED) {
        f.WindowState = SIZE_RESTORED;
        ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    f.TrayIcon1->SetActive(false);
}

void TrayIconMouse(UINT mouseMessage)
{
    if (mouseMessage == WM_LBUTTONDOWN)
        ShowFromTray();
}

void ExitProgram()
{
    Form1->Window->CloseWindow();
}
