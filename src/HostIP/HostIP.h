// The two name-service operations shared by every tool, and the Host&IP
// tab's handlers.
#pragma once

#include <string>

class TControl;

// The dotted text of the host's first IPv4 address. On failure the result is
// false and ipText is left as it was passed in. A dotted address goes to the
// resolver unchanged, like a name.
bool HostToIP(const std::string& name, std::string& ipText);

// The host's official name, or empty text when the address has none. A text
// that is not an address is looked up as 255.255.255.255.
void IPToHost(const std::string& ipText, std::string& name);

// "Get IP": name field → address field, emptied when the name does not resolve.
void GetIPClick(TControl& nameEdit, TControl& addressResultEdit);
// "Get Host": address field → name field, emptied when the address has no name.
void GetHostClick(TControl& addressEdit, TControl& nameResultEdit);
