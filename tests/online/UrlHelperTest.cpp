/*
 * Checks the helper that turns picture addresses into pieces for cache files and decides which
 * addresses may be fetched. One table covers the cutting of host, name and extension; the others
 * cover the stored extension, the cleaning of a piece for use as a file name, and the accepted
 * schemes. The functions are called statically with plain text, so the tests need no fixture and
 * no set-up order.
 */
#include "online/UrlHelper.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// One address with the pieces expected from it. Rows hold the exact text, including query strings
// that stay attached.
struct PieceRow {
    const char* url;
    const char* host;
    const char* firstSegment;  // the graph service's and the store's name
    const char* name;          // any other host's name
    const char* ext;
};

TEST(UrlHelperTest, CutsHostNameAndExtensionAsTheCacheAlwaysHas) {
    const std::vector<PieceRow> rows = {
        {"https://cdn.example.org/u/7/avatar.jpg", "cdn.example.org", "u", "avatar", "jpg"},
        {"http://cdn.example.org/avatar.jpeg", "cdn.example.org", "avatar.jpeg", "avatar", "jpeg"},
        {"http://cdn.example.org/a.b/avatar", "cdn.example.org", "a.b", "avatar", ""},
        {"https://graph.example/1234/picture?type=large", "graph.example", "1234",
         "picture?type=large", ""},
        {"https://cdn.example.org/p.png?v=2", "cdn.example.org", "p.png?v=2", "p", "png?v=2"},
        // The first "https://" goes even when it is not at the front.
        {"http://x.org/https://y.org/z.png", "http:", "", "z", "png"},
        {"cdn.example.org", "cdn.example.org", "", "cdn.example", "org"},
        {"https://cdn.example.org", "cdn.example.org", "", "cdn.example", "org"},
        {"", "", "", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(UrlHelper::getUrlHostName(row.url), row.host);
        EXPECT_EQ(UrlHelper::getUrlNameFaceBook(row.url), row.firstSegment);
        EXPECT_EQ(UrlHelper::getUrlNameGoogle(row.url), row.firstSegment);
        EXPECT_EQ(UrlHelper::getUrlNameZing(row.url), row.name);
        EXPECT_EQ(UrlHelper::getUrlExtZing(row.url), row.ext);
        // For these two services the extension is fixed, whatever the address ends with.
        EXPECT_EQ(UrlHelper::getUrlExtFaceBook(row.url), "png");
        EXPECT_EQ(UrlHelper::getUrlExtGoogle(row.url), "png");
    }
}

TEST(UrlHelperTest, OnlyJpgKeepsItsExtension) {
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"jpg", "jpg"}, {"png", "png"}, {"jpeg", "png"},    {"JPG", "png"},
        {"", "png"},    {"gif", "png"}, {"jpg?x=1", "png"}, {"../x", "png"},
    };
    // The comparison is exact: "JPG" and "jpeg" are both stored as png.
    for (const auto& [ext, stored] : rows) {
        EXPECT_EQ(UrlHelper::getCacheExtension(ext), stored) << ext;
    }
}

TEST(UrlHelperTest, OrdinaryPiecesStayAsTheyAre) {
    // Only a whole piece of "." or ".." is special; "..." and "a..b" pass unchanged, and "%2e%2e"
    // is not decoded.
    for (const char* piece : {"avatar", "1234", "cdn.example.org", "127.0.0.1:8080",
                              "picture?type=large", "%2e%2e", "...", "a..b", "~x"}) {
        EXPECT_EQ(UrlHelper::getSafeFileName(piece), piece);
    }
    // A name of exactly the greatest length is still kept; the next test shows that one character
    // more is not.
    const std::string longest(UrlHelper::kMaxFileNameLength, 'a');
    EXPECT_EQ(UrlHelper::getSafeFileName(longest), longest);
}

TEST(UrlHelperTest, HostilePiecesBecomeDistinctPlainNames) {
    // The explicit length keeps the zero byte inside the string. The long runs of the same letter
    // would collide if names were merely cut to length.
    const std::vector<std::string> hostile = {
        "",
        ".",
        "..",
        "/",
        "/etc/passwd",
        "a/../../b",
        "\\",
        "..\\..\\x",
        std::string("a\0b", 3),
        "line\nbreak",
        std::string(UrlHelper::kMaxFileNameLength + 1, 'a'),
        std::string(300, 'a'),
        std::string(300, '.'),
    };
    // Collects the results so that two different pieces mapped to one file are noticed.
    std::set<std::string> seen;
    for (const auto& piece : hostile) {
        SCOPED_TRACE(piece);
        const std::string safe = UrlHelper::getSafeFileName(piece);
        EXPECT_NE(safe, piece);
        EXPECT_FALSE(safe.empty());
        EXPECT_NE(safe, ".");
        EXPECT_NE(safe, "..");
        EXPECT_LE(safe.size(), UrlHelper::kMaxFileNameLength);
        // The unsigned type matters: as a signed char, a byte of 0x80 or more would be negative
        // and fail the lower bound.
        for (unsigned char c : safe) {
            EXPECT_TRUE(c != '/' && c != '\\' && c >= 0x20 && c != 0x7f) << int(c);
        }
        EXPECT_TRUE(seen.insert(safe).second) << "shared with another name: " << safe;
        // The same text always lands on the same file.
        EXPECT_EQ(UrlHelper::getSafeFileName(piece), safe);
    }
}

TEST(UrlHelperTest, DownloadsOnlyOverHttp) {
    EXPECT_TRUE(UrlHelper::isDownloadable("http://a.org/x.png"));
    EXPECT_TRUE(UrlHelper::isDownloadable("https://a.org/x.png"));
    for (const char* url : {"file:///etc/passwd", "/etc/passwd", "", "ftp://a.org/x.png",
                            "a.org/http://b.org/x.png"}) {
        EXPECT_FALSE(UrlHelper::isDownloadable(url)) << url;
    }
}

}  // namespace
