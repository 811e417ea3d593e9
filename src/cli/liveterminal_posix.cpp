#include "liveterminal_posix.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

const char HideCursor[] = "\x1b[?25l";
const char ShowCursor[] = "\x1b[?25h";
const char Escape = '\x1b';

// What the terminal was before it was taken; the signal handlers read it,
// so it is kept where they can.
termios saved;
volatile sig_atomic_t taken = 0;
bool keysFromInput = false;

// Signals that end the program (a crash, the terminal hung up): the
// terminal is given back before the signal does what it would have done.
const int EndingSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGHUP, SIGQUIT};

// Only async-signal-safe calls: write and tcsetattr.
void GiveBack()
{
    if (!taken)
        return;
    taken = 0;
    ssize_t ignored = write(STDOUT_FILENO, ShowCursor, sizeof ShowCursor - 1);
    (void)ignored;
    if (keysFromInput)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void Take()
{
    if (keysFromInput) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ssize_t ignored = write(STDOUT_FILENO, HideCursor, sizeof HideCursor - 1);
    (void)ignored;
    taken = 1;
}

void OnEndingSignal(int number)
{
    GiveBack();
    signal(number, SIG_DFL);
    raise(number);
}

// Ctrl+Z: the shell gets the terminal as it was; fg takes it again.
void OnContinue(int);
void OnSuspend(int)
{
    GiveBack();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
}

void OnContinue(int)
{
    signal(SIGTSTP, OnSuspend);
    Take();
}

void Handle(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigaction(number, &action, nullptr);
}

bool WriteAll(const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        ssize_t written = write(STDOUT_FILENO, text.data() + at, text.size() - at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool TPosixTerminal::OutputIsTerminal()
{
    return isatty(STDOUT_FILENO) != 0;
}

void TPosixTerminal::Begin()
{
    std::fflush(stdout);
    keysFromInput = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    for (int number : EndingSignals)
        Handle(number, OnEndingSignal);
    Handle(SIGTSTP, OnSuspend);
    Handle(SIGCONT, OnContinue);
    Handle(SIGTERM, onTerminate_);
    Take();
}

void TPosixTerminal::End()
{
    GiveBack();
    for (int number : EndingSignals)
        Handle(number, SIG_DFL);
    for (int number : {SIGTSTP, SIGCONT, SIGTERM})
        Handle(number, SIG_DFL);
}

TScreenSize TPosixTerminal::Size()
{
    winsize window = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0)
        return {};
    return {window.ws_col, window.ws_row};
}

// An escape sequence (an arrow or a function key) is passed over whole: its
// letters are no keys of the screen.
int TPosixTerminal::Key()
{
    if (pending_.empty() && keysFromInput) {
        char keys[64];
        ssize_t got = read(STDIN_FILENO, keys, sizeof keys);
        if (got > 0 && keys[0] != Escape)
            pending_.assign(keys, static_cast<size_t>(got));
    }
    if (pending_.empty())
        return -1;
    int key = static_cast<unsigned char>(pending_[0]);
    pending_.erase(0, 1);
    return key;
}

size_t TPosixTerminal::Draw(const std::vector<std::string>& before, const std::vector<std::string>& after, bool whole)
{
    std::string text = whole ? WholeFrameText(after) : RedrawText(before, after);
    return WriteAll(text) ? text.size() : 0;
}
