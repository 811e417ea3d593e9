#include "output.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace {

using TJson = nlohmann::ordered_json;

const char CsvLineEnd[] = "\r\n";

// Milliseconds to a tenth, as the report's lines show them.
double Tenths(double value)
{
    return std::round(value * 10) / 10;
}

std::string CsvValue(const TField& field, bool utf8)
{
    if (const int64_t* number = std::get_if<int64_t>(&field.Value))
        return std::to_string(*number);
    if (const double* tenths = std::get_if<double>(&field.Value)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", Tenths(*tenths));
        return text;
    }
    if (const bool* flag = std::get_if<bool>(&field.Value))
        return *flag ? "true" : "false";
    if (const std::string* text = std::get_if<std::string>(&field.Value))
        return CsvField(NoFormula(Escaped(*text, utf8)));
    return "";
}

TJson JsonValue(const TField& field, const TConsole& console)
{
    if (const int64_t* number = std::get_if<int64_t>(&field.Value))
        return *number;
    if (const double* tenths = std::get_if<double>(&field.Value))
        return Tenths(*tenths);
    if (const bool* flag = std::get_if<bool>(&field.Value))
        return *flag;
    if (const std::string* text = std::get_if<std::string>(&field.Value))
        return console.ToUtf8(*text);
    return nullptr;
}

TJson JsonObject(const TRecord& record, const TConsole& console)
{
    TJson object = TJson::object();
    for (const TField& field : record)
        object[field.Name] = JsonValue(field, console);
    return object;
}

} // namespace

std::string Escaped(const std::string& text, bool utf8)
{
    static const char Hex[] = "0123456789abcdef";
    const unsigned char C1Lead = 0xC2;
    std::string escaped;
    for (size_t at = 0; at < text.size(); ++at) {
        unsigned char ch = static_cast<unsigned char>(text[at]);
        bool c1 = utf8 && ch == C1Lead && at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0x80;
        if (c1)
            ch = static_cast<unsigned char>(text[++at]);
        if (ch < 0x20 || ch == 0x7F || c1)
            escaped += std::string("\\x") + Hex[ch >> 4] + Hex[ch & 15];
        else
            escaped += static_cast<char>(ch);
    }
    return escaped;
}

std::string NoFormula(const std::string& text)
{
    return !text.empty() && std::string("=+-@").find(text[0]) != std::string::npos ? "'" + text : text;
}

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '"')
            quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

TOutput::TOutput(TConsole& console, TFormat format, std::vector<std::string> fields)
    : console_(console), format_(format), fields_(std::move(fields))
{
}

void TOutput::CsvHeader()
{
    if (csvHeaderOut_)
        return;
    csvHeaderOut_ = true;
    std::string header;
    for (const std::string& field : fields_)
        header += (header.empty() ? "" : ",") + CsvField(field);
    console_.Out(header + CsvLineEnd);
}

void TOutput::Add(const TResultLine& line)
{
    if (line.Kind == TLineKind::UnknownHost) {
        unknownHost_ = std::get<std::string>(line.Record[0].Value);
        return;
    }
    started_ = true;
    if (line.Kind == TLineKind::Result)
        results_.push_back(line);
    if (format_ == TFormat::Text) {
        console_.Out(Escaped(line.Text, console_.TextIsUtf8()) + console_.LineEnd());
    } else if (format_ == TFormat::Csv && line.Kind == TLineKind::Result) {
        CsvHeader();
        std::string row;
        for (size_t i = 0; i < line.Record.size(); ++i)
            row += (i ? "," : "") + CsvValue(line.Record[i], console_.TextIsUtf8());
        console_.Out(row + CsvLineEnd);
    }
}

void TOutput::Note(const std::string& message)
{
    if (format_ == TFormat::Json)
        messages_.push_back(message);
    else
        console_.Say(message);
}

void TOutput::Summarize(const TRecord& summary, const std::vector<std::string>& lines)
{
    summary_ = summary;
    summaryLines_ = lines;
}

// Text that is not UTF-8 (a resolver may return any bytes) is never lost:
// each invalid byte becomes U+FFFD.
void TOutput::Finish(const std::string& command, const TRecord& parameters, bool stopped)
{
    if (format_ == TFormat::Csv)
        CsvHeader();
    if (format_ == TFormat::Text && !summaryLines_.empty()) {
        std::string text = console_.LineEnd();
        for (const std::string& line : summaryLines_)
            text += line + console_.LineEnd();
        console_.Out(text);
    }
    if (format_ != TFormat::Json)
        return;
    TJson document = TJson::object();
    document["command"] = command;
    document["parameters"] = JsonObject(parameters, console_);
    TJson results = TJson::array();
    for (const TResultLine& line : results_)
        results.push_back(JsonObject(line.Record, console_));
    document["results"] = results;
    if (!summary_.empty())
        document["summary"] = JsonObject(summary_, console_);
    TJson messages = TJson::array();
    for (const std::string& message : messages_)
        messages.push_back(console_.ToUtf8(message));
    document["messages"] = messages;
    document["stopped"] = stopped;
    console_.OutUtf8(document.dump(2, ' ', false, TJson::error_handler_t::replace) + "\n");
}
