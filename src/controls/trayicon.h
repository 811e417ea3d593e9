// A notification-area (tray) icon of a window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class TTrayIcon {
public:
    // The icon's messages go to window as this callback message.
    static const UINT CallbackMessage = 0xB008;

    explicit TTrayIcon(HWND window);
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    // true adds the icon (once an icon handle is set), false removes it;
    // nothing happens when the state does not change.
    void SetActive(bool active);
    bool Active() const { return active_; }
    void SetIcon(HICON icon);
    void SetTooltip(const std::string& tooltip);
    // Whether a restarted taskbar gets the icon back (while it is active).
    void SetReAddAfterShellRestart(bool reAdd);

    UINT Id() const { return id_; }
    // The NIM_ message of the latest call to the shell, and how many were made.
    DWORD LastNotify() const { return lastNotify_; }
    int NotifyCount() const { return notifyCount_; }

    std::function<void(UINT mouseMessage)> OnMouse;

    // The registered "TaskbarCreated" message; 0 until an icon asks to be re-added.
    static UINT TaskbarCreatedMessage();
    // Handles the tray messages of a window: the icon callback (true, handled)
    // and "TaskbarCreated", after which active icons that ask for it are added
    // again (false: the message goes on to default processing).
    static bool HandleWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Removes every icon of a window from the tray.
    static void DeactivateAll(HWND window);

private:
    void Notify(DWORD message);

    HWND window_;
    UINT id_;
    HICON icon_ = nullptr;
    std::string tooltip_;
    bool active_ = false;
    bool reAdd_ = false;
    DWORD lastNotify_ = 0;
    int notifyCount_ = 0;
};
