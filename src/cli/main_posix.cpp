// lanwick-cli natively: the tools over POSIX sockets and the system resolver.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "cli/cli.h"
#include "cli/liveterminal_posix.h"
#include "probes/posix/deviceprobe.h"
#include "probes/posix/echofleetprobe.h"
#include "probes/posix/lookup.h"
#include "probes/posix/nameprobe.h"
#include "probes/posix/pathprobe.h"
#include "probes/posix/pingprobe.h"
#include "probes/posix/portprobe.h"
#include "probes/posix/tcppathprobe.h"

namespace {

// Connects a port scan keeps in flight at once, when the open-file limit
// allows.
const int MostConnects = 1024;
// Files the program keeps besides a scan's sockets.
const rlim_t OtherFiles = 32;

// Debian's copy of the IEEE registry (package ieee-data): blocks of 24, 28
// and 36 bits.
const std::vector<std::string> VendorFiles = {"/usr/share/ieee-data/oui.csv", "/usr/share/ieee-data/mam.csv",
                                              "/usr/share/ieee-data/oui36.csv"};

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int)
{
    interrupted = 1;
}

class TPosixConsole : public TConsole {
public:
    void WriteOut(const std::string& text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
    void WriteErr(const std::string& text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
    bool Interrupted() const override { return interrupted != 0; }
    bool ErrIsTerminal() const override { return isatty(STDERR_FILENO) != 0; }
    std::string ToUtf8(const std::string& systemText) const override { return systemText; }
    bool TextIsUtf8() const override { return true; }
    const char* LineEnd() const override { return "\n"; }
    TLiveTerminal* LiveTerminal() override { return TPosixTerminal::OutputIsTerminal() ? &terminal_ : nullptr; }

private:
    // SIGTERM ends a live screen as Ctrl+C does.
    TPosixTerminal terminal_{OnInterrupt};
};

// As many as the open-file limit allows, raised as far as it may be.
int ConnectsAllowed()
{
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return 32;
    rlim_t wanted = MostConnects + OtherFiles;
    if (files.rlim_cur < wanted) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY || files.rlim_max > wanted ? wanted : files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    rlim_t width = files.rlim_cur > OtherFiles ? files.rlim_cur - OtherFiles : 1;
    return static_cast<int>(width < MostConnects ? width : MostConnects);
}

} // namespace

// Ctrl+C only marks the run as stopped (no SA_RESTART: a wait wakes): the
// run abandons its wait and prints what it found.
int main(int argc, char** argv)
{
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);

    TPosixConsole console;
    TPosixPingProbe ping;
    TPosixPathProbe paths;
    TPosixTcpPathProbe tcpPaths;
    TPosixPortProbe ports(ConnectsAllowed());
    TPosixDeviceProbe devices;
    TPosixNameProbe names;
    TPosixEchoFleetProbe fleet;
    TCliSystem system = {console, std::make_shared<TPosixLookup>(), ping, paths, tcpPaths, ports, devices, names, VendorFiles,
                         &fleet};
    return RunConsoleProgram(std::vector<std::string>(argv + 1, argv + argc), system);
}
