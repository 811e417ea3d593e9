// The console program's view of its terminal, and the controls its tools
// work on: fields given on the command line, a Stop that Ctrl+C presses, and
// a progress line on the terminal.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "core/pump.h"
#include "core/widgets.h"

class TLiveTerminal;

// What the program needs of the system's console, and the progress line it
// keeps on the error stream: results and messages take its place.
class TConsole {
public:
    virtual ~TConsole() = default;
    // Results, and only results: in the system's encoding, or in UTF-8.
    void Out(const std::string& text);
    void OutUtf8(const std::string& text);
    // A message on the error stream: the program's name, the text, a line end.
    void Say(const std::string& message);
    // A one-line indicator in place of the last one, or none. After
    // Ctrl+C the "^C" that a terminal shows where its cursor stood goes
    // with it.
    void ShowProgress(const std::string& line);
    void ClearProgress();

    // The streams as the system has them.
    virtual void WriteOut(const std::string& text) = 0;
    // Text in UTF-8, where the system's encoding is another.
    virtual void WriteOutUtf8(const std::string& text) { WriteOut(text); }
    virtual void WriteErr(const std::string& text) = 0;
    // Everything written out has reached the system: false with the
    // system's reason when it could not be written. Both systems' consoles
    // write results through stdout.
    virtual bool FlushOut(std::string& failure);
    // The user pressed Ctrl+C.
    virtual bool Interrupted() const = 0;
    virtual bool ErrIsTerminal() const = 0;
    // A text as the system's calls give it, in UTF-8.
    virtual std::string ToUtf8(const std::string& systemText) const = 0;
    // UTF-8 text (a file's) as the system's calls give text; characters the
    // system's code page lacks become its default character.
    virtual std::string FromUtf8(const std::string& utf8) const { return utf8; }
    // The system's texts, and the text and CSV output, are UTF-8.
    virtual bool TextIsUtf8() const = 0;
    // How a line of text ends on this system.
    virtual const char* LineEnd() const = 0;
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
    // The terminal standard output shows, for a live table: none when the
    // output goes to a file or a pipe.
    virtual TLiveTerminal* LiveTerminal() { return nullptr; }

private:
    size_t progressLength_ = 0;
    bool echoCleared_ = false;
};

// A field given on the command line; its value is within the tab's limits
// already, so no run corrects it.
class TConsoleField : public TWidget {
public:
    explicit TConsoleField(std::string text) : text_(std::move(text)) {}
    std::string GetText() const override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }
    bool GetEnabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }

private:
    std::string text_;
    bool enabled_ = true;
};

// A control that only holds its text and state: Start, a label, a result
// field, and a tab's Stop, which reads pressed once the user has pressed
// Ctrl+C.
class TConsoleControl : public TWidget {
public:
    explicit TConsoleControl(const TConsole* interrupts = nullptr) : interrupts_(interrupts) {}
    std::string GetText() const override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }
    bool GetEnabled() const override { return enabled_ && !(interrupts_ && interrupts_->Interrupted()); }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }

private:
    const TConsole* interrupts_;
    std::string text_;
    bool enabled_ = false;
};

class TConsoleProgress : public TProgressBar {
public:
    void ProgressPosition(int position) override { Position = position; }
    void ProgressMaximum(int maximum) override { Maximum = maximum; }
    int Position = -1;  // none yet
    int Maximum = 0;
};

// Keeps a one-line progress indicator on a terminal's error stream while a
// run goes on (from half a second on, ten times a second) and takes it away
// at the end; Ctrl+C ends the run.
class TConsolePump : public TPump {
public:
    TConsolePump(TConsole& console, bool showProgress, std::function<std::string()> progressText)
        : console_(console), show_(showProgress && console.ErrIsTerminal()), text_(std::move(progressText)),
          shownAt_(console.Now() + FirstShowing - Interval)
    {
    }
    static constexpr std::chrono::milliseconds FirstShowing{500};
    static constexpr std::chrono::milliseconds Interval{100};
    void Pump() override;
    bool Ending() const override { return console_.Interrupted(); }
    void Flush() override { console_.ClearProgress(); }

private:
    TConsole& console_;
    bool show_;
    std::function<std::string()> text_;
    std::chrono::steady_clock::time_point shownAt_;
};

// Writes text in pieces of at most piece units through write, which
// returns how many units it took (0: the write failed): false once a write
// fails. A piece never ends between the two halves of a UTF-16 surrogate
// pair. A console refuses a write larger than its heap: pieces it takes.
template <typename TChar>
bool WriteInPieces(const std::basic_string<TChar>& text, size_t piece,
                   const std::function<size_t(const TChar* units, size_t count)>& write)
{
    const unsigned HighSurrogates = 0xD800, LowSurrogates = 0xDC00;
    for (size_t at = 0; at < text.size();) {
        size_t count = std::min(piece, text.size() - at);
        unsigned last = static_cast<unsigned>(text[at + count - 1]);
        if (count > 1 && at + count < text.size() && last >= HighSurrogates && last < LowSurrogates)
            --count;
        size_t written = write(text.data() + at, count);
        if (written == 0)
            return false;
        at += std::min(written, count);
    }
    return true;
}
