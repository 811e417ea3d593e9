// The console program's results on standard output: the lines the tab would
// list, CSV (RFC 4180) or one JSON document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "core/widgets.h"

enum class TFormat { Text, Csv, Json };

class TOutput : public TResultList {
public:
    // fields: the names of a result's values, in order.
    TOutput(TConsole& console, TFormat format, std::vector<std::string> fields);

    // A run starts with an empty list: nothing printed needs taking back.
    void Clear() override {}
    // Text and CSV go out as they come (the CSV header with the first row);
    // JSON waits for the whole run. An unknown host is kept, not printed.
    void Add(const TResultLine& line) override;
    // A message that is no result: in the JSON document, else on the
    // error stream.
    void Note(const std::string& message);
    // What follows the results: lines of text after them (and a blank one
    // between), an object in JSON.
    void Summarize(const TRecord& summary, const std::vector<std::string>& lines);
    // Ends the output: the CSV header of a run without rows, the text
    // summary, or the JSON document with the run's parameters.
    void Finish(const std::string& command, const TRecord& parameters, bool stopped);

    const std::vector<TResultLine>& Results() const { return results_; }
    // Whether the run wrote its header or a result: it got to work.
    bool Started() const { return started_; }
    // The host the run found unknown, if it did.
    const std::optional<std::string>& UnknownHost() const { return unknownHost_; }

private:
    void CsvHeader();

    TConsole& console_;
    TFormat format_;
    std::vector<std::string> fields_;
    std::vector<TResultLine> results_;
    std::vector<std::string> messages_;
    std::optional<std::string> unknownHost_;
    TRecord summary_;
    std::vector<std::string> summaryLines_;
    bool csvHeaderOut_ = false;
    bool started_ = false;
};

// One CSV field: quoted, its quotes doubled, when it holds a comma, a quote,
// CR or LF.
std::string CsvField(const std::string& text);

// Names come from whoever controls a PTR record or a hosts file: written for
// a terminal or a spreadsheet, every control character (0x00-0x1F, 0x7F,
// and U+0080-U+009F in UTF-8 text) becomes \xHH, so that no name retitles
// or recolours the terminal.
std::string Escaped(const std::string& text, bool utf8);
// A CSV field that a spreadsheet would run as a formula (it begins with =,
// +, - or @; no host name does) begins with an apostrophe instead.
std::string NoFormula(const std::string& text);
