/*
 * Reads, converts and writes pictures as 8-bit RGBA pixels. Header reading goes through one
 * byte-at-offset callback, so memory and files share the same PNG and JPEG parsers, and size
 * limits are checked before pixels are allocated. Decoding picks a format by signature; PNGs run
 * through libpng, whose errors jump back to a setjmp point that frees its structs and yields
 * nullopt. Half-size pictures take a second path: pixels are premultiplied first, then averaged in
 * 2 x 2 blocks, row by row for plain PNGs and from the whole picture otherwise. Saving encodes
 * everything in memory before the file is touched.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Cursor over encoded bytes that it borrows, so they must outlive the libpng read that uses it.
// pos never passes size.
struct ReadSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the decoder's setjmp, so the copy below runs only
    // when the bytes are there. A picture cut short fails here instead of yielding partial pixels.
    if (src->pos + length > src->size) png_error(png, "truncated");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// Appends each piece libpng produces to the vector given as its io pointer, so the encoded file
// grows in order.
void writeToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, but libpng has to be given a function: with null it falls back to
// its own, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

void quietWarning(png_structp, png_const_charp) {}

// libpng's own handler prints the message first; the caller logs what a failure means.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
    // libpng requires that an error handler never returns. The value 1 makes setjmp return
    // non-zero, which sends the decoder into its cleanup branch.
    png_longjmp(png, 1);
}

// Reads n bytes at an offset; false when the picture ends before them.
using ReadAt = std::function<bool(size_t offset, uint8_t* out, size_t n)>;

// Most significant byte first, as PNG and JPEG both store numbers: the bytes 0x04 0x38 give 4 *
// 256 + 56 = 1080. At most 4 bytes fit the result.
uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Both formats' sizes pass through here. The comparison is made on unsigned values before the
// casts, so a declared side of 2^31 or more is refused rather than turning negative as an int.
std::optional<Image::Header> checkedHeader(Image::Format format, uint32_t w, uint32_t h,
                                           int maxSide) {
    // A negative maxSide becomes a limit of 0, which refuses every picture; one above kMaxSide is
    // cut down to it.
    const auto limit = static_cast<uint32_t>(std::max(0, std::min(maxSide, Image::kMaxSide)));
    if (w == 0 || h == 0 || w > limit || h > limit) return std::nullopt;
    return Image::Header{format, static_cast<int>(w), static_cast<int>(h)};
}

// The signature, then IHDR, which the format requires to be the first chunk.
std::optional<Image::Header> pngHeader(const ReadAt& read, int maxSide) {
    // 8 signature bytes, 4 of chunk length, 4 of chunk type, 13 of IHDR data and 4 of checksum.
    // The checksum must be present but is not compared.
    uint8_t head[33];
    if (!read(0, head, sizeof head) || png_sig_cmp(head, 0, 8) != 0) return std::nullopt;
    // IHDR data is always 13 bytes: width at offset 16, height at 20, then five single-byte
    // fields.
    if (bigEndian(head + 8, 4) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
    return checkedHeader(Image::Format::Png, bigEndian(head + 16, 4), bigEndian(head + 20, 4),
                         maxSide);
}

// Segment by segment from the start-of-image marker to the first start-of-frame one; a scan
// or the end of the picture before it means there is no size to read.
std::optional<Image::Header> jpegHeader(const ReadAt& read, int maxSide) {
    // Real pictures have a handful of segments before the frame; a file of thousands of tiny
    // ones is refused rather than walked.
    constexpr int kMaxSegments = 1024;
    uint8_t b[9];
    if (!read(0, b, 2) || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    size_t pos = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        // pos stands on the 0xFF that starts a marker at the top of each round; anything else
        // there means the segment chain is broken.
        if (!read(pos, b, 2) || b[0] != 0xFF) return std::nullopt;
        uint8_t marker = b[1];
        ++pos;
        // Any number of fill bytes may stand before a marker.
        while (marker == 0xFF) {
            if (!read(++pos, b, 1)) return std::nullopt;
            marker = b[0];
        }
        // Now just past the marker code, where the length field of a segment begins.
        ++pos;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        // End of image, start of scan, a second start of image, or a stuffed zero: none can come
        // before the frame header in a picture whose size can be read.
        if (marker == 0xD9 || marker == 0xDA || marker == 0xD8 || marker == 0x00) {
            return std::nullopt;
        }
        if (!read(pos, b, 2)) return std::nullopt;
        const uint32_t length = bigEndian(b, 2);
        // The length counts its own two bytes, so a smaller value is malformed and would leave pos
        // short of the next marker.
        if (length < 2) return std::nullopt;
        // 0xC0 to 0xCF are the frame headers of the various JPEG processes, except 0xC4 (Huffman
        // tables), 0xC8 (reserved) and 0xCC (arithmetic coding conditioning).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length, sample precision, then the height and the width.
            if (length < 8 || !read(pos, b, 7)) return std::nullopt;
            return checkedHeader(Image::Format::Jpeg, bigEndian(b + 5, 2), bigEndian(b + 3, 2),
                                 maxSide);
        }
        // Skips the payload without reading it. A first segment at 2 has its length at 4; with
        // length 16, pos becomes 20, the next marker.
        pos += length;
    }
    return std::nullopt;
}

// Picks the parser by signature and lets it read again from offset 0, so nothing here has to be
// handed on but the callback.
std::optional<Image::Header> headerOf(const ReadAt& read, int maxSide) {
    uint8_t sig[8];
    size_t got = 0;
    // Short files still get a fair look at their first bytes.
    for (size_t n = sizeof sig; n >= 3 && got == 0; --n) {
        if (read(0, sig, n)) got = n;
    }
    switch (Image::formatOf(sig, got)) {
        case Image::Format::Png:
            return pngHeader(read, maxSide);
        case Image::Format::Jpeg:
            return jpegHeader(read, maxSide);
        case Image::Format::Unknown:
            break;
    }
    return std::nullopt;
}
}  // namespace

std::optional<Image::Header> Image::readHeader(const uint8_t* data, size_t size, int maxSide) {
    if (!data) return std::nullopt;
    return headerOf(
        [&](size_t offset, uint8_t* out, size_t n) {
            // Checking offset first keeps size - offset from wrapping, and comparing n with the
            // remainder avoids overflow in offset + n.
            if (offset > size || n > size - offset) return false;
            std::memcpy(out, data + offset, n);
            return true;
        },
        maxSide);
}

std::optional<Image::Header> Image::readHeader(const std::string& path, int maxSide) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    return headerOf(
        [&](size_t offset, uint8_t* out, size_t n) {
            // A read past the end leaves the stream in a failed state, in which seeking does
            // nothing. headerOf retries with shorter lengths, so the state has to be cleared each
            // time.
            in.clear();
            in.seekg(static_cast<std::streamoff>(offset));
            in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
            return in.gcount() == static_cast<std::streamsize>(n);
        },
        maxSide);
}

Image::Format Image::formatOf(const uint8_t* data, size_t size) {
    if (!data) return Format::Unknown;
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return Format::Png;
    // Start of image, then the first marker of whatever segment comes next.
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::Jpeg;
    return Format::Unknown;
}

// maxSide is passed to the decoder, which refuses a larger declared side before allocating pixels.
std::optional<Image> Image::decode(const uint8_t* data, size_t size, int maxSide) {
    switch (formatOf(data, size)) {
        case Format::Png:
            return decodePng(data, size, maxSide);
        case Format::Jpeg:
            return decodeJpeg(data, size, maxSide);
        case Format::Unknown:
            break;
    }
    return std::nullopt;
}

std::optional<Image> Image::load(const std::string& path, int maxSide) {
    auto bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (!bytes) return std::nullopt;
    return decode(bytes->data(), bytes->size(), maxSide);
}

// Works in place and must run once per buffer: a second pass would darken translucent pixels
// again. Bytes after the last whole pixel are ignored, and a buffer with no whole pixel returns
// false.
bool Image::premultiply(uint8_t* rgba, size_t bytes) {
    unsigned allAlpha = 255;
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned a = rgba[i + 3];
        // The AND keeps all eight bits set only if every alpha was 255; a single lower value
        // clears a bit for good.
        allAlpha &= a;
        if (a == 255) continue;
        // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. At alpha
        // 0 the colour becomes 0, so it cannot be recovered afterwards.
        rgba[i] = static_cast<uint8_t>((rgba[i] * a + 127) / 255);
        rgba[i + 1] = static_cast<uint8_t>((rgba[i + 1] * a + 127) / 255);
        rgba[i + 2] = static_cast<uint8_t>((rgba[i + 2] * a + 127) / 255);
    }
    return allAlpha == 255 && bytes >= 4;
}

Image::PixelBox Image::opaqueInner(const uint8_t* rgba, int w, int h) {
    PixelBox best;
    if (!rgba || w <= 0 || h <= 0) return best;
    // Row by row, the run of opaque pixels ending at each column, and the largest rectangle
    // standing on that row found with a stack of rising runs: one pass over the pixels.
    std::vector<int> run(static_cast<size_t>(w) + 1, 0);
    std::vector<int> stack;
    stack.reserve(static_cast<size_t>(w) + 1);
    long bestArea = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * w * 4;
        // run[x] carries over from the row above: an opaque pixel extends its column's run by one,
        // any other resets it to 0. run[w] is never written and stays 0, the sentinel used below.
        for (int x = 0; x < w; ++x) run[x] = row[x * 4 + 3] == 255 ? run[x] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            // The sentinel column of height 0 empties the stack at the row's end.
            while (!stack.empty() && run[stack.back()] >= run[x]) {
                const int height = run[stack.back()];
                stack.pop_back();
                // The column now on top is the nearest one to the left with a shorter run, so the
                // rectangle starts just after it. With runs 2, 3, 1, reaching x = 2 pops height 3
                // (left 1, area 3), then height 2 (left 0, area 4); the second wins as columns 0
                // to 1 of the last two rows.
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long area = static_cast<long>(height) * (x - left);
                // A strict comparison keeps the first rectangle found when areas are equal.
                if (area > bestArea) {
                    bestArea = area;
                    best = PixelBox{left, y + 1 - height, x, y + 1};
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

// Expects premultiplied input, so the colour of a transparent pixel adds nothing to its
// neighbours' mean. With w = 4 and ox = 1 the copy is (4 + 1 + 1) / 2 = 3 wide and its blocks
// start at -1, 1 and 3; the first averages column 0 with itself, the last column 3 with itself.
std::vector<uint8_t> Image::halve(const uint8_t* src, int w, int h, int ox, int oy) {
    if (!src || w <= 0 || h <= 0) return {};
    const int hw = halfSize(w, ox), hh = halfSize(h, oy);
    std::vector<uint8_t> out(static_cast<size_t>(hw) * hh * 4);
    auto at = [&](int x, int y) {
        // Blocks can reach one pixel outside the picture on either side; clamping repeats the edge
        // pixel and keeps the pointer inside src.
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return src + (static_cast<size_t>(y) * w + x) * 4;
    };
    uint8_t* d = out.data();
    for (int y = 0; y < hh; ++y) {
        const int y0 = 2 * y - oy;
        for (int x = 0; x < hw; ++x, d += 4) {
            const int x0 = 2 * x - ox;
            const uint8_t *a = at(x0, y0), *b = at(x0 + 1, y0), *c = at(x0, y0 + 1),
                          *e = at(x0 + 1, y0 + 1);
            for (int k = 0; k < 4; ++k) {
                // Adding 2 before dividing by 4 rounds to nearest. Four values of 255 give 1022 /
                // 4 = 255, so the result fits a byte.
                d[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + e[k] + 2) / 4);
            }
        }
    }
    return out;
}

namespace {

// A whole picture to its half size, for the formats that cannot go row by row.
std::optional<Image::Halved> halveWhole(std::optional<Image> image) {
    if (!image || image->empty()) return std::nullopt;
    Image::Halved half;
    // Has to come before halve, which averages these same pixels. It changes the image in place,
    // which is fine because the image was passed by value.
    half.opaque = Image::premultiply(image->rgba.data(), image->rgba.size());
    half.width = Image::halfSize(image->width, 0);
    half.height = Image::halfSize(image->height, 0);
    half.rgba = Image::halve(image->rgba.data(), image->width, image->height, 0, 0);
    return half;
}

// Keeps two source rows and the half-size output in memory. The colour conversions must stay in
// step with those in decodePng, or the same file would give different pixels at full and half
// size.
std::optional<Image::Halved> decodePngHalved(const uint8_t* data, size_t size, int maxSide) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0 || maxSide <= 0) return std::nullopt;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    ReadSource src{data, size, 0};
    // As in decodePng: what changes after setjmp lives behind a pointer that does not.
    struct Decoded {
        Image::Halved half;
        std::vector<uint8_t> rows[2];
    };
    const auto st = std::make_unique<Decoded>();
    // Any png_error from here on lands in this branch. The libpng structs are freed by hand; the
    // unique_ptr frees the rows and pixels on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &src, readFromMemory);
    const auto limit = static_cast<png_uint_32>(std::min(maxSide, Image::kMaxSide));
    // Must be set before png_read_info, which then raises an error on a larger header, ahead of
    // the allocations below.
    png_set_user_limits(png, limit, limit);
    png_read_info(png, info);
    // An interlaced picture arrives in several passes, and its rows are complete only after the
    // last one, so rows cannot be averaged as they come. This reader is released and the data is
    // decoded afresh from the start.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return halveWhole(Image::decodePng(data, size, maxSide));
    }
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    // These steps bring every colour type to 8-bit RGBA: 16-bit samples lose their low byte,
    // palettes and small greys are expanded, a tRNS chunk becomes alpha, and grey is spread over
    // three channels.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Filler supplies an opaque alpha only where neither the colour type nor a tRNS chunk provides
    // one.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Has to follow all the conversions: it applies them to info, so the row size read below is
    // that of the converted pixels.
    png_read_update_info(png, info);
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // The row buffers hold exactly w * 4 bytes, and libpng writes a full row into them, so any
    // other layout has to stop here.
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "layout");
    Image::Halved& half = st->half;
    half.width = Image::halfSize(static_cast<int>(w), 0);
    half.height = Image::halfSize(static_cast<int>(h), 0);
    half.rgba.resize(static_cast<size_t>(half.width) * half.height * 4);
    st->rows[0].resize(rowBytes);
    st->rows[1].resize(rowBytes);
    bool opaque = true;
    for (png_uint_32 y = 0; y < h; ++y) {
        std::vector<uint8_t>& row = st->rows[y & 1];
        png_read_row(png, row.data(), nullptr);
        // The call stands left of && on purpose: with the operands swapped, rows after the first
        // translucent one would no longer be premultiplied.
        opaque = Image::premultiply(row.data(), rowBytes) && opaque;
        // A block is complete at its second row, or at the last row of an odd height (which
        // then stands in for the row below it).
        if ((y & 1) == 0 && y + 1 < h) continue;
        const uint8_t* top = st->rows[0].data();
        // With h = 5, rows 1 and 3 complete output rows 0 and 1; row 4 is the last and even, so it
        // serves as both top and bottom of output row 2.
        const uint8_t* bottom = (y & 1) ? st->rows[1].data() : top;
        uint8_t* d = half.rgba.data() + static_cast<size_t>(y / 2) * half.width * 4;
        for (int x = 0; x < half.width; ++x, d += 4) {
            const size_t a = static_cast<size_t>(2 * x) * 4;
            // With an odd width the last block has no right-hand column, so its left one is
            // counted twice, the same result as the clamping in halve.
            const size_t b = static_cast<size_t>(std::min(2 * x + 1, static_cast<int>(w) - 1)) * 4;
            for (int k = 0; k < 4; ++k) {
                d[k] = static_cast<uint8_t>(
                    (top[a + k] + top[b + k] + bottom[a + k] + bottom[b + k] + 2) / 4);
            }
        }
    }
    // Reads the chunks after the pixels, so an error there still fails the whole picture.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    half.opaque = opaque;
    // The pixels belong to the heap object, not to a local, so without the move they would be
    // copied.
    return std::move(st->half);
}

}  // namespace

std::optional<Image::Halved> Image::loadHalved(const std::string& path, int maxSide) {
    auto bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (!bytes) return std::nullopt;
    if (formatOf(bytes->data(), bytes->size()) == Format::Png) {
        return decodePngHalved(bytes->data(), bytes->size(), maxSide);
    }
    return halveWhole(decode(bytes->data(), bytes->size(), maxSide));
}

std::optional<Image> Image::loadPng(const std::string& path) {
    auto bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (!bytes) return std::nullopt;
    return decodePng(bytes->data(), bytes->size());
}

// Returns straight alpha, with the pixels written by libpng directly into the image's own buffer.
std::optional<Image> Image::decodePng(const uint8_t* data, size_t size, int maxSide) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0 || maxSide <= 0) return std::nullopt;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    ReadSource src{data, size, 0};
    // libpng reports errors by longjmp: everything changed after setjmp lives on the heap,
    // behind a pointer that itself never changes.
    struct Decoded {
        Image img;
        std::vector<png_bytep> rows;
    };
    const auto st = std::make_unique<Decoded>();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &src, readFromMemory);
    const auto limit = static_cast<png_uint_32>(std::min(maxSide, kMaxSide));
    png_set_user_limits(png, limit, limit);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Needed before png_read_update_info so that png_read_image runs all the passes of an
    // interlaced picture.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "layout");
    // The size has passed the user limits by now, so this allocation is bounded by them.
    st->img = Image(static_cast<int>(w), static_cast<int>(h));
    st->rows.resize(h);
    // The row pointers aim into img.rgba, which must not be resized or moved until the read is
    // done.
    for (png_uint_32 y = 0; y < h; ++y) st->rows[y] = st->img.pixel(0, static_cast<int>(y));
    png_read_image(png, st->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(st->img);
}

std::optional<std::vector<uint8_t>> Image::encodePng() const {
    // The rows handed to libpng are pointers into rgba, so a buffer that does not match width and
    // height would be read out of bounds.
    if (empty() || rgba.size() != static_cast<size_t>(width) * height * 4) return std::nullopt;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    struct Encoded {
        std::vector<uint8_t> out;
        std::vector<png_const_bytep> rows;
    };
    const auto st = std::make_unique<Encoded>();
    st->rows.resize(static_cast<size_t>(height));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &st->out, writeToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) st->rows[static_cast<size_t>(y)] = pixel(0, y);
    // libpng's signature takes non-const rows but only reads them, so the cast does not let this
    // const method change its pixels.
    png_write_image(png, const_cast<png_bytepp>(st->rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::move(st->out);
}

// Encoding finishes before any writing starts, so a failed encode leaves an existing file at the
// path as it was.
bool Image::savePng(const std::string& path) const {
    auto bytes = encodePng();
    if (!bytes) return false;
    return FileUtils::getInstance()->writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace engine
