/*
 * Keeps a number as cipher text in a small dictionary. With an offset of 100, sealing 5 enciphers
 * "105", and opening gives 105 - 100 = 5, so both sides need the same offset and key.
 */
#include "data/SealedNumber.h"

#include <string>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/GameUtils.h"

namespace {
constexpr char kSealKey[] = "tm";
}  // namespace

SealedNumber::SealedNumber(MaskingOffset offset, int32_t value)
    : offset_(offset), sealed_(seal(value, offset)) {}

engine::Value SealedNumber::seal(int32_t value, const MaskingOffset& offset) {
    engine::ValueDict dict;
    dict.emplace(kSealKey, Cryptor::encryptAES128(BuildSettings::kValueKey,
                                                  std::to_string(offset.mask(value))));
    return engine::Value(std::move(dict));
}

int32_t SealedNumber::open(const engine::Value& sealed, const MaskingOffset& offset) {
    const engine::Value& text = sealed[kSealKey];
    if (!text.isString()) return 0;
    auto stored =
        GameUtils::leadingInt(Cryptor::decryptAES128(BuildSettings::kValueKey, text.asString()));
    // Tests for a parsed number, not for a non-zero one: a stored 0 is valid and, with offset 100,
    // means -100.
    return stored ? offset.unmask(*stored) : 0;
}
