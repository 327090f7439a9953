/*
 * Mixes notes into a buffer, levels it, closes it into a loop, and writes or reads it as a mono
 * 16-bit WAV. The methods share `samples` and `rate`. addWrapped never grows the buffer, so it
 * must already have its full loop length. Mixing may push values past 1; normalise brings them
 * back, while save simply clamps them.
 */
#include "tools/content/Wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace content {

void Wave::addWrapped(const std::vector<float>& other, long at, float gain) {
    if (samples.empty()) return;
    const long n = static_cast<long>(samples.size());
    // The second modulo makes a negative `at` valid: with n = 100, -30 becomes 70. A sound longer
    // than the buffer goes round again and adds to itself.
    long i = ((at % n) + n) % n;
    for (float v : other) {
        samples[static_cast<size_t>(i)] += v * gain;
        if (++i == n) i = 0;
    }
}

void Wave::normalise(float peak) {
    float top = 0;
    for (float v : samples) top = std::max(top, std::fabs(v));
    if (top <= 0) return;
    // Silence has returned above, so this never divides by zero. Dividing by tanh(1.3) puts the
    // loudest sample exactly at `peak`; one half as loud lands near 0.66 of it.
    const float k = 1.0f / top;
    for (float& v : samples) {
        // tanh keeps the rare peaks round; the level below sits near `peak`.
        v = peak * std::tanh(1.3f * v * k) / std::tanh(1.3f);
    }
}

void Wave::foldIntoLoop(double loopSeconds) {
    const size_t loop = static_cast<size_t>(loopSeconds * rate);
    if (loop == 0 || loop >= samples.size()) return;
    // At rate 22050, a 2-second loop of 50000 samples gives loop 44100 and tail 5900. At i = 0 the
    // result is samples[loop], the natural successor of the loop's last sample.
    const size_t tail = std::min(samples.size() - loop, loop);
    for (size_t i = 0; i < tail; ++i) {
        // Equal-power crossfade: the tail fades out as the head fades in.
        const double t = static_cast<double>(i) / tail;
        const double in = std::sin(t * M_PI / 2), out = std::cos(t * M_PI / 2);
        samples[i] = static_cast<float>(samples[i] * in + samples[loop + i] * out);
    }
    // Cut last, because the crossfade still reads beyond `loop`.
    samples.resize(loop);
}

namespace {

void put16(std::ofstream& out, uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t get32(const char* p) {
    // Bytes go through uint8_t because char may be signed and would smear its sign over the higher
    // bits.
    return static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8 |
           static_cast<uint8_t>(p[2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}

uint16_t get16(const char* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

}  // namespace

bool Wave::save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate * 2));
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    for (float v : samples) {
        long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    return static_cast<bool>(out);
}

std::optional<Wave> Wave::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    Wave w;
    int channels = 0, bits = 0;
    size_t pos = 12;
    while (pos + 8 <= data.size()) {
        const uint32_t size = get32(data.data() + pos + 4);
        const char* body = data.data() + pos + 8;
        if (pos + 8 + size > data.size()) break;
        if (std::memcmp(data.data() + pos, "fmt ", 4) == 0 && size >= 16) {
            channels = get16(body + 2);
            w.rate = static_cast<int>(get32(body + 4));
            bits = get16(body + 14);
        } else if (std::memcmp(data.data() + pos, "data", 4) == 0) {
            // Both stay 0 until a format chunk is read, so data that comes before it is refused
            // too.
            if (channels != 1 || bits != 16) return std::nullopt;
            w.samples.resize(size / 2);
            for (size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = static_cast<int16_t>(get16(body + 2 * i)) / 32768.0f;
            return w;
        }
        // RIFF pads odd chunks to an even length: a size of 5 moves on 14 bytes.
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace content
