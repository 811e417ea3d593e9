// The two name-service operations shared by every tool, and the Host&IP
// tab's handlers.
#pragma once

#include <string>

#include "core/textrules.h"
#include "core/widgets.h"
#include "probes/lookup.h"

// The one resolver every tool's lookups go through.
void BindResolver(TLookupProbe& resolver);

// The host's first IPv4 address. A name of more than 255 characters does not
// fit the resolver's name buffer and is refused without asking it.
bool ResolveHostAddress(const std::string& name, TAddressBytes& address);

// The dotted text of the host's first IPv4 address. On failure the result is
// false and ipText is left as it was passed in. A dotted address goes to the
// resolver unchanged, like a name.
bool HostToIP(const std::string& name, std::string& ipText);

// The host's official name, or empty text when the address has none. A text
// that is not an address is looked up as 255.255.255.255.
void IPToHost(const std::string& ipText, std::string& name);

// "Get IP": name field → address field, emptied when the name does not resolve.
void GetIPClick(TWidget& nameEdit, TWidget& addressResultEdit);
// "Get Host": address field → name field, emptied when the address has no name.
void GetHostClick(TWidget& addressEdit, TWidget& nameResultEdit);
