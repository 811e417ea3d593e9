// A table kept live on a terminal: its frame cut to the window, and what a
// redraw in place writes to turn one frame into the next. Portable: the
// frames are text; the terminal that shows them is the platform's.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A window's size in characters.
struct TScreenSize {
    size_t Width = 80;
    size_t Height = 24;
    bool operator==(const TScreenSize& other) const { return Width == other.Width && Height == other.Height; }
    bool operator!=(const TScreenSize& other) const { return !(*this == other); }
};

// A table's text as lines of fixed columns: ColumnEnds holds where each
// column ends (the position just past it), in ascending order.
struct TLiveTable {
    std::vector<std::string> Lines;
    std::vector<size_t> ColumnEnds;
};

// The lines a window of this size shows: each cut after the last whole
// column that fits (a line never reaches the window's last column, where
// some consoles wrap at once), or at the width where not even the first
// column fits; at most Height - 1 lines, the first ones, so that the line
// below the frame, where the cursor rests, stays on the screen.
std::vector<std::string> FrameLines(const TLiveTable& table, const TScreenSize& size);

// One line of a frame to write anew.
struct TFrameChange {
    size_t Line = 0;
    std::string Text;
};

// The lines of after that differ from before's, in order; lines past
// before's end are all new.
std::vector<TFrameChange> ChangedLines(const std::vector<std::string>& before, const std::vector<std::string>& after);

// ANSI (ECMA-48) text that redraws a frame in place: the cursor rests at the
// start of the line below the frame before, and again below after's.
// Unchanged lines are stepped over, a shorter frame clears what is left of
// the longer one, and nothing at all is written when nothing changed.
std::string RedrawText(const std::vector<std::string>& before, const std::vector<std::string>& after);

// The whole frame drawn from the window's top-left corner, the screen below
// it cleared: after a resize, when the terminal may have moved or rewrapped
// the lines drawn before.
std::string WholeFrameText(const std::vector<std::string>& lines);

// What a key pressed on the live screen asks.
enum class TLiveKey { None, Quit, Pause, Reset };

// q (and Ctrl+C where the terminal passes it as a key) ends, p pauses and
// resumes, r starts the counters again; any other key asks nothing.
TLiveKey LiveKeyOf(int key);
