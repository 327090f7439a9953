#include "online/ImageHelper.h"

#include <gtest/gtest.h>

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

std::string pngOf(int width, int height) {
    engine::Image image(width, height);
    for (auto& byte : image.rgba) byte = 0x80;
    auto bytes = image.encodePng();
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

LoopbackWebService::Reply picture(std::string body, int status = 200, double delay = 0.0) {
    LoopbackWebService::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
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
        ASSERT_TRUE(engine::Image(2, 3).savePng(content + ImageHelper::kPlaceholder));
        engine::FileUtils::getInstance()->addSearchPath(content);
    }
    void TearDown() override {
        engine::HttpClient::destroyInstance();
        HeadlessAppTest::TearDown();
    }

    engine::Texture* placeholder() {
        return engine::TextureCache::getInstance()->addImage(ImageHelper::kPlaceholder).get();
    }

    engine::RefPtr<ImageHelper> helperIn(const std::string& url) {
        auto helper = ImageHelper::create();
        helper->setScaleAfterLoad(90.0f, true);
        scene().addChild(helper.get());
        helper->setImageUrl(url);
        return helper;
    }

    // Frames with real time in between for the HTTP workers, until `done` or a generous cap.
    bool framesUntil(const std::function<bool()>& done, double capSeconds = 20) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(capSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            advanceFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Every transfer finished and its answer, if any, delivered.
    bool settle() {
        const bool ok =
            framesUntil([] { return engine::HttpClient::getInstance()->getRunningCount() == 0; });
        advanceFrames(5);
        return ok;
    }

    // Every file the test folder holds, but the stand-in content.
    std::vector<std::string> writtenFiles() {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(tempDir())) {
            const std::string path = entry.path().string();
            if (entry.is_regular_file() && path.find(tempDir() + "/content/") != 0) {
                files.push_back(path);
            }
        }
        return files;
    }

    bool insideImages(const std::string& path) {
        const std::string images = tempDir() + "/images/";
        const std::string normal = fs::path(path).lexically_normal().string();
        return normal.rfind(images, 0) == 0 && normal.size() > images.size();
    }

    LoopbackWebService server_;
};

// The cache path reads the URL the same way with or without its scheme, so these tables leave
// it out: nothing is downloaded and no name is looked up.
TEST_F(ImageHelperTest, OrdinaryUrlsKeepTheirNaming) {
    const std::string graph = BuildSettings::kGraphServiceHost;
    const std::string store = BuildSettings::kPictureHost;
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
    const std::string longName(300, 'n');
    const std::string graph = BuildSettings::kGraphServiceHost;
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
        ASSERT_EQ(steps.size(), 3u) << relative;
        EXPECT_EQ(steps[0], "images");
        for (const auto& step : steps) {
            EXPECT_NE(step, "..");
            EXPECT_NE(step, ".");
            EXPECT_LE(step.size(), UrlHelper::kMaxFileNameLength + 4);  // + ".png"
            EXPECT_EQ(step.find('\0'), std::string::npos);
        }
    }
    EXPECT_TRUE(writtenFiles().empty());
}

TEST_F(ImageHelperTest, AHostileDownloadIsSavedInsideImages) {
    server_.reply("/pics/a.png", picture(pngOf(4, 4)));
    auto helper = helperIn(server_.url("/pics/a.png?back=/../../../escape"));
    ASSERT_TRUE(framesUntil([&] { return helper->isPictureShown(); }));
    const auto files = writtenFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(insideImages(files[0])) << files[0];
    EXPECT_EQ(files[0], helper->getFilePath());
}

TEST_F(ImageHelperTest, OneUrlIsDownloadedOnceAndSharedByOneFile) {
    server_.reply("/u/avatar.png", picture(pngOf(40, 60), 200, 0.2));
    const std::string url = server_.url("/u/avatar.png");
    auto first = helperIn(url);
    auto second = helperIn(url);
    EXPECT_EQ(first->getTexture(), placeholder());
    EXPECT_FLOAT_EQ(first->getScale(), 30.0f);  // 90 / the placeholder's 3

    ASSERT_TRUE(framesUntil([&] { return first->isPictureShown() && second->isPictureShown(); }));
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(first->getFilePath(), second->getFilePath());
    EXPECT_TRUE(fs::is_regular_file(first->getFilePath()));
    EXPECT_EQ(first->getTexture()->getPixelsHigh(), 60);
    EXPECT_FALSE(first->isLoadedFromCache());
    advance(0.5);  // the fade-in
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

TEST_F(ImageHelperTest, BadOrOversizedPicturesKeepThePlaceholder) {
    const std::string png = pngOf(8, 8);
    struct Row {
        const char* name;
        LoopbackWebService::Reply reply;
    };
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
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = "/bad/" + std::to_string(index++) + ".png";
        server_.reply(path, row.reply);
        auto helper = helperIn(server_.url(path));
        ASSERT_TRUE(server_.waitForRequests(static_cast<std::size_t>(index), 10s));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(helper->isPictureShown());
        EXPECT_EQ(helper->getTexture(), placeholder());
        EXPECT_FALSE(fs::exists(helper->getFilePath()));
    }
    EXPECT_TRUE(writtenFiles().empty());

    // Nothing was written, so the next try asks again and can succeed.
    server_.reply("/bad/0.png", picture(png));
    auto retry = helperIn(server_.url("/bad/0.png"));
    ASSERT_TRUE(framesUntil([&] { return retry->isPictureShown(); }));
}

TEST_F(ImageHelperTest, AHelperGoneBeforeItsAnswerRunsNothing) {
    server_.reply("/slow/a.png", picture(pngOf(4, 4), 200, 0.3));
    server_.reply("/slow/b.png", picture(pngOf(4, 4), 200, 0.3));
    const std::string url = server_.url("/slow/a.png");
    {
        auto helper = helperIn(url);
        ASSERT_TRUE(server_.waitForRequests(1, 10s));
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
    leaving = nullptr;
    ASSERT_TRUE(framesUntil([&] { return staying->isPictureShown(); }));
    EXPECT_EQ(server_.requests().size(), 3u);
}

}  // namespace
