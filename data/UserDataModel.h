#pragma once
// UserDataModel: the player record. Account identity, options, lives and gems, support item
// stocks and the chosen items, the best scores of the modes, every puzzle and campaign level
// played, the unlocked map locations and the progress of every achievement.
//
// The same dictionary form is saved on the device, sent to the web service and used for the
// new-player template. Lives and gems are sealed and the count of game starts is offset-only,
// all under this record's own masking offset. Entries of the keyed containers are filed under
// their own "id", whatever key they stood under. UserManager owns the one live record and wraps
// these operations with notifications and saving; nothing here posts or saves.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/AchievementModelData.h"
#include "data/EndlessModeData.h"
#include "data/FinishType.h"
#include "data/ItemModeData.h"
#include "data/OffsetNumber.h"
#include "data/PuzzleModeData.h"
#include "data/SealedNumber.h"
#include "data/SingleModeData.h"
#include "data/TimeAttackModeData.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class UserDataModel : public engine::Ref {
public:
    // At most this many support items are chosen for a round.
    static constexpr size_t kMaxChosenItems = 4;
    // The support items are numbered 1 to kItemKinds.
    static constexpr int32_t kItemKinds = 10;

    // An empty record: no account, version 1.0, the three "on" options set, empty containers
    // and fresh mode records.
    UserDataModel();
    ~UserDataModel() override = default;

    virtual const std::string& getID() const { return id_; }
    virtual void setID(const std::string& id) { id_ = id; }
    // As stored and sent to the web service: percent-encoded (the social login encodes it).
    virtual const std::string& getName() const { return name_; }
    // The name as a player reads it.
    std::string getDisplayName() const;
    virtual void setName(const std::string& name) { name_ = name; }
    virtual const std::string& getAvatar() const { return avatar_; }
    virtual void setAvatar(const std::string& avatar) { avatar_ = avatar; }
    virtual const std::string& getEmail() const { return email_; }
    virtual void setEmail(const std::string& email) { email_ = email; }
    virtual const std::string& getToken() const { return token_; }
    virtual void setToken(const std::string& token) { token_ = token; }
    virtual const std::string& getPushID() const { return pushId_; }
    virtual void setPushID(const std::string& pushId) { pushId_ = pushId; }

    // Null when `dictionary` is not a dictionary. A missing mode object (single, time attack,
    // endless) gets a fresh one, so a record from an older save or a server copy without it
    // keeps everything else and can still be written back. The record is held to the limits
    // its operations keep: lives, gems and item stocks below 0 read as 0, and the chosen items
    // are the first of the list that addItemToList takes (distinct items, at most four).
    static engine::RefPtr<UserDataModel> createFromDictionary(const engine::Value& dictionary);
    // Every key of the record, protected numbers as their plain values.
    engine::Value createDictionary() const;

    // --- version, lives, gems
    float getDataVersion() const { return dataVersion_; }
    // NaN and infinities are refused: JSON could not carry them and the version would be lost.
    void setDataVersion(float version);
    int32_t getLife() const { return life_.get(); }
    // Stores exactly `n`; the rules (at most five from recovery) are UserManager's.
    void setLife(int32_t n) { life_.set(n); }
    int32_t getGem() const { return gem_.get(); }
    void setGem(int32_t n) { gem_.set(n); }
    // Unix seconds from which life recovery counts.
    int32_t getLifeTime() const { return lifeTime_; }
    void setLifeTime(int32_t unixSeconds) { lifeTime_ = unixSeconds; }
    // Number of game starts.
    int32_t getOpenGame() const { return openGame_.get(); }
    void setOpenGame(int32_t n) { openGame_.set(n); }
    int32_t getBlockUser() const { return blockUser_; }
    void setBlockUser(int32_t blocked) { blockUser_ = blocked; }

    // --- options and tutorial flags, 0/1 as stored ("preview" is "Show stones preview")
    int32_t getPreview() const { return preview_; }
    void setPreview(int32_t on) { preview_ = on; }
    int32_t getPushNotification() const { return pushNotification_; }
    void setPushNotification(int32_t on) { pushNotification_ = on; }
    int32_t getGetPush() const { return getPush_; }
    void setGetPush(int32_t on) { getPush_ = on; }
    int32_t getTutorial() const { return tutorial_; }
    void setTutorial(int32_t done) { tutorial_ = done; }
    int32_t getTimeAttackInfo() const { return timeAttackInfo_; }
    void setTimeAttackInfo(int32_t shown) { timeAttackInfo_ = shown; }
    int32_t getPuzzlesInfo() const { return puzzlesInfo_; }
    void setPuzzlesInfo(int32_t shown) { puzzlesInfo_ = shown; }
    int32_t getEndlessInfo() const { return endlessInfo_; }
    void setEndlessInfo(int32_t shown) { endlessInfo_ = shown; }
    int32_t getCampaignInfo() const { return campaignInfo_; }
    void setCampaignInfo(int32_t shown) { campaignInfo_ = shown; }

    // --- the three modes with a best score; never null, owned by the record
    SingleModeData* getSingleModeData() const { return singleMode_.get(); }
    TimeAttackModeData* getTimeAttackModeData() const { return timeAttackMode_.get(); }
    EndlessModeData* getEndlessModeData() const { return endlessMode_.get(); }

    // --- puzzles and campaign levels; lookups give null when the record has no entry
    PuzzleModeData* getPuzzleModeByID(int32_t id) const;
    PuzzleModeData* getCampaignModeByID(int32_t id) const;
    // A fresh entry (score, play time and finish 0) unless the puzzle already has one: unlocking
    // twice must not wipe a result.
    void userDataUnlockPuzzleMode(int32_t id);
    // Sets the finish flag; the score and play time change only for a higher score. Creates the
    // entry when missing.
    void userDataFinishPuzzleMode(int32_t id, int32_t score, int32_t playTime);
    // A fresh entry unless the level already has one.
    void userDataUnlockCampaignMode(int32_t id);
    void userDataFinishCampaignMode(int32_t id, int32_t score, int32_t playTime);
    // The highest level id with an entry; 1 when there is none at 1 or above.
    int32_t userDataGetMaxLevelInCampaignMode() const;
    // Map locations (MapModel ids), in the order unlocked, each once.
    void userDataUnlockCampaignLocation(int32_t location);
    bool userDataIsUnlockLocation(int32_t location) const;
    const std::vector<int32_t>& getUnlockedLocations() const { return unlockedLocations_; }

    // --- support items
    // Null when the player never held the item.
    ItemModeData* getItemModelData(int32_t id) const;
    // Adds `n` (> 0) to the stock, creating the entry; the stock saturates at INT32_MAX. False
    // when nothing was added.
    bool userDataBuyItem(int32_t id, int32_t n);
    // Takes `n` (> 0), at most what is held; when the stock reaches 0 the item leaves the
    // chosen list (its first occurrence). False when there was nothing to take.
    bool userDataUseItem(int32_t id, int32_t n);

    // The chosen items, by id, in the order chosen.
    const std::vector<int32_t>& getItemList() const { return itemList_; }
    // Whether `id` is chosen.
    bool isHaveItem(int32_t id) const;
    // Appends `id` unless it is no item (1 to kItemKinds), is chosen already or kMaxChosenItems
    // are; false then.
    bool addItemToList(int32_t id);
    // Removes the first occurrence; false when it was not chosen.
    bool removeItemFromList(int32_t id);

    // --- achievements
    // Null when the achievement was never touched.
    AchievementModelData* getAchievementDataByID(int32_t id) const;
    // Raises the progress to `status` when higher and sets the finish state; creates the entry
    // when missing.
    void userDataUpdateAchievent(int32_t id, int32_t status, FinishType finish);

