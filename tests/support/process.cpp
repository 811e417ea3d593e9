#include "support/process.h"
#include "support/snmp.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

const uid_t Nobody = 65534;
const gid_t NoGroup = 65534;

void StartChild(const std::vector<std::string>& arguments, const TProcessOptions& options, int out, int err)
{
    if (options.OutToFull)
        out = open("/dev/full", O_WRONLY);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // The program starts with the three standard streams only, as from a
    // shell.
    closefrom(STDERR_FILENO + 1);
    rlimit files = {options.OpenFiles, options.OpenFiles};
    if (options.OpenFiles && setrlimit(RLIMIT_NOFILE, &files) != 0)
        _exit(126);
    if (options.Unprivileged && (setgroups(0, nullptr) != 0 || setgid(NoGroup) != 0 || setuid(Nobody) != 0))
        _exit(126);
    const char* cli = std::getenv("LANWICK_CLI");
    std::vector<char*> argv = {const_cast<char*>(cli)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(cli, argv.data());
    _exit(127);
}

// Reads both streams until they close, interrupting the child once on time,
// and killing it at its deadline.
void Collect(pid_t child, int out, int err, const TProcessOptions& options, TProcessRun& run)
{
    auto started = std::chrono::steady_clock::now();
    bool interrupted = options.InterruptAfterMs < 0 && !options.InterruptWhen, killed = options.KillAfterMs < 0;
    pollfd streams[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* texts[2] = {&run.Out, &run.Err};
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        poll(streams, 2, 10);
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0)
                continue;
            char buffer[4096];
            ssize_t count = read(streams[i].fd, buffer, sizeof buffer);
            if (count > 0)
                texts[i]->append(buffer, static_cast<size_t>(count));
            else
                streams[i].fd = -1;
        }
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        bool now = options.InterruptWhen ? options.InterruptWhen() : elapsed.count() >= options.InterruptAfterMs;
        if (!interrupted && now) {
            kill(child, SIGINT);
            interrupted = true;
        }
        if (!killed && elapsed.count() >= options.KillAfterMs) {
            kill(child, SIGKILL);
            killed = true;
        }
    }
}

} // namespace

TProcessRun RunCli(const std::vector<std::string>& arguments, const TProcessOptions& options)
{
    int out[2], err[2];
    pipe(out);
    if (options.ErrOnTerminal)
        openpty(&err[0], &err[1], nullptr, nullptr, nullptr);
    else
        pipe(err);
    pid_t child = fork();
    if (child == 0)
        StartChild(arguments, options, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    TProcessRun run;
    auto started = std::chrono::steady_clock::now();
    Collect(child, out[0], err[0], options, run);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    return run;
}

long IcmpEchoesSent()
{
    std::ifstream snmp("/proc/net/snmp");
    return SnmpCounter(snmp, "Icmp:", "OutEchos");
}

void AllowUnprivilegedPing()
{
    std::ofstream("/proc/sys/net/ipv4/ping_group_range") << NoGroup << " " << NoGroup;
}

void DenyUnprivilegedPing()
{
    std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "1 0";
}
