// The JPEG half of Image, on libjpeg (the libjpeg-turbo build, for its RGBA pixel formats).
//
// libjpeg reports fatal errors through a call-back that must not return, so it longjmps back
// into the function that started the work; as in the PNG half, everything that changes after
// setjmp lives on the heap behind a pointer that itself never changes.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

// jpeglib.h needs FILE and size_t declared before it, and jerror.h needs jpeglib.h.
#include <jpeglib.h>

#include <jerror.h>

#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// A progressive picture comes in scans; real ones have about ten. Thousands of tiny scans make
// a small file cost seconds of work, so a picture with more than this is refused.
constexpr int kMaxScans = 100;

struct ErrorTrap {
    jpeg_error_mgr manager;  // first, so that the library's pointer is also ours
    std::jmp_buf jump;
    bool damaged = false;
};

[[noreturn]] void leaveOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Warnings are not printed. The ones that say pixels are missing or garbled make the picture
// count as damaged: libjpeg would hand back grey or smeared rows and call it a success.
void noteWarning(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
            trap->damaged = true;
            break;
        default:
            break;
    }
}

void limitScans(j_common_ptr info) {
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
        leaveOnError(info);
    }
}

}  // namespace

std::optional<Image> Image::decodeJpeg(const uint8_t* data, size_t size, int maxSide) {
    if (!data || size < 3 || formatOf(data, size) != Format::Jpeg || maxSide <= 0) {
        return std::nullopt;
    }
    const int limit = std::min(maxSide, kMaxSide);
    struct Decoding {
        jpeg_decompress_struct info{};
        ErrorTrap trap{};
        jpeg_progress_mgr progress{};
        Image img;
    };
    const auto st = std::make_unique<Decoding>();
    st->info.err = jpeg_std_error(&st->trap.manager);
    st->trap.manager.error_exit = leaveOnError;
    st->trap.manager.emit_message = noteWarning;
    if (setjmp(st->trap.jump)) {
        jpeg_destroy_decompress(&st->info);
        return std::nullopt;
    }
    jpeg_create_decompress(&st->info);
    st->progress.progress_monitor = limitScans;
    st->info.progress = &st->progress;
    jpeg_mem_src(&st->info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&st->info, TRUE);
    // The declared size, checked before anything of that size is allocated.
    if (st->info.image_width == 0 || st->info.image_height == 0 ||
        st->info.image_width > static_cast<JDIMENSION>(limit) ||
        st->info.image_height > static_cast<JDIMENSION>(limit)) {
        leaveOnError(reinterpret_cast<j_common_ptr>(&st->info));
    }
    // libjpeg has no CMYK-to-RGB conversion; such avatars are too rare to carry our own.
    if (st->info.jpeg_color_space == JCS_CMYK || st->info.jpeg_color_space == JCS_YCCK) {
        leaveOnError(reinterpret_cast<j_common_ptr>(&st->info));
    }
    st->info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&st->info);
    if (st->info.output_components != 4 || st->info.output_width != st->info.image_width ||
        st->info.output_height != st->info.image_height) {
        leaveOnError(reinterpret_cast<j_common_ptr>(&st->info));
    }
    st->img =
        Image(static_cast<int>(st->info.output_width), static_cast<int>(st->info.output_height));
    while (st->info.output_scanline < st->info.output_height) {
        JSAMPROW row = st->img.pixel(0, static_cast<int>(st->info.output_scanline));
        if (jpeg_read_scanlines(&st->info, &row, 1) != 1) {
            leaveOnError(reinterpret_cast<j_common_ptr>(&st->info));
        }
    }
    jpeg_finish_decompress(&st->info);
    jpeg_destroy_decompress(&st->info);
    if (st->trap.damaged) return std::nullopt;
    return std::move(st->img);
}

std::optional<std::vector<uint8_t>> Image::encodeJpeg(int quality) const {
    if (empty() || rgba.size() != static_cast<size_t>(width) * height * 4) return std::nullopt;
    struct Encoding {
        jpeg_compress_struct info{};
        ErrorTrap trap{};
        unsigned char* out = nullptr;  // malloc'd by libjpeg
        unsigned long outSize = 0;
    };
    const auto st = std::make_unique<Encoding>();
    st->info.err = jpeg_std_error(&st->trap.manager);
    st->trap.manager.error_exit = leaveOnError;
    st->trap.manager.emit_message = noteWarning;
    if (setjmp(st->trap.jump)) {
        jpeg_destroy_compress(&st->info);
        std::free(st->out);
        return std::nullopt;
    }
    jpeg_create_compress(&st->info);
    jpeg_mem_dest(&st->info, &st->out, &st->outSize);
    st->info.image_width = static_cast<JDIMENSION>(width);
    st->info.image_height = static_cast<JDIMENSION>(height);
    st->info.input_components = 4;
    st->info.in_color_space = JCS_EXT_RGBA;  // the fourth byte is skipped
    jpeg_set_defaults(&st->info);
    jpeg_set_quality(&st->info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&st->info, TRUE);
    while (st->info.next_scanline < st->info.image_height) {
        // libjpeg's row type is not const, but the compressor only reads it.
        JSAMPROW row = const_cast<JSAMPROW>(pixel(0, static_cast<int>(st->info.next_scanline)));
        jpeg_write_scanlines(&st->info, &row, 1);
    }
    jpeg_finish_compress(&st->info);
    std::vector<uint8_t> bytes(st->out, st->out + st->outSize);
    jpeg_destroy_compress(&st->info);
    std::free(st->out);
    return bytes;
}

bool Image::saveJpeg(const std::string& path, int quality) const {
    auto bytes = encodeJpeg(quality);
    if (!bytes) return false;
    return FileUtils::getInstance()->writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace engine
