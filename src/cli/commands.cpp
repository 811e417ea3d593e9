// What the console program's commands share: how a run ends and the
// fields of its parameters.
#include "cli/commands.h"

TField Number(const char* name, int64_t value)
{
    return {name, value};
}

// How a run ends. An unknown host is said on the error stream, with nothing
// on standard output; after Ctrl+C what was found stands; a target the
// system has no route to is said so.
int Finish(TOutput& output, const TRequest& request, const TRecord& parameters, TConsole& console, bool answered,
           bool noRoute)
{
    const std::string command = request.Command->Name;
    if (output.UnknownHost()) {
        console.Say(command + ": " + *output.UnknownHost() + ": unknown host");
        return ExitTrouble;
    }
    bool stopped = console.Interrupted();
    output.Finish(command, parameters, stopped);
    if (stopped) {
        if (request.Format != TFormat::Json)
            console.Say("stopped");
        return ExitInterrupted;
    }
    if (noRoute) {
        console.Say(command + ": " + request.Operands[0] + ": no route to the host");
        return ExitTrouble;
    }
    return answered ? ExitAnswered : ExitNoAnswer;
}

// -4 and -6 as the lookups take them.
TFamilyChoice FamilyChoice(const TRequest& request)
{
    return request.Has("-4") ? TFamilyChoice::V4 : request.Has("-6") ? TFamilyChoice::V6 : TFamilyChoice::Either;
}

// The family of the target a run found, for a reader of its results: the
// address of the lines says "ipv4" or "ipv6".
TField FamilyField(const std::string& addressText)
{
    if (addressText.empty())
        return {"family", {}};
    return {"family", std::string(addressText.find(':') == std::string::npos ? "ipv4" : "ipv6")};
}

// The names devices gave themselves came in UTF-8 (checked as they were
// read); the console's results are in the system's text.
void OwnNamesAsSystemText(std::vector<TDevice>& devices, const TConsole& console)
{
    for (TDevice& device : devices)
        for (std::string& name : device.OwnNames)
            name = console.FromUtf8(name);
}
