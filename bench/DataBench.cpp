// Data benchmarks: deciphering a model file with Cryptor, beside plain AES-256-ECB on the same
// cipher bytes. Cryptor also reads the hex digits and drops the padding, and should still reach
// at least 80 % of the plain block cipher's rate.

#include <benchmark/benchmark.h>

#include <mbedtls/aes.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/AesBlockCipher.h"
#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/ModelManager.h"
#include "engine/storage/FileUtils.h"

namespace {

// 512 KB of model-like text: 1 MB of hex cipher text.
const std::string& plainText() {
    static const std::string text = [] {
        const std::string entry =
            R"({"id":1234,"type":3,"target":[{"type":2,"value":45}],"board":[101,0,0,12,7,3]},)";
        std::string t;
        while (t.size() < 512 * 1024) t += entry;
        t.resize(512 * 1024);
        return t;
    }();
    return text;
}

const std::string& hexText() {
    static const std::string hex = Cryptor::encryptAES128(BuildSettings::kValueKey, plainText());
    return hex;
}

const std::string& cipherBytes() {
    static const std::string bytes = Cryptor::hex_to_string(hexText()).bytes;
    return bytes;
}

std::string cryptorDecrypt() {
    return Cryptor::decryptAES128(BuildSettings::kValueKey, hexText());
}

// mbed TLS alone: one key schedule and every block, as Cryptor does, without the hex digits.
void rawDecrypt(std::vector<unsigned char>& out) {
    const std::string& cipher = cipherBytes();
    const auto key = AesBlockCipher::keyBuffer(BuildSettings::kValueKey);
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.data());
    mbedtls_aes_context ctx;
    mbedtls_aes_init(&ctx);
    mbedtls_aes_setkey_dec(&ctx, key.data(), 256);
    for (size_t i = 0; i < cipher.size(); i += 16) {
        mbedtls_aes_crypt_ecb(&ctx, MBEDTLS_AES_DECRYPT, in + i, out.data() + i);
    }
    mbedtls_aes_free(&ctx);
}

// Both rates are counted in cipher bytes (512 KB a run), so they compare directly.
void BM_CryptorDecryptHex1MB(benchmark::State& state) {
    if (cryptorDecrypt() != plainText()) {
        state.SkipWithError("round trip failed");
        return;
    }
    for (auto _ : state) {
        std::string plain = cryptorDecrypt();
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * cipherBytes().size());
}
BENCHMARK(BM_CryptorDecryptHex1MB)->Unit(benchmark::kMicrosecond);

void BM_RawAes256EcbDecrypt512KB(benchmark::State& state) {
    std::vector<unsigned char> out(cipherBytes().size());
    for (auto _ : state) {
        rawDecrypt(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * cipherBytes().size());
}
BENCHMARK(BM_RawAes256EcbDecrypt512KB)->Unit(benchmark::kMicrosecond);

// The two, alternating within each iteration, so that a machine that changes speed during the
// run (shared hosts do) cannot favour either. "share_of_raw" is Cryptor's rate over raw AES's;
// the target is 0.8 or more.
void BM_CryptorShareOfRawAes(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<unsigned char> out(cipherBytes().size());
    Clock::duration cryptor{}, raw{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::string plain = cryptorDecrypt();
        benchmark::DoNotOptimize(plain.data());
        auto t1 = Clock::now();
        rawDecrypt(out);
        benchmark::DoNotOptimize(out.data());
        auto t2 = Clock::now();
        cryptor += t1 - t0;
        raw += t2 - t1;
    }
    state.counters["share_of_raw"] =
        std::chrono::duration<double>(raw) / std::chrono::duration<double>(cryptor);
}
BENCHMARK(BM_CryptorShareOfRawAes)->Unit(benchmark::kMicrosecond);

void BM_CryptorEncryptHex1MB(benchmark::State& state) {
    for (auto _ : state) {
        std::string hex = Cryptor::encryptAES128(BuildSettings::kValueKey, plainText());
        benchmark::DoNotOptimize(hex.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * plainText().size());
}
BENCHMARK(BM_CryptorEncryptHex1MB)->Unit(benchmark::kMicrosecond);

}  // namespace

// Loading and parsing all ten shipped model files, enciphered, as the loading screen does.
void BM_LoadAllModelFiles(benchmark::State& state) {
    auto* fu = engine::FileUtils::getInstance();
    fu->addSearchPath(TARNWICK_CONTENT_DIR "/encrypted/", true);
    for (auto _ : state) {
        auto store = engine::makeRef<ModelManager>();
        if (!store->init()) {
            state.SkipWithError("the shipped model files did not load; is the content built?");
            break;
        }
        benchmark::DoNotOptimize(store->getCampaignModeModel().size());
    }
}
BENCHMARK(BM_LoadAllModelFiles)->Unit(benchmark::kMillisecond);
