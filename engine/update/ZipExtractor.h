#pragma once
// ZipExtractor: unpacks a zip archive that came from outside into one folder, and nowhere else.
//
// The archive is treated as hostile. minizip hands over entry names and sizes as the archive
// states them, so every name is checked before anything is made (no absolute names, no ".."
// or "." parts, no backslashes, drive colons or control bytes), links and other special
// entries are refused, and sizes are counted while inflating instead of trusting the declared
// ones. The CRC is only known once an entry is read to its end, after its bytes were written:
// the caller unpacks into a folder of its own and throws the whole folder away on failure.
//
// Files are written with fixed permissions (0644, folders 0755) and synced to disk, so files
// that are moved into place later survive a crash.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class ZipExtractor {
public:
    enum class Result {
        kDone,
        kRejected,     // damaged, hostile or over a cap
        kWriteFailed,  // the folder could not be written (disk full, no permission)
        kAborted,
    };
    struct Limits {
        std::size_t maxEntryBytes = 8u * 1024 * 1024;
        std::size_t maxTotalBytes = 64u * 1024 * 1024;
        std::size_t maxEntries = 4096;
    };
    static constexpr std::size_t kMaxNameBytes = 1024;

    // Unpacks `zipPath` into `folder` (an existing, empty folder; with or without a trailing
    // "/"). `abort` is polled between chunks. On anything but kDone the folder holds a part of
    // the archive and must be removed by the caller.
    static Result extract(const std::string& zipPath, const std::string& folder,
                          const Limits& limits, const std::atomic<bool>& abort);

    // A relative name of "/"-separated parts that stays inside the folder it is unpacked into;
    // a trailing "/" (a folder entry) is allowed.
    static bool isSafeEntryName(std::string_view name);
};

}  // namespace engine
