// The Scan Port tab: TCP connection tests of ports 0 to 1023 of one host,
// 32 non-blocking connects at a time, listing the ports that accept.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <string>

const int PortScanBatchSize = 32;

extern SOCKET PortBatchSockets[PortScanBatchSize];
extern sockaddr_in PortScanTarget;
extern WSAEVENT PortScanEvent;

// Start button: the whole scan, from the running state back to idle.
void RunPortScan();
void BeginPortScan();
void EndPortScan();
// Stop button: disables itself, which the scan reads after its batch.
void StopPortScan();

// The host text trimmed and looked up; empty when it does not resolve.
std::string ResolveScanHost(const std::string& host);

// The spaces after a port of that many digits, so that port and pad fill 7.
std::string PortPad(int digits);
// A result line: two spaces and the port, then the pad and the service
// name when there is one.
std::string PortLine(int port, const char* service);
// The batch's wait in milliseconds from the timeout field's text; a
// negative number waits 0.
int32_t BatchWait(const std::string& text);
