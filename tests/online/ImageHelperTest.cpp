/*
 * Runs ImageHelper against a local web server and a temporary folder. A helper turns its URL into
 * a path under images/, shows a placeholder while the picture downloads, and saves the accepted
 * picture there for later helpers to read. Transfers run beside the test, but their answers reach
 * the helpers as frames advance, so the tests wait through framesUntil() and settle(). The cases
 * cover file naming, hostile URLs, shared downloads, picture formats, rejected answers and helpers
 * that leave early.
 */
#include "online/ImageHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/BuildSettings.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "online/UrlHelper.h"
#include "tests/support/HeadlessAppTest.h"
#include "tests/support/LoopbackWebService.h"

using namespace std::chrono_literals;
using testsupport::LoopbackWebService;
namespace fs = std::filesystem;

namespace {

// Sets each byte to 0x80, alpha included. An empty string means that encoding failed.
std::string pngOf(int width, int height) {
    engine::Image image(width, height);
    for (auto& byte : image.rgba) byte = 0x80;
    auto bytes = image.encodePng();
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A busy pattern, so that the compressed scan is most of the file and cutting it loses pixels.
std::string jpegOf(int width, int height, std::array<uint8_t, 3> colour = {200, 60, 30}) {
    engine::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            // Marks one pixel in five, in images wider than 16. At (20, 20), 140 + 260 = 400
            // divides by 5, so it is a speck of value 400, which the cast wraps to 144. Narrower
            // images stay one flat colour, which the colour test needs.
            const bool speck = (x * 7 + y * 13) % 5 == 0 && width > 16;
            for (int c = 0; c < 3; ++c) p[c] = speck ? static_cast<uint8_t>(x * y) : colour[c];
            p[3] = 0xFF;
        }
    }
    auto bytes = image.encodeJpeg();
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The same JPEG with its frame header claiming another size.
std::string withDeclaredSize(std::string jpeg, int width, int height) {
    // FF C0 starts a baseline frame header: two marker bytes, two of length, one of precision,
    // then height and width as two bytes each, high byte first. That puts the height at offsets 5
    // and 6 and the width at 7 and 8. A size of 40000 is written as 9C 40.
    const auto frame = jpeg.find("\xFF\xC0");
    // The highest index written is frame + 8, so nine bytes must be there. The empty result stands
    // for a JPEG that could not be altered.
    if (frame == std::string::npos || frame + 9 > jpeg.size()) return {};
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

// Judges the file by its bytes and not by its name. A file that cannot be read gives Unknown.
engine::Image::Format formatOfFile(const std::string& path) {
    auto bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
    return bytes ? engine::Image::formatOf(bytes->data(), bytes->size())
                 : engine::Image::Format::Unknown;
}

LoopbackWebService::Reply picture(std::string body, int status = 200, double delay = 0.0) {
    LoopbackWebService::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    // Sent with JPEG and HTML bodies as well, so the tests also show that the declared type does
    // not decide how a body is treated.
    reply.contentType = "image/png";
    reply.delaySeconds = delay;
    return reply;
}

class ImageHelperTest : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // The shipped placeholder is content; a small one of our own stands in for it.
        const std::string content = tempDir() + "/content/";
        fs::create_directories(content);
        // Three pixels high, which gives the scale of 30 expected later. It also differs in size
        // from the pictures served, so the two are easy to tell apart.
        ASSERT_TRUE(engine::Image(2, 3).savePng(content + ImageHelper::kPlaceholder));
        // Lets the placeholder be found by its bare name, as the helper and placeholder() ask for
        // it.
        engine::FileUtils::getInstance()->addSearchPath(content);
    }
    void TearDown() override {
        // Ends the client before the base class takes the rest down, and before server_, a member,
        // is destroyed. Transfers still running therefore do not reach into the next test.
        engine::HttpClient::destroyInstance();
        HeadlessAppTest::TearDown();
    }

    // Meant for comparing pointers: the texture cache hands back the same texture for the same
    // name. The cache keeps ownership, so the pointer must not be released.
    engine::Texture* placeholder() {
        return engine::TextureCache::getInstance()->addImage(ImageHelper::kPlaceholder).get();
    }

