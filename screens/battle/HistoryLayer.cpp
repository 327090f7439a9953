/*
 * Requests the player's battle log and shows each fight as a row with opponent, rank change and
 * age. init() builds the shared dialog, subscribes to the answer and sends the request. When the
 * answer comes, rowsFromLog() turns it into small dictionaries whose keys fillRow() reads back, so
 * the two must change together.
 */
#include "screens/battle/HistoryLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "data/GameUtils.h"
#include "data/NotificationNames.h"
#include "engine/base/Clock.h"
#include "online/ServiceAnswer.h"
#include "online/UserManager.h"
#include "screens/battle/TimeAgo.h"
#include "widgets/LayoutFit.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr const char* kNameFont = "SFUDINENGALT.TTF";
constexpr const char* kTextFont = "Charcuterie_Flared.ttf";
constexpr const char* kNumberFont = "Charcuterie_Block_Bold.ttf";
constexpr Color4B kWhite(255, 255, 255, 255);
}  // namespace

RefPtr<HistoryLayer> HistoryLayer::create() {
    auto layer = makeRef<HistoryLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

HistoryLayer::HistoryLayer() : BattleListDialog("HistoryLayer", "history_") {}

bool HistoryLayer::init() {
    // build() comes first because it creates the spinner used below. The observer is in place
    // before the request, so an answer that comes at once is not missed.
    if (!build("sp_titlehistory.png", "Battle Result")) return false;
    observe(NotificationNames::kGetBattleHistory,
            [this](const Value& log) { showRows(rowsFromLog(log)); });
    getSpinner()->startAnimating();
    UserManager::getInstance()->getBattleHistory();
    return true;
}

ValueArray HistoryLayer::rowsFromLog(const Value& log) {
    ValueArray rows;
    for (const Value& entry : log.asArray()) {
        // Entries that are not dictionaries are dropped, so a row's index can be lower than its
        // index in the log.
        if (!entry.isDictionary()) continue;
        const int64_t from = ServiceAnswer::number(entry["rank_from"]);
        const int64_t to = ServiceAnswer::number(entry["rank_to"]);
        // The distance between the ranks without its sign: 120 to 95 and 95 to 120 both give 25.
        // It is capped to fit the 32-bit value stored below; fillRow() picks the sign from the
        // result.
        const int64_t moved = std::min<int64_t>(from > to ? from - to : to - from,
                                                std::numeric_limits<int32_t>::max());
        rows.push_back(Value(ValueDict{
            {"name", Value(entry["fight_name"].asString())},
            {"image", Value(entry["fight_avatar"].asString())},
            {"time", Value(ServiceAnswer::number(entry["date_update"]))},
            {"rank", Value(static_cast<int32_t>(moved))},
            {"win", Value(ServiceAnswer::number(entry["result"]))},
        }));
    }
    return rows;
}

void HistoryLayer::fillRow(Node* cell, const Value& row, size_t) {
    const Size c = cellSize();
    // Any result other than kResultWon is drawn as a loss.
    const bool won = row["win"].asInt() == kResultWon;

    // The avatar sets the left edge of the texts and the result picture the right one; without a
    // picture that edge keeps its default.
    float left = 0.06f * c.width;
    if (auto frame = avatarFrame(cell, row["image"].asString(), Vec2(left, c.height / 2))) {
        left = frame->getBoundingBox().getMaxX() + 30;
    }
    float right = 0.95f * c.width;
    if (auto result = pictures::sprite(won ? "sp_you_win.png" : "sp_you_lose.png")) {
        result->setAnchorPoint(Vec2(1, 0.5f));
        result->setPosition(Vec2(right, c.height / 2));
        cell->addChild(result, 2, won ? "sp_you_win" : "sp_you_lose");
        right = result->getBoundingBox().getMinX() - 20;
    }
    // Long names are drawn smaller rather than under the result picture.
    const float room = std::max(100.0f, right - left);

    if (auto name = label(GameUtils::truncateStringByLength(row["name"].asString(), kNameLength),
                          kNameFont, 58, kBrown)) {
        name->setAnchorPoint(Vec2(0, 1));
        name->setPosition(Vec2(left, 0.92f * c.height));
        layout::shrinkToFit(name.get(), Size(room, 0.35f * c.height));
        cell->addChild(name, 2, "name");
    }
    // The number is placed from the caption's right edge, so it is made only when the caption
    // exists.
    if (auto caption = label("Rank:", kTextFont, 34, kBrown)) {
        caption->setAnchorPoint(Vec2(0, 0.5f));
        caption->setPosition(Vec2(left, 0.45f * c.height));
        cell->addChild(caption, 2, "rank_caption");
        // A sign, ten digits at most and the terminator take 12 characters, so 24 is ample.
        char text[24];
        std::snprintf(text, sizeof text, won ? "+%d" : "-%d", row["rank"].asInt());
        if (auto rank = label(text, kNumberFont, 38, won ? kWonColor : kLostColor, kBrown, 2)) {
            rank->setAnchorPoint(Vec2(0, 0.5f));
            rank->setPosition(Vec2(caption->getBoundingBox().getMaxX() + 10, 0.45f * c.height));
            cell->addChild(rank, 2, "rank");
        }
    }
    // The age is worked out whenever the row is drawn, so a redrawn cell shows the current one.
    const int64_t elapsed = Clock::now() - row["time"].asInt();
    if (auto time =
            label("Time: " + timeago::describe(elapsed), kTextFont, 34, kWhite, kBrown, 2)) {
        time->setAnchorPoint(Vec2(0, 0.5f));
        time->setPosition(Vec2(left, 0.18f * c.height));
        layout::shrinkToFit(time.get(), Size(room, 0.25f * c.height));
        cell->addChild(time, 2, "time");
    }
}

void HistoryLayer::didExit() {
    if (delegate_) delegate_->historyLayerDidExit(this);
}
