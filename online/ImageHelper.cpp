#include "online/ImageHelper.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "data/BuildSettings.h"
#include "engine/actions/Actions.h"
#include "engine/net/HttpRequestScope.h"
#include "engine/net/HttpResponse.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "online/UrlHelper.h"

namespace {
constexpr char kCacheRoot[] = "images/";
constexpr float kFadeOutSeconds = 0.001f;
constexpr float kFadeInSeconds = 0.2f;
}  // namespace

// One picture on its way to one cache file, shared by every helper that waits for it. The
// helpers own it; when the last one goes, the scope ends and the answer is thrown away.
struct ImageHelper::PendingDownload {
    std::string fullPath;
    std::string writablePath;
    std::string directory;
    std::vector<ImageHelper*> waiting;
    engine::HttpRequestScope scope;
};

namespace {

bool fitsTheCap(int width, int height) {
    return width > 0 && height > 0 && width <= ImageHelper::kMaxPictureSide &&
           height <= ImageHelper::kMaxPictureSide;
}

}  // namespace

auto ImageHelper::pendingDownloads() -> PendingMap& {
    static PendingMap map;
    return map;
}

engine::RefPtr<ImageHelper> ImageHelper::create() {
    return engine::makeRef<ImageHelper>();
}

ImageHelper::~ImageHelper() {
    leaveDownload();
}

void ImageHelper::cleanup() {
    leaveDownload();
    Sprite::cleanup();
}

void ImageHelper::setScaleAfterLoad(float height, bool showPlaceholder) {
    targetHeight_ = height;
    if (!showPlaceholder) return;
    if (auto texture = engine::TextureCache::getInstance()->addImage(kPlaceholder)) {
        setTexture(texture);
        applyScale();
    }
}

void ImageHelper::setImageUrl(const std::string& url) {
    leaveDownload();
    url_ = url;
    fromCache_ = false;
    pictureShown_ = false;

    hostName_ = UrlHelper::getUrlHostName(url);
    directory_ = std::string(kCacheRoot) + UrlHelper::getSafeFileName(hostName_) + "/";
    std::string name, ext;
    if (hostName_ == BuildSettings::kGraphServiceHost) {
        name = UrlHelper::getUrlNameFaceBook(url);
        ext = UrlHelper::getUrlExtFaceBook(url);
    } else if (hostName_ == BuildSettings::kPictureHost) {
        name = UrlHelper::getUrlNameGoogle(url);
        ext = UrlHelper::getUrlExtGoogle(url);
    } else {
        name = UrlHelper::getUrlNameZing(url);
        ext = UrlHelper::getUrlExtZing(url);
    }
    fileName_ = UrlHelper::getSafeFileName(name);
    extension_ = UrlHelper::getCacheExtension(ext);
    relativePath_ = directory_ + fileName_ + "." + extension_;

    writablePath_ = engine::FileUtils::getInstance()->getWritablePath();
    if (writablePath_.empty()) {
        // Without a folder of our own the path would land in the current directory.
        fullPath_.clear();
        return;
    }
    fullPath_ = writablePath_ + relativePath_;

    auto* files = engine::FileUtils::getInstance();
    if (files->isFileExist(fullPath_)) {
        auto texture = engine::TextureCache::getInstance()->addImage(fullPath_);
        if (texture && fitsTheCap(texture->getPixelsWide(), texture->getPixelsHigh())) {
            fromCache_ = true;
            show(texture);
            return;
        }
        // A damaged or oversized file: drop it and fetch the picture again.
        if (texture) engine::TextureCache::getInstance()->removeTexture(texture.get());
        files->removeFile(fullPath_);
    }
    startDownload();
}

void ImageHelper::startDownload() {
    if (!UrlHelper::isDownloadable(url_)) return;

    auto& pending = pendingDownloads();
    if (auto running = pending[fullPath_].lock()) {
        running->waiting.push_back(this);
        download_ = running;
        return;
    }

    auto download = std::make_shared<PendingDownload>();
    download->fullPath = fullPath_;
    download->writablePath = writablePath_;
    download->directory = directory_;
    download->waiting.push_back(this);
    pending[fullPath_] = download;
    download_ = download;

    engine::HttpRequest request;
    request.method = engine::HttpRequest::Method::Get;
    request.url = url_;
    std::weak_ptr<PendingDownload> weak = download;
    request.callback = [weak](const engine::HttpResponse& response) {
        auto running = weak.lock();
        if (!running) return;
        finishDownload(running, response.body, response.succeeded && response.statusCode == 200);
    };
    download->scope.send(std::move(request));
}

void ImageHelper::finishDownload(const std::shared_ptr<PendingDownload>& download,
                                 const std::string& body, bool ok) {
    auto& pending = pendingDownloads();
    auto entry = pending.find(download->fullPath);
    if (entry != pending.end() && entry->second.lock() == download) pending.erase(entry);

    // Hand the waiters over before anything can call back into them.
    std::vector<ImageHelper*> waiting;
    waiting.swap(download->waiting);
    for (ImageHelper* helper : waiting) helper->download_.reset();

    if (!ok || body.size() > kMaxPictureBytes) return;
    auto image =
        engine::Image::decodePng(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    if (!image || !fitsTheCap(image->width, image->height)) return;

    // Written from the decoded pixels, so the cache only ever holds pictures we can read.
    auto* files = engine::FileUtils::getInstance();
    const bool saved = UrlHelper::createDirectory(download->writablePath + kCacheRoot) &&
                       UrlHelper::createDirectory(download->writablePath + download->directory) &&
                       image->savePng(download->fullPath);
    if (saved) files->purgeCachedEntries();

    engine::RefPtr<engine::Texture> texture;
    if (saved) {
        auto* cache = engine::TextureCache::getInstance();
        cache->removeTextureForKey(download->fullPath);
        texture = cache->addImage(download->fullPath);
    }
    // A folder we cannot write to still lets the picture show for this run.
    if (!texture) texture = engine::Texture::create(*image);
    if (!texture) return;
    for (ImageHelper* helper : waiting) helper->show(texture);
}

void ImageHelper::leaveDownload() {
    if (!download_) return;
    auto& waiting = download_->waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    // The last helper out takes the download (and its call-back) with it.
    if (download_.use_count() == 1) pendingDownloads().erase(download_->fullPath);
    download_.reset();
}

void ImageHelper::show(engine::RefPtr<engine::Texture> texture) {
    setTexture(texture);
    pictureShown_ = true;
    if (!fromCache_) {
        stopAllActions();
        runAction(engine::Sequence::create(
            {engine::Hide::create(), engine::FadeOut::create(kFadeOutSeconds),
             engine::Show::create(), engine::FadeIn::create(kFadeInSeconds)}));
    }
    auto* files = engine::FileUtils::getInstance();
    const std::string folder = writablePath_ + directory_;
    const auto paths = files->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), folder) == paths.end()) files->addSearchPath(folder);
    applyScale();
}

void ImageHelper::applyScale() {
    const engine::Texture* texture = getTexture();
    if (targetHeight_ > 0.0f && texture && texture->getPixelsHigh() > 0) {
        setScale(targetHeight_ / static_cast<float>(texture->getPixelsHigh()));
    }
}
