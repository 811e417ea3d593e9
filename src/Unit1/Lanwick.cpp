// The program's entry: build the main window, run the message loop, end with 0.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>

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

// The containers' failures (a length past their limit, a position past
// their end) are thrown by these helpers of the runtime. Its own throw
// std::logic_error and its kin, whose message is a reference-counted string
// of the runtime's old string type: 30 KB of a program of 200. These throw
// the same failures as one small exception with the same message, caught
// wherever the runtime's would be (catch (...) or catch (std::exception&)).
namespace {

class TRuntimeFailure : public std::exception {
public:
    explicit TRuntimeFailure(const char* message) : message_(message) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

} // namespace

namespace std {
void __throw_bad_alloc()
{
    throw bad_alloc();
}
void __throw_bad_array_new_length()
{
    throw bad_array_new_length();
}
void __throw_logic_error(const char* message)
{
    throw TRuntimeFailure(message);
}
void __throw_invalid_argument(const char* message)
{
    throw TRuntimeFailure(message);
}
void __throw_length_error(const char* message)
{
    throw TRuntimeFailure(message);
}
void __throw_out_of_range(const char* message)
{
    throw TRuntimeFailure(message);
}
// The message is the format, without its values.
void __throw_out_of_range_fmt(const char* format, ...)
{
    throw TRuntimeFailure(format);
}
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::unique_ptr<TForm1> form = CreateForm1();
    RunMessageLoop(*form->Window, form->StartHidden);
    return 0;
}
