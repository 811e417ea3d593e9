#include "trayicon.h"

#include <shellapi.h>

#include <algorithm>

#include "controls.h"

namespace {

const size_t TooltipLength = 63;
// The retry timers of a window's icons: one per icon, from this number on.
const UINT RetryTimerBase = 0x7A00;
UINT taskbarCreated = 0;
UINT nextId = 1;

// Every tray icon of the program, for the taskbar's restart.
std::vector<TTrayIcon*>& AllIcons()
{
    static std::vector<TTrayIcon*> icons;
    return icons;
}

} // namespace

TTrayIcon::TTrayIcon(HWND window) : Notifier(Shell_NotifyIconA), window_(window), id_(nextId++)
{
    AllIcons().push_back(this);
}

TTrayIcon::~TTrayIcon()
{
    SetActive(false);
    StopRetrying();
    auto& icons = AllIcons();
    icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
}

bool TTrayIcon::Notify(DWORD message)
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
    lastNotify_ = message;
    ++notifyCount_;
    return Notifier(message, &data) != FALSE;
}

// "Shell_NotifyIcon function" fails while the taskbar is not ready, which is
// when a start at logon happens: the icon is asked for again on a timer.
// "Taskbar": the taskbar also sends "TaskbarCreated" when the primary
// display's DPI changes, while our icon is still there; adding it again
// fails then, and the icon that is there is brought up to date instead.
void TTrayIcon::Add()
{
    shown_ = Notify(NIM_ADD) || Notify(NIM_MODIFY);
    if (shown_) {
        StopRetrying();
    } else if (!retrying_) {
        retrying_ = true;
        retriesLeft_ = Retries;
        SetTimer(window_, RetryTimer(), RetryIntervalMs, nullptr);
    }
}

// When the retries run out the icon gives up being active: the owner shows
// its window rather than stay invisible.
void TTrayIcon::Retry()
{
    if (active_ && !shown_) {
        shown_ = Notify(NIM_ADD) || Notify(NIM_MODIFY);
        if (!shown_ && --retriesLeft_ > 0)
            return;
    }
    StopRetrying();
    if (active_ && !shown_) {
        active_ = false;
        if (OnCannotShow)
            OnCannotShow();
    }
}

void TTrayIcon::StopRetrying()
{
    if (retrying_)
        KillTimer(window_, RetryTimer());
    retrying_ = false;
}

UINT TTrayIcon::RetryTimer() const
{
    return RetryTimerBase + id_;
}

void TTrayIcon::SetActive(bool active)
{
    if (active == active_ || (active && !icon_))
        return;
    active_ = active;
    if (active) {
        Add();
        return;
    }
    StopRetrying();
    Notify(NIM_DELETE);
    shown_ = false;
}

void TTrayIcon::SetIcon(HICON icon)
{
    if (icon == icon_)
        return;
    bool hadIcon = icon_ != nullptr;
    icon_ = icon;
    if (active_ && hadIcon)
        Notify(NIM_MODIFY);
    else if (active_)
        Add();
}

void TTrayIcon::SetTooltip(const std::string& tooltip)
{
    if (tooltip == tooltip_)
        return;
    tooltip_ = tooltip;
    if (active_)
        Notify(NIM_MODIFY);
}

// "ChangeWindowMessageFilterEx function": a program running elevated does
// not get "TaskbarCreated" from the shell, which runs at a lower integrity
// level, unless its window lets the message through.
void TTrayIcon::SetReAddAfterShellRestart(bool reAdd)
{
    reAdd_ = reAdd;
    if (reAdd && !taskbarCreated)
        taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    if (reAdd)
        ChangeWindowMessageFilterEx(window_, taskbarCreated, MSGFLT_ALLOW, nullptr);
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
    if (msg == WM_TIMER) {
        for (TTrayIcon* icon : AllIcons())
            if (icon->window_ == window && icon->RetryTimer() == wParam) {
                icon->Retry();
                result = 0;
                return true;
            }
    }
    if (taskbarCreated && msg == taskbarCreated) {
        for (TTrayIcon* icon : AllIcons())
            if (icon->reAdd_ && icon->active_)
                icon->Add();
    }
    return false;
}

void TTrayIcon::DeactivateAll(HWND window)
{
    for (TTrayIcon* icon : AllIcons())
        if (icon->window_ == window)
            icon->SetActive(false);
}
