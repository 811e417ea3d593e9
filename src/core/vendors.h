// The IEEE registry of MAC address blocks: who a device's maker is. Its CSV
// files (Debian's ieee-data) list the blocks of 24 bits (MA-L), 28 bits
// (MA-M) and 36 bits (MA-S) with the organization each is assigned to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/linklayer.h"

// One row of RFC 4180 text from at, which moves past it: fields unquoted,
// their doubled quotes made single; a row ends at CR LF or LF outside quotes.
std::vector<std::string> ReadCsvRow(const std::string& text, size_t& at);

const char LocallyAdministeredVendor[] = "(locally administered)";

class TVendorTable {
public:
    // Takes the rows of one of the registry's files: "Registry,Assignment,
    // Organization Name,…" with the registry MA-L, MA-M or MA-S and the
    // assignment in hexadecimal; the header and other rows are passed over.
    // How many rows it took.
    size_t Add(const std::string& csv);
    bool Empty() const { return size_ == 0; }
    // The organization of the smallest block that holds mac; the locally
    // administered text for such an address; empty when none.
    std::string VendorOf(const TMac& mac) const;

private:
    // By the block's first bits, for blocks of 24, 28 and 36 bits.
    std::unordered_map<uint64_t, std::string> blocks_[3];
    size_t size_ = 0;
};
