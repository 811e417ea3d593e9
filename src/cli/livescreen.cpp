#include "livescreen.h"

#include "cli/console.h"

TLiveScreen::TLiveScreen(TLiveTerminal& terminal) : terminal_(terminal), size_(terminal.Size())
{
    terminal_.Begin();
}

TLiveScreen::~TLiveScreen()
{
    terminal_.End();
}

void TLiveScreen::Show(const TLiveTable& table)
{
    table_ = table;
    TScreenSize size = terminal_.Size();
    bool whole = size != size_;
    size_ = size;
    std::vector<std::string> frame = FrameLines(table_, size_);
    bytes_ += terminal_.Draw(shown_, frame, whole);
    shown_ = std::move(frame);
}

void TLiveScreen::FollowResize()
{
    if (terminal_.Size() != size_)
        Show(table_);
}

void TLivePump::Pump()
{
    for (int key; (key = screen_.Terminal().Key()) >= 0;) {
        switch (LiveKeyOf(key)) {
        case TLiveKey::Quit:
            quit_ = true;
            break;
        case TLiveKey::Pause:
            paused_ = !paused_;
            break;
        case TLiveKey::Reset:
            reset_ = true;
            break;
        case TLiveKey::None:
            break;
        }
    }
    screen_.FollowResize();
}

bool TLivePump::Ending() const
{
    return quit_ || console_.Interrupted();
}
