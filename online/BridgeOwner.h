#pragma once
// BridgeOwner: the token a screen holds for the bridge handlers it registers.
//
// A screen keeps one as a member and names it when it registers a handler; when the screen is
// destroyed the token goes with it and takes every handler registered under it along, so a
// reply that comes back for a closed screen finds nothing to call. Tokens are numbered, never
// compared by address, so a new screen built where an old one lived never inherits its replies.
// Main loop only.

#include <cstdint>

class BridgeOwner {
public:
    BridgeOwner();
    ~BridgeOwner();
    BridgeOwner(const BridgeOwner&) = delete;
    BridgeOwner& operator=(const BridgeOwner&) = delete;

    // Never 0, which stands for handlers that live for the whole run.
    uint64_t id() const { return id_; }

private:
    uint64_t id_;
};
