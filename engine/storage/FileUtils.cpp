#include "engine/storage/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>

namespace engine {

namespace {

std::unique_ptr<FileUtils>& instanceSlot() {
    static std::unique_ptr<FileUtils> instance;
    return instance;
}

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

using FaultOp = FileUtils::FaultOp;

struct Faults {
    std::mutex mutex;
    std::optional<FileUtils::FaultPlan> plan;
    int seen = 0;
    bool fired = false;
};

Faults& faults() {
    // Never destroyed: a destroyInstance() at exit may still end the plan.
    static Faults* f = new Faults();
    return *f;
}

// Set while a plan waits to fire, so that a game without one never takes the lock.
std::atomic<bool> faultArmed{false};

// Whether this call is the one the fault plan fails; errno is then the plan's.
bool faultHere(FaultOp op) {
    if (!faultArmed.load(std::memory_order_acquire)) return false;
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (!f.plan || f.fired || f.plan->op != op || ++f.seen != f.plan->n) return false;
    f.fired = true;
    faultArmed.store(false, std::memory_order_release);
    errno = f.plan->error;
    return true;
}

// The system calls that change the player's files, each one a place a fault plan can fail.
int openForChange(const char* path, int flags, mode_t mode = 0) {
    return faultHere(FaultOp::Open) ? -1 : ::open(path, flags, mode);
}

ssize_t writeSome(int fd, const void* bytes, size_t count) {
    return faultHere(FaultOp::Write) ? -1 : ::write(fd, bytes, count);
}

int syncOnce(int fd) {
    return faultHere(FaultOp::Sync) ? -1 : ::fsync(fd);
}

int closeWritten(int fd) {
    if (!faultHere(FaultOp::Close)) return ::close(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

int renamePath(const char* from, const char* to) {
    return faultHere(FaultOp::Rename) ? -1 : ::rename(from, to);
}

// Reads a regular file to its end, refusing one of more than maxBytes. Devices and FIFOs are
// refused so that a stray name can never block the main loop.
template <class Bytes>
std::optional<Bytes> readAll(const std::string& path, size_t maxBytes = kNoLimit) {
    if (path.empty()) return std::nullopt;
    // O_NONBLOCK so that opening a FIFO does not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte past the limit is enough to know the file went over it while we read.
    const size_t cap = maxBytes == kNoLimit ? kNoLimit : maxBytes + 1;
    Bytes out;
    // The size is only a hint: the file may change while we read it.
    out.resize(std::min(static_cast<size_t>(st.st_size) + 1, cap));
    size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            if (used == cap) break;
            out.resize(out.size() > cap / 2 ? cap : out.size() * 2);
        }
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    if (used > maxBytes) return std::nullopt;
    out.resize(used);
    return out;
}

// Where writeFileAtomically(path) puts its temporary files and how it starts their names:
// "." + the file's name + ".tmp-", then "<pid>-<counter>".
struct TemporaryNames {
    std::string folder;
    std::string start;

    explicit TemporaryNames(const std::string& path) {
        const size_t slash = path.rfind('/');
        folder = slash == std::string::npos ? std::string(".")
                                            : (slash == 0 ? "/" : path.substr(0, slash));
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        start = "." + base.substr(0, 200) + ".tmp-";
    }
    std::string pathOf(const std::string& name) const {
        return (folder == "/" ? folder : folder + "/") + name;
    }
};

// The process id in a temporary file's name when the rest of the name is "<pid>-<counter>".
std::optional<pid_t> writerOf(std::string_view rest) {
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return std::nullopt;
    auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return std::nullopt;
    pid_t pid = 0;
    const char* end = rest.data() + dash;
    auto [ptr, ec] = std::from_chars(rest.data(), end, pid);
    if (ec != std::errc() || ptr != end || pid <= 0) return std::nullopt;
    return pid;
}

bool processHasEnded(pid_t pid) {
    // EPERM: it lives, under another user.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = writeSome(fd, p, left > (1u << 30) ? (1u << 30) : left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool syncFd(int fd) {
    for (;;) {
        if (syncOnce(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool syncFolder(const std::string& folder) {
    int fd = openForChange(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = syncFd(fd);
    // Some file systems cannot sync a folder at all; the rename is as safe as it gets there.
    if (!ok && errno == EINVAL) ok = true;
    ::close(fd);
    return ok;
}

std::string defaultWritablePath() {
    // Relative values are to be ignored, as the XDG base directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withTrailingSlash(xdg) + "tarnwick/";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else {
        struct passwd pw {};
        struct passwd* result = nullptr;
        char buf[4096];
        if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &result) == 0 && result &&
            result->pw_dir && result->pw_dir[0] == '/') {
            home = result->pw_dir;
        }
    }
    if (home.empty()) return {};
    return withTrailingSlash(home) + ".local/share/tarnwick/";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new FileUtils());
    return slot.get();
}

void FileUtils::destroyInstance() {
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        instanceSlot().reset();
    }
    setFaultPlan(std::nullopt);
}

void FileUtils::setFaultPlan(std::optional<FaultPlan> plan) {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.plan = plan;
    f.seen = 0;
    f.fired = false;
    faultArmed.store(plan.has_value(), std::memory_order_release);
}

bool FileUtils::faultPlanFired() {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.fired;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (auto& p : paths) searchPaths_.push_back(withTrailingSlash(std::move(p)));
    fullPathCache_.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string p = withTrailingSlash(path);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), std::move(p));
    } else {
        searchPaths_.push_back(std::move(p));
    }
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();

    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = fullPathCache_.find(name); it != fullPathCache_.end()) return it->second;
    std::string found;
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) {
            found = std::move(candidate);
            break;
        }
    }
    if (found.empty() && isRegularFile(name)) {
        char cwd[PATH_MAX];
        found = ::getcwd(cwd, sizeof cwd) ? withTrailingSlash(cwd) + name : name;
    }
    // Misses are not cached: a file written or downloaded later must be found.
    if (!found.empty()) fullPathCache_.emplace(name, found);
    return found;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    return readAll<std::string>(fullPathForFilename(name));
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name,
                                                        size_t maxBytes) const {
    return readAll<std::string>(fullPathForFilename(name), std::min(maxBytes, kNoLimit - 1));
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& name) const {
    return readAll<std::vector<uint8_t>>(fullPathForFilename(name));
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    return isDirectory(path);
}

