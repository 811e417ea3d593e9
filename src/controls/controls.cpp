#include "controls.h"

#include <commctrl.h>

#include <algorithm>
#include <unordered_map>

#include "core/waits.h"

namespace {

const char WindowClassName[] = "LanwickWindow";
const char PageClassName[] = "LanwickPage";
const int AlignMargin = 2;

const DWORD ChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD EditStyle = WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL;

struct TKindStyle {
    const char* className;
    DWORD style;
    DWORD exStyle;
};

TKindStyle StyleOf(TControlKind kind)
{
    switch (kind) {
    case TControlKind::Label:
        return {"STATIC", SS_NOTIFY | SS_NOPREFIX | SS_LEFTNOWORDWRAP, 0};
    case TControlKind::Button:
        return {"BUTTON", WS_TABSTOP | BS_PUSHLIKE | BS_NOTIFY, 0};
    case TControlKind::GroupBox:
        return {"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT};
    case TControlKind::Edit:
        return {"EDIT", EditStyle, WS_EX_CLIENTEDGE};
    case TControlKind::NumberEdit:
        return {"EDIT", EditStyle | ES_NUMBER, WS_EX_CLIENTEDGE};
    case TControlKind::ResultEdit:
        return {"EDIT", EditStyle | ES_READONLY, WS_EX_CLIENTEDGE};
    case TControlKind::ReadOnlyEdit:
        return {"EDIT", WS_TABSTOP | ES_AUTOVSCROLL | ES_READONLY, WS_EX_CLIENTEDGE};
    case TControlKind::ResultList:
        return {"LISTBOX",
                WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS | LBS_EXTENDEDSEL |
                    LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
                WS_EX_CLIENTEDGE};
    case TControlKind::ProgressBar:
        return {PROGRESS_CLASSA, PBS_SMOOTH, WS_EX_CLIENTEDGE};
    case TControlKind::Tabs:
        return {WC_TABCONTROLA, TCS_FOCUSNEVER, WS_EX_CONTROLPARENT};
    case TControlKind::Window:
    case TControlKind::Page:
        break;
    }
    // The dialog manager moves the focus through a page's controls: the page
    // is a control parent, as are the tab control and the group boxes.
    return {PageClassName, 0, WS_EX_CONTROLPARENT};
}

bool PaintsOnWindowColour(TControlKind kind)
{
    return kind == TControlKind::Edit || kind == TControlKind::NumberEdit ||
           kind == TControlKind::ResultEdit || kind == TControlKind::ResultList;
}

// Result lists use a fixed-pitch font so that their space-padded columns
// line up; everything else uses the default GUI font.
HFONT FontFor(TControlKind kind)
{
    int font = kind == TControlKind::ResultList ? ANSI_FIXED_FONT : DEFAULT_GUI_FONT;
    return static_cast<HFONT>(GetStockObject(font));
}

std::unordered_map<HWND, TControl*>& Registry()
{
    static std::unordered_map<HWND, TControl*> registry;
    return registry;
}

TControl* FindControl(HWND handle)
{
    auto found = Registry().find(handle);
    return found == Registry().end() ? nullptr : found->second;
}

HINSTANCE Instance()
{
    return GetModuleHandleA(nullptr);
}

void RegisterClassesOnce()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    INITCOMMONCONTROLSEX common = {sizeof common, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&common);

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TControl::ClassProc;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClassName;
    RegisterClassA(&windowClass);
    windowClass.lpszClassName = PageClassName;
    RegisterClassA(&windowClass);
}

bool terminated = false;

// The controls whose drawing waits for the next frame; when the last frame
// was drawn and how long the next one waits. Frames come at most once a
// frame of the display, and never closer than three times what the last one
// took to draw: drawing takes at most a quarter of a busy run's time.
std::vector<TControl*>& HeldControls()
{
    static std::vector<TControl*> held;
    return held;
}
double lastFrameMs = -1e9;
double frameIntervalMs = FrameMs;
const double FrameSpacingPerDrawing = 3;
double lastPumpMs = -1e9;

double NowMs()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool FrameDue()
{
    return NowMs() - lastFrameMs >= frameIntervalMs;
}

void PaintFrameIfDue()
{
    if (FrameDue())
        PaintHeldControls();
}

} // namespace

TControl::TControl(TControlKind kind, TControl* parent) : kind_(kind), parent_(parent) {}

TControl::~TControl()
{
    OnMessage = nullptr;
    if (handle_)
        DestroyWindow(handle_);
}

void TControl::Attach(HWND handle)
{
    handle_ = handle;
    Registry()[handle] = this;
}

