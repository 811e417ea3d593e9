// The program's text rules for numbers, host texts, addresses and result
// columns. No window or socket in here, so every rule can be checked on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// An IPv4 address, first byte first (network order).
using TAddressBytes = std::array<uint8_t, 4>;

// An optional sign, then decimal digits up to the first non-digit. Leading
// blanks are not skipped, no digits read as 0, and the value wraps at 32 bits:
// the conversion never fails.
int32_t TextToInt(const std::string& text);

// Signed decimal, no leading zeros, no separators.
std::string IntToText(int32_t value);

// Removes every leading and trailing character whose code is 32 or less.
std::string Trim(const std::string& text);

// "%d.%d.%d.%d" of the four bytes in order: 7 to 15 characters.
std::string AddressToText(const TAddressBytes& bytes);

// Exactly four decimal fields from 0 to 255 joined by dots, nothing else.
bool ParseDottedQuad(const std::string& text, TAddressBytes& bytes);

// One column of a fixed-column line: the value and its pad appended, the
// line cut at the column's end.
std::string AppendColumn(const std::string& line, const std::string& value, const char* pad, size_t end);
