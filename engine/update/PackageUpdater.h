#pragma once
// PackageUpdater: brings a package of files (a zip archive) from a web address into a storage
// folder when a newer one is offered, and says how it went.
//
// CONTRACT (the loading screen relies on it):
//  - update() fetches the version file (its whole body, trimmed, is the offered version) and
//    compares it with the version stored after the last successful update. Equal: the answer
//    is onError(kNoNewVersion). Different: the zip is downloaded (onProgress with whole
//    percents on the way), unpacked into a temporary folder inside the storage folder, checked
//    by the validator when one is set, then moved into place over the files of the earlier
//    package, and the new version is stored; the answer is onSuccess().
//  - Every answer comes on the main loop, at most one per update(), and never after the
//    updater is destroyed. A failure of any kind leaves the installed package and the stored
//    version as they were, and writes nothing outside the storage folder.
//  - The package comes from outside: an entry whose name would leave the storage folder
//    (absolute, "..", a backslash or drive, a link), an entry or a package over its size cap,
//    or a damaged archive is kUncompress; nothing of it stays.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class PackageUpdaterDelegate;

class PackageUpdater {
public:
    enum ErrorCode {
        kCreateFile,    // the storage folder or a file in it could not be written
        kNetwork,       // the version file or the package could not be fetched
        kNoNewVersion,  // the offered version is the one installed
        kUncompress,    // the archive is damaged, hostile or too big, or the validator refused it
    };
    struct Limits {
        std::size_t maxPackageBytes = 32u * 1024 * 1024;
        std::size_t maxEntryBytes = 8u * 1024 * 1024;
        std::size_t maxEntries = 4096;
        // All entries together, as inflated.
        std::size_t maxUnpackedBytes = 96u * 1024 * 1024;
    };
    // Looks at the unpacked files (the temporary folder's path, with a trailing "/") before
    // they replace the installed ones; false refuses the package (kUncompress). Runs on the
    // main loop.
    using Validator = std::function<bool(const std::string& unpackedFolder)>;

    // Inside the storage folder: the stored version, and the folder an update works in (the
    // download, the unpacked files, the replaced folders on their way out). A package may only
    // bring folders, none of them named with a leading ".", so it can neither replace these
    // nor the player's own files next to them.
    static constexpr const char* kVersionFileName = ".package-version";
    static constexpr const char* kWorkFolderName = ".package-update";
    // The version file is a few bytes; anything longer is not one.
    static constexpr std::size_t kMaxVersionBytes = 1024;
    // Besides the connection time-out: seconds without a byte, and for a whole fetch.
    static constexpr int kStallSeconds = 15;
    static constexpr int kVersionTotalSeconds = 30;
    static constexpr int kPackageTotalSeconds = 15 * 60;

    // `storagePath`: the folder the package's files go into (made when missing), with or
    // without a trailing "/". One updater at a time per storage folder.
    PackageUpdater(std::string packageUrl, std::string versionFileUrl, std::string storagePath);
    ~PackageUpdater();
    PackageUpdater(const PackageUpdater&) = delete;
    PackageUpdater& operator=(const PackageUpdater&) = delete;

    // Not owned; may be null. Must outlive the updater or be cleared first.
    void setDelegate(PackageUpdaterDelegate* delegate);
    void setConnectionTimeout(int seconds);
    void setValidator(Validator validator);
    void setLimits(Limits limits);

    // Starts one update; a call while one runs does nothing.
    void update();
    bool isUpdating() const;

    // The version stored after the last successful update; "" when none.
    std::string getVersion() const;
    // With a trailing "/".
    const std::string& getStoragePath() const;

private:
    struct State;
    struct PumpTicket;
    // Keeps one run in the director's queue while an update runs: it hands the worker's
    // progress and outcome to the delegate.
    static void postPump(const std::shared_ptr<State>& state);
    static void pump(const std::shared_ptr<State>& state);
    static void finish(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

class PackageUpdaterDelegate {
public:
    virtual ~PackageUpdaterDelegate() = default;
    virtual void onError(PackageUpdater::ErrorCode errorCode) = 0;
    // Whole percents of the package's download, 0 to 100, rising.
    virtual void onProgress(int percent) = 0;
    virtual void onSuccess() = 0;
};

}  // namespace engine
