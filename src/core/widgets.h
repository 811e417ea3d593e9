// Controls as the tools see them: the control operations, without a window.
// The window's controls implement them over Win32; tests and the console
// program have their own.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// An edit field, a label or a button.
class TWidget {
public:
    virtual ~TWidget() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

class TProgressBar {
public:
    virtual ~TProgressBar() = default;
    virtual void ProgressPosition(int position) = 0;
    // The range becomes 0 to maximum.
    virtual void ProgressMaximum(int maximum) = 0;
};

// One value of a result line, kept apart for structured output.
struct TField {
    // None, a whole number, a text, a flag, or milliseconds to a tenth.
    using TValue = std::variant<std::monostate, int64_t, std::string, bool, double>;
    std::string Name;
    TValue Value;
};
using TRecord = std::vector<TField>;

enum class TLineKind {
    Header,       // the column titles
    Result,       // one result, its values in Record
    UnknownHost,  // the host did not resolve: the run's only line
};

struct TResultLine {
    TLineKind Kind = TLineKind::Result;
    std::string Text;      // exactly as the tab lists it
    TRecord Record;        // the same values apart
    bool Current = false;  // the list makes it its current line
};

class TResultList {
public:
    virtual ~TResultList() = default;
    virtual void Clear() = 0;
    virtual void Add(const TResultLine& line) = 0;
};

inline TResultLine HeaderLine(const std::string& text)
{
    return {TLineKind::Header, text, {}, false};
}

// "Unknow " and the host text as typed, as every tool says it.
inline TResultLine UnknownHostLine(const std::string& host)
{
    return {TLineKind::UnknownHost, "Unknow " + host, {{"host", host}}, false};
}
