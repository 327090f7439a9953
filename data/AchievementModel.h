#pragma once
// AchievementModel: one achievement of "AchievementModel.json": its title, icon and text, the
// event it waits for and the reward it gives.
//
// progressAfter() is the rule that moves an achievement along when the game reports an event;
// the player's side (progress and finish state) lives in the player record, and the user
// manager stores what this rule returns.

#include <cstdint>
#include <optional>
#include <string>

#include "data/RewardModel.h"
#include "data/TargetAchievModel.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class AchievementModel : public engine::Ref {
public:
    // The event types the game reports.
    enum TargeAchievType : int32_t {
        kAchievLadder = 1,  // a new stone kind reached in the single mode (the kind)
        kAchievCombo = 2,   // a combo shown in the single mode (the chain counter)
        kAchievScore = 3,   // the single-mode score changed (not compared; the score)
        kAchievEffect = 4,  // a stone with a special effect made in the single mode (its code)
        kAchievPuzzle = 7,  // a puzzle finished (its id)
        kAchievInvite = 8,  // friends invited (1; how many)
    };
    // Finish states of the player's progress.
    enum FinishType : int32_t {
        kFinishInProgress = 0,
        kFinishCompleted = 1,
        kFinishRewardTaken = 2
    };

    struct Progress {
        int32_t status = 0;  // progress to store
        int32_t finish = kFinishInProgress;
    };

    // One entry of "AchievementModel.json"; null when `dictionary` is not a dictionary. A
    // missing or damaged "targets" or "rewards" gives a target of type 0 (never advanced) or a
    // reward of type 0 (nothing to take): the getters below are never null.
    static engine::RefPtr<AchievementModel> createFromDictionary(const engine::Value& dictionary);
    engine::Value createDictionary() const;

    AchievementModel();
    ~AchievementModel() override = default;

    virtual int32_t getID() const { return id_; }
    virtual void setID(int32_t id) { id_ = id; }
    virtual int32_t getCategory() const { return category_; }
    virtual void setCategory(int32_t category) { category_ = category; }
    virtual const std::string& getName() const { return name_; }
    virtual void setName(std::string name) { name_ = std::move(name); }
    virtual const std::string& getImage() const { return image_; }
    virtual void setImage(std::string frame) { image_ = std::move(frame); }
    virtual const std::string& getDescription() const { return description_; }
    virtual void setDescription(std::string text) { description_ = std::move(text); }
    virtual TargetAchievModel* getTargetData() const { return target_.get(); }
    // Null keeps the current target.
    virtual void setTargetData(engine::RefPtr<TargetAchievModel> target);
    virtual RewardModel* getRewardData() const { return reward_.get(); }
    // Null keeps the current reward.
    virtual void setRewardData(engine::RefPtr<RewardModel> reward);

    // What the event (type, qualifier, amount) does to this achievement for a player whose
    // stored progress and finish state are `status` and `finish` (0 and 0 without an entry).
    // Nullopt when the event does not concern it: another type, another qualifier (the score
    // type compares none), or the reward already taken. The score type sets the progress to
    // the reported score, the others add the amount; the returned status never falls below the
    // stored one, and the achievement is completed once that status reaches the goal. So a
    // completed achievement stays completed until its reward is taken, even when a later,
    // lower score is reported.
    std::optional<Progress> progressAfter(int32_t type, int32_t qualifier, int32_t amount,
                                          int32_t status, int32_t finish) const;

private:
    int32_t id_ = 0;
    int32_t category_ = 0;
    std::string name_;
    std::string image_;
    std::string description_;
    engine::RefPtr<TargetAchievModel> target_;
    engine::RefPtr<RewardModel> reward_;
};
