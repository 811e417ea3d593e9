// A notification-area (tray) icon of a window.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

class TTrayIcon {
public:
    // The icon's messages go to window as this callback message.
    static const UINT CallbackMessage = 0xB008;
    // The shell's call; a test stands in for a shell that refuses.
    using TNotifier = std::function<BOOL(DWORD message, NOTIFYICONDATAA* data)>;

    explicit TTrayIcon(HWND window);
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    // true adds the icon (once an icon handle is set), false removes it;
    // nothing happens when the state does not change.
    void SetActive(bool active);
    bool Active() const { return active_; }
    // The shell has the icon: it did not refuse it.
    bool Shown() const { return shown_; }
    void SetIcon(HICON icon);
    void SetTooltip(const std::string& tooltip);
    // Whether a restarted taskbar gets the icon back (while it is active).
    void SetReAddAfterShellRestart(bool reAdd);

    UINT Id() const { return id_; }
    // The NIM_ message of the latest call to the shell, and how many were made.
    DWORD LastNotify() const { return lastNotify_; }
    int NotifyCount() const { return notifyCount_; }

    std::function<void(UINT mouseMessage)> OnMouse;
    TNotifier Notifier;
    // While the shell refuses the icon (at logon the taskbar may not be
    // ready yet), it is asked again this often, this many times; then the
    // icon gives up being active and OnCannotShow runs.
    UINT RetryIntervalMs = 2000;
    int Retries = 30;
    std::function<void()> OnCannotShow;

    // The registered "TaskbarCreated" message; 0 until an icon asks to be re-added.
    static UINT TaskbarCreatedMessage();
    // Handles the tray messages of a window: the icon callback and the retry
    // timer (true, handled) and "TaskbarCreated", after which active icons
    // that ask for it are added again (false: the message goes on to default
    // processing).
    static bool HandleWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Removes every icon of a window from the tray.
    static void DeactivateAll(HWND window);

private:
    bool Notify(DWORD message);
    // Adds the icon, and keeps trying while the shell refuses it.
    void Add();
    void Retry();
    void StopRetrying();
    UINT RetryTimer() const;

    HWND window_;
    UINT id_;
    HICON icon_ = nullptr;
    std::string tooltip_;
    bool active_ = false;
    bool shown_ = false;
    bool reAdd_ = false;
    bool retrying_ = false;
    int retriesLeft_ = 0;
    DWORD lastNotify_ = 0;
    int notifyCount_ = 0;
};
