// The program's entry: build the main window, run the message loop, end with 0.
#include <windows.h>

#include <cstdlib>

#include "Unit1.h"

// The runtime's default handler for an exception nobody catches prints the
// type's demangled name to the console, and brings a 45 KB demangler and a
// printf engine with it. A window program has no console: it just ends.
namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::unique_ptr<TForm1> form = CreateForm1();
    RunMessageLoop(*form->Window, form->StartHidden);
    return 0;
}
