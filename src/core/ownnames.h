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
// for name in presentation form (a backslash or a dot inside a label
// written "\\" or "\."), without its final dot. False for anything else:
// another id, a query, an error, a cut or malformed message, a name over
// 255 bytes.
bool ReadPtrAnswer(const uint8_t* data, size_t size, uint16_t id, const std::string& name, std::string& target);

// A node status request for the name "*" (whoever is asked).
std::vector<uint8_t> NodeStatusRequest(uint16_t id);

// From a node status response: the first unique name with the suffix 0x00
// (the workstation's), else with 0x20 (the server's), its padding taken
// off; a name being given up or in conflict is none of the device's. False
// when there is none.
bool ReadNodeStatusName(const uint8_t* data, size_t size, uint16_t id, std::string& name);

// The ways a device is asked, in the order their names are preferred
// after reverse DNS's: multicast DNS, NetBIOS, LLMNR.
enum class TNameWay : uint8_t { Mdns, NetBios, Llmnr };
const TNameWay NameWays[] = {TNameWay::Mdns, TNameWay::NetBios, TNameWay::Llmnr};

// The UDP port a way is asked at: 5353, 137, 5355.
uint16_t NameWayPort(TNameWay way);
// "mdns", "netbios", "llmnr".
const char* NameWayText(TNameWay way);

// The way's question to the address (host order), and the reading of an
// answer from it: a name that is valid UTF-8 (anything else in it is
// written as U+FFFD). An LLMNR answer whose responder has not yet made its
// name its own (the T bit) is none.
std::vector<uint8_t> OwnNameQuestion(TNameWay way, uint16_t id, uint32_t address);
bool ReadOwnNameAnswer(TNameWay way, const uint8_t* data, size_t size, uint16_t id, uint32_t address,
                       std::string& name);