std::string FileUtils::getWritablePath() {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (writablePath_.empty()) writablePath_ = defaultWritablePath();
        if (writablePathReady_ || writablePath_.empty()) return writablePath_;
        path = writablePath_;
    }
    // Creation failing is not fatal here: the write that needs the folder will report it.
    bool ready = createDirectory(path);
    std::lock_guard<std::mutex> lock(mutex_);
    if (ready && writablePath_ == path) writablePathReady_ = true;
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withTrailingSlash(path);
    writablePathReady_ = false;
}

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    if (isDirectory(path)) return true;
    // Create each level in turn; a level made meanwhile by someone else is fine.
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string level = path.substr(0, pos);
        if (level.empty() || level.back() == '/') continue;
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return isDirectory(path);
}

bool FileUtils::writeFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.back() == '/') {
        errno = EINVAL;
        return false;
    }
    const TemporaryNames names(path);
    const std::string& folder = names.folder;
    const std::string prefix = names.start + std::to_string(::getpid()) + "-";

    // The temporary name is ours from before it exists until it is gone, so that clearing stale
    // files on another thread never takes it. Counters never repeat: names are unique per process.
    struct Claim {
        FileUtils& files;
        std::string name;
        ~Claim() {
            if (name.empty()) return;
            std::lock_guard<std::mutex> lock(files.mutex_);
            files.writing_.erase(name);
        }
        void take(std::string n) {
            std::lock_guard<std::mutex> lock(files.mutex_);
            if (!name.empty()) files.writing_.erase(name);
            name = std::move(n);
            files.writing_.insert(name);
        }
    } claim{*this, {}};

    // The name must be new: O_EXCL keeps us off a leftover of an earlier run with our pid.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        claim.take(prefix + std::to_string(counter.fetch_add(1)));
        temp = names.pathOf(claim.name);
        fd = openForChange(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = true;
    // A replaced file keeps its permissions, so a save the player locked down stays private.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd, bytes) && syncFd(fd);
    ok = (closeWritten(fd) == 0) && ok;
    ok = ok && renamePath(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int failure = errno;
        ::unlink(temp.c_str());
        errno = failure;
        return false;
    }
    purgeCachedEntries();
    return syncFolder(folder);
}

size_t FileUtils::removeStaleTemporaryFiles(const std::string& path) {
    if (path.empty() || path.back() == '/') return 0;
    const TemporaryNames names(path);
    DIR* dir = ::opendir(names.folder.c_str());
    if (!dir) return 0;
    size_t removed = 0;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, names.start.size()) != names.start) continue;
        const auto writer = writerOf(name.substr(names.start.size()));
        if (!writer) continue;
        bool stale;
        if (*writer == self) {
            std::lock_guard<std::mutex> lock(mutex_);
            stale = writing_.count(std::string(name)) == 0;
        } else {
            stale = processHasEnded(*writer);
        }
        if (stale && ::unlink(names.pathOf(std::string(name)).c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    if (removed > 0) purgeCachedEntries();
    return removed;
}

bool FileUtils::removeFile(const std::string& path) {
    if (path.empty() || ::unlink(path.c_str()) != 0) return false;
    purgeCachedEntries();
    return true;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || renamePath(from.c_str(), to.c_str()) != 0) return false;
    purgeCachedEntries();
    return true;
}

}  // namespace engine
