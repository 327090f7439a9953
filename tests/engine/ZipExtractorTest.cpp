/*
 * Holds ZipExtractor::isSafeEntryName to two tables of archive entry names, one it must accept and
 * one it must refuse.
 */
#include "engine/update/ZipExtractor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ZipExtractor;
using namespace std::string_literals;

TEST(ZipExtractorTest, OnlyNamesThatStayInsideTheFolderPass) {
    const std::vector<std::string> safe = {
        "models_download/GameConfig.json",  "models_download/", "a..b", "..a/b..", "a/b/c.d",
        "models_download/n\xC3\xA4me.json",
    };
    // The s suffix on "a\0b" makes a std::string that keeps its NUL byte; as a plain literal it
    // would be cut to "a", which is no test of the NUL.
    const std::vector<std::string> unsafe = {
        "",
        "/etc/passwd",
        "..",
        "../x",
        "a/../../x",
        "a/..",
        "./a",
        "a/./b",
        "a//b",
        "a\\..\\x",
        "C:/x",
        "C:x",
        "a\0b"s,
        "a\nb",
        "\x7f",
        "/",
        std::string(1025, 'a'),
    };
    for (const auto& name : safe) EXPECT_TRUE(ZipExtractor::isSafeEntryName(name)) << name;
    for (const auto& name : unsafe) EXPECT_FALSE(ZipExtractor::isSafeEntryName(name)) << name;
}

}  // namespace
