// The socket layer's address rules, and host resolution through the real
// stack against the sandbox's hosts file.
#include <gtest/gtest.h>

#include "IdStack/IdComponent.h"
#include "IdStack/IdGlobal.h"
#include "IdStack/IdStack.h"

namespace {

// The sandbox's hosts file maps "localhost" to 127.0.0.2, so a lookup would
// show in the answer. A name whose fields hold no digits reads as four zero
// fields and so counts as dotted; only a field above 255 sends a text to the
// resolver.
TEST(ResolveHost, AnswersLocalhostAndDottedTextWithoutALookup)
{
    TIdStack& stack = EnsureSocketStack();
    const struct {
        const char* text;
        const char* resolved;
    } cases[] = {
        {"localhost", "127.0.0.1"},   {"LocalHost", "127.0.0.1"},     {"LOCALHOST", "127.0.0.1"},
        {"192.168.0.1", "192.168.0.1"}, {"", ""},                     {"1.2.3.4.5", "1.2.3.4.5"},
        {"named.lanwick.test", "named.lanwick.test"}, {"300x.lanwick.test", "127.0.0.3"},
        {"999.nosuch.test", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.resolved, stack.ResolveHost(c.text)) << c.text;
}

TEST(SocketStack, IsCreatedOnceAndShared)
{
    TIdStack& first = EnsureSocketStack();
    EXPECT_EQ(&first, &EnsureSocketStack());
    EXPECT_EQ(&first, SocketStack);
}

} // namespace