private:
    std::string id_;
    std::string name_;
    std::string avatar_;
    std::string email_;
    std::string token_;
    std::string pushId_;
    float dataVersion_ = 1.0f;

    MaskingOffset offset_;
    SealedNumber life_;
    SealedNumber gem_;
    int32_t lifeTime_ = 0;
    OffsetNumber openGame_;
    int32_t blockUser_ = 0;

    int32_t preview_ = 1;
    int32_t pushNotification_ = 1;
    int32_t getPush_ = 1;
    int32_t tutorial_ = 0;
    int32_t timeAttackInfo_ = 0;
    int32_t puzzlesInfo_ = 0;
    int32_t endlessInfo_ = 0;
    int32_t campaignInfo_ = 0;

    engine::RefPtr<SingleModeData> singleMode_;
    engine::RefPtr<TimeAttackModeData> timeAttackMode_;
    engine::RefPtr<EndlessModeData> endlessMode_;

    std::vector<int32_t> itemList_;
    std::map<int32_t, engine::RefPtr<ItemModeData>> items_;
    std::map<int32_t, engine::RefPtr<PuzzleModeData>> puzzles_;
    std::map<int32_t, engine::RefPtr<PuzzleModeData>> campaignLevels_;
    std::vector<int32_t> unlockedLocations_;
    std::map<int32_t, engine::RefPtr<AchievementModelData>> achievements_;
};
