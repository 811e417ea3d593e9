#include "echoreply.h"

#include <cstring>

namespace {

template <typename T>
T ReadAt(const uint8_t* buffer, size_t at)
{
    T value;
    std::memcpy(&value, buffer + at, sizeof value);
    return value;
}

// The 64-bit record's Data is null or points into the buffer; in the
// 32-bit record those bytes are a 4-byte pointer and the options.
bool HasNativeLayout(const uint8_t* buffer, size_t size)
{
    uint64_t data = ReadAt<uint64_t>(buffer, EchoRecordField::Data);
    uint64_t start = reinterpret_cast<uintptr_t>(buffer);
    return data == 0 || (data >= start && data <= start + size);
}

} // namespace

bool ReadEchoRecord(const uint8_t* buffer, size_t size, TEchoRecord& record, size_t pointerSize)
{
    if (size < EchoRecordField::Size32)
        return false;
    bool native64 = pointerSize == 8 && HasNativeLayout(buffer, size);
    if (native64 && size < EchoRecordField::Size64)
        return false;
    std::memcpy(record.Address.data(), buffer + EchoRecordField::Address, record.Address.size());
    record.Status = ReadAt<uint32_t>(buffer, EchoRecordField::Status);
    record.RoundTripTime = ReadAt<uint32_t>(buffer, EchoRecordField::RoundTripTime);
    record.DataSize = ReadAt<uint16_t>(buffer, EchoRecordField::DataSize);
    record.Ttl = buffer[native64 ? EchoRecordField::Ttl64 : EchoRecordField::Ttl32];
    return true;
}

bool ReadEcho6Record(const uint8_t* buffer, size_t size, TEcho6Record& record)
{
    if (size < Echo6RecordField::Size)
        return false;
    record.Address = TNetAddress();
    record.Address.Family = TFamily::V6;
    std::memcpy(record.Address.Bytes.data(), buffer + Echo6RecordField::Address, record.Address.Bytes.size());
    record.Address.ScopeId = ReadAt<uint32_t>(buffer, Echo6RecordField::ScopeId);
    record.Status = ReadAt<uint32_t>(buffer, Echo6RecordField::Status);
    record.RoundTripTime = ReadAt<uint32_t>(buffer, Echo6RecordField::RoundTripTime);
    return true;
}
