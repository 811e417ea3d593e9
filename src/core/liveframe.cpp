#include "liveframe.h"

#include <algorithm>

namespace {

const char ControlSequence[] = "\x1b[";
const char EraseLineEnd[] = "\x1b[K";
const char EraseBelow[] = "\x1b[J";
const char Home[] = "\x1b[H";
const char NextLine[] = "\r\n";
const int CtrlC = 3;

// The cursor moved count lines up, from the start of a line.
std::string Up(size_t count)
{
    if (count == 0)
        return "";
    return ControlSequence + (count == 1 ? std::string() : std::to_string(count)) + "A";
}

// And down: by line ends, which every terminal takes (Wine's console does
// not move the cursor down for ECMA-48's CUD); the lines stepped over are
// the frame's, above the cursor's own line, so nothing scrolls.
std::string Down(size_t count)
{
    std::string text;
    for (size_t line = 0; line < count; ++line)
        text += NextLine;
    return text;
}

std::string Cut(const std::string& line, const std::vector<size_t>& columnEnds, size_t room)
{
    if (line.size() <= room)
        return line;
    size_t cut = 0;
    for (size_t end : columnEnds)
        if (end <= room)
            cut = end;
    std::string kept = line.substr(0, cut == 0 ? room : cut);
    return kept.erase(kept.find_last_not_of(' ') + 1);
}

} // namespace

std::vector<std::string> FrameLines(const TLiveTable& table, const TScreenSize& size)
{
    const size_t room = size.Width > 1 ? size.Width - 1 : 0;
    const size_t rows = std::min(table.Lines.size(), size.Height > 1 ? size.Height - 1 : 0);
    std::vector<std::string> lines;
    for (size_t row = 0; row < rows; ++row)
        lines.push_back(Cut(table.Lines[row], table.ColumnEnds, room));
    return lines;
}

std::vector<TFrameChange> ChangedLines(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<TFrameChange> changes;
    for (size_t line = 0; line < after.size(); ++line)
        if (line >= before.size() || before[line] != after[line])
            changes.push_back({line, after[line]});
    return changes;
}

std::string RedrawText(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::string text;
    size_t at = before.size();
    for (const TFrameChange& change : ChangedLines(before, after)) {
        text += change.Line < at ? Up(at - change.Line) : Down(change.Line - at);
        text += change.Text + EraseLineEnd + NextLine;
        at = change.Line + 1;
    }
    text += after.size() < at ? Up(at - after.size()) : Down(after.size() - at);
    if (after.size() < before.size())
        text += EraseBelow;
    return text;
}

std::string WholeFrameText(const std::vector<std::string>& lines)
{
    std::string text = std::string(Home) + EraseBelow;
    for (const std::string& line : lines)
        text += line + EraseLineEnd + NextLine;
    return text;
}

TLiveKey LiveKeyOf(int key)
{
    switch (key) {
    case 'q':
    case 'Q':
    case CtrlC:
        return TLiveKey::Quit;
    case 'p':
    case 'P':
        return TLiveKey::Pause;
    case 'r':
    case 'R':
        return TLiveKey::Reset;
    default:
        return TLiveKey::None;
    }
}
