#pragma once
// ImageHelper: a picture node that shows a player's avatar from a URL, cached on the device.
//
// It shows the placeholder ("default_placeholder.png") while the picture loads, then the
// cached file under "images/<host>/" in the writable folder, or downloads it first. Every
// piece of that path comes from the URL, so each goes through UrlHelper::getSafeFileName: no
// URL can make the cache write outside "images/". Helpers showing the same URL at the same
// time share one download and one file. A picture is PNG or JPEG, told by its bytes; one that
// fails, does not decode or is larger than the caps leaves the placeholder, and nothing is
// written; the next setImageUrl tries again. The cache file holds what its name says: a JPEG
// under a ".jpg" name is kept as it came, every other picture is written again as its name's
// format (PNG for ".png", JPEG for ".jpg").
//
// The download's call-back ends with the node: a helper destroyed (or cleaned up) before its
// answer came runs nothing, and when no helper waits for a picture any more it is not saved.
// Main loop only.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/sprite/Sprite.h"

class ImageHelper : public engine::Sprite {
public:
    static constexpr char kPlaceholder[] = "default_placeholder.png";
    // Bytes of a downloaded picture, and pixels of its longer side; beyond them it is refused.
    static constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;
    static constexpr int kMaxPictureSide = 1024;

    static engine::RefPtr<ImageHelper> create();
    ImageHelper() = default;
    ~ImageHelper() override;

    // height 0 keeps the picture's own size. With showPlaceholder the placeholder appears now,
    // scaled the same way. Call it before setImageUrl.
    void setScaleAfterLoad(float height, bool showPlaceholder);
    // Shows the cached picture of url at once, or starts its download. A URL that is not
    // http(s), or no writable folder, leaves the placeholder.
    void setImageUrl(const std::string& url);

    const std::string& getImageUrl() const { return url_; }
    const std::string& getHostName() const { return hostName_; }
    // "images/<host>/".
    const std::string& getDirectory() const { return directory_; }
    const std::string& getFileName() const { return fileName_; }
    const std::string& getExtension() const { return extension_; }
    // Directory + name + "." + extension, inside the writable folder.
    const std::string& getRelativePath() const { return relativePath_; }
    // The writable folder + relative path; "" before setImageUrl.
    const std::string& getFilePath() const { return fullPath_; }
    // True when the picture shown came from the cache without a download.
    bool isLoadedFromCache() const { return fromCache_; }
    // True when the picture of the URL is shown (not the placeholder, not nothing).
    bool isPictureShown() const { return pictureShown_; }

    void cleanup() override;

private:
    struct PendingDownload;
    // Downloads under way, by full path.
    using PendingMap = std::unordered_map<std::string, std::weak_ptr<PendingDownload>>;
    static PendingMap& pendingDownloads();

    void startDownload();
    void leaveDownload();
    void show(engine::RefPtr<engine::Texture> texture);
    void applyScale();
    static void finishDownload(const std::shared_ptr<PendingDownload>& download,
                               const std::string& body, bool ok);

    std::string url_, hostName_, directory_, fileName_, extension_, relativePath_;
    std::string writablePath_, fullPath_;
    float targetHeight_ = 0.0f;
    bool fromCache_ = false;
    bool pictureShown_ = false;
    std::shared_ptr<PendingDownload> download_;
};
