// The Ping tab: a series of ICMP echo requests through the system's ICMP
// service, one fixed-column line per request.
#pragma once

#include <cstdint>
#include <string>

// The destination of the latest run that resolved its host, dotted.
extern std::string PingTargetIP;

// Start button: the whole run, from the running state back to idle.
void RunPing();
// Stop button: disables itself, which the running ping reads as its stop request.
void StopPing();

// Appends one reply line for PingTargetIP and makes it the list's current line.
void AddReplyLine(int32_t bytes, int32_t rtt, int32_t status);

// The reply line's text: columns at 0, 18, 26 and 33.
std::string ReplyLine(const std::string& ip, int32_t bytes, int32_t rtt, int32_t status);

// Field rules; each returns true when it replaced the value.
bool LimitBytes(int32_t& bytes);      // 0 to 65500, compared unsigned
bool LimitPackets(int32_t& packets);  // 1 to 256; anything else gives 256
bool LimitTimeout(int32_t& timeout);  // 0 to 10000, compared unsigned
