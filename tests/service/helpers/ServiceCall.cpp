// service_call: one request to a running tarnwick-service, for the scripted tests.
//
//   service_call URL METHOD PATH [--user JSON | --payload JSON | --body TEXT | --body-file F]
//                [--token TOKEN]
//
// --user and --payload frame JSON the way the game does (the user-data or the payload key);
// --body sends TEXT as it is, --body-file the bytes of F. Prints the answer's status on the first
// line and its body on the second. Exit 0 when an answer came, 1 when none did, 2 on a usage error.

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "data/BuildSettings.h"
#include "online/RequestFrame.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: service_call URL METHOD PATH [--user JSON | --payload JSON"
                     " | --body TEXT] [--token TOKEN]\n");
        return 2;
    }
    const std::string method = argv[2], path = argv[3];
    std::string body, token;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--user")
            body = RequestFrame::body(value, BuildSettings::kUserDataKey);
        else if (option == "--payload")
            body = RequestFrame::body(value, BuildSettings::kPayloadKey);
        else if (option == "--body")
            body = value;
        else if (option == "--body-file") {
            std::ifstream in(value, std::ios::binary);
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else if (option == "--token")
            token = value;
        else
            return 2;
    }
    httplib::Client client(argv[1]);
    client.set_read_timeout(20, 0);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    const auto result = method == "GET" ? client.Get(path.c_str(), headers)
                                        : client.Post(path.c_str(), headers, body,
                                                      "application/x-www-form-urlencoded");
    if (!result) {
        std::fprintf(stderr, "service_call: no answer (%s)\n",
                     httplib::to_string(result.error()).c_str());
        return 1;
    }
    std::printf("%d\n%s\n", result->status, result->body.c_str());
    return 0;
}
