/*
 * Reads the command line into a ServiceOptions, starting from its defaults; if an option is
 * repeated, the last value wins. The first argument that does not fit ends the parse, with nothing
 * returned and the reason in `error`. The check that spans two options and the default data
 * directory wait until all arguments are read.
 */
#include "service/ServiceOptions.h"

#include <cstdlib>

namespace service {

const char kUsage[] =
    "usage: tarnwick-service [--data-dir DIR] [--host ADDR] [--port N] [--url-file FILE]\n"
    "                        [--store sqlite|postgres] [--postgres CONNINFO] "
    "[--seed-opponents]\n";

namespace {

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as if it were unset. With no usable HOME either, the
    // folder is relative to the working directory.
    if (xdg && *xdg == '/') return std::string(xdg) + "/tarnwick-service";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/tarnwick-service";
    return "tarnwick-service";
}

}  // namespace

std::optional<ServiceOptions> parseOptions(const std::vector<std::string>& args,
                                           std::string& error) {
    ServiceOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--seed-opponents") {
            o.seedOpponents = true;
            continue;
        }
        const bool takesValue = a == "--data-dir" || a == "--host" || a == "--port" ||
                                a == "--url-file" || a == "--store" || a == "--postgres";
        if (!takesValue) {
            error = "unknown option " + a;
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, even another option's
        // name; only a missing or empty one is refused.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = a + " takes a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (a == "--data-dir") o.dataDir = v;
        if (a == "--host") o.host = v;
        if (a == "--url-file") o.urlFile = v;
        if (a == "--postgres") o.postgres = v;
        if (a == "--store") {
            if (v != "sqlite" && v != "postgres") {
                error = "--store is sqlite or postgres";
                return std::nullopt;
            }
            o.store = v;
        }
        if (a == "--port") {
            char* end = nullptr;
            const long port = std::strtol(v.c_str(), &end, 10);
            // "80x" leaves `end` at the x and is refused. 0 is allowed, since HttpServer::listen
            // takes it as a request for a free port.
            if (*end != '\0' || port < 0 || port > 65535) {
                error = "--port takes a number from 0 to 65535";
                return std::nullopt;
            }
            o.port = static_cast<int>(port);
        }
    }
    if (o.store == "postgres" && o.postgres.empty()) {
        error = "--store postgres needs --postgres CONNINFO";
        return std::nullopt;
    }
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    return o;
}

}  // namespace service
