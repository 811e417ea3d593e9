#include "liveterminal_win32.h"

#include <algorithm>

namespace {

// "SetConsoleMode function": an output mode Windows before 10 does not
// know fails the call, which is how its absence shows. MinGW's headers
// may predate it.
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

// What the console was before it was taken; the crash filter reads it.
HANDLE savedIn = INVALID_HANDLE_VALUE, savedOut = INVALID_HANDLE_VALUE;
DWORD savedInMode = 0, savedOutMode = 0;
CONSOLE_CURSOR_INFO savedCursor = {};
volatile LONG taken = 0;
LPTOP_LEVEL_EXCEPTION_FILTER earlierFilter = nullptr;

void GiveBack()
{
    if (InterlockedExchange(&taken, 0) == 0)
        return;
    SetConsoleMode(savedIn, savedInMode);
    SetConsoleMode(savedOut, savedOutMode);
    SetConsoleCursorInfo(savedOut, &savedCursor);
}

// "SetUnhandledExceptionFilter function": a crash gives the console back
// before the system ends the program.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception)
{
    GiveBack();
    return earlierFilter ? earlierFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

std::wstring Widened(const std::string& text)
{
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

CONSOLE_SCREEN_BUFFER_INFO BufferInfo(HANDLE out)
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(out, &info);
    return info;
}

} // namespace

bool TWinTerminal::OutputIsConsole()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// Input without ENABLE_LINE_INPUT and ENABLE_ECHO_INPUT: each key as it is
// pressed, nothing echoed; ENABLE_PROCESSED_INPUT stays, so that Ctrl+C
// still reaches the control handler.
void TWinTerminal::Begin()
{
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    savedIn = in_;
    savedOut = out_;
    GetConsoleMode(in_, &savedInMode);
    GetConsoleMode(out_, &savedOutMode);
    GetConsoleCursorInfo(out_, &savedCursor);
    InterlockedExchange(&taken, 1);
    earlierFilter = SetUnhandledExceptionFilter(OnCrash);
    SetConsoleMode(in_, savedInMode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    sequences_ = SetConsoleMode(out_, savedOutMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    CONSOLE_CURSOR_INFO hidden = savedCursor;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(out_, &hidden);
    top_ = BufferInfo(out_).dwCursorPosition.Y;
}

void TWinTerminal::End()
{
    GiveBack();
    SetUnhandledExceptionFilter(earlierFilter);
}

TScreenSize TWinTerminal::Size()
{
    CONSOLE_SCREEN_BUFFER_INFO info = BufferInfo(out_);
    int width = info.srWindow.Right - info.srWindow.Left + 1, height = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (width <= 0 || height <= 0)
        return {};
    return {static_cast<size_t>(width), static_cast<size_t>(height)};
}

// "ReadConsoleInput function" waits while the buffer is empty: it is read
// only while the input handle is signalled, which it is while records wait
// ("GetNumberOfConsoleInputEvents function"). Key releases, keys without a
// character, the mouse, focus and resize records are passed over (the size
// is read again each frame).
int TWinTerminal::Key()
{
    while (WaitForSingleObject(in_, 0) == WAIT_OBJECT_0) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(in_, &record, 1, &read) || read == 0)
            return -1;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            record.Event.KeyEvent.uChar.UnicodeChar != 0)
            return record.Event.KeyEvent.uChar.UnicodeChar;
    }
    return -1;
}

size_t TWinTerminal::Write(const std::string& text)
{
    std::wstring wide = Widened(text);
    DWORD written = 0;
    WriteConsoleW(out_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return written;
}

size_t TWinTerminal::Draw(const std::vector<std::string>& before, const std::vector<std::string>& after, bool whole)
{
    if (!sequences_)
        return DrawWithCalls(before, after, whole);
    return Write(whole ? WholeFrameText(after) : RedrawText(before, after));
}

// Each changed line written at its row and the rest of the row blanked;
// the rows a shorter frame leaves blanked. A frame that would pass the
// buffer's last row first scrolls the buffer by line ends at its bottom.
size_t TWinTerminal::DrawWithCalls(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                   bool whole)
{
    CONSOLE_SCREEN_BUFFER_INFO info = BufferInfo(out_);
    const SHORT width = info.dwSize.X;
    size_t written = 0;
    DWORD filled = 0;
    if (whole) {
        top_ = info.srWindow.Top;
        for (SHORT row = top_; row <= info.srWindow.Bottom; ++row)
            FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(width), {0, row}, &filled);
    }
    const SHORT rows = static_cast<SHORT>(after.size());
    const SHORT overflow = static_cast<SHORT>(top_ + rows + 1 - info.dwSize.Y);
    if (overflow > 0) {
        SetConsoleCursorPosition(out_, {0, static_cast<SHORT>(info.dwSize.Y - 1)});
        written += Write(std::string(static_cast<size_t>(overflow), '\n'));
        top_ = static_cast<SHORT>(std::max(0, top_ - overflow));
    }
    for (const TFrameChange& change : ChangedLines(whole ? std::vector<std::string>() : before, after)) {
        SHORT row = static_cast<SHORT>(top_ + change.Line);
        SetConsoleCursorPosition(out_, {0, row});
        size_t length = Write(change.Text);
        written += length;
        if (length < static_cast<size_t>(width))
            FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(width - static_cast<SHORT>(length)),
                                        {static_cast<SHORT>(length), row}, &filled);
    }
    for (size_t line = after.size(); line < before.size(); ++line)
        FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(width), {0, static_cast<SHORT>(top_ + line)},
                                    &filled);
    SetConsoleCursorPosition(out_, {0, static_cast<SHORT>(top_ + rows)});
    return written;
}
