/* The floor for a port scan on this machine: the same 32 x 32 non-blocking
 * connects as the Scan Port tab, done natively with poll.
 *   connect_floor listen PORT...   listens on 127.0.0.1 until killed
 *   connect_floor scan ADDRESS     scans ports 0 to 1023 and prints the time */
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int listen_on(int argc, char **argv)
{
    for (int i = 2; i < argc; ++i) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a = {.sin_family = AF_INET, .sin_port = htons(atoi(argv[i]))};
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(s, (struct sockaddr *)&a, sizeof a) || listen(s, 128)) {
            perror("listen");
            return 1;
        }
    }
    for (;;)
        pause();
}

static int scan(const char *address)
{
    double start = now_ms();
    int open_ports = 0;
    for (int batch = 0; batch < 32; ++batch) {
        struct pollfd fds[32];
        for (int slot = 0; slot < 32; ++slot) {
            int s = socket(AF_INET, SOCK_STREAM, 0);
            fcntl(s, F_SETFL, O_NONBLOCK);
            struct sockaddr_in a = {.sin_family = AF_INET, .sin_port = htons(batch * 32 + slot)};
            inet_pton(AF_INET, address, &a.sin_addr);
            connect(s, (struct sockaddr *)&a, sizeof a);
            fds[slot].fd = s;
            fds[slot].events = POLLOUT;
        }
        int pending = 32;
        double deadline = now_ms() + 1000;
        while (pending > 0 && now_ms() < deadline) {
            if (poll(fds, 32, (int)(deadline - now_ms())) <= 0)
                break;
            for (int slot = 0; slot < 32; ++slot) {
                if (fds[slot].fd < 0 || !fds[slot].revents)
                    continue;
                int error = 1;
                socklen_t length = sizeof error;
                getsockopt(fds[slot].fd, SOL_SOCKET, SO_ERROR, &error, &length);
                open_ports += error == 0;
                close(fds[slot].fd);
                fds[slot].fd = -1;
                --pending;
            }
        }
        for (int slot = 0; slot < 32; ++slot)
            if (fds[slot].fd >= 0)
                close(fds[slot].fd);
    }
    printf("native 32 x 32 non-blocking connects to %s: %.1f ms, %d open\n", address, now_ms() - start, open_ports);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "listen") == 0)
        return listen_on(argc, argv);
    if (argc == 3 && strcmp(argv[1], "scan") == 0)
        return scan(argv[2]);
    fprintf(stderr, "usage: connect_floor listen PORT... | scan ADDRESS\n");
    return 2;
}
