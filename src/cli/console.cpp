#include "console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void TConsole::Out(const std::string& text)
{
    ClearProgress();
    WriteOut(text);
}

void TConsole::OutUtf8(const std::string& text)
{
    ClearProgress();
    WriteOutUtf8(text);
}

void TConsole::Say(const std::string& message)
{
    ClearProgress();
    WriteErr("lanwick-cli: " + message + LineEnd());
}

void TConsole::ShowProgress(const std::string& line)
{
    std::string padding(progressLength_ > line.size() ? progressLength_ - line.size() : 0, ' ');
    WriteErr("\r" + line + padding);
    progressLength_ = line.size();
}

void TConsole::ClearProgress()
{
    const size_t caretC = 2;
    bool echoed = !echoCleared_ && Interrupted() && ErrIsTerminal();
    size_t length = progressLength_ + (echoed ? caretC : 0);
    if (length == 0)
        return;
    WriteErr("\r" + std::string(length, ' ') + "\r");
    progressLength_ = 0;
    echoCleared_ = echoCleared_ || echoed;
}

bool TConsole::FlushOut(std::string& failure)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    failure = std::strerror(errno);
    return false;
}

void TConsolePump::Pump()
{
    if (!show_)
        return;
    auto now = console_.Now();
    if (now - shownAt_ < Interval)
        return;
    shownAt_ = now;
    console_.ShowProgress(text_());
}
