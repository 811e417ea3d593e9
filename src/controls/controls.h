// Window and control objects over the Win32 windowing interface, the message
// pump and the message loop.
//
// A control object outlives its window: once the window is destroyed, every
// operation on the object does nothing, reads give empty text and "get
// enabled" answers false. A tool that runs inside a click handler therefore
// sees a closed main window as a stop request and never touches a dead HWND.
//
// Frames: a list, label or progress bar that changes is drawn with the next
// frame: at once when one is due, else by the pump or when the run ends, not
// with every change. Lines go into a list at once, with its drawing held; a
// label's text and a bar's position are kept by the control at once, so
// whatever reads them through it sees the current values, and reach the
// window with the frame.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pump.h"
#include "core/widgets.h"

enum class TControlKind {
    Window,      // a top-level window of our own class
    Page,        // a borderless panel of our own class, one per tab
    Tabs,        // SysTabControl32
    Label,       // STATIC
    Button,      // BUTTON, push-like
    GroupBox,    // BUTTON, BS_GROUPBOX
    Edit,        // EDIT, any text
    NumberEdit,  // EDIT, ES_NUMBER
    ResultEdit,  // EDIT, ES_READONLY
    ReadOnlyEdit, // EDIT, ES_READONLY, no autoscroll, button-face colour
    ResultList,  // LISTBOX
    ProgressBar, // msctls_progress32
};

struct TPlace {
    int x, y, width, height;
};
// Where a control sits in its parent: a rule and the lengths of the 96-DPI
// layout it takes. A window laid out again at another DPI places each
// control anew by its rule.
struct TPlacement {
    enum class TRule {
        Fixed,        // at x, y, width × height
        Right,        // aligned right, width wide, height reserved at the bottom
        Bottom,       // aligned bottom, height high
        Text,         // at x, y, as large as its text
        TextCentred,  // centred at y, as large as its text
        Centred,      // centred at y, width × height
        Parent,       // filling the parent's client area
        TabPage,      // filling the display area of its tab control
    };
    TRule rule;
    TPlace place;
};

// Sees each typed character before the field does; NUL drops it.
using TKeyFilter = char (*)(char);
using TClickHandler = std::function<void()>;
// Runs before a window's default processing; true when the message was handled.
using TMessageHook = std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

class TControl : public TWidget, public TProgressBar, public TResultList {
public:
    TControl(TControlKind kind, TControl* parent);
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const { return handle_; }
    // False once the window is destroyed.
    bool Exists() const { return handle_ != nullptr; }
    TControl* Parent() const { return parent_; }

    std::string GetText() const override;
    void SetText(const std::string& text) override;
    bool GetEnabled() const override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible);
    void CloseWindow();

    void ListClear();
    int ListAdd(const std::string& line);
    int ListCount() const;
    std::string ListLineText(int index) const;
    void ListSetCurrent(int index);
    // A result list: the line added, and made current when it asks.
    void Clear() override;
    void Add(const TResultLine& line) override;

    void ProgressPosition(int position) override;
    void ProgressMaximum(int maximum) override;

    // Records the present outer size as both minimum and maximum track size
    // and answers hit tests on the sizing border with HTNOWHERE.
    void MakeFixedSize();
    // An outer size of the 96-DPI layout, scaled to the window's DPI.
    void SetOuterSize(int width, int height);

    TClickHandler OnClick;
    TKeyFilter KeyFilter = nullptr;
    TMessageHook OnMessage;
    // Enter in this field presses DefaultButton; Esc anywhere on this page
    // presses CancelButton (each when enabled).
    TControl* DefaultButton = nullptr;
    TControl* CancelButton = nullptr;

    // Tabs: shows the page of index (counted round), as a click on its tab
    // does, and gives its first control the focus.
    void SelectTab(int index);
    int SelectedTab() const;
    TControl* SelectedPage() const;
    // Gives the focus to the first input field inside this one (a field with
    // a default button), else to the first control that takes the focus.
    void FocusFirstControl();

    // The DPI the control's top-level window is laid out for.
    UINT Dpi() const;
    // A top-level window: its icon resource, at the DPI's icon sizes, and
    // again whenever its DPI changes.
    void SetIconResource(const char* name);
    // A top-level window laid out for dpi: new fonts set on every control,
    // every control placed anew. What WM_DPICHANGED does, with its
    // suggested rectangle.
    void ApplyDpi(UINT dpi, const RECT* suggested = nullptr);

    // Window procedures and child-message dispatch; internal to the library.
    static LRESULT CALLBACK ClassProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);

