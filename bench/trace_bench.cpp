// Times the Trace tab from Start to idle, for each host given, over several runs.
#include <windows.h>

#include <cstdio>

#include "Unit1/Unit1.h"

int main(int argc, char** argv)
{
    const int runs = 20;
    std::unique_ptr<TForm1> form = CreateForm1();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int i = 1; i < argc; ++i) {
        form->TraceHostEdit->SetText(argv[i]);
        double best = 1e9, total = 0;
        for (int run = 0; run < runs; ++run) {
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            SendMessageA(form->TraceStartButton->Handle(), BM_CLICK, 0, 0);
            QueryPerformanceCounter(&end);
            double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                        static_cast<double>(frequency.QuadPart);
            total += ms;
            best = ms < best ? ms : best;
        }
        std::printf("Trace tab to %s: %d hop lines, best %.2f ms, mean %.2f ms over %d runs\n", argv[i],
                    form->TraceList->ListCount() - 1, best, total / runs, runs);
    }
    return 0;
}