    engine::RefPtr<ImageHelper> helperIn(const std::string& url) {
        auto helper = ImageHelper::create();
        // Set before the URL, because a picture already on disk is shown within setImageUrl().
        // With these arguments the scale comes out as 90 divided by the picture's height.
        helper->setScaleAfterLoad(90.0f, true);
        scene().addChild(helper.get());
        helper->setImageUrl(url);
        return helper;
    }

    // Frames with real time in between for the HTTP workers, until `done` or a generous cap.
    bool framesUntil(const std::function<bool()>& done, double capSeconds = 20) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(capSeconds);
        // The condition is tested before the clock, so a result that arrives during the last frame
        // still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            advanceFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Every transfer finished and its answer, if any, delivered.
    bool settle() {
        // Zero also holds before a transfer has begun. Tests that expect a download therefore wait
        // until the server has seen the request, and then settle.
        const bool ok =
            framesUntil([] { return engine::HttpClient::getInstance()->getRunningCount() == 0; });
        // An ended transfer may not have been handed over yet, so a few more frames let the answer
        // reach its helper.
        advanceFrames(5);
        return ok;
    }

    // Every file the test folder holds, but the stand-in content.
    std::vector<std::string> writtenFiles() {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(tempDir())) {
            const std::string path = entry.path().string();
            // A position other than 0 means that the path does not start with the content folder.
            if (entry.is_regular_file() && path.find(tempDir() + "/content/") != 0) {
                files.push_back(path);
            }
        }
        return files;
    }

    bool insideImages(const std::string& path) {
        const std::string images = tempDir() + "/images/";
        // Resolves ".." in the text alone, so it also works for files that do not exist:
        // "images/../escape.png" becomes "escape.png" beside the folder and fails the prefix test.
        // The size check rules out the folder itself.
        const std::string normal = fs::path(path).lexically_normal().string();
        return normal.rfind(images, 0) == 0 && normal.size() > images.size();
    }

    // GoogleTest builds a new fixture for each test, so request counts start at zero.
    LoopbackWebService server_;
};

// The cache path reads the URL the same way with or without its scheme, so these tables leave
// it out: nothing is downloaded and no name is looked up.
TEST_F(ImageHelperTest, OrdinaryUrlsKeepTheirNaming) {
    const std::string graph = BuildSettings::kGraphServiceHost;
    const std::string store = BuildSettings::kPictureHost;
    // On the graph and picture hosts the name comes from the first path segment, as their last one
    // is the same for many people; elsewhere it is the last segment. The names ".jpg" and ".png"
    // are kept, and other or missing extensions become ".png". A dot in a folder, as in
    // "a.b/avatar", is not an extension, and a port stays part of the host folder.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {graph + "/1234/picture?type=large", "images/" + graph + "/1234.png"},
        {store + "/a-77/s96-c/photo.jpg", "images/" + store + "/a-77.png"},
        {"cdn.example.org/u/avatar.jpg", "images/cdn.example.org/avatar.jpg"},
        {"cdn.example.org/u/avatar.jpeg", "images/cdn.example.org/avatar.png"},
        {"cdn.example.org/u/avatar.gif", "images/cdn.example.org/avatar.png"},
        {"cdn.example.org/u/avatar", "images/cdn.example.org/avatar.png"},
        {"cdn.example.org/a.b/avatar", "images/cdn.example.org/avatar.png"},
        {"127.0.0.1:8080/u/avatar.png", "images/127.0.0.1:8080/avatar.png"},
    };
    for (const auto& [url, relative] : rows) {
        SCOPED_TRACE(url);
        auto helper = ImageHelper::create();
        helper->setImageUrl(url);
        EXPECT_EQ(helper->getRelativePath(), relative);
        EXPECT_EQ(helper->getFilePath(), tempDir() + "/" + relative);
        EXPECT_FALSE(helper->isPictureShown());
    }
}

