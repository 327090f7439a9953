// The targets of a campaign level or a puzzle on the play screen: a panel per target along the
// top with its icon and what is left, the finish mark on each target met, and the record of a
// won level. Counting and the verdict are the round's (board::LevelTargets); this is their view.

#include <algorithm>
#include <cstdio>

#include "board/GameLayer.h"
#include "data/MapModel.h"
#include "data/ModelManager.h"
#include "data/PuzzlesModel.h"
#include "data/TargetModel.h"
#include "engine/actions/Actions.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {

std::string numbered(const char* pattern, int n) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

// The holder's icon of one target type; null for a type without one.
RefPtr<Node> targetIcon(int type, int n, Size holder) {
    auto withPicture = [&](RefPtr<Sprite> base, const std::string& small) -> RefPtr<Node> {
        if (!base) return nullptr;
        if (auto sprite = pictures::sprite(small)) {
            sprite->setPosition(base->getContentSize().width / 2, 0.62f * holder.height);
            base->addChild(sprite, 1);
        }
        return base;
    };
    switch (type) {
        case kTargetScore:
            return pictures::sprite("sp_score_puzzle.png");
        case kTargetCombo:
            return withPicture(pictures::sprite("sp_combo.png"), numbered("lb_combo%d.png", n));
        case kTargetUseKind:
            return withPicture(pictures::sprite("sp_use.png"), numbered("item%d.png", n));
        case kTargetCreateKind:
        case kTargetReachKind: {
            auto stone = pictures::sprite(numbered("item%d.png", n));
            if (stone) stone->setScale(0.8f);
            return stone;
        }
        case kTargetKindLeft: {
            auto stone = pictures::sprite(numbered("item%d.png", n));
            if (!stone) return nullptr;
            stone->setScale(0.8f);
            if (auto broken = pictures::sprite("sp_broken.png")) {
                const Size s = stone->getContentSize();
                broken->setScale(s.height / std::max(1.0f, broken->getContentSize().height));
                broken->setPosition(s.width / 2, s.height / 2);
                stone->addChild(broken, 1);
            }
            return stone;
        }
        case kTargetStonesLeft:
            return pictures::sprite("sp_broken_stone.png");
        case kTargetTurns:
            return pictures::sprite("sp_turn.png");
        case kTargetTime:
            return pictures::sprite("sp_watch.png");
        default:
            return nullptr;
    }
}

}  // namespace

void GameLayer::buildTargetPanels() {
    if (!puzzleModel) return;
    const float h = visibleSize_.y;
    float x = 0;
    for (const auto& target : puzzleModel->getTargetArray()) {
        if (!target) continue;
        const int type = target->getType();
        const int n = target->getTargetNumber();
        const int v = target->getTargetValue();
        // The highest kind shapes the round (its ladder and combinations) and shows no panel.
        if (type == kTargetTopKind) continue;
        if (type == kTargetTime) timeValue = v;
        if (targetPanels.count(type)) continue;  // only the first target of a type counts
        auto panel =
            pictures::sprite(type == kTargetScore ? "sp_board_top.png" : "sp_board_top_short.png");
        if (!panel) continue;
        panel->setAnchorPoint(Vec2(0, 1));
        panel->setPosition(Vec2(x + 110, h - 40) + visibleOrigin_);
        addChild(panel, 5, numbered("target_%d", type));
        targetPanels[type] = panel.get();
        const Size ps = panel->getContentSize();

        float labelLeft = 0;
        if (auto holder = pictures::sprite("sp_timer.png")) {
            // The holder sits over the panel's left end, sticking out to the left.
            holder->setAnchorPoint(Vec2(1, 0.5f));
            const Size hs = holder->getContentSize();
            holder->setPosition(hs.width - 45, ps.height / 2);
            panel->addChild(holder, 1);
            if (auto icon = targetIcon(type, n, hs)) {
                icon->setPosition(hs.width / 2, hs.height / 2);
                holder->addChild(icon, 1);
            }
            labelLeft = hs.width - 45;
        }
        // The count keeps clear of where the finish mark will come, at the panel's right end.
        float labelRight = ps.width;
        if (auto mark = pictures::sprite("sp_finish.png")) {
            labelRight -= 0.8f * mark->getContentSize().width * 0.75f;
        }
        const std::string text = type == kTargetKindLeft ? "All" : numbered("%d", v);
        if (auto label = Label::createWithTTF(text, "Charcuterie_Flared.ttf", 54)) {
            label->setTag(type);
            label->setPosition((labelLeft + labelRight) / 2, ps.height / 2);
            panel->addChild(label, 2);
            targetLabels.push_back(label.get());
        }
        x += ps.width + 50;
    }
}

void GameLayer::updateStatusTarget(int type, int count) {
    for (Label* label : targetLabels) {
        if (label->getTag() == type) label->setString(numbered("%d", count));
    }
}

void GameLayer::checkShowFinish(int type) {
    Node* panel = targetPanel(type);
    if (!panel || panel->getChildByTag(kTagFinishMark)) return;
    auto mark = pictures::sprite("sp_finish.png");
    if (!mark) return;
    mark->setScale(0.8f);
    mark->setAnchorPoint(Vec2(1, 0.5f));
    const Size ps = panel->getContentSize();
    mark->setPosition(ps.width, ps.height / 2);
    panel->addChild(mark, 2, kTagFinishMark);
    mark->runAction(Repeat::create(
        Sequence::create({ScaleTo::create(0.15f, 1.1f * 0.8f), ScaleTo::create(0.15f, 0.8f)}), 5));
}

Node* GameLayer::targetPanel(int type) const {
    auto it = targetPanels.find(type);
    return it == targetPanels.end() ? nullptr : it->second;
}

RefPtr<MapModel> GameLayer::levelMap() const {
    if (!puzzleModel || gameMode != kGameModeCampaign) return nullptr;
    auto* models = ModelManager::getInstance();
    if (auto map = models->getMapModelByID(puzzleModel->getLocationID())) return map;
    for (const auto& map : models->getMaps()) {
        if (!map) continue;
        for (const auto& level : map->getLevels()) {
            if (level.level == puzzleModel->getID()) return map;
        }
    }
    return nullptr;
}

void GameLayer::recordWonLevel() {
    if (!puzzleModel) return;
    UserManager* users = UserManager::getInstance();
    const int id = puzzleModel->getID();
    const int seconds = static_cast<int>(playTime);
    if (gameMode == kGameModePuzzle) {
        users->userFinishPuzzleMode(id, getScore(), seconds);
        users->userUpdateChievementData(7, id, 1);
    } else if (gameMode == kGameModeCampaign) {
        users->userFinishCampaignMode(id, getScore(), seconds);
        // The map's last level has no next one to open.
        RefPtr<MapModel> map = levelMap();
        const bool isLast = map && !map->getLevels().empty() && map->getLevels().back().level == id;
        if (!isLast) users->userUnlockCampaignMode(id + 1);
    }
    users->saveLocalData(true);
}
