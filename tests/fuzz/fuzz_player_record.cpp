// The player record from its saved form (the deciphered text of the local save). Whatever is
// accepted is held to the record's limits, and saving it is a fixed point: the saved text
// loads back to a record that saves to the same text, and survives the save's cipher.

#include <algorithm>
#include <set>

#include <rapidjson/document.h>

#include "data/Cryptor.h"
#include "data/JSONLoad.h"
#include "data/JSONUtils.h"
#include "data/UserDataModel.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The local-save key's form: eight characters of prefix and four of the device id.
constexpr char kSaveKey[] = "q7Lm2xVa3598";

engine::RefPtr<UserDataModel> loaded(std::string_view text) {
    rapidjson::Document document;
    if (!JSONLoad::parse(text, document)) return nullptr;
    return UserDataModel::createFromDictionary(JSONLoad::toDictionary(document));
}

std::string saved(const UserDataModel& record) {
    return JSONUtils::JSONStringFromParamsDictionary(record.createDictionary().asDictionary());
}

void checkLimits(const UserDataModel& record, const std::string& text) {
    fuzz::check(record.getLife() >= 0, "negative lives kept", text);
    fuzz::check(record.getGem() >= 0, "negative gems kept", text);
    const auto& chosen = record.getItemList();
    fuzz::check(chosen.size() <= UserDataModel::kMaxChosenItems, "too many chosen items", text);
    fuzz::check(std::set<int32_t>(chosen.begin(), chosen.end()).size() == chosen.size(),
                "an item chosen twice", text);
    for (int32_t id : chosen) {
        fuzz::check(id >= 1 && id <= UserDataModel::kItemKinds, "a chosen item that is none", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto record = loaded(fuzz::text(data, size));
    if (!record) return 0;
    const std::string first = saved(*record);
    checkLimits(*record, first);

    auto again = loaded(first);
    fuzz::check(again != nullptr, "the saved record does not load", first);
    checkLimits(*again, first);
    fuzz::check(saved(*again) == first, "a loaded save saves differently", first);

    const std::string sealed = Cryptor::encryptAES128(kSaveKey, first);
    fuzz::check(Cryptor::decryptAES128(kSaveKey, sealed) == first, "the save's cipher lost text",
                first);
    return 0;
}
