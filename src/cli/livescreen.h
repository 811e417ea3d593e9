// The live screen: a table redrawn in place on the terminal while a run
// goes on, keys read as they are pressed, and the terminal given back as it
// was at the end. The platform's terminal does the drawing and the keys;
// the frames and what changes between them are the portable core's
// (core/liveframe.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/liveframe.h"
#include "core/pump.h"

class TConsole;

// What the live screen needs of the system's terminal.
class TLiveTerminal {
public:
    virtual ~TLiveTerminal() = default;
    // Takes the terminal: keys come without Enter and without echo, the
    // cursor is hidden. The terminal is given back by End, and by the
    // platform on every other way the program ends.
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual TScreenSize Size() = 0;
    // A key that was pressed, or -1 when none waits; never waits itself.
    virtual int Key() = 0;
    // Shows after in place of before, or, whole, from the window's top:
    // the bytes (or characters) written.
    virtual size_t Draw(const std::vector<std::string>& before, const std::vector<std::string>& after,
                        bool whole) = 0;
};

// A table kept on the terminal from construction to destruction; the last
// frame stays on the screen, the cursor below it.
class TLiveScreen {
public:
    explicit TLiveScreen(TLiveTerminal& terminal);
    ~TLiveScreen();
    TLiveScreen(const TLiveScreen&) = delete;
    TLiveScreen& operator=(const TLiveScreen&) = delete;

    // Shows the table: only what changed, or all of it from the top once
    // the window's size changed.
    void Show(const TLiveTable& table);
    // Draws the latest table again if the window's size changed.
    void FollowResize();
    TLiveTerminal& Terminal() { return terminal_; }
    size_t BytesWritten() const { return bytes_; }

private:
    TLiveTerminal& terminal_;
    TScreenSize size_;
    TLiveTable table_;
    std::vector<std::string> shown_;
    size_t bytes_ = 0;
};

// The pump of a run on the live screen: keys are read and a resize redrawn
// a frame at a time; q or Ctrl+C ends the run, p and r are kept for the
// run to take between its rounds.
class TLivePump : public TPump {
public:
    TLivePump(TLiveScreen& screen, const TConsole& console) : screen_(screen), console_(console) {}
    void Pump() override;
    bool Ending() const override;
    void Flush() override {}

    bool Quit() const { return quit_; }
    bool Paused() const { return paused_; }
    // Whether r was pressed since the last call.
    bool TakeReset() { return std::exchange(reset_, false); }

private:
    TLiveScreen& screen_;
    const TConsole& console_;
    bool quit_ = false, paused_ = false, reset_ = false;
};
