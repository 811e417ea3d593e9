// The live screen on a POSIX terminal: termios without canonical input or
// echo, ECMA-48 sequences as every terminal emulator takes them (no
// terminfo needed for the few used).
#pragma once

#include "cli/livescreen.h"

class TPosixTerminal : public TLiveTerminal {
public:
    // onTerminate: the handler SIGTERM gets while the terminal is taken, so
    // that the run ends as on Ctrl+C and gives the terminal back.
    explicit TPosixTerminal(void (*onTerminate)(int)) : onTerminate_(onTerminate) {}
    // Whether standard output is a terminal.
    static bool OutputIsTerminal();

    void Begin() override;
    void End() override;
    TScreenSize Size() override;
    int Key() override;
    size_t Draw(const std::vector<std::string>& before, const std::vector<std::string>& after, bool whole) override;

private:
    void (*onTerminate_)(int);
    std::string pending_;  // keys read, not yet taken
};
