// Which devices are on a network: every address asked every way the probe
// has, many at once; each device that showed itself, once, in address
// order, with the ways it was seen, its first answer's round trip and its
// MAC where the segment told it. Meant for the console program now and a
// window's tool later: a run over a probe, as the other tools are.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/pump.h"
#include "core/widgets.h"
#include "probes/devices.h"
#include "probes/names.h"

struct TDiscoverSettings {
    int32_t WaitMs = 1000;  // how long an address is waited for
    // Told of each device as it first shows itself.
    std::function<void(uint32_t address)> OnFound;
    // Told between the sweep's frames: work that goes on beside it.
    std::function<void()> OnStep;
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
    // The names it gave itself, by way (empty where it gave none).
    std::string OwnNames[std::size(NameWays)];
};

// Asks devices for their own names as they show themselves and reads the
// answers as they come: a socket holds few answers, and the system drops
// the ones that come when it is full. Each device's names are waited for
// its wait from when it was first asked; a device that gave no name by
// halfway is asked once more, and a question the system had no room for
// goes again a frame later.
class TOwnNaming {
public:
    // Each device's names are waited for waitMs from its first question,
    // and Gather waits at most gatherMs past its start.
    TOwnNaming(TNameProbe& probe, int32_t waitMs, int32_t gatherMs)
        : probe_(probe), waitUs_(static_cast<uint64_t>(waitMs) * 1000), gatherUs_(static_cast<uint64_t>(gatherMs) * 1000)
    {
    }
    // Asks the address every way, once.
    void Ask(uint32_t address);
    // Takes the answers that came, and asks again what is due; at most
    // once a frame (a sweep's steps come far more often, and each look at
    // the sockets costs a call to the system).
    void Step();
    // Asks the devices not asked yet, then waits until each device asked
    // has answered every way or its wait has passed, or gatherMs has;
    // ends sooner when the pump's host goes away.
    void Gather(const std::vector<TDevice>& devices, TPump& pump);
    // Each device's names.
    void Name(std::vector<TDevice>& devices) const;

private:
    struct TAsked {
        uint64_t AtUs = 0;
        bool AskedAgain = false;
        bool Unsent = false;  // the last question could not go
        uint64_t TriedUs = 0;  // when it was last asked
        std::string Names[std::size(NameWays)];
    };
    bool Answered(const TAsked& asked) const;
    void Send(uint32_t address, TAsked& asked);
    void Take(const std::vector<TOwnName>& names);
    // Asks again what is due: the first time something is due next, or
    // none when every device answered every way or had its wait.
    std::optional<uint64_t> AskWhatIsDue();
    TNameProbe& probe_;
    uint64_t waitUs_;
    uint64_t gatherUs_;
    std::optional<uint64_t> steppedUs_;
    std::map<uint32_t, TAsked> asked_;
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

// A device's best name: reverse DNS's, else the first it gave itself; and
// where it came from ("dns", "mdns", "netbios", "llmnr"; empty without a
// name). It is shown marked after a NetBIOS or LLMNR one.
struct TShownName {
    std::string Name;
    std::string Source;
};
TShownName BestName(const TDevice& device);
std::string ShownName(const TDevice& device);

// The dotted text of an IPv4 address in host order.
std::string Ipv4Text(uint32_t address);

// "echo,tcp,arp": the ways, in that order.
std::string SeenByText(uint8_t seenBy);

// The names of a device's values, and its lines: the header and one line
// per device, each column as wide as its widest value. The name shown is
// reverse DNS's, else the first the device gave itself (multicast DNS,
// NetBIOS, LLMNR), with where it came from after a NetBIOS or LLMNR one.
extern const std::vector<std::string> DiscoverFields;
std::vector<TResultLine> DeviceLines(const std::vector<TDevice>& devices);
