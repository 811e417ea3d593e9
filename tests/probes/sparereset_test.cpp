// The helper that readies failed connects' sockets beside a port scan,
// against listeners of this test on loopback.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <vector>

#include "probes/win32/sparereset.h"
#include "support/support.h"

namespace {

sockaddr_storage LoopbackPort(u_short port)
{
    sockaddr_storage storage = {};
    auto& address = reinterpret_cast<sockaddr_in&>(storage);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return storage;
}

// A non-blocking connect to a loopback port that refuses it, once it failed.
SOCKET FailedConnect(u_short port)
{
    SOCKET s = ConnectLater(port);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(s, &failed);
    timeval limit = {2, 0};
    EXPECT_EQ(1, select(0, nullptr, nullptr, &failed, &limit));
    return s;
}

bool EndsClosed(SOCKET s)
{
    for (int look = 0; look < 100 && IsSocket(s); ++look)
        Sleep(10);
    return !IsSocket(s);
}

// Beneath Wine 8 a failed connect's socket answers its first connect again
// with WSAECONNABORTED (Windows starts that connect, and so would close the
// socket): made beside the caller, that socket comes back ready to connect
// at once. A socket whose connect again starts a
// connection (here one that never connected) is closed, and so is every
// socket still held when the helper stops.
TEST(SpareReset, GivesBackOnlySocketsThatConnectAgainAtOnce)
{
    TListener listener(1400);
    ASSERT_TRUE(listener.Listening());
    const sockaddr_storage refusing = LoopbackPort(1401), listening = LoopbackPort(1400);
    const int length = sizeof(sockaddr_in);
    SOCKET failed = FailedConnect(1401);
    SOCKET fresh = socket(AF_INET, SOCK_STREAM, 0);
    u_long nonBlocking = 1;
    ASSERT_EQ(0, ioctlsocket(fresh, FIONBIO, &nonBlocking));
    TSpareReset reset;
    ASSERT_TRUE(reset.Hand(failed, refusing, length));
    ASSERT_TRUE(reset.Hand(fresh, listening, length));
    std::vector<SOCKET> spares;
    for (int look = 0; look < 100 && spares.empty(); ++look) {
        Sleep(10);
        reset.TakeReady(spares);
    }
    ASSERT_EQ(std::vector<SOCKET>{failed}, spares);
    EXPECT_TRUE(EndsClosed(fresh));

    ASSERT_EQ(SOCKET_ERROR, connect(failed, reinterpret_cast<const sockaddr*>(&listening), length));
    EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
    fd_set connected;
    FD_ZERO(&connected);
    FD_SET(failed, &connected);
    timeval limit = {2, 0};
    EXPECT_EQ(1, select(0, nullptr, &connected, nullptr, &limit));
    closesocket(failed);

    SOCKET held = FailedConnect(1401);
    ASSERT_TRUE(reset.Hand(held, refusing, length));
    reset.Stop();
    EXPECT_FALSE(IsSocket(held));
}

} // namespace
