/*
 * Reads achievement entries, writes them back under the same keys, and works out how far an event
 * moves one. The constructor fills target and reward with default objects and the setters turn
 * null away, so createDictionary() and progressAfter() use both pointers without a test.
 * progressAfter() leaves the object unchanged: the player's stored progress comes in as arguments
 * and the new progress goes out as the result.
 */
#include "data/AchievementModel.h"

#include <algorithm>

#include "data/ModelFields.h"

using ModelFields::intField;
using ModelFields::stringField;

AchievementModel::AchievementModel()
    : target_(engine::makeRef<TargetAchievModel>()), reward_(engine::makeRef<RewardModel>()) {}

engine::RefPtr<AchievementModel> AchievementModel::createFromDictionary(
    const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto a = engine::makeRef<AchievementModel>();
    a->id_ = intField(dictionary, "id");
    a->category_ = intField(dictionary, "category");
    a->name_ = stringField(dictionary, "name");
    a->image_ = stringField(dictionary, "image");
    a->description_ = stringField(dictionary, "description");
    a->setTargetData(TargetAchievModel::createFromDictionary(dictionary["targets"]));
    a->setRewardData(RewardModel::createFromDictionary(dictionary["rewards"]));
    return a;
}

engine::Value AchievementModel::createDictionary() const {
    engine::ValueDict d;
    d.emplace("id", id_);
    d.emplace("category", category_);
    d.emplace("name", name_);
    d.emplace("image", image_);
    d.emplace("description", description_);
    d.emplace("targets", target_->createDictionary());
    d.emplace("rewards", reward_->createDictionary());
    return engine::Value(std::move(d));
}

void AchievementModel::setTargetData(engine::RefPtr<TargetAchievModel> target) {
    if (target) target_ = std::move(target);
}

void AchievementModel::setRewardData(engine::RefPtr<RewardModel> reward) {
    if (reward) reward_ = std::move(reward);
}

std::optional<AchievementModel::Progress> AchievementModel::progressAfter(
    int32_t type, int32_t qualifier, int32_t amount, int32_t status, int32_t finish) const {
    if (type != target_->getType()) return std::nullopt;
    if (type != kAchievScore && qualifier != target_->getTargetNumber()) return std::nullopt;
    if (finish == kFinishRewardTaken) return std::nullopt;

    // Summed in 64 bits: a long run of events must not wrap round to a negative progress.
    const int64_t reached = type == kAchievScore ? int64_t{amount} : int64_t{status} + amount;
    // The inner max keeps the stored progress against a lower score or a negative amount: stored
    // 500, reported 300 gives 500. The clamp makes the cast below lossless: 2147483647 stored plus
    // 5 stays 2147483647.
    const int64_t kept =
        std::clamp<int64_t>(std::max<int64_t>(reached, status), INT32_MIN, INT32_MAX);
    Progress p;
    p.status = static_cast<int32_t>(kept);
    // A completed state is carried over without looking at the goal. Otherwise reaching the goal
    // is enough: goal 10, stored 7, amount 3 gives 10 and completes. A goal of 0 is met by the
    // first matching event that leaves progress at 0 or more.
    p.finish = (finish == kFinishCompleted || kept >= target_->getTargetValue())
                   ? kFinishCompleted
                   : kFinishInProgress;
    return p;
}
