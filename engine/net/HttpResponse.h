#pragma once
// HttpResponse: what came of one HttpRequest, as its call-back sees it.
//
// `succeeded` means a whole answer arrived with a 2xx status and a body that is not empty.
// Every other outcome has the one failure form: succeeded false, an empty body and a short
// error text; the status code stays whatever the server sent (0 when no answer came at all),
// so a caller can still tell a 500 from a dead network.

#include <string>

namespace engine {

class HttpResponse {
public:
    bool succeeded = false;
    long statusCode = 0;
    std::string body;
    std::string error;
    // The request's tag.
    std::string tag;
};

}  // namespace engine
