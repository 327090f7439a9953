/*
 * Cuts picture URLs into host, name and extension by plain text search, then makes such pieces
 * usable as file names. The cutting functions do not validate anything; getSafeFileName() and
 * isDownloadable() are separate steps the caller has to take.
 */
#include "online/UrlHelper.h"

#include <cstdint>
#include <cstdio>

#include "engine/storage/FileUtils.h"

namespace {

constexpr char kHttps[] = "https://";
constexpr char kHttp[] = "http://";

// The text after the scheme, as getUrlHostName sees it.
std::string withoutScheme(const std::string& url) {
    std::string rest = url;
    auto at = rest.find(kHttps);
    if (at != std::string::npos) {
        rest.erase(at, sizeof(kHttps) - 1);
    } else if ((at = rest.find(kHttp)) != std::string::npos) {
        rest.erase(at, sizeof(kHttp) - 1);
    }
    return rest;
}

std::string firstSegmentAfterHost(const std::string& url) {
    const std::string rest = withoutScheme(url);
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return "";
    const auto start = slash + 1;
    const auto end = rest.find('/', start);
    return rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool isUnsafeChar(unsigned char c) {
    // Bytes from 0x80 up pass, so UTF-8 names stay readable; the unsigned type keeps them from
    // comparing as negative.
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
}

uint64_t fnv1a(const std::string& text) {
    // The result becomes part of cache file names, so changing a constant here would give every
    // rewritten piece a new name.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string UrlHelper::getUrlHostName(const std::string& url) {
    const std::string rest = withoutScheme(url);
    return rest.substr(0, rest.find('/'));
}

std::string UrlHelper::getUrlNameFaceBook(const std::string& url) {
    return firstSegmentAfterHost(url);
}

std::string UrlHelper::getUrlExtFaceBook(const std::string&) {
    return "png";
}

std::string UrlHelper::getUrlNameGoogle(const std::string& url) {
    return firstSegmentAfterHost(url);
}

std::string UrlHelper::getUrlExtGoogle(const std::string&) {
    return "png";
}

std::string UrlHelper::getUrlNameZing(const std::string& url) {
    const auto slash = url.rfind('/');
    const auto start = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = url.rfind('.');
    // The dot counts only inside the last segment: "host/a.b/pic.jpg" gives "pic", while
    // "host.com/pic" has its last dot before the slash and gives "pic" whole.
    if (dot != std::string::npos && dot >= start) return url.substr(start, dot - start);
    return url.substr(start);
}

std::string UrlHelper::getUrlExtZing(const std::string& url) {
    const auto slash = url.rfind('/');
    const auto dot = url.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return url.substr(dot + 1);
}

std::string UrlHelper::getCacheExtension(const std::string& ext) {
    // The match is exact: "jpeg", "JPG" and "jpg?x=1" all become "png".
    return ext == "jpg" ? "jpg" : "png";
}

std::string UrlHelper::getSafeFileName(const std::string& piece) {
    bool clean =
        !piece.empty() && piece != "." && piece != ".." && piece.size() <= kMaxFileNameLength;
    for (unsigned char c : piece) {
        if (isUnsafeChar(c)) clean = false;
    }
    if (clean) return piece;

    // Keep what can be read of the original, so the folder still says whose picture it is,
    // and tell it apart from every other rewritten name by the hash of the whole text.
    std::string kept;
    for (unsigned char c : piece) {
        if (kept.size() >= 48) break;
        // Dots are replaced too, so ".." starts as "__" before the tag is added.
        kept.push_back(isUnsafeChar(c) || c == '.' ? '_' : static_cast<char>(c));
    }
    // "~", 16 hex digits and the terminator need 18 bytes. With at most 48 kept bytes, a rewritten
    // name is 65 bytes at the longest.
    char tag[24];
    std::snprintf(tag, sizeof(tag), "~%016llx", static_cast<unsigned long long>(fnv1a(piece)));
    return kept + tag;
}

bool UrlHelper::isDownloadable(const std::string& url) {
    // Searching backwards from position 0 tests the prefix alone; case matters.
    return url.rfind(kHttps, 0) == 0 || url.rfind(kHttp, 0) == 0;
}

bool UrlHelper::createDirectory(const std::string& path) {
    return engine::FileUtils::getInstance()->createDirectory(path);
}
