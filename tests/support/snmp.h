// The kernel's network counters as /proc/net/snmp gives them, read by the
// Windows tests (through Wine's Z: drive) and the native ones alike.
#pragma once

#include <istream>
#include <sstream>
#include <string>

// A counter of one group ("Icmp:", "Tcp:", "Ip:"): two lines start with the
// group's name, the names and then the values. -1 when it is not there.
inline long SnmpCounter(std::istream& snmp, const std::string& group, const std::string& name)
{
    std::string names, values, line;
    while (std::getline(snmp, line) && values.empty())
        if (line.rfind(group, 0) == 0)
            (names.empty() ? names : values) = line;
    std::istringstream nameWords(names), valueWords(values);
    std::string word;
    nameWords >> word;
    valueWords >> word;
    long value = 0;
    while (nameWords >> word && valueWords >> value)
        if (word == name)
            return value;
    return -1;
}
