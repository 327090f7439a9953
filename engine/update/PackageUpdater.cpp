#include "engine/update/PackageUpdater.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/storage/FileUtils.h"
#include "engine/update/FolderSwap.h"
#include "engine/update/PackageFetch.h"
#include "engine/update/ZipExtractor.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

using ErrorCode = PackageUpdater::ErrorCode;

// How the worker's part of an update ended.
struct Outcome {
    enum class Kind { kFailed, kNoNewVersion, kUnpacked, kAborted };
    Kind kind = Kind::kAborted;
    ErrorCode error = PackageUpdater::kNetwork;

    static Outcome failed(ErrorCode e) { return {Kind::kFailed, e}; }
    static Outcome of(Kind k) { return {k, PackageUpdater::kNetwork}; }
};

// One update as the worker and the main loop share it. The inputs are set before the worker
// starts; the mailbox is under the mutex; the rest is the worker's until it is joined.
struct Job {
    std::string packageUrl, versionFileUrl;
    std::string storage;  // ends in "/"
    std::string work;     // ends in "/"
    PackageUpdater::Limits limits;
    int connectSeconds = 10;
    std::string storedVersion;

    PackageFetch fetch;
    std::atomic<bool> abort{false};

    std::mutex mutex;
    int percent = -1;
    bool finished = false;
    Outcome outcome;

    std::string offeredVersion;
    std::vector<std::string> folders;

    std::string unpackedFolder() const { return work + "unpacked/"; }
    std::string asideFolder() const { return work + "aside/"; }

    void post(int p) {
        std::lock_guard<std::mutex> lock(mutex);
        percent = std::max(percent, p);
    }
};

std::string trimmed(const std::string& text) {
    static const char* kSpace = " \t\r\n\v\f";
    std::size_t from = text.find_first_not_of(kSpace);
    if (from == std::string::npos) return {};
    // A byte-order mark from an editor is not part of the version.
    if (text.compare(from, 3, "\xEF\xBB\xBF") == 0) return trimmed(text.substr(from + 3));
    const std::size_t to = text.find_last_not_of(kSpace);
    return text.substr(from, to - from + 1);
}

std::string readVersion(const std::string& storage) {
    std::ifstream in(storage + PackageUpdater::kVersionFileName, std::ios::binary);
    if (!in) return {};
    std::string text(std::istreambuf_iterator<char>(in), {});
    return trimmed(text.substr(0, PackageUpdater::kMaxVersionBytes));
}

bool syncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

PackageFetch::Options fetchOptions(const Job& job, int totalSeconds, std::size_t maxBytes) {
    PackageFetch::Options o;
    o.connectSeconds = job.connectSeconds;
    o.stallSeconds = PackageUpdater::kStallSeconds;
    o.totalSeconds = totalSeconds;
    o.maxBytes = maxBytes;
    return o;
}

