// Components of the socket layer share one stack: the first creates it.
#pragma once

#include "IdStack.h"

// The process's stack over Winsock, created (bound and started) on first use
// and kept until the process ends. Throws when the socket library cannot be
// bound.
TIdStack& EnsureSocketStack();

// The process's one stack; null until the first component creates it.
extern TIdStack* SocketStack;
