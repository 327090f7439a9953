#pragma once
// HttpLimits: the time-outs and the answer-size cap one exchange runs under.
//
// The client snapshots its settings into this when a request is sent, so changing a time-out
// never touches a transfer that is already on the wire.

#include <cstddef>

namespace engine {

class HttpLimits {
public:
    // Seconds to get the connection up (name lookup and TLS included).
    int connectSeconds = 10;
    // Seconds without a single byte arriving before the answer is given up.
    int readSeconds = 10;
    // Seconds for the whole exchange, however steadily it trickles.
    int totalSeconds = 60;
    // An answer body longer than this is a failure, not a truncated success.
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
};

}  // namespace engine
