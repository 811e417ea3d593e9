// What the system's neighbour table holds, for the probes that ask many
// addresses of a segment at once.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

// The kernel's limit on the neighbour table (gc_thresh3, for every
// namespace at once; a namespace other than the first cannot read it) and
// how an unresolved entry is asked for (mcast_solicit times, retrans_time_ms
// apart) before it fails and its room may be taken back.
const char NeighbourTableLimitFile[] = "/proc/sys/net/ipv4/neigh/default/gc_thresh3";
const long DefaultNeighbourTableLimit = 1024;
const long DefaultSolicitations = 3;
const long DefaultRetransmitMs = 1000;
const long NeighbourFailGraceMs = 250;

// A number of a sysctl file, or otherwise when it cannot be read or makes
// no sense. (C's streams: the C++ library's would bring their locales into
// the program, doubling its size.)
inline long SystemNumber(const std::string& path, long otherwise)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
    long number = 0;
    return file && std::fscanf(file.get(), "%ld", &number) == 1 && number > 0 ? number : otherwise;
}

// Half the table, well within what the kernel holds: the rest is the
// host's own traffic's and other namespaces'.
inline size_t NeighbourRoomHosts()
{
    return static_cast<size_t>(SystemNumber(NeighbourTableLimitFile, DefaultNeighbourTableLimit) / 2);
}

// How long an address being resolved holds its entry on the interface
// ("default" for any).
inline long NeighbourHoldMs(const std::string& interface)
{
    const std::string settings = "/proc/sys/net/ipv4/neigh/" + interface + "/";
    return SystemNumber(settings + "mcast_solicit", DefaultSolicitations) *
               SystemNumber(settings + "retrans_time_ms", DefaultRetransmitMs) +
           NeighbourFailGraceMs;
}
