#include "scale.h"

namespace {

const UINT LayoutDpi = 96;

template <typename TCall>
TCall Bound(const char* library, const char* name)
{
    HMODULE module = GetModuleHandleA(library);
    return module ? reinterpret_cast<TCall>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TAdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using TMetricsForDpi = int(WINAPI*)(int, UINT);
using TEnableNonClient = BOOL(WINAPI*)(HWND);

UINT SystemDpi()
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : LayoutDpi;
}

HFONT Stock(int font)
{
    return static_cast<HFONT>(GetStockObject(font));
}

// The stock font's face at dpi, its height scaled from the DPI it was made
// for; with TrueType preferred, since a raster face comes in a few sizes.
HFONT ScaledFont(int stock, UINT dpi, UINT madeFor)
{
    LOGFONTA font = {};
    GetObjectA(GetStockObject(stock), sizeof font, &font);
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(madeFor));
    font.lfWidth = 0;
    font.lfOutPrecision = OUT_TT_PRECIS;
    return CreateFontIndirectA(&font);
}

} // namespace

int Scaled(int length, UINT dpi)
{
    return MulDiv(length, static_cast<int>(dpi), static_cast<int>(LayoutDpi));
}

int ScaledUp(int length, UINT dpi)
{
    return static_cast<int>((static_cast<long long>(length) * dpi + LayoutDpi - 1) / LayoutDpi);
}

UINT DpiOf(HWND window)
{
    static const auto getDpi = Bound<TGetDpiForWindow>("user32.dll", "GetDpiForWindow");
    if (getDpi) {
        UINT dpi = getDpi(window);
        if (dpi)
            return dpi;
    }
    return SystemDpi();
}

SIZE OuterSize(int width, int height, DWORD style, UINT dpi)
{
    static const auto adjust = Bound<TAdjustForDpi>("user32.dll", "AdjustWindowRectExForDpi");
    RECT outer = {0, 0, width, height};
    if (adjust)
        adjust(&outer, style, FALSE, 0, dpi);
    else
        AdjustWindowRectEx(&outer, style, FALSE, 0);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

int MetricAt(int index, UINT dpi)
{
    static const auto metric = Bound<TMetricsForDpi>("user32.dll", "GetSystemMetricsForDpi");
    return metric ? metric(index, dpi) : GetSystemMetrics(index);
}

void ScaleNonClientArea(HWND window)
{
    static const auto enable = Bound<TEnableNonClient>("user32.dll", "EnableNonClientDpiScaling");
    if (enable)
        enable(window);
}

// The GUI font is made for the system's DPI (Wine and Windows alike); the
// fixed one, a raster face, stays at its 96-DPI size whatever the system's.
TFontSet::TFontSet(UINT dpi)
    : ownsGui_(dpi != SystemDpi()),
      ownsFixed_(dpi != LayoutDpi),
      gui_(ownsGui_ ? ScaledFont(DEFAULT_GUI_FONT, dpi, SystemDpi()) : Stock(DEFAULT_GUI_FONT)),
      fixed_(ownsFixed_ ? ScaledFont(ANSI_FIXED_FONT, dpi, LayoutDpi) : Stock(ANSI_FIXED_FONT))
{
}

TFontSet::~TFontSet()
{
    if (ownsGui_)
        DeleteObject(gui_);
    if (ownsFixed_)
        DeleteObject(fixed_);
}

HICON LoadScaledIcon(const char* name, bool small, UINT dpi)
{
    int size = MetricAt(small ? SM_CXSMICON : SM_CXICON, dpi);
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, size, size, 0));
}
