/*
 * Fetches the board of best battle players and draws it on the shared BattleListDialog. init
 * registers for the answer and then sends the request; boardArrived turns the answer into row
 * dictionaries and hands them to showRows, and fillRow later draws a cell from one such
 * dictionary. Rows are kept in the order the service sent, and a row's index is its place, so
 * nothing here sorts them. didExit passes the closing on to the delegate, if one is set.
 */
#include "screens/battle/HonorBoardLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/GameUtils.h"
#include "data/NotificationNames.h"
#include "online/ServiceAnswer.h"
#include "online/UserManager.h"
#include "widgets/LayoutFit.h"
#include "widgets/Pictures.h"
#include "widgets/PopupLayer.h"

using namespace engine;

namespace {
constexpr const char* kNameFont = "SFUDINENGALT.TTF";
constexpr const char* kNumberFont = "Charcuterie_Block_Bold.ttf";
constexpr Color4B kBlack(0, 0, 0, 255);
// Where the medal or the place number is centred.
constexpr float kPlaceX = 150;
constexpr float kAvatarX = 250;
}  // namespace

RefPtr<HonorBoardLayer> HonorBoardLayer::create() {
    auto layer = makeRef<HonorBoardLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

HonorBoardLayer::HonorBoardLayer() : BattleListDialog("HonorBoardLayer", "honor_") {}

bool HonorBoardLayer::init() {
    if (!build("sp_titlehonorboard.png", "")) return false;
    // Registered before the request goes out, so an answer posted during that very call still
    // finds its handler.
    observe(NotificationNames::kGetBattleHonor,
            [this](const Value& board) { boardArrived(board); });
    getSpinner()->startAnimating();
    UserManager::getInstance()->getBattleHonor();
    return true;
}

void HonorBoardLayer::boardArrived(const Value& board) {
    if (board.isNull()) {
        showRows(getRows());
        auto popup = PopupLayer::createWithMessage("Error!", "Please try again later!", "OK",
                                                   "CANCEL", true);
        if (popup) popup->showIn(this);
        return;
    }
    if (!board["rank"].isArray()) {
        showRows(getRows());
        return;
    }
    // An answer that has a "rank" array replaces the old rows even when no entry in it is usable,
    // which leaves an empty board.
    ValueArray rows;
    for (const Value& entry : board["rank"].asArray()) {
        if (entry.isDictionary()) rows.push_back(entry);
    }
    showRows(std::move(rows));
}

void HonorBoardLayer::fillRow(Node* cell, const Value& row, size_t idx) {
    const Size c = cellSize();
    if (idx < 3) {
        const std::string medal = "sp_gem" + std::to_string(idx + 1);
        if (auto picture = pictures::sprite(medal + ".png")) {
            picture->setPosition(Vec2(kPlaceX, c.height / 2));
            cell->addChild(picture, 2, medal);
        }
    } else {
        char text[24];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(idx + 1));
        if (auto place = label(text, kNumberFont, 80, Color4B(255, 255, 255, 255), kBlack, 3)) {
            place->setPosition(Vec2(kPlaceX, c.height / 2));
            // The number is centred on kPlaceX, so its room is twice the distance to the avatar
            // less 10: 2 * (250 - 150) - 10 = 190, which spans 55 to 245 and stops 5 short of
            // kAvatarX.
            layout::shrinkToFit(place.get(), Size(2 * (kAvatarX - kPlaceX) - 10, c.height));
            cell->addChild(place, 2, "place");
        }
    }

    float left = kAvatarX;
    if (auto frame = avatarFrame(cell, row["image"].asString(), Vec2(left, c.height / 2))) {
        left = frame->getBoundingBox().getMaxX() + 30;
    }
    // Name and score share this room, from the avatar's edge to 95% of the cell's width. The floor
    // of 100 keeps the width positive in a very narrow cell.
    const Size room(std::max(100.0f, 0.95f * c.width - left), 0.4f * c.height);
    if (auto name = label(GameUtils::truncateStringByLength(row["name"].asString(), kNameLength),
                          kNameFont, 62, kBrown)) {
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(Vec2(left, 0.68f * c.height));
        layout::shrinkToFit(name.get(), room);
        cell->addChild(name, 2, "name");
    }
    const std::string score =
        GameUtils::formatThousandSeparator(ServiceAnswer::number(row["score"]));
    if (auto points = label(score, kNumberFont, 63, kScoreColor, kBrown, 2)) {
        points->setAnchorPoint(Vec2(0, 0.5f));
        points->setPosition(Vec2(left, 0.3f * c.height));
        layout::shrinkToFit(points.get(), room);
        cell->addChild(points, 2, "score");
    }
}

void HonorBoardLayer::didExit() {
    if (delegate_) delegate_->honorBoardLayerDidExit(this);
}