TEST_F(ImageHelperTest, HostileUrlsStayInsideImages) {
    // Longer than the 255 bytes that common file systems allow for one name.
    const std::string longName(300, 'n');
    const std::string graph = BuildSettings::kGraphServiceHost;
    // Steps upward come plain, percent-encoded, with backslashes and inside the query; other rows
    // have no host, no file name, or a name that is too long. The last one holds a NUL and is
    // built with its length of 23, since a plain C string would end at the NUL.
    const std::vector<std::string> urls = {
        "cdn.example.org/../../../escape.png",
        "../escape.png",
        "./escape.png",
        "..",
        "cdn.example.org/%2e%2e",
        "%2e%2e/%2e%2e.png",
        "%2e%2e%2f%2e%2e/x.png",
        "cdn.example.org/",
        "/",
        "//",
        "cdn.example.org\\..\\..\\escape.png",
        "cdn.example.org/a\\..\\..\\escape",
        "/etc/passwd",
        "file:///etc/passwd",
        "",
        "cdn.example.org/" + longName + ".png",
        longName + "/a.png",
        "cdn.example.org/a.png?back=/../../../escape",
        "cdn.example.org/a.png?x=..",
        "cdn.example.org/a.png?x=/",
        graph + "/../picture?type=large",
        graph + "/..",
        graph,
        graph + "/" + longName + "/picture",
        std::string("cdn.example.org/a\0b.png", 23),
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        auto helper = ImageHelper::create();
        helper->setImageUrl(url);
        EXPECT_TRUE(insideImages(helper->getFilePath())) << helper->getFilePath();
        // images/<host>/<file>: exactly three steps, none of them a way up.
        const fs::path relative(helper->getRelativePath());
        std::vector<std::string> steps(relative.begin(), relative.end());
        // Must stop the test when it fails, because steps[0] is read next.
        ASSERT_EQ(steps.size(), 3u) << relative;
        EXPECT_EQ(steps[0], "images");
        for (const auto& step : steps) {
            EXPECT_NE(step, "..");
            EXPECT_NE(step, ".");
            // The length limit applies to the name before its extension, so four more characters
            // are allowed.
            EXPECT_LE(step.size(), UrlHelper::kMaxFileNameLength + 4);  // + ".png"
            EXPECT_EQ(step.find('\0'), std::string::npos);
        }
    }
    EXPECT_TRUE(writtenFiles().empty());
}

TEST_F(ImageHelperTest, AHostileDownloadIsSavedInsideImages) {
    server_.reply("/pics/a.png", picture(pngOf(4, 4)));
    // This URL has a scheme and is really fetched, so the check covers the file written and not
    // just the computed path.
    auto helper = helperIn(server_.url("/pics/a.png?back=/../../../escape"));
    ASSERT_TRUE(framesUntil([&] { return helper->isPictureShown(); }));
    const auto files = writtenFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(insideImages(files[0])) << files[0];
    // The path a helper reports has to be the one written, or later helpers would look in the
    // wrong place.
    EXPECT_EQ(files[0], helper->getFilePath());
}

TEST_F(ImageHelperTest, OneUrlIsDownloadedOnceAndSharedByOneFile) {
    // The delay of 0.2 seconds keeps the first download running while the second helper asks for
    // the same URL.
    server_.reply("/u/avatar.png", picture(pngOf(40, 60), 200, 0.2));
    const std::string url = server_.url("/u/avatar.png");
    auto first = helperIn(url);
    auto second = helperIn(url);
    EXPECT_EQ(first->getTexture(), placeholder());
    EXPECT_FLOAT_EQ(first->getScale(), 30.0f);  // 90 / the placeholder's 3

    ASSERT_TRUE(framesUntil([&] { return first->isPictureShown() && second->isPictureShown(); }));
    // Both helpers show the picture after a single request, so the second one joined the download
    // under way.
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(first->getFilePath(), second->getFilePath());
    EXPECT_TRUE(fs::is_regular_file(first->getFilePath()));
    EXPECT_EQ(first->getTexture()->getPixelsHigh(), 60);
    EXPECT_FALSE(first->isLoadedFromCache());
    advance(0.5);  // the fade-in
    // 90 divided by the picture's height of 60. The scale is worked out again when the real
    // picture replaces the placeholder.
    EXPECT_FLOAT_EQ(first->getScale(), 1.5f);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->getOpacity(), 255);

    // A later screen reads the file without asking again.
    auto later = helperIn(url);
    EXPECT_TRUE(later->isPictureShown());
    EXPECT_TRUE(later->isLoadedFromCache());
    settle();
    EXPECT_EQ(server_.requests().size(), 1u);
}