Outcome download(Job& job, const std::string& zipPath) {
    const int fd = ::open(zipPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Outcome::failed(PackageUpdater::kCreateFile);
    auto sink = [fd](const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    };
    auto progress = [&job](uint64_t received, uint64_t total) {
        // 100 waits for the whole body; without a declared length only 0 and 100 are known.
        if (total > 0) job.post(static_cast<int>(std::min<uint64_t>(99, received * 100 / total)));
    };
    job.post(0);
    const PackageFetch::Result r = job.fetch.get(
        job.packageUrl,
        fetchOptions(job, PackageUpdater::kPackageTotalSeconds, job.limits.maxPackageBytes), sink,
        progress);
    const bool closed = ::close(fd) == 0;
    switch (r) {
        case PackageFetch::Result::kOk:
            if (!closed) return Outcome::failed(PackageUpdater::kCreateFile);
            job.post(100);
            return Outcome::of(Outcome::Kind::kUnpacked);
        case PackageFetch::Result::kTooBig:
            return Outcome::failed(PackageUpdater::kUncompress);
        case PackageFetch::Result::kWriteFailed:
            return Outcome::failed(PackageUpdater::kCreateFile);
        case PackageFetch::Result::kAborted:
            return Outcome::of(Outcome::Kind::kAborted);
        case PackageFetch::Result::kFailed:
            break;
    }
    return Outcome::failed(PackageUpdater::kNetwork);
}

Outcome unpack(Job& job, const std::string& zipPath) {
    std::error_code ec;
    if (!fs::create_directory(job.unpackedFolder(), ec)) {
        return Outcome::failed(PackageUpdater::kCreateFile);
    }
    ZipExtractor::Limits limits;
    limits.maxEntryBytes = job.limits.maxEntryBytes;
    limits.maxEntries = job.limits.maxEntries;
    limits.maxTotalBytes = job.limits.maxUnpackedBytes;
    const ZipExtractor::Result r =
        ZipExtractor::extract(zipPath, job.unpackedFolder(), limits, job.abort);
    fs::remove(zipPath, ec);
    switch (r) {
        case ZipExtractor::Result::kDone:
            break;
        case ZipExtractor::Result::kRejected:
            return Outcome::failed(PackageUpdater::kUncompress);
        case ZipExtractor::Result::kWriteFailed:
            return Outcome::failed(PackageUpdater::kCreateFile);
        case ZipExtractor::Result::kAborted:
            return Outcome::of(Outcome::Kind::kAborted);
    }
    auto folders = FolderSwap::topFolders(job.unpackedFolder());
    if (!folders) return Outcome::failed(PackageUpdater::kUncompress);
    job.folders = std::move(*folders);
    return Outcome::of(Outcome::Kind::kUnpacked);
}

// A crash in the middle of a swap leaves an installed folder aside with no new one in its
// place: it goes back before the work folder is cleared.
void restoreAside(const Job& job) {
    std::error_code ec;
    for (fs::directory_iterator it(job.asideFolder(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!fs::exists(fs::symlink_status(job.storage + name, ec))) {
            fs::rename(it->path(), job.storage + name, ec);
        }
    }
}

// The worker's part: the version file, the download and the unpacking. Placing the files is
// left to the main loop, after the validator.
Outcome runJob(Job& job) {
    restoreAside(job);
    removeTree(job.work);  // what an update cut short by a crash left
    std::error_code ec;
    if (!fs::create_directory(job.work, ec)) return Outcome::failed(PackageUpdater::kCreateFile);

    std::string body;
    const PackageFetch::Result r = job.fetch.get(
        job.versionFileUrl,
        fetchOptions(job, PackageUpdater::kVersionTotalSeconds, PackageUpdater::kMaxVersionBytes),
        [&body](const char* data, std::size_t size) {
            body.append(data, size);
            return true;
        },
        nullptr);
    if (r == PackageFetch::Result::kAborted) return Outcome::of(Outcome::Kind::kAborted);
    if (r != PackageFetch::Result::kOk) return Outcome::failed(PackageUpdater::kNetwork);
    // An empty answer offers nothing; taken as a version it would match "nothing installed".
    job.offeredVersion = trimmed(body);
    if (job.offeredVersion.empty()) return Outcome::failed(PackageUpdater::kNetwork);
    if (job.offeredVersion == job.storedVersion) return Outcome::of(Outcome::Kind::kNoNewVersion);

    const std::string zipPath = job.work + "package.zip";
    const Outcome fetched = download(job, zipPath);
    if (fetched.kind != Outcome::Kind::kUnpacked) return fetched;
    if (job.abort.load()) return Outcome::of(Outcome::Kind::kAborted);
    return unpack(job, zipPath);
}

// Main loop: the unpacked folders in place of the installed ones, then the new version.
bool install(Job& job) {
    std::error_code ec;
    if (!fs::create_directory(job.asideFolder(), ec)) return false;
    FolderSwap swap(job.unpackedFolder(), job.storage, job.asideFolder());
    if (!swap.apply(job.folders)) return false;
    // The folders first, so that a crash never leaves the new version over the old files.
    if (!syncFolder(job.storage)) return false;
    FileUtils* files = FileUtils::getInstance();
    const std::string versionPath = job.storage + PackageUpdater::kVersionFileName;
    if (!files->writeFileAtomically(versionPath, job.offeredVersion)) {
        // Only a failed folder sync leaves the new text in place; put the old one back.
        if (job.storedVersion.empty()) {
            files->removeFile(versionPath);
        } else {
            files->writeFileAtomically(versionPath, job.storedVersion);
        }
        return false;  // the swap undoes itself
    }
    swap.commit();
    files->purgeCachedEntries();
    return true;
}

}  // namespace

struct PackageUpdater::State {
    std::string packageUrl, versionFileUrl, storagePath;
    PackageUpdaterDelegate* delegate = nullptr;
    Validator validator;
    Limits limits;
    int connectSeconds = 10;

    // Main loop only.
    bool running = false;
    bool closed = false;
    bool pumpPosted = false;
    int reported = -1;
    std::shared_ptr<Job> job;
    std::thread worker;

    // Stops the worker and waits for it; its work folder goes too.
    void endJob() {
        if (job) {
            job->abort.store(true);
            job->fetch.abort();
        }
        if (worker.joinable()) worker.join();
        if (job) removeTree(job->work);
        job.reset();
    }
};

// One pump run in the director's queue. A director that ends with it still queued ends the
// update too: its main loop is over, so nothing is answered, and a later update() starts anew.
struct PackageUpdater::PumpTicket {
    std::weak_ptr<State> state;
    bool ran = false;

    explicit PumpTicket(std::weak_ptr<State> s) : state(std::move(s)) {}
    ~PumpTicket() {
        if (ran) return;
        if (auto s = state.lock()) {
            s->pumpPosted = false;
            if (s->running) {
                s->running = false;
                s->endJob();
            }
        }
    }
    void run() {
        ran = true;
        if (auto s = state.lock()) PackageUpdater::pump(s);
    }
};

PackageUpdater::PackageUpdater(std::string packageUrl, std::string versionFileUrl,
                               std::string storagePath)
    : state_(std::make_shared<State>()) {
    state_->packageUrl = std::move(packageUrl);
    state_->versionFileUrl = std::move(versionFileUrl);
    if (!storagePath.empty() && storagePath.back() != '/') storagePath += '/';
    state_->storagePath = std::move(storagePath);
}

PackageUpdater::~PackageUpdater() {
    state_->closed = true;
    state_->delegate = nullptr;
    state_->running = false;
    state_->endJob();
}

void PackageUpdater::setDelegate(PackageUpdaterDelegate* delegate) {
    state_->delegate = delegate;
}
void PackageUpdater::setConnectionTimeout(int seconds) {
    state_->connectSeconds = std::max(1, seconds);
}
void PackageUpdater::setValidator(Validator validator) {
    state_->validator = std::move(validator);
}
void PackageUpdater::setLimits(Limits limits) {
    state_->limits = limits;
}

void PackageUpdater::update() {
    State& s = *state_;
    if (s.running) return;
    s.endJob();  // an update whose main loop ended under it
    s.running = true;
    s.reported = -1;

    auto job = std::make_shared<Job>();
    job->packageUrl = s.packageUrl;
    job->versionFileUrl = s.versionFileUrl;
    job->storage = s.storagePath;
    job->work = s.storagePath + kWorkFolderName + "/";
    job->limits = s.limits;
    job->connectSeconds = s.connectSeconds;
    job->storedVersion = getVersion();
    s.job = job;

    Director::getInstance();  // answers need a main loop to arrive on
    if (s.storagePath.empty() || !FileUtils::getInstance()->createDirectory(s.storagePath)) {
        job->outcome = Outcome::failed(kCreateFile);
        job->finished = true;
    } else {
        try {
            s.worker = std::thread([job] {
                Outcome o = runJob(*job);
                std::lock_guard<std::mutex> lock(job->mutex);
                job->outcome = o;
                job->finished = true;
            });
        } catch (const std::system_error&) {
            job->outcome = Outcome::failed(kNetwork);
            job->finished = true;
        }
    }
    postPump(state_);
}

bool PackageUpdater::isUpdating() const {
    return state_->running;
}

std::string PackageUpdater::getVersion() const {
    if (state_->storagePath.empty()) return {};
    return readVersion(state_->storagePath);
}

const std::string& PackageUpdater::getStoragePath() const {
    return state_->storagePath;
}

void PackageUpdater::postPump(const std::shared_ptr<State>& state) {
    Director* director = Director::current();
    if (state->pumpPosted || !director) return;
    state->pumpPosted = true;
    auto ticket = std::make_shared<PumpTicket>(state);
    director->performInMainThread([ticket] { ticket->run(); });
}

void PackageUpdater::pump(const std::shared_ptr<State>& state) {
    State& s = *state;
    s.pumpPosted = false;
    if (s.closed || !s.running || !s.job) return;
    int percent = -1;
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(s.job->mutex);
        percent = s.job->percent;
        finished = s.job->finished;
    }
    if (percent > s.reported) {
        s.reported = percent;
        // The delegate may destroy the updater; `state` keeps what is read below alive.
        if (s.delegate) s.delegate->onProgress(percent);
        if (s.closed) return;
    }
    if (finished) {
        finish(state);
    } else {
        postPump(state);
    }
}

