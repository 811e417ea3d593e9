// The console program's results on standard output: the lines the tab would
// list, CSV (RFC 4180) or one JSON document.
#pragma once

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
    // Text and CSV go out as they come; JSON waits for the whole run.
    void Add(const TResultLine& line) override;
    // A message that is no result: in the JSON document, else on the
    // error stream.
    void Note(const std::string& message);
    // Ends the output: the JSON document with the run's parameters.
    void Finish(const std::string& command, const TRecord& parameters, bool stopped);

    const std::vector<TResultLine>& Results() const { return results_; }

private:
    TConsole& console_;
    TFormat format_;
    std::vector<std::string> fields_;
    std::vector<TResultLine> results_;
    std::vector<std::string> messages_;
};

// One CSV field: quoted, its quotes doubled, when it holds a comma, a quote,
// CR or LF.
std::string CsvField(const std::string& text);
