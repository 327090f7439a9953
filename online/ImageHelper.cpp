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
    bool jpegName = false;
    std::vector<ImageHelper*> waiting;
    engine::HttpRequestScope scope;
};

namespace {

bool fitsTheCap(int width, int height) {
    return width > 0 && height > 0 && width <= ImageHelper::kMaxPictureSide &&
           height <= ImageHelper::kMaxPictureSide;
}

// The texture cache reads PNG files only and cached pictures may be JPEGs, so they are decoded
// here, by their bytes and within the caps, and handed to the cache under their path.
engine::RefPtr<engine::Texture> textureOfFile(const std::string& path) {
    auto* cache = engine::TextureCache::getInstance();
    if (engine::Texture* known = cache->getTextureForKey(path)) return known;
    auto image = engine::Image::load(path, ImageHelper::kMaxPictureSide);
    if (!image || !fitsTheCap(image->width, image->height)) return nullptr;
    auto texture = engine::Texture::create(*image);
    if (texture) cache->addTexture(path, texture);
    return texture;
}

// A cache file holds what its name says. A JPEG body under a ".jpg" name is kept as it came:
// it just decoded whole within the caps, and writing it again would only lose detail a second
// time. Anything else is written from the decoded pixels in the name's format.
bool writeCacheFile(const std::string& path, bool jpegName, const std::string& body,
                    const engine::Image& image) {
    if (!jpegName) return image.savePng(path);
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    if (engine::Image::formatOf(bytes, body.size()) == engine::Image::Format::Jpeg) {
        return engine::FileUtils::getInstance()->writeFileAtomically(path, body);
    }
    return image.saveJpeg(path);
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
        auto texture = textureOfFile(fullPath_);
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
    download->jpegName = extension_ == "jpg";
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
    // PNG or JPEG by the body's own signature; the decoder refuses a declared size over the cap
    // before it decodes a pixel.
    auto image = engine::Image::decode(reinterpret_cast<const uint8_t*>(body.data()), body.size(),
                                       kMaxPictureSide);
    if (!image || !fitsTheCap(image->width, image->height)) return;

    // Only pictures that decoded whole are written, so the cache holds pictures we can read.
    auto* files = engine::FileUtils::getInstance();
    const bool saved = UrlHelper::createDirectory(download->writablePath + kCacheRoot) &&
                       UrlHelper::createDirectory(download->writablePath + download->directory) &&
                       writeCacheFile(download->fullPath, download->jpegName, body, *image);
    if (saved) files->purgeCachedEntries();

    engine::RefPtr<engine::Texture> texture;
    if (saved) {
        engine::TextureCache::getInstance()->removeTextureForKey(download->fullPath);
        // Read back, so that this view and every later one show the same pixels.
        texture = textureOfFile(download->fullPath);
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
