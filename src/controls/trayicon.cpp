#include "trayicon.h"

#include <shellapi.h>

#include <algorithm>

#include "controls.h"

namespace {

const size_t TooltipLength = 63;
UINT taskbarCreated = 0;
UINT nextId = 1;

// Every tray icon of the program, for the taskbar's restart.
std::vector<TTrayIcon*>& AllIcons()
{
    static std::vector<TTrayIcon*> icons;
    return icons;
}

} // namespace

TTrayIcon::TTrayIcon(HWND window) : window_(window), id_(nextId++)
{
    AllIcons().push_back(this);
}

TTrayIcon::~TTrayIcon()
{
    SetActive(false);
    auto& icons = AllIcons();
    icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
}

void TTrayIcon::Notify(DWORD message)
{
    // While the program ends, every call takes the icon away.
    if (AppTerminated())
        message = NIM_DELETE;
    NOTIFYICONDATAA data = {};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = window_;
    data.uID = id_;
    data.uFlags = message == NIM_DELETE ? 0 : NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = CallbackMessage;
    data.hIcon = icon_;
    tooltip_.copy(data.szTip, TooltipLength);
    Shell_NotifyIconA(message, &data);
    lastNotify_ = message;
    ++notifyCount_;
}

void TTrayIcon::SetActive(bool active)
{
    if (active == active_ || (active && !icon_))
        return;
    active_ = active;
    Notify(active ? NIM_ADD : NIM_DELETE);
}

void TTrayIcon::SetIcon(HICON icon)
{
    if (icon == icon_)
        return;
    bool hadIcon = icon_ != nullptr;
    icon_ = icon;
    if (active_)
        Notify(hadIcon ? NIM_MODIFY : NIM_ADD);
}

void TTrayIcon::SetTooltip(const std::string& tooltip)
{
    if (tooltip == tooltip_)
        return;
    tooltip_ = tooltip;
    if (active_)
        Notify(NIM_MODIFY);
}

void TTrayIcon::SetReAddAfterShellRestart(bool reAdd)
{
    reAdd_ = reAdd;
    if (reAdd && !taskbarCreated)
        taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
}

UINT TTrayIcon::TaskbarCreatedMessage()
{
    return taskbarCreated;
}

bool TTrayIcon::HandleWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (msg == CallbackMessage) {
        for (TTrayIcon* icon : AllIcons())
            if (icon->window_ == window && icon->id_ == wParam && icon->OnMouse)
                icon->OnMouse(LOWORD(lParam));
        result = 0;
        return true;
    }
    if (taskbarCreated && msg == taskbarCreated) {
        for (TTrayIcon* icon : AllIcons())
            if (icon->reAdd_ && icon->active_)
                icon->Notify(NIM_ADD);
    }
    return false;
}

void TTrayIcon::DeactivateAll(HWND window)
{
    for (TTrayIcon* icon : AllIcons())
        if (icon->window_ == window)
            icon->SetActive(false);
}
