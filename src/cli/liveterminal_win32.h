// The live screen on a Windows console: virtual-terminal sequences where
// the console takes them (Windows 10 and later), the console's own calls
// where it does not; keys from the console's input, without Enter.
#pragma once

#include <windows.h>

#include "cli/livescreen.h"

class TWinTerminal : public TLiveTerminal {
public:
    // Whether standard output is a console.
    static bool OutputIsConsole();

    void Begin() override;
    void End() override;
    TScreenSize Size() override;
    int Key() override;
    size_t Draw(const std::vector<std::string>& before, const std::vector<std::string>& after, bool whole) override;

private:
    size_t Write(const std::string& text);
    size_t DrawWithCalls(const std::vector<std::string>& before, const std::vector<std::string>& after, bool whole);

    HANDLE in_ = INVALID_HANDLE_VALUE, out_ = INVALID_HANDLE_VALUE;
    bool sequences_ = false;  // the console takes virtual-terminal sequences
    SHORT top_ = 0;           // without them: the frame's first row in the screen buffer
};