// Most avatars are JPEGs. The cache file holds what its name says: a JPEG body under a ".jpg"
// name is kept as it came, any other picture is written again in the name's format.
TEST_F(ImageHelperTest, JpegAvatarsShowAndTheNextViewReadsTheCache) {
    using Format = engine::Image::Format;
    struct Row {
        const char* path;
        std::string body;
        Format stored;
        bool keptAsItCame;
    };
    // The name sets the stored format. "/u/face" has no extension and is stored as ".png", so its
    // JPEG body is encoded again; "/u/flat.jpg" receives a PNG body and is turned into a JPEG. The
    // first row alone has body and name in agreement and keeps its bytes.
    const std::vector<Row> rows = {
        {"/u/face.jpg", jpegOf(30, 20), Format::Jpeg, true},
        {"/u/face", jpegOf(30, 20), Format::Png, false},
        {"/u/flat.jpg", pngOf(30, 20), Format::Jpeg, false},
    };
    std::size_t asked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        ASSERT_FALSE(row.body.empty());
        server_.reply(row.path, picture(row.body));
        const std::string url = server_.url(row.path);
        auto first = helperIn(url);
        // The counter runs on across the rows, since the server remembers earlier requests. Each
        // row may add one.
        ASSERT_TRUE(server_.waitForRequests(++asked, 10s));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(first->isPictureShown());
        EXPECT_FALSE(first->isLoadedFromCache());
        ASSERT_NE(first->getTexture(), placeholder());
        EXPECT_EQ(first->getTexture()->getPixelsWide(), 30);
        EXPECT_EQ(first->getTexture()->getPixelsHigh(), 20);
        EXPECT_FLOAT_EQ(first->getScale(), 4.5f);  // 90 / 20
        EXPECT_EQ(formatOfFile(first->getFilePath()), row.stored);
        auto kept = engine::FileUtils::getInstance()->getStringFromFile(first->getFilePath());
        ASSERT_TRUE(kept);
        // Compares two truths: whether the bytes are unchanged, and whether they should be. A row
        // that must be encoded again fails if the bytes were merely copied.
        EXPECT_EQ(*kept == row.body, row.keptAsItCame);

        // As on the next run: the file itself is read, not the texture still in memory.
        engine::TextureCache::getInstance()->removeTextureForKey(first->getFilePath());
        auto later = helperIn(url);
        EXPECT_TRUE(later->isPictureShown());
        EXPECT_TRUE(later->isLoadedFromCache());
        ASSERT_NE(later->getTexture(), nullptr);
        EXPECT_EQ(later->getTexture()->getPixelsWide(), 30);
        EXPECT_EQ(later->getTexture()->getPixelsHigh(), 20);
        // Gives an unwanted second request time to turn up before the count is compared.
        settle();
        EXPECT_EQ(server_.requests().size(), asked);
    }
}

// Decoded colours land in the right channels, opaque.
TEST_F(ImageHelperTest, AJpegKeepsItsColours) {
    // Eight pixels wide, so jpegOf() draws no specks and the first texel has the plain colour.
    server_.reply("/u/red.jpg", picture(jpegOf(8, 8, {200, 60, 30})));
    auto helper = helperIn(server_.url("/u/red.jpg"));
    ASSERT_TRUE(server_.waitForRequests(1, 10s));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(helper->isPictureShown());
    const auto& texels = helper->getTexture()->getPixels();
    ASSERT_GE(texels.size(), 4u);
    // JPEG is lossy, so a small deviation is allowed. The three values lie far enough apart that
    // swapped channels would still fail.
    EXPECT_NEAR(texels[0], 200, 6);
    EXPECT_NEAR(texels[1], 60, 6);
    EXPECT_NEAR(texels[2], 30, 6);
    EXPECT_EQ(texels[3], 255);
}

