// A picture's URL to its cache file. Whatever the URL, the file is images/<host>/<name>.<ext>
// inside the writable folder: three plain components, none of them empty, "." or "..", none
// holding a separator or a control character. Ordinary pieces keep their text; two different
// rewritten pieces do not share a name.

#include <filesystem>
#include <memory>

#include "data/BuildSettings.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/FileUtils.h"
#include "online/ImageHelper.h"
#include "online/UrlHelper.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// No download may leave the process: every request fails at once.
class NoNetwork : public engine::HttpTransport {
public:
    // Answers without blocking, with only the error text set; the other fields keep their
    // defaults.
    engine::HttpResponse perform(const engine::HttpRequest&, const engine::HttpLimits&) override {
        engine::HttpResponse response;
        response.error = "no network in the fuzzer";
        return response;
    }
    void abortAll() override {}
};

// Takes an unsigned char so that bytes from 0x80 up, as in UTF-8 text, compare as 128 to 255. As
// negative values they would fall below 0x20 and count as control characters.
bool unsafe(unsigned char c) {
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
}

// Tells whether a piece could stand as a path component unchanged, which is when the target
// demands that it was kept as it is. The length is counted in bytes, and exactly
// kMaxFileNameLength still passes.
bool ordinary(const std::string& piece) {
    if (piece.empty() || piece == "." || piece == ".." ||
        piece.size() > UrlHelper::kMaxFileNameLength) {
        return false;
    }
    for (unsigned char c : piece) {
        if (unsafe(c)) return false;
    }
    return true;
}

void checkComponent(const std::string& component, const std::string& path) {
    fuzz::check(!component.empty() && component != "." && component != "..",
                "an empty or dot component", path);
    for (unsigned char c : component) fuzz::check(!unsafe(c), "an unsafe character", path);
}

// Rebuilds the expected name apart from the helper. The host must match exactly; any other host,
// an empty one included, takes the last function.
std::string nameOfUrl(const std::string& url, const std::string& host) {
    if (host == BuildSettings::kGraphServiceHost) return UrlHelper::getUrlNameFaceBook(url);
    if (host == BuildSettings::kPictureHost) return UrlHelper::getUrlNameGoogle(url);
    return UrlHelper::getUrlNameZing(url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz::startDirector();
        // Installed once, before the first helper is given a URL, so that no request can reach
        // another transport.
        engine::HttpClient::createInstance(std::make_unique<NoNetwork>());
        engine::FileUtils::getInstance()->setWritablePath(fuzz::scratchFolder());
        return true;
    }();
    (void)ready;
    fuzz::runFrames(1);  // the failed fetch of the previous input comes back, to nobody
    const std::string url(fuzz::text(data, size));

    auto helper = ImageHelper::create();
    helper->setImageUrl(url);
    const std::string& relative = helper->getRelativePath();
    fuzz::check(relative.rfind("images/", 0) == 0, "the cache file is not under images/", relative);

    // Skips the 7 characters of "images/", which the check above has proved to be there. For
    // "images/a.com/b.png" the rest is "a.com/b.png", split into "a.com" and "b.png".
    const std::string rest = relative.substr(7);
    const size_t slash = rest.find('/');
    fuzz::check(slash != std::string::npos, "no host folder", relative);
    const std::string hostPart = rest.substr(0, slash);
    const std::string filePart = rest.substr(slash + 1);
    checkComponent(hostPart, relative);
    // The split was at the first slash, so a further slash stays in this part and fails here as an
    // unsafe character.
    checkComponent(filePart, relative);
    fuzz::check(helper->getExtension() == "png" || helper->getExtension() == "jpg",
                "an extension the cache does not write", relative);
    fuzz::check(filePart == helper->getFileName() + "." + helper->getExtension(),
                "the file name is not name.extension", relative);

    const std::string& folder = fuzz::scratchFolder();
    fuzz::check(helper->getFilePath() == folder + relative, "the full path is not the folder's",
                helper->getFilePath());
    // Resolves dot components by text alone, without touching the disk: "images/../x" would become
    // "x" directly under the folder and miss the prefix.
    const std::string normal = std::filesystem::path(helper->getFilePath()).lexically_normal();
    fuzz::check(normal.rfind(folder + "images/", 0) == 0, "the path leaves images/", normal);

    const std::string host = UrlHelper::getUrlHostName(url);
    const std::string name = nameOfUrl(url, host);
    // A piece that is not ordinary has to be rewritten, so its text is not compared here; the
    // component checks above still hold it to the rules.
    if (ordinary(host)) fuzz::check(hostPart == host, "an ordinary host was rewritten", host);
    if (ordinary(name)) {
        fuzz::check(helper->getFileName() == name, "an ordinary name was rewritten", name);
    }
    // Both arguments hold a separator, so neither may stay as it is. Swapping each separator for
    // one fixed character would turn both into the same name; the result has to depend on the
    // original text as well.
    fuzz::check(UrlHelper::getSafeFileName(name + "/") != UrlHelper::getSafeFileName(name + "\\"),
                "two rewritten names share a file", name);

    helper->cleanup();
    return 0;
}
