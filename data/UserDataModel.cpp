/*
 * Keeps the player record in memory and converts it to and from one dictionary. Reading starts
 * from a freshly constructed record, so what the input lacks keeps a usable default, and the
 * chosen items and map locations pass through the same operations that play uses. Puzzles,
 * campaign levels, items and achievements are maps by id: the lookups create nothing, while
 * unlocking, finishing, buying and updating create the entry they need. Using up an item also
 * takes it off the chosen list.
 */
#include "data/UserDataModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/GameUtils.h"
#include "data/RecordFields.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

constexpr int32_t kOffsetDivisor = 2434;

// Searches with find, because operator[] would insert an empty entry. The pointer is borrowed from
// the map and does not keep the entry alive by itself.
template <class Map>
auto* findEntry(const Map& map, int32_t id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
}

// The play time belongs to the best score and is not the shortest time. With 500 points in 40
// stored, a finish with 300 in 20 changes neither number, one with 700 in 60 replaces both, and an
// equal score keeps the old time.
void finishLevel(std::map<int32_t, engine::RefPtr<PuzzleModeData>>& levels, int32_t id,
                 int32_t score, int32_t playTime) {
    // A new id gets a null pointer here, which must be filled before returning: createDictionary
    // dereferences the entries without a check.
    auto& entry = levels[id];
    if (!entry) {
        entry = engine::makeRef<PuzzleModeData>(id);
        entry->setScore(score);
        entry->setPlayTime(playTime);
    } else if (score > entry->getScore()) {
        entry->setScore(score);
        entry->setPlayTime(playTime);
    }
    // Outside the branches, so a lower score also marks the level as finished.
    entry->setFinish(1);
}

void unlockLevel(std::map<int32_t, engine::RefPtr<PuzzleModeData>>& levels, int32_t id) {
    auto& entry = levels[id];
    if (!entry) entry = engine::makeRef<PuzzleModeData>(id);
}

// Accepts both shapes that createDictionary writes: dictionaries for items and puzzles, arrays for
// campaign levels and achievements. An entry its type refuses is skipped, and of two entries with
// the same id the one visited last stays.
template <class Data>
void readEntries(const Value& container, std::map<int32_t, engine::RefPtr<Data>>& into) {
    RecordFields::forEachEntry(container, [&](const Value& entry) {
        if (auto data = Data::createFromDictionary(entry)) into[data->getID()] = data;
    });
}

// Skips elements that are not scalars and reads on. Duplicates are kept, so the caller has to
// filter them.
void readIds(const Value& array, std::vector<int32_t>& into) {
    for (const auto& v : array.asArray()) {
        if (RecordFields::isScalar(v)) into.push_back(v.asInt());
    }
}

Value idArray(const std::vector<int32_t>& ids) {
    ValueArray out;
    out.reserve(ids.size());
    for (int32_t id : ids) out.emplace_back(id);
    return Value(std::move(out));
}

}  // namespace

// Decodes on each call and leaves name_ encoded, since createDictionary must write the encoded
// form.
std::string UserDataModel::getDisplayName() const {
    return GameUtils::urldecode(name_);
}

// The offset must exist before the three numbers that are built from it. The order of the members
// in the class decides this, not the order of this list, so offset_ must stay declared above them.
// The mode records are made here so that their getters have something to return from the start.
UserDataModel::UserDataModel()
    : offset_(MaskingOffset::fromClock(kOffsetDivisor)),
      life_(offset_),
      gem_(offset_),
      openGame_(offset_),
      singleMode_(engine::makeRef<SingleModeData>()),
      timeAttackMode_(engine::makeRef<TimeAttackModeData>()),
      endlessMode_(engine::makeRef<EndlessModeData>()) {}

// A refused value leaves the previous version in place, which is 1.0 in a new record.
void UserDataModel::setDataVersion(float version) {
    if (std::isfinite(version)) dataVersion_ = version;
}

