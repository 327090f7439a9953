#pragma once
// ServiceOptions: the command line of tarnwick-service.
//
//   tarnwick-service [--data-dir DIR] [--host ADDR] [--port N] [--url-file FILE]
//                    [--store sqlite|postgres] [--postgres CONNINFO] [--seed-opponents]

#include <optional>
#include <string>
#include <vector>

namespace service {

struct ServiceOptions {
    std::string dataDir;  // default: $XDG_DATA_HOME/tarnwick-service or ~/.local/share/...
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port
    std::string urlFile;
    std::string store = "sqlite";
    std::string postgres;
    bool seedOpponents = false;
};

// The options, or nothing with `error` set to the reason (a usage error).
std::optional<ServiceOptions> parseOptions(const std::vector<std::string>& args,
                                           std::string& error);

extern const char kUsage[];

}  // namespace service
