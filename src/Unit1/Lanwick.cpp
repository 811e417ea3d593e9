// The program's entry: build the main window, run the message loop, end with 0.
#include <windows.h>

#include "Unit1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::unique_ptr<TForm1> form = CreateForm1();
    RunMessageLoop(*form->Window, form->StartHidden);
    return 0;
}