engine::RefPtr<UserDataModel> UserDataModel::createFromDictionary(const Value& dictionary) {
    using RecordFields::intOr;
    using RecordFields::stringOr;
    if (!dictionary.isDictionary()) return nullptr;
    auto record = engine::makeRef<UserDataModel>();
    UserDataModel& r = *record;

    r.setID(stringOr(dictionary, "id"));
    r.setName(stringOr(dictionary, "name"));
    r.setAvatar(stringOr(dictionary, "avatar"));
    r.setEmail(stringOr(dictionary, "email"));
    r.setToken(stringOr(dictionary, "token"));
    r.setPushID(stringOr(dictionary, "push_id"));
    // The template writes 1, which arrives as an integer; any number will do.
    if (dictionary["dataversion"].isNumber()) {
        r.setDataVersion(dictionary["dataversion"].asFloat());
    }
    // A stored record is held to what the game's own changes keep: no count below zero (lives
    // above five are bought, not recovered, and stay), the selection as choosing builds it.
    r.setLife(std::max<int32_t>(0, intOr(dictionary, "life", 0)));
    r.setGem(std::max<int32_t>(0, intOr(dictionary, "gem", 0)));
    r.setLifeTime(intOr(dictionary, "life_time", 0));
    r.setOpenGame(intOr(dictionary, "opengame", 0));
    r.setBlockUser(intOr(dictionary, "block_user", 0));
    // These three options fall back to 1, the same as the member defaults, so a record without the
    // keys leaves them on; the flags below fall back to 0.
    r.setPreview(intOr(dictionary, "preview", 1));
    r.setPushNotification(intOr(dictionary, "pushnotification", 1));
    r.setGetPush(intOr(dictionary, "get_push", 1));
    r.setTutorial(intOr(dictionary, "tutorial", 0));
    r.setTimeAttackInfo(intOr(dictionary, "time_attack_info", 0));
    r.setPuzzlesInfo(intOr(dictionary, "puzzles_info", 0));
    r.setEndlessInfo(intOr(dictionary, "endless_info", 0));
    r.setCampaignInfo(intOr(dictionary, "campaign_info", 0));

    for (const auto& v : dictionary["item_list"].asArray()) {
        // Counts the accepted items, not the elements read, so refused ones use up no place: [3,
        // 3, 12, 5] gives 3 and 5, because the second 3 is a duplicate and 12 is above kItemKinds.
        if (r.itemList_.size() == kMaxChosenItems) break;
        if (RecordFields::isScalar(v)) r.addItemToList(v.asInt());
    }
    // The constructor's object is replaced only when reading gave one, which keeps the mode
    // pointers from becoming null.
    if (auto single = SingleModeData::createFromDictionary(dictionary["single_mode"])) {
        r.singleMode_ = single;
    }
    if (auto timed = TimeAttackModeData::createFromDictionary(dictionary["timeattack_mode"])) {
        r.timeAttackMode_ = timed;
    }
    if (auto endless = EndlessModeData::createFromDictionary(dictionary["endless_mode"])) {
        r.endlessMode_ = endless;
    }
    readEntries(dictionary["achievements"], r.achievements_);
    readEntries(dictionary["puzzle_mode"], r.puzzles_);
    readEntries(dictionary["items"], r.items_);
    // readEntries files the stocks as they come, so the lower limit is applied afterwards: a stock
    // of -3 becomes 0 and its entry stays.
    for (auto& [id, item] : r.items_) {
        if (item->getValue() < 0) item->setValue(0);
    }
    const Value& campaign = dictionary["campaign_mode"];
    std::vector<int32_t> locations;
    readIds(campaign["unlock"], locations);
    // Adding the locations one by one drops repeats and keeps the order: [1, 2, 1] gives 1, 2.
    for (int32_t location : locations) r.userDataUnlockCampaignLocation(location);
    readEntries(campaign["map"], r.campaignLevels_);
    return record;
}

// Life, gems and game starts are written through their getters, because the masking offset is not
// written and the masked form would mean nothing to another record. The string keys of items and
// puzzles repeat the ids, but reading goes by the id inside each entry.
Value UserDataModel::createDictionary() const {
    ValueDict items;
    for (const auto& [id, item] : items_)
        items.emplace(std::to_string(id), item->createDictionary());
    ValueDict puzzles;
    for (const auto& [id, puzzle] : puzzles_) {
        puzzles.emplace(std::to_string(id), puzzle->createDictionary());
    }
    ValueArray levels;
    for (const auto& [id, level] : campaignLevels_) levels.push_back(level->createDictionary());
    ValueArray achievements;
    for (const auto& [id, achievement] : achievements_) {
        achievements.push_back(achievement->createDictionary());
    }

    return Value(ValueDict{
        {"id", Value(id_)},
        {"name", Value(name_)},
        {"avatar", Value(avatar_)},
        {"email", Value(email_)},
        {"token", Value(token_)},
        {"push_id", Value(pushId_)},
        {"dataversion", Value(dataVersion_)},
        {"life", Value(getLife())},
        {"gem", Value(getGem())},
        {"life_time", Value(lifeTime_)},
        {"opengame", Value(getOpenGame())},
        {"block_user", Value(blockUser_)},
        {"preview", Value(preview_)},
        {"pushnotification", Value(pushNotification_)},
        {"get_push", Value(getPush_)},
        {"tutorial", Value(tutorial_)},
        {"time_attack_info", Value(timeAttackInfo_)},
        {"puzzles_info", Value(puzzlesInfo_)},
        {"endless_info", Value(endlessInfo_)},
        {"campaign_info", Value(campaignInfo_)},
        {"single_mode", singleMode_->createDictionary()},
        {"timeattack_mode", timeAttackMode_->createDictionary()},
        {"endless_mode", endlessMode_->createDictionary()},
        {"item_list", idArray(itemList_)},
        {"items", Value(std::move(items))},
        {"puzzle_mode", Value(std::move(puzzles))},
        {"campaign_mode", Value(ValueDict{
                              {"map", Value(std::move(levels))},
                              {"unlock", idArray(unlockedLocations_)},
                          })},
        {"achievements", Value(std::move(achievements))},
    });
}

