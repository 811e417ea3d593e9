// The yardstick of lanwick.exe's size: the smallest window a C++ program
// makes with the same compiler, runtime and flags. A window class, a
// caption in a std::string, an exception thrown and caught, and the message
// loop: what every C++ window program carries of the runtime.
#include <windows.h>

#include <stdexcept>
#include <string>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

std::string Caption(const char* commandLine)
{
    std::string caption = std::string("Minimal ") + commandLine;
    try {
        if (caption.size() > 1000)
            throw std::runtime_error("a caption too long");
    } catch (const std::exception& error) {
        caption = error.what();
    }
    return caption;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "Minimal";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("Minimal", Caption(commandLine).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 569, 347, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, show);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
