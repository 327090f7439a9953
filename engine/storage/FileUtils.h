#pragma once
// FileUtils: where the game finds its files and how it writes its own.
//
// Shipped content is found through an ordered list of search paths, so a downloaded update
// folder put in front shadows the packaged file of the same name. The player's own files live in
// the writable folder and are replaced atomically: a crash or a full disk mid-save leaves the
// previous file, never a truncated one.
//
// One instance per process; its methods may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    // Drops the instance with its search paths, cache, writable-folder override and fault plan.
    static void destroyInstance();

    // Each path gets a trailing "/"; "" stands for the current directory.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // The path of the regular file called name: an absolute name that exists as is, else the
    // first search path that holds it, else the name relative to the current directory; ""
    // when none does. Hits are cached until the search paths change or we write a file.
    std::string fullPathForFilename(const std::string& name) const;
    // Forgets cached lookups, for when files appear or vanish behind our back.
    void purgeCachedEntries();

    // The whole file, found as fullPathForFilename does; nullopt when missing or unreadable.
    std::optional<std::string> getStringFromFile(const std::string& name) const;
    // The same for a file that must be small: nullopt too when it holds more than maxBytes, found
    // out from its size before reading and by reading at most maxBytes + 1 bytes (it may grow).
    std::optional<std::string> getStringFromFile(const std::string& name, size_t maxBytes) const;
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;

    // The player's folder, ending in "/", created on first use: the override if one was set,
    // else $XDG_DATA_HOME/tarnwick/ (only an absolute $XDG_DATA_HOME counts), else
    // $HOME/.local/share/tarnwick/. "" only when the process has no home directory at all.
    std::string getWritablePath();
    // "" goes back to the default.
    void setWritablePath(const std::string& path);

    // mkdir -p; new folders get 0777 less the process umask. True when path is a directory.
    bool createDirectory(const std::string& path);

    // Replaces path with bytes through a temporary file in the same folder, synced before and
    // after the rename. On false the old file is untouched and no temporary file remains, except
    // when only the final folder sync failed: the new bytes are then in place but not known to
    // be durable; errno then tells what failed. A new file gets 0666 less the umask; a replaced
    // file keeps its permissions.
    bool writeFileAtomically(const std::string& path, std::string_view bytes);
    // Removes the temporary files that writes of path interrupted mid-way (a crash, a kill)
    // left in its folder: those of processes that have ended, and this process's own that no
    // write here is using (a leftover of an earlier process with the same id). Files of live
    // processes, which may be writing right now, and any other name stay. The number removed.
    size_t removeStaleTemporaryFiles(const std::string& path);
    // False when there was nothing to remove or it could not be removed.
    bool removeFile(const std::string& path);
    // Replaces an existing `to`, as rename(2) does.
    bool renameFile(const std::string& from, const std::string& to);

    // --- Faults on purpose, for tests of what a full or failing disk does to a save.
    // The calls through which this class changes files, by kind. Open: the temporary file of a
    // write and the folder it syncs; Write: each write(2) of the bytes; Sync: the file's and the
    // folder's fsync; Close: the temporary file's; Rename: that of a write and renameFile's.
    // Reads and removals never fail on purpose.
    enum class FaultOp { Open, Write, Sync, Close, Rename };
    struct FaultPlan {
        FaultOp op;
        // Counted from 1 over the calls of that kind since the plan was set, in any thread.
        int n;
        // What the failing call leaves in errno: ENOSPC, EIO, ...
        int error;
    };
    // The n-th call of the plan's kind fails without doing anything (a close still releases
    // its descriptor); the calls before and after it run as usual. nullopt ends the plan.
    // Process-wide, and kept until ended or destroyInstance().
    static void setFaultPlan(std::optional<FaultPlan> plan);
    // Whether the plan's call has been made and failed.
    static bool faultPlanFired();

private:
    FileUtils() = default;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
    std::string writablePath_;
    bool writablePathReady_ = false;
    // The temporary files of this process's writes in progress.
    std::unordered_set<std::string> writing_;
};

}  // namespace engine
