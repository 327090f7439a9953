#pragma once
// ZipWriter: zip archives built in memory by tests, well-formed or hostile.
//
// Entries are written as the archive tool of a Unix machine would (mode bits in the high half
// of the attributes), with the names exactly as given, so a test can make packages with
// "../x", absolute or backslashed names, links, wrong CRCs or entries that inflate far past
// their packed size. Built on minizip's writer through a temporary file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ZipWriter {
public:
    // Deflated.
    ZipWriter& file(std::string name, std::string data);
    // Kept as is (no compression), for sizes that must not shrink.
    ZipWriter& storedFile(std::string name, std::string data);
    // `name` ends in "/".
    ZipWriter& folder(std::string name);
    // A symbolic link entry whose data is the link's target.
    ZipWriter& symlink(std::string name, std::string target);
    // Stored, with `crc` written in place of the data's real CRC.
    ZipWriter& fileWithCrc(std::string name, std::string data, uint32_t crc);

    // The whole archive; "" (and a test failure) when minizip refused.
    std::string bytes() const;

private:
    enum class Kind { kDeflated, kStored, kFolder, kSymlink, kWrongCrc };
    struct Entry {
        Kind kind;
        std::string name;
        std::string data;
        uint32_t crc = 0;
    };
    std::vector<Entry> entries_;
};

}  // namespace testsupport
