#include "cli.h"

#include "HostIP/HostIP.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "version.h"

namespace {

const char Program[] = "lanwick-cli";

int RunCommand(const TRequest& request, TCliSystem& system)
{
    BindResolver(system.Lookup);
    std::string name = request.Command->Name;
    if (name == "ping")
        return RunPingCommand(request, system);
    if (name == "trace")
        return RunTraceCommand(request, system);
    if (name == "scanport")
        return RunPortScanCommand(request, system);
    if (name == "scanip")
        return RunIPScanCommand(request, system);
    if (name == "discover")
        return RunDiscoverCommand(request, system);
    return RunHostCommand(request, system);
}

std::string HelpFor(const std::string& command)
{
    return command.empty() ? std::string(Program) + " --help" : std::string(Program) + " " + command + " --help";
}

int RunRequest(const std::vector<std::string>& arguments, TCliSystem& system)
{
    TConsole& console = system.Console;
    std::string command;
    try {
        TRequest request = ParseCommandLine(arguments);
        command = request.Command ? request.Command->Name : "";
        if (request.Version) {
            console.Out(std::string(Program) + " " + LANWICK_VERSION + console.LineEnd());
            return ExitAnswered;
        }
        if (request.Help) {
            console.Out(request.Command ? CommandHelp(*request.Command) : ProgramHelp());
            return ExitAnswered;
        }
        return RunCommand(request, system);
    } catch (const TUsageError& error) {
        std::string where = error.Command.empty() ? "" : error.Command + ": ";
        console.Say(where + error.what() + "; see " + HelpFor(error.Command));
        return ExitTrouble;
    } catch (const std::exception& error) {
        console.Say((command.empty() ? "" : command + ": ") + error.what());
        return ExitTrouble;
    }
}

} // namespace

int RunConsoleProgram(const std::vector<std::string>& arguments, TCliSystem& system)
{
    int status = RunRequest(arguments, system);
    std::string failure;
    if (!system.Console.FlushOut(failure)) {
        system.Console.Say("cannot write the output: " + failure);
        return ExitTrouble;
    }
    return status;
}
