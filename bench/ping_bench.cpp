// Times the Ping tab from Start to idle: 256 requests without data to 127.0.0.1.
#include <windows.h>

#include <cstdio>

#include "Unit1/Unit1.h"

int main()
{
    std::unique_ptr<TForm1> form = CreateForm1();
    form->PingHostEdit->SetText("127.0.0.1");
    form->PingBytesEdit->SetText("0");
    form->PingPacketsEdit->SetText("256");

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    SendMessageA(form->PingStartButton->Handle(), BM_CLICK, 0, 0);
    QueryPerformanceCounter(&end);

    double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("Ping tab, 256 requests of 0 bytes to 127.0.0.1: %.1f ms (%d lines)\n", ms,
                form->PingList->ListCount());
    return 0;
}