private:
    friend TControl& CreateControl(TControlKind, TControl&, const std::string&, const TPlacement&, bool);
    friend std::unique_ptr<TControl> CreateTopLevelWindow(const std::string&, DWORD, int, int, HWND);
    friend std::vector<TControl*> CreateToolTabs(TControl&, const std::vector<std::string>&);
    friend TControl* TabsOf(TControl& window);
    friend void Dispatch(MSG& msg);

    void Attach(HWND handle);
    void Detach();
    bool HandleOwnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    static bool DispatchChildMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool FilterTypedChar(WPARAM& ch) const;
    // A top-level window's own keys: Ctrl+Tab, Enter, Esc. True when taken.
    bool TakeKey(MSG& msg);
    void PressForKey(WPARAM key, HWND focus);
    void SwitchPage(int newIndex);
    void Repaint();
    void LayOut();
    void SetFonts();
    void SetIcons();
    // Before a visible change: the control waits for the next frame.
    void Hold();
    int AddHeld(const std::string& line);
    friend void PaintHeldControls();
    void Release();

    TControlKind kind_;
    TControl* parent_;
    HWND handle_ = nullptr;
    WNDPROC nativeProc_ = nullptr;
    bool enabled_ = true;
    bool windowColour_ = false;
    SIZE fixedSize_ = {0, 0};
    int selectedTab_ = 0;
    bool held_ = false;
    // What a held control shows at the frame.
    int pendingTop_ = -1;
    std::optional<std::string> pendingText_;
    std::optional<int> pendingPosition_;
    std::vector<TControl*> pages_;
    std::vector<std::unique_ptr<TControl>> children_;
    // A window's: the control that had the focus when it was disabled.
    TControl* focusBeforeDisabled_ = nullptr;
    TPlacement placement_ = {TPlacement::TRule::Fixed, {0, 0, 0, 0}};
    // A top-level window's: its DPI, the fonts made for it, its icons.
    UINT dpi_ = 96;
    std::unique_ptr<class TFontSet> fonts_;
    const char* iconName_ = nullptr;
    HICON icons_[2] = {nullptr, nullptr};  // large, small
};

// Creates a child control of one of the kinds above where its placement
// puts it in its parent (the page, or the group box it sits in).
TControl& CreateControl(TControlKind kind, TControl& parent, const std::string& text,
                        const TPlacement& placement, bool enabled = true);
// At x, y with size width × height of the 96-DPI layout.
TControl& CreateControl(TControlKind kind, TControl& parent, const std::string& text,
                        int x, int y, int width, int height, bool enabled = true);

// Creates a hidden top-level window whose client area is clientWidth ×
// clientHeight of the 96-DPI layout at the window's DPI, owned by owner when
// one is given.
std::unique_ptr<TControl> CreateTopLevelWindow(const std::string& caption, DWORD style, int clientWidth,
                                               int clientHeight, HWND owner = nullptr);

// A tab control that fills parent's client area, with one page per text that
// fills the tab's display area. Page 0 is shown; the others are hidden.
std::vector<TControl*> CreateToolTabs(TControl& parent, const std::vector<std::string>& texts);

// Placements of aligned controls: 2 pixels from the page's edges and from
// each other. A right-aligned control takes the page's height less the
// height reserved at the bottom; a bottom-aligned one takes the page's
// width.
TPlacement RightAligned(int width, int reservedBottom = 0);
TPlacement BottomAligned(int height);
// A label as wide and high as its text in its font, at x, y; or centred in
// its parent's client area at y. A control of a fixed size centred at y.
TPlacement SizedToText(int x, int y);
TPlacement CentredOnText(int y);
TPlacement Centred(int y, int width, int height);

void CentreOnScreen(TControl& window);

// Takes every pending message of the thread off the queue without waiting. A
// WM_QUIT sets the terminate flag; every other message is dispatched. Then
// draws the held controls when a frame is due.
void ProcessMessages();
// The same, unless the pump ran within the last frame: each look at an empty
// queue costs as much as a fast step of a run.
void ProcessMessagesEveryFrame();
// Draws every held control now.
void PaintHeldControls();
// Set by a WM_QUIT: the application is ending.
bool AppTerminated();
// A new main window starts the application afresh: the flag is cleared.
void StartApplication();

// Shows the main window unless startHidden, then waits for and pumps
// messages until the terminate flag is set, and destroys the window.
void RunMessageLoop(TControl& mainWindow, bool startHidden);

// The pump of the tools that run in a window's click handlers: the message
// pump; the run ends when the window is gone.
class TWindowPump : public TPump {
public:
    explicit TWindowPump(const TControl& window) : window_(window) {}
    void Pump() override { ProcessMessagesEveryFrame(); }
    bool Ending() const override { return !window_.Exists(); }
    void Flush() override { PaintHeldControls(); }

private:
    const TControl& window_;
};
