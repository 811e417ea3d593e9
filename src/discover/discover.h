// Which devices are on a network: every address asked every way the probe
// has, many at once; each device that showed itself, once, in address
// order, with the ways it was seen, its first answer's round trip and its
// MAC where the segment told it. Meant for the console program now and a
// window's tool later: a run over a probe, as the other tools are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pump.h"
#include "core/widgets.h"
#include "probes/devices.h"

struct TDiscoverSettings {
    int32_t WaitMs = 1000;  // how long an address is waited for
};

struct TDevice {
    uint32_t Address = 0;
    uint8_t SeenBy = 0;  // TSeenBy bits
    bool Answered = false;  // by echo or TCP, whose round trip follows
    uint64_t RttUs = 0;
    bool HasMac = false;
    TMac Mac = {};
    std::string Name;    // filled in by the caller's lookups
    std::string Vendor;  // and its vendor table
};

// How far a run has got, for a progress line.
struct TDiscoverProgress {
    uint64_t Asked = 0;
    uint64_t Found = 0;
    uint64_t LeftMs = 0;  // about, once something was asked
};

// Asks first to last (host order, first <= last) at the probe's pace and
// gathers the answers; each address is given up WaitMs after it was first
// asked (and asked again halfway, if the probe asks again and it stayed
// silent), so that a range of dead addresses costs about one wait per
// MostInFlight of them, or what the pace lets through. The neighbour table
// is read every few seconds of a long sweep and after it. Ends after the current step when the pump's host goes
// away, with what was found.
std::vector<TDevice> DiscoverDevices(TDeviceProbe& probe, uint32_t first, uint32_t last,
                                     const TDiscoverSettings& settings, TPump& pump, TDiscoverProgress& progress);

// The dotted text of an IPv4 address in host order.
std::string Ipv4Text(uint32_t address);

// "echo,tcp,arp": the ways, in that order.
std::string SeenByText(uint8_t seenBy);

// The names of a device's values, and its lines: the header and one line
// per device, each column as wide as its widest value.
extern const std::vector<std::string> DiscoverFields;
std::vector<TResultLine> DeviceLines(const std::vector<TDevice>& devices);
