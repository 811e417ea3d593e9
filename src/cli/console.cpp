#include "console.h"

void TConsole::Out(const std::string& text)
{
    ClearProgress();
    WriteOut(text);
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
    if (progressLength_ == 0)
        return;
    WriteErr("\r" + std::string(progressLength_, ' ') + "\r");
    progressLength_ = 0;
}

void TConsoleField::SetText(const std::string& text)
{
    console_.Say(command_ + ": " + option_ + " " + text_ + " is out of range; using " + text);
    text_ = text;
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