TEST_F(ImageHelperTest, BadOrOversizedPicturesKeepThePlaceholder) {
    const std::string png = pngOf(8, 8);
    const std::string jpeg = jpegOf(64, 64);
    struct Row {
        const char* name;
        LoopbackWebService::Reply reply;
    };
    // Each row has one thing wrong. The side limits are passed by a single pixel, and the byte
    // limit by zeros behind a valid PNG. The error statuses carry a good picture, so the status
    // alone must reject it. A real 40000 by 40000 picture would need 6.4 billion bytes at four per
    // pixel, so the claimed size must be refused before memory is set aside for it.
    const std::vector<Row> rows = {
        {"not a picture", picture("<html>nope</html>")},
        {"cut short", picture(png.substr(0, png.size() / 2))},
        {"too wide", picture(pngOf(ImageHelper::kMaxPictureSide + 1, 2))},
        {"too tall", picture(pngOf(2, ImageHelper::kMaxPictureSide + 1))},
        {"too many bytes", picture(png + std::string(ImageHelper::kMaxPictureBytes, '\0'))},
        {"not found", picture(png, 404)},
        {"server error", picture(png, 500)},
        {"not exactly 200", picture(png, 203)},
        {"empty", picture("")},
        {"jpeg cut short", picture(jpeg.substr(0, jpeg.size() / 2))},
        {"jpeg start, then garbage", picture("\xFF\xD8\xFF<html>nope</html>")},
        {"jpeg too wide", picture(jpegOf(ImageHelper::kMaxPictureSide + 1, 2))},
        {"jpeg claiming a huge size", picture(withDeclaredSize(jpeg, 40000, 40000))},
        {"jpeg claiming no size", picture(withDeclaredSize(jpeg, 0, 64))},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Named ".jpg", where a JPEG body would be kept as it came.
        const std::string path = "/bad/" + std::to_string(index++) + ".jpg";
        server_.reply(path, row.reply);
        auto helper = helperIn(server_.url(path));
        ASSERT_TRUE(server_.waitForRequests(static_cast<std::size_t>(index), 10s));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(helper->isPictureShown());
        EXPECT_EQ(helper->getTexture(), placeholder());
        // A bad body left on disk would be taken for a cached picture by the next helper.
        EXPECT_FALSE(fs::exists(helper->getFilePath()));
    }
    EXPECT_TRUE(writtenFiles().empty());

    // Nothing was written, so the next try asks again and can succeed.
    server_.reply("/bad/0.jpg", picture(png));
    auto retry = helperIn(server_.url("/bad/0.jpg"));
    ASSERT_TRUE(framesUntil([&] { return retry->isPictureShown(); }));
}

TEST_F(ImageHelperTest, AHelperGoneBeforeItsAnswerRunsNothing) {
    // The delay of 0.3 seconds leaves time to remove the helper after the server has the request
    // but before it answers.
    server_.reply("/slow/a.png", picture(pngOf(4, 4), 200, 0.3));
    server_.reply("/slow/b.png", picture(pngOf(4, 4), 200, 0.3));
    const std::string url = server_.url("/slow/a.png");
    {
        auto helper = helperIn(url);
        ASSERT_TRUE(server_.waitForRequests(1, 10s));
        // The scene lets go here and the local reference at the closing brace, so no helper is
        // left when the answer would arrive.
        helper->removeFromParentAndCleanup(true);
    }
    // Removed with cleanup but still held: its download ends too.
    auto held = helperIn(server_.url("/slow/b.png"));
    ASSERT_TRUE(server_.waitForRequests(2, 10s));
    held->removeFromParentAndCleanup(true);

    ASSERT_TRUE(settle());
    EXPECT_FALSE(held->isPictureShown());
    EXPECT_EQ(held->getTexture(), placeholder());
    EXPECT_TRUE(writtenFiles().empty());

    // One of two helpers leaving does not take the picture from the other.
    auto leaving = helperIn(url);
    auto staying = helperIn(url);
    ASSERT_TRUE(server_.waitForRequests(3, 10s));
    leaving->removeFromParentAndCleanup(true);
    // Drops the last reference while the shared download is still pending; the other helper must
    // not depend on the one that left.
    leaving = nullptr;
    ASSERT_TRUE(framesUntil([&] { return staying->isPictureShown(); }));
    // One request for each of the two abandoned downloads and one shared by the last two helpers.
    EXPECT_EQ(server_.requests().size(), 3u);
}

}  // namespace