void PackageUpdater::finish(const std::shared_ptr<State>& state) {
    State& s = *state;
    if (s.worker.joinable()) s.worker.join();  // it has posted its outcome and only exits
    // Its own hold: a validator that lets the updater go takes the state's with it.
    const std::shared_ptr<Job> job = s.job;

    std::optional<ErrorCode> error;
    switch (job->outcome.kind) {
        case Outcome::Kind::kFailed:
            error = job->outcome.error;
            break;
        case Outcome::Kind::kNoNewVersion:
            error = kNoNewVersion;
            break;
        case Outcome::Kind::kAborted:
            error = kNetwork;  // not reached: only the destructor or a lost loop aborts
            break;
        case Outcome::Kind::kUnpacked: {
            const bool accepted = !s.validator || s.validator(job->unpackedFolder());
            if (s.closed) return;  // the validator let the updater go; its destructor cleaned up
            if (!accepted) {
                error = kUncompress;
            } else if (!install(*job)) {
                error = kCreateFile;
            }
            break;
        }
    }
    s.running = false;
    s.endJob();
    // Last, and nothing of the updater after it: the delegate may start again or destroy it.
    if (PackageUpdaterDelegate* d = s.delegate) {
        if (error) {
            d->onError(*error);
        } else {
            d->onSuccess();
        }
    }
}

}  // namespace engine
