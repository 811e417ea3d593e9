// The ICMP service's reply record read in either of the layouts a 64-bit
// Windows leaves it in, from records built by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/echoreply.h"

namespace {

template <typename T>
void Put(std::vector<uint8_t>& buffer, size_t at, T value)
{
    std::memcpy(buffer.data() + at, &value, sizeof value);
}

// A reply from 10.78.2.2: time exceeded in transit, 3 ms, 32 bytes, TTL 63;
// the data right after the record.
std::vector<uint8_t> Record(bool native64, bool nullData = false)
{
    std::vector<uint8_t> buffer(96, 0xEE);
    const uint8_t address[] = {10, 78, 2, 2};
    std::memcpy(buffer.data(), address, 4);
    Put<uint32_t>(buffer, EchoRecordField::Status, 11013);
    Put<uint32_t>(buffer, EchoRecordField::RoundTripTime, 3);
    Put<uint16_t>(buffer, EchoRecordField::DataSize, 32);
    Put<uint16_t>(buffer, EchoRecordField::DataSize + 2, 0);
    if (native64) {
        uint64_t data = nullData ? 0 : reinterpret_cast<uintptr_t>(buffer.data()) + EchoRecordField::Size64;
        Put<uint64_t>(buffer, EchoRecordField::Data, data);
        const uint8_t options[8] = {63, 0, 2, 0, 0, 0, 0, 0};
        std::memcpy(buffer.data() + EchoRecordField::Ttl64, options, sizeof options);
        Put<uint64_t>(buffer, EchoRecordField::Ttl64 + 8, 0);
    } else {
        Put<uint32_t>(buffer, EchoRecordField::Data, 0x00A10028);  // a 32-bit view of the data
        const uint8_t options[8] = {63, 0, 2, 0, 0, 0, 0, 0};
        std::memcpy(buffer.data() + EchoRecordField::Ttl32, options, sizeof options);
    }
    return buffer;
}

TEST(EchoRecord, BothLayoutsOfA64BitSystemGiveTheSameValues)
{
    const struct {
        const char* layout;
        std::vector<uint8_t> buffer;
    } cases[] = {{"ICMP_ECHO_REPLY", Record(true)},
                 {"ICMP_ECHO_REPLY with no data", Record(true, true)},
                 {"ICMP_ECHO_REPLY32", Record(false)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        TEchoRecord record;
        ASSERT_TRUE(ReadEchoRecord(c.buffer.data(), c.buffer.size(), record, 8));
        EXPECT_EQ((TAddressBytes{10, 78, 2, 2}), record.Address);
        EXPECT_EQ(11013u, record.Status);
        EXPECT_EQ(3u, record.RoundTripTime);
        EXPECT_EQ(32u, record.DataSize);
        EXPECT_EQ(63, record.Ttl);
    }
}

// A 32-bit program only ever has the 32-bit layout.
TEST(EchoRecord, A32BitProgramReadsTheOptionsAfterA4BytePointer)
{
    std::vector<uint8_t> buffer = Record(false);
    TEchoRecord record;
    ASSERT_TRUE(ReadEchoRecord(buffer.data(), EchoRecordField::Size32, record, 4));
    EXPECT_EQ(63, record.Ttl);
}

TEST(EchoRecord, ABufferTooShortForItsRecordIsRefused)
{
    TEchoRecord record;
    std::vector<uint8_t> native = Record(true, true), narrow = Record(false);
    EXPECT_FALSE(ReadEchoRecord(native.data(), EchoRecordField::Size64 - 1, record, 8));
    EXPECT_FALSE(ReadEchoRecord(narrow.data(), EchoRecordField::Size32 - 1, record, 8));
    EXPECT_FALSE(ReadEchoRecord(narrow.data(), 0, record, 4));
    EXPECT_TRUE(ReadEchoRecord(narrow.data(), EchoRecordField::Size32, record, 8));
}

} // namespace

namespace {

// A reply from fd00:92::2 through the ICMPv6 service, built as the SDK lays
// ICMPV6_ECHO_REPLY out: the byte-packed IPV6_ADDRESS_EX, then Status and
// RoundTripTime at 4-byte places.
TEST(Echo6Record, ReadsTheAddressStatusAndRoundTrip)
{
    std::vector<uint8_t> buffer(Echo6RecordField::Size + 40, 0xEE);
    Put<uint16_t>(buffer, 0, 0);
    Put<uint32_t>(buffer, 2, 0);
    const uint8_t address[16] = {0xfd, 0x00, 0x00, 0x92, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};
    std::memcpy(buffer.data() + Echo6RecordField::Address, address, sizeof address);
    Put<uint32_t>(buffer, Echo6RecordField::ScopeId, 3);
    Put<uint32_t>(buffer, Echo6RecordField::Status, 11013);
    Put<uint32_t>(buffer, Echo6RecordField::RoundTripTime, 4);
    TEcho6Record record;
    ASSERT_TRUE(ReadEcho6Record(buffer.data(), buffer.size(), record));
    EXPECT_EQ("fd00:92::2", AddressText(record.Address));
    EXPECT_EQ(3u, record.Address.ScopeId);
    EXPECT_EQ(11013u, record.Status);
    EXPECT_EQ(4u, record.RoundTripTime);
    EXPECT_FALSE(ReadEcho6Record(buffer.data(), Echo6RecordField::Size - 1, record));
}

} // namespace
