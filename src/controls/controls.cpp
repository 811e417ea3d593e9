#include "controls.h"

#include <commctrl.h>

#include <algorithm>

#include "core/waits.h"
#include "scale.h"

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
HFONT FontFor(TControlKind kind, const TFontSet& fonts)
{
    return kind == TControlKind::ResultList ? fonts.Fixed() : fonts.Gui();
}

SIZE ClientSize(const TControl& control)
{
    RECT client;
    GetClientRect(control.Handle(), &client);
    return {client.right, client.bottom};
}

// The extent of the control's text in its font.
SIZE TextSize(const TControl& control)
{
    std::string text = control.GetText();
    HDC dc = GetDC(control.Handle());
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control.Handle(), WM_GETFONT, 0, 0)));
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control.Handle(), dc);
    return size;
}

// A page fills the display area of its tab control, as the tabs' font and
// items leave it.
TPlace TabDisplayArea(const TControl& tabs)
{
    RECT display;
    GetClientRect(tabs.Handle(), &display);
    SendMessageA(tabs.Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    return {display.left, display.top, display.right - display.left, display.bottom - display.top};
}

TPlace PlaceOf(const TControl& control, const TControl& parent, const TPlacement& placement, UINT dpi)
{
    using R = TPlacement::TRule;
    const TPlace& p = placement.place;
    SIZE area = ClientSize(parent);
    int margin = Scaled(AlignMargin, dpi), width = ScaledUp(p.width, dpi), height = ScaledUp(p.height, dpi);
    switch (placement.rule) {
    case R::Right: {
        int bottom = area.cy - margin - (p.height ? height + margin : 0);
        return {area.cx - margin - width, margin, width, bottom - margin};
    }
    case R::Bottom:
        return {margin, area.cy - margin - height, area.cx - 2 * margin, height};
    case R::Text: {
        SIZE text = TextSize(control);
        return {Scaled(p.x, dpi), Scaled(p.y, dpi), text.cx, text.cy};
    }
    case R::TextCentred: {
        SIZE text = TextSize(control);
        return {(area.cx - text.cx) / 2, Scaled(p.y, dpi), text.cx, text.cy};
    }
    case R::Centred:
        return {(area.cx - width) / 2, Scaled(p.y, dpi), width, height};
    case R::Parent:
        return {0, 0, area.cx, area.cy};
    case R::TabPage:
        return TabDisplayArea(parent);
    case R::Fixed:
        break;
    }
    return {Scaled(p.x, dpi), Scaled(p.y, dpi), width, height};
}

// Each control's object hangs on its window as a property: any window class
// keeps a property list for the application, and a window that is not ours
// has no such entry.
const char ControlProperty[] = "Lanwick.TControl";

TControl* FindControl(HWND handle)
{
    return static_cast<TControl*>(GetPropA(handle, ControlProperty));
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
    for (HICON icon : icons_)
        if (icon)
            DestroyIcon(icon);
}

UINT TControl::Dpi() const
{
    const TControl* top = this;
    while (top->parent_)
        top = top->parent_;
    return top->dpi_;
}

void TControl::LayOut()
{
    if (parent_) {
        TPlace place = PlaceOf(*this, *parent_, placement_, Dpi());
        SetWindowPos(handle_, nullptr, place.x, place.y, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (const auto& child : children_)
        child->LayOut();
}

void TControl::SetFonts()
{
    const TControl* top = this;
    while (top->parent_)
        top = top->parent_;
    if (handle_ && kind_ != TControlKind::Window && kind_ != TControlKind::Page)
        SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(kind_, *top->fonts_)), FALSE);
    for (const auto& child : children_)
        child->SetFonts();
}

void TControl::SetIconResource(const char* name)
{
    iconName_ = name;
    SetIcons();
}

// The large and small icons for the window's DPI; the ones they replace
// are freed once the window has let them go.
void TControl::SetIcons()
{
    if (!iconName_)
        return;
    const WPARAM which[] = {ICON_BIG, ICON_SMALL};
    for (int i = 0; i < 2; ++i) {
        HICON icon = LoadScaledIcon(iconName_, i == 1, dpi_);
        SendMessageA(handle_, WM_SETICON, which[i], reinterpret_cast<LPARAM>(icon));
        if (icons_[i])
            DestroyIcon(icons_[i]);
        icons_[i] = icon;
    }
}

// "WM_DPICHANGED message": the window takes the suggested rectangle, its
// controls new fonts and their places at the new DPI; the old fonts go once
// no control holds them.
void TControl::ApplyDpi(UINT dpi, const RECT* suggested)
{
    dpi_ = dpi;
    std::unique_ptr<TFontSet> old = std::move(fonts_);
    fonts_ = std::make_unique<TFontSet>(dpi);
    SetFonts();
    if (suggested) {
        SIZE size = {suggested->right - suggested->left, suggested->bottom - suggested->top};
        if (fixedSize_.cx != 0)
            fixedSize_ = size;
        SetWindowPos(handle_, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LayOut();
    SetIcons();
    InvalidateRect(handle_, nullptr, TRUE);
}

void TControl::Attach(HWND handle)
{
    handle_ = handle;
    SetPropA(handle, ControlProperty, this);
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
    RemovePropA(handle_, ControlProperty);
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
    SetWindowPos(handle_, nullptr, 0, 0, Scaled(width, dpi_), Scaled(height, dpi_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    if (msg == WM_DPICHANGED && kind_ == TControlKind::Window) {
        ApplyDpi(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        result = 0;
        return true;
    }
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
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        created->Attach(handle);
        if (created->kind_ == TControlKind::Window)
            ScaleNonClientArea(handle);
    }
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

TControl& CreateControl(TControlKind kind, TControl& parent, const std::string& text,
                        const TPlacement& placement, bool enabled)
{
    RegisterClassesOnce();
    TKindStyle kindStyle = StyleOf(kind);
    auto control = std::make_unique<TControl>(kind, &parent);
    DWORD style = ChildStyle | kindStyle.style | (enabled ? 0 : WS_DISABLED);
    HWND handle = CreateWindowExA(kindStyle.exStyle, kindStyle.className, text.c_str(), style, 0, 0, 0, 0,
                                  parent.handle_, nullptr, Instance(), control.get());
    if (kind != TControlKind::Page) {
        control->Attach(handle);
        control->nativeProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TControl::SubclassProc)));
    }
    control->enabled_ = enabled;
    control->windowColour_ = PaintsOnWindowColour(kind);
    control->placement_ = placement;
    parent.children_.push_back(std::move(control));
    TControl& created = *parent.children_.back();
    created.SetFonts();
    created.LayOut();
    return created;
}

TControl& CreateControl(TControlKind kind, TControl& parent, const std::string& text, int x, int y, int width,
                        int height, bool enabled)
{
    return CreateControl(kind, parent, text, {TPlacement::TRule::Fixed, {x, y, width, height}}, enabled);
}

std::unique_ptr<TControl> CreateTopLevelWindow(const std::string& caption, DWORD style, int clientWidth,
                                               int clientHeight, HWND owner)
{
    RegisterClassesOnce();
    auto window = std::make_unique<TControl>(TControlKind::Window, nullptr);
    CreateWindowExA(0, WindowClassName, caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, clientWidth,
                    clientHeight, owner, nullptr, Instance(), window.get());
    window->dpi_ = DpiOf(window->handle_);
    window->fonts_ = std::make_unique<TFontSet>(window->dpi_);
    SIZE outer = OuterSize(Scaled(clientWidth, window->dpi_), Scaled(clientHeight, window->dpi_), style, window->dpi_);
    SetWindowPos(window->handle_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return window;
}

std::vector<TControl*> CreateToolTabs(TControl& parent, const std::vector<std::string>& texts)
{
    TControl& tabs = CreateControl(TControlKind::Tabs, parent, "", {TPlacement::TRule::Parent, {}});
    for (size_t i = 0; i < texts.size(); ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(texts[i].c_str());
        SendMessageA(tabs.handle_, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        TControl& page = CreateControl(TControlKind::Page, tabs, "", {TPlacement::TRule::TabPage, {}});
        if (i != 0)
            page.SetVisible(false);
        tabs.pages_.push_back(&page);
    }
    return tabs.pages_;
}

TPlacement RightAligned(int width, int reservedBottom)
{
    return {TPlacement::TRule::Right, {0, 0, width, reservedBottom}};
}

TPlacement BottomAligned(int height)
{
    return {TPlacement::TRule::Bottom, {0, 0, 0, height}};
}

TPlacement SizedToText(int x, int y)
{
    return {TPlacement::TRule::Text, {x, y, 0, 0}};
}

TPlacement CentredOnText(int y)
{
    return {TPlacement::TRule::TextCentred, {0, y, 0, 0}};
}

TPlacement Centred(int y, int width, int height)
{
    return {TPlacement::TRule::Centred, {0, y, width, height}};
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
