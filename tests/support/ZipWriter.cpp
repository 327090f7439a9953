/*
 * Collects entries through chained calls and writes the archive only in bytes(), which runs
 * minizip over a temporary file and reads the result back. Entries keep the order of the calls,
 * and bytes() leaves them in place, so it can be called again after more are added.
 */
#include "tests/support/ZipWriter.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

// "Made by" Unix, format version 3.0.
constexpr uLong kMadeByUnix = (3u << 8) | 30u;
constexpr uLong kDosFolderAttribute = 0x10;

}  // namespace

ZipWriter& ZipWriter::file(std::string name, std::string data) {
    entries_.push_back({Kind::kDeflated, std::move(name), std::move(data)});
    return *this;
}

ZipWriter& ZipWriter::storedFile(std::string name, std::string data) {
    entries_.push_back({Kind::kStored, std::move(name), std::move(data)});
    return *this;
}

ZipWriter& ZipWriter::folder(std::string name) {
    entries_.push_back({Kind::kFolder, std::move(name), {}});
    return *this;
}

ZipWriter& ZipWriter::symlink(std::string name, std::string target) {
    entries_.push_back({Kind::kSymlink, std::move(name), std::move(target)});
    return *this;
}

ZipWriter& ZipWriter::fileWithCrc(std::string name, std::string data, uint32_t crc) {
    entries_.push_back({Kind::kWrongCrc, std::move(name), std::move(data), crc});
    return *this;
}

std::string ZipWriter::bytes() const {
    std::string path = (std::filesystem::temp_directory_path() / "tarnwick-zip-XXXXXX").string();
    // mkstemp creates the file and fills in the name; the descriptor is closed at once because
    // minizip opens the file by path.
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        ADD_FAILURE() << "ZipWriter: no temporary file";
        return {};
    }
    ::close(fd);

    bool ok = true;
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ok = zip != nullptr;
    for (const Entry& e : entries_) {
        if (!ok) break;
        zip_fileinfo info{};
        uLong mode = S_IFREG | 0644;
        if (e.kind == Kind::kFolder) mode = S_IFDIR | 0755;
        if (e.kind == Kind::kSymlink) mode = S_IFLNK | 0777;
        // A regular file has mode 0100644, 0x81A4, and so the attributes 0x81A40000; a folder gets
        // 0x41ED0010, with the DOS folder bit in the low half.
        info.external_fa = (mode << 16) | (e.kind == Kind::kFolder ? kDosFolderAttribute : 0);
        const bool deflated = e.kind == Kind::kDeflated;
        const bool raw = e.kind == Kind::kWrongCrc;
        // In raw mode minizip works out neither size nor CRC, so the close call below has to
        // supply them. That is how a chosen CRC gets in. The negative window bits give deflate
        // data without a zlib header, as zip entries need.
        ok = zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     deflated ? Z_DEFLATED : 0, deflated ? Z_BEST_COMPRESSION : 0,
                                     raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                     kMadeByUnix, 0, 0) == ZIP_OK;
        if (ok && !e.data.empty()) {
            ok = zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) ==
                 ZIP_OK;
        }
        if (ok) {
            ok = (raw ? zipCloseFileInZipRaw64(zip, e.data.size(), e.crc)
                      : zipCloseFileInZip(zip)) == ZIP_OK;
        }
    }
    // Closes the archive after a failed entry too, to release the handle. zipClose also writes the
    // central directory, so the file is complete only from here on.
    if (zip && zipClose(zip, nullptr) != ZIP_OK) ok = false;

    std::string out;
    if (ok) {
        std::ifstream in(path, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        ADD_FAILURE() << "ZipWriter: minizip refused an entry";
    }
    // With an error code remove does not throw, so a failed clean-up does not lose the result.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return out;
}

}  // namespace testsupport
