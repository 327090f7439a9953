#include "engine/update/ZipExtractor.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

namespace {

using Result = ZipExtractor::Result;

constexpr std::size_t kChunkBytes = 64 * 1024;
// The "made by" host of entries that carry a Unix mode in the high half of the attributes.
constexpr unsigned long kUnixHost = 3;

struct ZipCloser {
    void operator()(void* z) const { unzClose(static_cast<unzFile>(z)); }
};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now, so that the caller hears of a late write error.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// One folder level; something else already under that name means the archive contradicts
// itself (a file and a folder of the same name).
Result makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return Result::kDone;
    if (errno != EEXIST) return Result::kWriteFailed;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Result::kWriteFailed;
    return S_ISDIR(st.st_mode) ? Result::kDone : Result::kRejected;
}

// Every folder of the relative `name` below `root` (which ends in "/"), up to its last part;
// with `withLast` the last part too.
Result makeFolders(const std::string& root, const std::string& name, bool withLast) {
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = name.find('/', from);
        if (slash == std::string::npos) {
            if (!withLast || from >= name.size()) return Result::kDone;
            return makeFolder(root + name);
        }
        const Result r = makeFolder(root + name.substr(0, slash));
        if (r != Result::kDone) return r;
        from = slash + 1;
    }
}

bool syncPath(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// The folders' own entries, so that the names of the files inside them survive a crash too.
bool syncFolders(const std::string& root) {
    std::error_code ec;
    std::vector<std::string> folders{root};
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path().string());
    }
    if (ec) return false;
    for (const auto& f : folders) {
        if (!syncPath(f)) return false;
    }
    return true;
}

class Extraction {
public:
    Extraction(unzFile zip, std::string root, const ZipExtractor::Limits& limits,
               const std::atomic<bool>& abort)
        : zip_(zip), root_(std::move(root)), limits_(limits), abort_(abort) {}

    Result run() {
        unz_global_info64 global{};
        if (unzGetGlobalInfo64(zip_, &global) != UNZ_OK) return Result::kRejected;
        if (global.number_entry > limits_.maxEntries) return Result::kRejected;
        std::size_t entries = 0;
        for (int step = unzGoToFirstFile(zip_); step != UNZ_END_OF_LIST_OF_FILE;
             step = unzGoToNextFile(zip_)) {
            if (step != UNZ_OK) return Result::kRejected;
            // The central directory may hold more entries than its header admits.
            if (++entries > limits_.maxEntries) return Result::kRejected;
            if (abort_.load()) return Result::kAborted;
            const Result r = entry();
            if (r != Result::kDone) return r;
        }
        return syncFolders(root_) ? Result::kDone : Result::kWriteFailed;
    }

private:
    Result entry() {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return Result::kRejected;
        }
        if (info.size_filename == 0 || info.size_filename > ZipExtractor::kMaxNameBytes) {
            return Result::kRejected;
        }
        std::string name(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(zip_, &info, name.data(), name.size(), nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
            return Result::kRejected;
        }
        name.resize(info.size_filename);  // a NUL inside stays and fails the name check
        if (!ZipExtractor::isSafeEntryName(name)) return Result::kRejected;
        if (info.flag & 1u) return Result::kRejected;  // encrypted

        const bool folder = name.back() == '/';
        if ((info.version >> 8) == kUnixHost) {
            const unsigned long type = (info.external_fa >> 16) & S_IFMT;
            // Links, devices and pipes; an entry that says folder must be named as one.
            if (type != 0 && type != S_IFREG && type != S_IFDIR) return Result::kRejected;
            if (type == S_IFDIR && !folder) return Result::kRejected;
            if (type == S_IFREG && folder) return Result::kRejected;
        }
        if (folder) return makeFolders(root_, name, true);
        const Result made = makeFolders(root_, name, false);
        if (made != Result::kDone) return made;
        return file(root_ + name);
    }

    Result file(const std::string& path) {
        // O_EXCL: a name twice in the archive, or a file over a folder, is refused.
        Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.get() < 0) {
            return errno == EEXIST || errno == EISDIR ? Result::kRejected : Result::kWriteFailed;
        }
        if (unzOpenCurrentFile(zip_) != UNZ_OK) return Result::kRejected;
        std::size_t size = 0;
        std::vector<char> chunk(kChunkBytes);
        while (true) {
            if (abort_.load()) return Result::kAborted;
            const int n =
                unzReadCurrentFile(zip_, chunk.data(), static_cast<unsigned>(chunk.size()));
            if (n < 0) return Result::kRejected;
            if (n == 0) break;
            const auto got = static_cast<std::size_t>(n);
            size += got;
            total_ += got;
            if (size > limits_.maxEntryBytes || total_ > limits_.maxTotalBytes) {
                return Result::kRejected;
            }
            if (!writeAll(out.get(), chunk.data(), got)) return Result::kWriteFailed;
        }
        // Only here does minizip compare the CRC; the bytes are on disk already.
        if (unzCloseCurrentFile(zip_) != UNZ_OK) return Result::kRejected;
        if (::fsync(out.get()) != 0 || !out.close()) return Result::kWriteFailed;
        return Result::kDone;
    }

    unzFile zip_;
    std::string root_;
    const ZipExtractor::Limits& limits_;
    const std::atomic<bool>& abort_;
    std::size_t total_ = 0;
};

}  // namespace

Result ZipExtractor::extract(const std::string& zipPath, const std::string& folder,
                             const Limits& limits, const std::atomic<bool>& abort) {
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(zipPath.c_str()));
    if (!zip) return Result::kRejected;
    std::string root = folder;
    if (root.empty() || root.back() != '/') root += '/';
    return Extraction(zip.get(), std::move(root), limits, abort).run();
}

bool ZipExtractor::isSafeEntryName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == '/') return false;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f || c == '\\' || c == ':') return false;
    }
    std::size_t from = 0;
    while (from < name.size()) {
        std::size_t slash = name.find('/', from);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string_view part = name.substr(from, slash - from);
        if (part.empty() || part == "." || part == "..") return false;
        from = slash + 1;
    }
    return true;
}

}  // namespace engine