void TControl::Detach()
{
    if (TControl* window = FindControl(GetAncestor(handle_, GA_ROOT)))
        if (window->focusBeforeDisabled_ == this)
            window->focusBeforeDisabled_ = nullptr;
    if (held_) {
        auto& held = HeldControls();
        held.erase(std::remove(held.begin(), held.end(), this), held.end());
        held_ = false;
        pendingText_.reset();
        pendingPosition_.reset();
    }
    Registry().erase(handle_);
    handle_ = nullptr;
}

// A list's drawing is switched off while it is held; a label or a progress
// bar simply keeps its new value until the frame.
void TControl::Hold()
{
    if (held_)
        return;
    if (kind_ == TControlKind::ResultList)
        SendMessageA(handle_, WM_SETREDRAW, FALSE, 0);
    held_ = true;
    HeldControls().push_back(this);
}

// A label and a progress bar take their value and draw what it changed. A
// list, drawn again, updates its scroll bar itself and paints every line it
// shows, so its background needs no erasing: that would cost as much again.
void TControl::Release()
{
    held_ = false;
    if (pendingText_)
        SendMessageA(handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pendingText_->c_str()));
    if (pendingPosition_)
        SendMessageA(handle_, PBM_SETPOS, *pendingPosition_, 0);
    pendingText_.reset();
    pendingPosition_.reset();
    if (kind_ != TControlKind::ResultList) {
        UpdateWindow(handle_);
        return;
    }
    if (pendingTop_ >= 0)
        SendMessageA(handle_, LB_SETTOPINDEX, pendingTop_, 0);
    pendingTop_ = -1;
    SendMessageA(handle_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void PaintHeldControls()
{
    if (HeldControls().empty())
        return;
    double started = NowMs();
    std::vector<TControl*> held;
    held.swap(HeldControls());
    for (TControl* control : held)
        control->Release();
    lastFrameMs = NowMs();
    frameIntervalMs = std::max<double>(FrameMs, FrameSpacingPerDrawing * (lastFrameMs - started));
}

void TControl::Repaint()
{
    InvalidateRect(handle_, nullptr, TRUE);
    UpdateWindow(handle_);
}

std::string TControl::GetText() const
{
    if (!handle_)
        return {};
    if (pendingText_)
        return *pendingText_;
    int length = GetWindowTextLengthA(handle_);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int copied = GetWindowTextA(handle_, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void TControl::SetText(const std::string& text)
{
    if (!handle_)
        return;
    if (kind_ == TControlKind::Label) {
        Hold();
        pendingText_ = text;
        PaintFrameIfDue();
        return;
    }
    SendMessageA(handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool TControl::GetEnabled() const
{
    return handle_ && IsWindowEnabled(handle_);
}

// A disabled control loses the focus, and keys would then reach no window:
// the focus goes to the window, and comes back to the control when it is
// enabled again (a run started with Enter in a field, ended or stopped with
// Esc, leaves the focus in that field).
void TControl::SetEnabled(bool enabled)
{
    if (!handle_ || enabled == enabled_)
        return;
    enabled_ = enabled;
    HWND root = GetAncestor(handle_, GA_ROOT);
    TControl* window = FindControl(root);
    if (!enabled && window && window != this && GetFocus() == handle_) {
        window->focusBeforeDisabled_ = this;
        SetFocus(root);
    }
    EnableWindow(handle_, enabled);
    Repaint();
    if (enabled && window && window->focusBeforeDisabled_ == this) {
        window->focusBeforeDisabled_ = nullptr;
        if (GetFocus() == root)
            SetFocus(handle_);
    }
}

void TControl::SetVisible(bool visible)
{
    if (handle_)
        ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
}

void TControl::CloseWindow()
{
    if (handle_)
        PostMessageA(handle_, WM_CLOSE, 0, 0);
}

void TControl::ListClear()
{
    if (handle_)
        SendMessageA(handle_, LB_RESETCONTENT, 0, 0);
}

int TControl::ListAdd(const std::string& line)
{
    if (!handle_)
        return LB_ERR;
    int index = AddHeld(line);
    PaintFrameIfDue();
    return index;
}

int TControl::AddHeld(const std::string& line)
{
    Hold();
    return static_cast<int>(SendMessageA(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())));
}

int TControl::ListCount() const
{
    return handle_ ? static_cast<int>(SendMessageA(handle_, LB_GETCOUNT, 0, 0)) : 0;
}

std::string TControl::ListLineText(int index) const
{
    if (!handle_)
        return {};
    LRESULT length = SendMessageA(handle_, LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    LRESULT copied = SendMessageA(handle_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

// Our lists are extended-selection lists, which refuse LB_SETCURSEL; the
// caret index is what makes the line current and scrolls it into view. A list
// that may refuse the caret too (LBS_NOSEL under Wine) is scrolled instead, so
// the line is always in view; a held list scrolls at the frame.
void TControl::ListSetCurrent(int index)
{
    if (!handle_)
        return;
    SendMessageA(handle_, LB_SETCURSEL, index, 0);
    SendMessageA(handle_, LB_SETCARETINDEX, index, FALSE);
    if (SendMessageA(handle_, LB_GETCARETINDEX, 0, 0) == index)
        return;
    if (held_)
        pendingTop_ = index;
    else
        SendMessageA(handle_, LB_SETTOPINDEX, index, 0);
}

void TControl::Clear()
{
    ListClear();
}

// The line goes in and becomes current before the list is drawn, so a list
// is never scrolled a line at a time.
void TControl::Add(const TResultLine& line)
{
    if (!handle_)
        return;
    int index = AddHeld(line.Text);
    if (line.Current)
        ListSetCurrent(index);
    PaintFrameIfDue();
}

void TControl::ProgressPosition(int position)
{
    if (!handle_)
        return;
    Hold();
    pendingPosition_ = position;
    PaintFrameIfDue();
}

void TControl::ProgressMaximum(int maximum)
{
    if (handle_)
        SendMessageA(handle_, PBM_SETRANGE32, 0, maximum);
}

void TControl::MakeFixedSize()
{
    RECT outer;
    GetWindowRect(handle_, &outer);
    fixedSize_ = {outer.right - outer.left, outer.bottom - outer.top};
}

void TControl::SetOuterSize(int width, int height)
{
    SetWindowPos(handle_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::MoveTo(int x, int y)
{
    SetWindowPos(handle_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::SizeToText()
{
    std::string text = GetText();
    HDC dc = GetDC(handle_);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(handle_, WM_GETFONT, 0, 0)));
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(handle_, dc);
    SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TControl::FilterTypedChar(WPARAM& ch) const
{
    if (KeyFilter) {
        char filtered = KeyFilter(static_cast<char>(ch));
        if (filtered == '\0')
            return false;
        ch = static_cast<unsigned char>(filtered);
    }
    // No window moves the focus on Tab, and no field should take the
    // character either.
    bool modified = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
    return !(ch == '\t' && !modified);
}

// A focus left on the page that goes would be on a hidden control: it moves
// to the first control of the page that comes.
void TControl::SwitchPage(int newIndex)
{
    if (newIndex < 0 || newIndex >= static_cast<int>(pages_.size()))
        return;
    bool focusLeaves = false;
    if (TControl* old = SelectedPage()) {
        focusLeaves = IsChild(old->handle_, GetFocus()) != FALSE;
        old->SetVisible(false);
    }
    TControl* page = pages_[newIndex];
    page->SetVisible(true);
    BringWindowToTop(page->handle_);
    selectedTab_ = newIndex;
    if (focusLeaves)
        page->FocusFirstControl();
}

void TControl::SelectTab(int index)
{
    int count = static_cast<int>(pages_.size());
    if (count == 0)
        return;
    index = (index % count + count) % count;
    SendMessageA(handle_, TCM_SETCURSEL, index, 0);
    SwitchPage(index);
    // The focus that was on the page before has moved already.
    if (!IsChild(pages_[index]->handle_, GetFocus()))
        pages_[index]->FocusFirstControl();
}

int TControl::SelectedTab() const
{
    return selectedTab_;
}

TControl* TControl::SelectedPage() const
{
    return selectedTab_ >= 0 && selectedTab_ < static_cast<int>(pages_.size()) ? pages_[selectedTab_] : nullptr;
}

// The focus given as Tab gives it: an edit field's text selected.
static void FocusAsTabDoes(HWND control)
{
    SetFocus(control);
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

// The first input field when there is one, where the user types first;
// else the first control that takes the focus.
void TControl::FocusFirstControl()
{
    HWND first = GetNextDlgTabItem(handle_, nullptr, FALSE);
    for (HWND at = first; at;) {
        TControl* control = FindControl(at);
        if (control && control->DefaultButton) {
            FocusAsTabDoes(at);
            return;
        }
        at = GetNextDlgTabItem(handle_, at, FALSE);
        if (at == first)
            break;
    }
    if (first)
        FocusAsTabDoes(first);
}

bool TControl::DispatchChildMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_COMMAND: {
        TControl* child = lParam ? FindControl(reinterpret_cast<HWND>(lParam)) : nullptr;
        if (!child || HIWORD(wParam) != BN_CLICKED || !child->OnClick)
            return false;
        TClickHandler handler = child->OnClick;
        handler();
        result = 0;
        return true;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        TControl* tabs = FindControl(header->hwndFrom);
        if (!tabs || tabs->kind_ != TControlKind::Tabs)
            return false;
        int current = static_cast<int>(SendMessageA(tabs->handle_, TCM_GETCURSEL, 0, 0));
        if (header->code == TCN_SELCHANGING)
            tabs->selectedTab_ = current;
        else if (header->code == TCN_SELCHANGE)
            tabs->SwitchPage(current);
        else
            return false;
        result = FALSE;
        return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        TControl* child = FindControl(reinterpret_cast<HWND>(lParam));
        if (!child)
            return false;
        int colour = child->windowColour_ ? COLOR_WINDOW : COLOR_BTNFACE;
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(colour));
        result = reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
        return true;
    }
    }
    return false;
}

bool TControl::HandleOwnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (OnMessage && OnMessage(msg, wParam, lParam, result))
        return true;
    if (fixedSize_.cx != 0) {
        if (msg == WM_GETMINMAXINFO) {
            MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {fixedSize_.cx, fixedSize_.cy};
            info->ptMaxTrackSize = info->ptMinTrackSize;
            result = 0;
            return true;
        }
        if (msg == WM_NCHITTEST) {
            result = DefWindowProcA(handle_, msg, wParam, lParam);
            if (result >= HTLEFT && result <= HTBOTTOMRIGHT)
                result = HTNOWHERE;
            return true;
        }
    }
    return DispatchChildMessage(msg, wParam, lParam, result);
}

LRESULT CALLBACK TControl::ClassProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
        static_cast<TControl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams)->Attach(handle);
    TControl* self = FindControl(handle);
    LRESULT result = 0;
    if (self && self->HandleOwnMessage(msg, wParam, lParam, result))
        return result;
    if (self && msg == WM_NCDESTROY)
        self->Detach();
    return DefWindowProcA(handle, msg, wParam, lParam);
}

LRESULT CALLBACK TControl::SubclassProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TControl* self = FindControl(handle);
    if (!self)
        return DefWindowProcA(handle, msg, wParam, lParam);
    WNDPROC native = self->nativeProc_;
    if (msg == WM_CHAR && !self->FilterTypedChar(wParam))
        return 0;
    if (msg == WM_NCDESTROY) {
        self->Detach();
        return CallWindowProcA(native, handle, msg, wParam, lParam);
    }
    if (self->kind_ == TControlKind::GroupBox) {
        // The group box's own procedure neither passes its children's
        // messages on nor paints its inside, which its parent, clipping its
        // children, leaves alone.
        LRESULT result = 0;
        if (DispatchChildMessage(msg, wParam, lParam, result))
            return result;
        if (msg == WM_ERASEBKGND) {
            RECT inside;
            GetClientRect(handle, &inside);
            FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
            return TRUE;
        }
    }
    return CallWindowProcA(native, handle, msg, wParam, lParam);
}

TControl& CreateControl(TControlKind kind, TControl& parent, const std::string& text, int x, int y,
                        int width, int height, bool enabled)
{
    RegisterClassesOnce();
    TKindStyle kindStyle = StyleOf(kind);
    auto control = std::make_unique<TControl>(kind, &parent);
    DWORD style = ChildStyle | kindStyle.style | (enabled ? 0 : WS_DISABLED);
    HWND handle = CreateWindowExA(kindStyle.exStyle, kindStyle.className, text.c_str(), style, x, y, width,
                                  height, parent.handle_, nullptr, Instance(), control.get());
    if (kind != TControlKind::Page) {
        control->Attach(handle);
        control->nativeProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TControl::SubclassProc)));
        SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(kind)), FALSE);
    }
    control->enabled_ = enabled;
    control->windowColour_ = PaintsOnWindowColour(kind);
    parent.children_.push_back(std::move(control));
    return *parent.children_.back();
}

