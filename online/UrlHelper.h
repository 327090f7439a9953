#pragma once
// UrlHelper: the text rules that turn a picture's URL into its place in the picture cache.
//
// The getUrl* operations cut the raw text as the cache has always named its files (host, then
// a name and an extension chosen by the kind of host). They return raw pieces of an outside
// URL: never join them into a path without getSafeFileName, which keeps an ordinary piece as it
// is and turns anything that could leave its folder ("..", separators, empty or over-long
// text) into a plain name of its own. Pure functions, except createDirectory.

#include <cstddef>
#include <string>

class UrlHelper {
public:
    // Longest piece of a cache path we keep as it is; longer ones are cut and tagged.
    static constexpr std::size_t kMaxFileNameLength = 120;

    // Without the first "https://" (or, when there is none, the first "http://"), the text
    // before the first "/"; the whole rest when there is no "/".
    static std::string getUrlHostName(const std::string& url);

    // The graph service: the first path segment after the host (the account id).
    static std::string getUrlNameFaceBook(const std::string& url);
    static std::string getUrlExtFaceBook(const std::string& url);
    // The store's account-picture host: the first path segment after the host.
    static std::string getUrlNameGoogle(const std::string& url);
    static std::string getUrlExtGoogle(const std::string& url);
    // Any other host: after the last "/", up to the last "." when that dot comes later.
    static std::string getUrlNameZing(const std::string& url);
    // After the last "." when it comes after the last "/", else "".
    static std::string getUrlExtZing(const std::string& url);

    // "jpg" stays, anything else is stored as "png".
    static std::string getCacheExtension(const std::string& ext);

    // One path component that stays inside its folder. Ordinary text comes back unchanged;
    // empty text, "." and "..", text holding "/", "\" or control characters, and text longer
    // than kMaxFileNameLength come back as a cleaned, shortened form tagged with a hash of the
    // original, so two different hostile names do not end up sharing a file.
    static std::string getSafeFileName(const std::string& piece);

    // True for URLs the picture cache may download: "http://" and "https://" only.
    static bool isDownloadable(const std::string& url);

    // mkdir -p with the process mask honoured; true when path is a directory afterwards.
    static bool createDirectory(const std::string& path);
};
