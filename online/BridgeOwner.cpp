/*
 * Numbers owners upward from 1 and, if a bridge exists, drops an owner's handlers on destruction.
 */
#include "online/BridgeOwner.h"

#include "online/NativeBridge.h"

namespace {
uint64_t g_nextOwnerId = 1;
}

BridgeOwner::BridgeOwner() : id_(g_nextOwnerId++) {}

BridgeOwner::~BridgeOwner() {
    if (NativeBridge* bridge = NativeBridge::current()) bridge->dropHandlersOf(*this);
}
