// The messages that ask a device for the name it gives itself, and the
// reading of its answers: a DNS-format reverse query (multicast DNS, RFC
// 6762, sent unicast to the device's port 5353; LLMNR, RFC 4795, to its
// port 5355) and a NetBIOS node status request (RFC 1002, 4.2.17-18, to its
// port 137). Answers come from the network: every length is checked, a
// compression pointer must point back (no loop can be followed) and a name
// longer than DNS allows is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The PTR name of an IPv4 address (host order): "4.3.2.1.in-addr.arpa".
std::string ReverseName(uint32_t address);

// A standard query for name's PTR record (class IN), one question.
std::vector<uint8_t> PtrQuery(uint16_t id, const std::string& name);

// From a response to PtrQuery(id, name): the first PTR answer's target
// for name, without its final dot. False for anything else: another id, a
// query, an error, a cut or malformed message, a name over 255 bytes.
bool ReadPtrAnswer(const uint8_t* data, size_t size, uint16_t id, const std::string& name, std::string& target);

// A node status request for the name "*" (whoever is asked).
std::vector<uint8_t> NodeStatusRequest(uint16_t id);

// From a node status response: the first unique name with the suffix 0x00
// (the workstation's), its padding taken off. False when there is none.
bool ReadNodeStatusName(const uint8_t* data, size_t size, uint16_t id, std::string& name);