std::unique_ptr<TControl> CreateTopLevelWindow(const std::string& caption, DWORD style, int clientWidth,
                                               int clientHeight, HWND owner)
{
    RegisterClassesOnce();
    RECT outer = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    auto window = std::make_unique<TControl>(TControlKind::Window, nullptr);
    CreateWindowExA(0, WindowClassName, caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                    outer.right - outer.left, outer.bottom - outer.top, owner, nullptr, Instance(),
                    window.get());
    return window;
}

std::vector<TControl*> CreateToolTabs(TControl& parent, const std::vector<std::string>& texts)
{
    RECT client;
    GetClientRect(parent.handle_, &client);
    TControl& tabs = CreateControl(TControlKind::Tabs, parent, "", 0, 0, client.right, client.bottom);
    for (size_t i = 0; i < texts.size(); ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(texts[i].c_str());
        SendMessageA(tabs.handle_, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    RECT display;
    GetClientRect(tabs.handle_, &display);
    SendMessageA(tabs.handle_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (size_t i = 0; i < texts.size(); ++i) {
        TControl& page = CreateControl(TControlKind::Page, tabs, "", display.left, display.top,
                                       display.right - display.left, display.bottom - display.top);
        if (i != 0)
            page.SetVisible(false);
        tabs.pages_.push_back(&page);
    }
    return tabs.pages_;
}

static SIZE ClientSize(const TControl& control)
{
    RECT client;
    GetClientRect(control.Handle(), &client);
    return {client.right, client.bottom};
}

TPlace RightAligned(const TControl& page, int width, int reservedBottom)
{
    SIZE size = ClientSize(page);
    int bottom = size.cy - AlignMargin - (reservedBottom ? reservedBottom + AlignMargin : 0);
    return {size.cx - AlignMargin - width, AlignMargin, width, bottom - AlignMargin};
}

TPlace BottomAligned(const TControl& page, int height)
{
    SIZE size = ClientSize(page);
    return {AlignMargin, size.cy - AlignMargin - height, size.cx - 2 * AlignMargin, height};
}

void CentreOnScreen(TControl& window)
{
    RECT outer;
    GetWindowRect(window.Handle(), &outer);
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(window.Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ProcessMessagesEveryFrame()
{
    if (NowMs() - lastPumpMs >= FrameMs)
        ProcessMessages();
}

// The tab control among a window's children, if it has one.
TControl* TabsOf(TControl& window)
{
    for (const auto& child : window.children_)
        if (child->kind_ == TControlKind::Tabs)
            return child.get();
    return nullptr;
}

// Enter presses the default button of the field that has the focus, or the
// button that has it; Esc presses the shown page's cancel button. Neither
// reaches the dialog manager, which would send the window IDOK or IDCANCEL.
void TControl::PressForKey(WPARAM key, HWND focus)
{
    TControl* button = nullptr;
    if (key == VK_RETURN) {
        TControl* focused = FindControl(focus);
        button = focused && focused->DefaultButton ? focused->DefaultButton
                 : focused && focused->kind_ == TControlKind::Button ? focused
                                                                     : nullptr;
    } else if (TControl* tabs = TabsOf(*this)) {
        TControl* page = tabs->SelectedPage();
        button = page ? page->CancelButton : nullptr;
    }
    // The button's click notification, as a click sends it, but without the
    // mouse's taking the focus from the field.
    if (button && button->GetEnabled())
        SendMessageA(GetParent(button->handle_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button->handle_), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button->handle_));
}

bool TControl::TakeKey(MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    bool control = GetKeyState(VK_CONTROL) < 0;
    if (msg.wParam == VK_TAB && control) {
        if (TControl* tabs = TabsOf(*this))
            tabs->SelectTab(tabs->SelectedTab() + (GetKeyState(VK_SHIFT) < 0 ? -1 : 1));
        return true;
    }
    if (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) {
        PressForKey(msg.wParam, msg.hwnd);
        return true;
    }
    return false;
}

// A message for one of our top-level windows or its controls: the window's
// own keys first, then the dialog manager (Tab and Shift+Tab move the focus
// through the shown page's controls), then the window.
void Dispatch(MSG& msg)
{
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    TControl* window = root ? FindControl(root) : nullptr;
    if (window && window->kind_ == TControlKind::Window &&
        (window->TakeKey(msg) || IsDialogMessageA(root, &msg)))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void ProcessMessages()
{
    lastPumpMs = NowMs();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated = true;
            continue;
        }
        Dispatch(msg);
    }
    if (FrameDue())
        PaintHeldControls();
}

bool AppTerminated()
{
    return terminated;
}

void StartApplication()
{
    terminated = false;
}

void RunMessageLoop(TControl& mainWindow, bool startHidden)
{
    if (!startHidden)
        ShowWindow(mainWindow.Handle(), SW_SHOW);
    if (TControl* tabs = TabsOf(mainWindow))
        if (TControl* page = tabs->SelectedPage())
            page->FocusFirstControl();
    // Pumping before the first wait: a message that showing the window left
    // in the queue would not wake WaitMessage.
    ProcessMessages();
    while (!terminated) {
        PaintHeldControls();
        WaitMessage();
        ProcessMessages();
    }
    if (mainWindow.Handle())
        DestroyWindow(mainWindow.Handle());
}
