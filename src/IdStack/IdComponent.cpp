#include "IdComponent.h"

#include <memory>

#include "IdStackWinsock.h"

TIdStack* SocketStack = nullptr;

TIdStack& EnsureSocketStack()
{
    static std::unique_ptr<TIdStack> stack;
    if (!stack) {
        stack = std::make_unique<TIdStackWinsock>();
        SocketStack = stack.get();
    }
    return *stack;
}
