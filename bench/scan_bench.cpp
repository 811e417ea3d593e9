// Times the Scan Port tab over 127.0.0.1 and the Scan IP tab over 127.0.0.0
// to 127.0.0.255, each from Start to idle.
#include <windows.h>

#include <cstdio>

#include "Unit1/Unit1.h"

namespace {

double TimeClick(TControl& button)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    SendMessageA(button.Handle(), BM_CLICK, 0, 0);
    QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int main()
{
    std::unique_ptr<TForm1> form = CreateForm1();
    for (int run = 0; run < 3; ++run) {
        double ms = TimeClick(*form->ScanPortStartButton);
        std::printf("Scan Port tab, 127.0.0.1 ports 0-1023: %.1f ms, %d open\n", ms,
                    form->ScanPortList->ListCount());
    }
    for (int run = 0; run < 3; ++run) {
        double ms = TimeClick(*form->ScanIPStartButton);
        std::printf("Scan IP tab, 127.0.0.0-255: %.1f ms, %d named\n", ms, form->ScanIPList->ListCount());
    }
    return 0;
}