PuzzleModeData* UserDataModel::getPuzzleModeByID(int32_t id) const {
    return findEntry(puzzles_, id);
}

PuzzleModeData* UserDataModel::getCampaignModeByID(int32_t id) const {
    return findEntry(campaignLevels_, id);
}

void UserDataModel::userDataUnlockPuzzleMode(int32_t id) {
    unlockLevel(puzzles_, id);
}

void UserDataModel::userDataFinishPuzzleMode(int32_t id, int32_t score, int32_t playTime) {
    finishLevel(puzzles_, id, score, playTime);
}

void UserDataModel::userDataUnlockCampaignMode(int32_t id) {
    unlockLevel(campaignLevels_, id);
}

void UserDataModel::userDataFinishCampaignMode(int32_t id, int32_t score, int32_t playTime) {
    finishLevel(campaignLevels_, id, score, playTime);
}

int32_t UserDataModel::userDataGetMaxLevelInCampaignMode() const {
    if (campaignLevels_.empty()) return 1;
    // The map is sorted by id, so its last key is the highest. Entries count whether finished or
    // not, and gaps do not matter: levels 1, 2 and 7 give 7. The lower bound covers ids below 1.
    return std::max(1, campaignLevels_.rbegin()->first);
}

void UserDataModel::userDataUnlockCampaignLocation(int32_t location) {
    if (!userDataIsUnlockLocation(location)) unlockedLocations_.push_back(location);
}

bool UserDataModel::userDataIsUnlockLocation(int32_t location) const {
    return std::find(unlockedLocations_.begin(), unlockedLocations_.end(), location) !=
           unlockedLocations_.end();
}

ItemModeData* UserDataModel::getItemModelData(int32_t id) const {
    return findEntry(items_, id);
}

bool UserDataModel::userDataBuyItem(int32_t id, int32_t n) {
    // Tested before the map is touched, so a refused purchase leaves no null entry behind.
    if (n <= 0) return false;
    auto& item = items_[id];
    if (!item) {
        item = engine::makeRef<ItemModeData>(id, n);
        return true;
    }
    // Added in 64 bits, since the sum can pass the 32-bit range: 2147483646 plus 5 is stored as
    // 2147483647.
    const int64_t sum = int64_t{item->getValue()} + n;
    item->setValue(
        static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max())));
    return true;
}

// True does not mean that all of `n` was taken: with 3 held, using 5 takes the 3 and succeeds. The
// entry stays with a stock of 0, so a later lookup still finds it.
bool UserDataModel::userDataUseItem(int32_t id, int32_t n) {
    ItemModeData* item = getItemModelData(id);
    if (!item || n <= 0 || item->getValue() <= 0) return false;
    const int32_t left = item->getValue() > n ? item->getValue() - n : 0;
    item->setValue(left);
    if (left == 0) removeItemFromList(id);
    return true;
}

bool UserDataModel::isHaveItem(int32_t id) const {
    return std::find(itemList_.begin(), itemList_.end(), id) != itemList_.end();
}

// The stock is not looked at here, so an item can be chosen without being held.
bool UserDataModel::addItemToList(int32_t id) {
    if (id < 1 || id > kItemKinds) return false;
    if (isHaveItem(id) || itemList_.size() >= kMaxChosenItems) return false;
    itemList_.push_back(id);
    return true;
}

bool UserDataModel::removeItemFromList(int32_t id) {
    auto it = std::find(itemList_.begin(), itemList_.end(), id);
    if (it == itemList_.end()) return false;
    itemList_.erase(it);
    return true;
}

AchievementModelData* UserDataModel::getAchievementDataByID(int32_t id) const {
    return findEntry(achievements_, id);
}

// The finish state is set on each call, whatever the status is.
void UserDataModel::userDataUpdateAchievent(int32_t id, int32_t status, FinishType finish) {
    auto& entry = achievements_[id];
    if (!entry) entry = engine::makeRef<AchievementModelData>(id);
    entry->setStatus(status);
    entry->setFinish(finish);
}
