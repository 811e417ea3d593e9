// The display's scale: a window's DPI, lengths of the 96-DPI layout scaled
// to it, and the fonts made for it. The calls that tell a window's DPI came
// with Windows 10 1607; before it every window has the system's.
#pragma once

#include <windows.h>

// A length of the layout at 96 DPI, at this DPI.
int Scaled(int length, UINT dpi);
// A control's width or height at dpi, rounded up: a text that fits its
// control at 96 DPI still fits at every scale, though a font's glyphs grow
// by whole pixels.
int ScaledUp(int length, UINT dpi);

// The window's DPI: GetDpiForWindow where the system has it, else the
// system's (LOGPIXELSX of the screen).
UINT DpiOf(HWND window);

// The outer size of a window whose client area is width x height at dpi
// (AdjustWindowRectExForDpi where the system has it).
SIZE OuterSize(int width, int height, DWORD style, UINT dpi);

// A system metric at dpi (GetSystemMetricsForDpi where the system has it).
int MetricAt(int index, UINT dpi);

// For a top-level window as it is created: its non-client area scales with
// its DPI ("EnableNonClientDpiScaling function", for a program that runs
// per-monitor aware v1; v2 does so by itself).
void ScaleNonClientArea(HWND window);

// The two fonts of the controls at one DPI: the stock GUI and fixed fonts
// where they were made for it (at 96 both), else the same faces with their
// heights scaled, owned here and freed with the set.
class TFontSet {
public:
    explicit TFontSet(UINT dpi);
    ~TFontSet();
    TFontSet(const TFontSet&) = delete;
    TFontSet& operator=(const TFontSet&) = delete;

    HFONT Gui() const { return gui_; }
    HFONT Fixed() const { return fixed_; }

private:
    bool ownsGui_;
    bool ownsFixed_;
    HFONT gui_;
    HFONT fixed_;
};

// The icon resource name at the DPI's large or small icon size: LoadImage
// takes the group's image of that size (the .ico holds one for each scale
// from 100 to 200 %); the caller frees it with DestroyIcon.
HICON LoadScaledIcon(const char* name, bool small, UINT dpi);
