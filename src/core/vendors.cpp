#include "vendors.h"

namespace {

struct TRegistry {
    const char* Name;
    size_t Digits;  // hexadecimal digits of an assignment
};
// From the smallest blocks to the largest: the lookup takes the first match.
const TRegistry Registries[3] = {{"MA-S", 9}, {"MA-M", 7}, {"MA-L", 6}};

bool ParseHex(const std::string& text, uint64_t& value)
{
    value = 0;
    for (char ch : text) {
        int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                             : -1;
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return true;
}

uint64_t MacValue(const TMac& mac)
{
    uint64_t value = 0;
    for (uint8_t byte : mac)
        value = value << 8 | byte;
    return value;
}

} // namespace

std::vector<std::string> ReadCsvRow(const std::string& text, size_t& at)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    while (at < text.size()) {
        char ch = text[at++];
        if (quoted) {
            if (ch != '"')
                fields.back() += ch;
            else if (at < text.size() && text[at] == '"')
                fields.back() += text[at++];
            else
                quoted = false;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            fields.emplace_back();
        } else if (ch == '\n') {
            break;
        } else if (ch == '\r' && at < text.size() && text[at] == '\n') {
            ++at;
            break;
        } else {
            fields.back() += ch;
        }
    }
    return fields;
}

size_t TVendorTable::Add(const std::string& csv)
{
    size_t taken = 0;
    for (size_t at = 0; at < csv.size();) {
        std::vector<std::string> row = ReadCsvRow(csv, at);
        if (row.size() < 3)
            continue;
        for (size_t i = 0; i < 3; ++i) {
            uint64_t block;
            if (row[0] != Registries[i].Name || row[1].size() != Registries[i].Digits || !ParseHex(row[1], block))
                continue;
            blocks_[i][block] = row[2];
            ++taken;
        }
    }
    size_ += taken;
    return taken;
}

std::string TVendorTable::VendorOf(const TMac& mac) const
{
    if (IsLocallyAdministered(mac))
        return LocallyAdministeredVendor;
    const uint64_t value = MacValue(mac);
    for (size_t i = 0; i < 3; ++i) {
        auto found = blocks_[i].find(value >> (48 - 4 * Registries[i].Digits));
        if (found != blocks_[i].end())
            return found->second;
    }
    return "";
}
