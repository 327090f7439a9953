// The end of a round: the board shakes, every stone falls off the screen, then the result:
// the game-over screen, the level-end screen, or in battle the server's result.

#include <cmath>
#include <cstdio>

#include "board/GameLayer.h"
#include "board/GameOverLayer.h"
#include "board/MissionCompleteLayer.h"
#include "data/GameUtils.h"
#include "data/PvPUserModel.h"
#include "data/UserDataModel.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "online/UserManager.h"
#include "widgets/PopupLayer.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

// Takes a round from its outcome to its result. An outcome comes in through onRoundEnded, or
// showGameOver is called directly; endShown_ lets only the first ending through, and endWithFall
// plays the shake and the fall before it runs the result callback. Outside battle that callback
// opens a result layer. In battle it sends the score to the server, and the answer comes back as a
// notification that either opens the battle dialog or offers a retry with the same score.
void GameLayer::showGameOver() {
    if (endShown_) return;
    // Nothing when the round ended it itself; a clock running out ends it here.
    round_.endRound(board::RoundOutcome::GameOver);
    unschedule(kKeyKeepAlive);
    endWithFall([this] {
        if (gameMode == kGameModeBattle) {
            // The score is stored once, after the fall, so a retry and the later comparison with
            // the opponent both use this number.
            battleScore_ = getScore();
            askBattleResult();
        } else {
            showResultScreen(board::RoundOutcome::GameOver);
        }
    });
}

void GameLayer::showGameMissionComplete(bool success) {
    if (endShown_) return;
    round_.endRound(success ? board::RoundOutcome::MissionComplete
                            : board::RoundOutcome::MissionFailed);
    endWithFall([this, success] {
        showResultScreen(success ? board::RoundOutcome::MissionComplete
                                 : board::RoundOutcome::MissionFailed);
    });
}

// Gives null while the round has no outcome yet, so a caller must test the result before using it
// as text.
const char* GameLayer::resultName() const {
    const auto outcome = round_.outcome();
    if (!outcome) return nullptr;
    switch (*outcome) {
        case board::RoundOutcome::MissionComplete:
            return "won";
        case board::RoundOutcome::MissionFailed:
            return "failed";
        default:
            return "over";
    }
}

void GameLayer::onRoundEnded(board::RoundOutcome outcome) {
    switch (outcome) {
        case board::RoundOutcome::MissionComplete:
            // The win is recorded before the animation starts, so it does not depend on the result
            // screen being reached.
            recordWonLevel();
            showGameMissionComplete(true);
            break;
        case board::RoundOutcome::MissionFailed:
            showGameMissionComplete(false);
            break;
        default:
            showGameOver();
            break;
    }
}

void GameLayer::endWithFall(std::function<void()> showResult) {
    // Set before anything else, as both ending methods test it, and the battle answer is ignored
    // until it is true.
    endShown_ = true;
    shakeScreen();
    std::vector<RefPtr<Stone>> stones;
    for (int r = 0; r < board::kRows; ++r) {
        for (int c = 0; c < board::kColumns; ++c) {
            if (Stone* s = matrix[r][c]) {
                shakeObject(s, 0.5f, r * 100 + c);
                // The counted references keep the stones alive through the delay, after their
                // places in the matrix have been emptied.
                stones.push_back(s);
            }
        }
    }
    runAction(Sequence::create({
        DelayTime::create(0.8f),
        CallFunc::create([this, stones] {
            round_.clearBoard();
            for (auto& s : stones) {
                char key[32];
                // Builds the number given to shakeObject again from the stone's own cell: row 3,
                // column 4 gives "shake_304". The shaking has to stop before the stone starts to
                // fall.
                std::snprintf(key, sizeof key, "shake_%d", s->row * 100 + s->column);
                unschedule(key);
                // The place is emptied only if it still holds this very stone, so another stone
                // that has taken the cell is left alone.
                if (okValue(s->row, s->column) && matrix[s->row][s->column] == s.get()) {
                    matrix[s->row][s->column] = nullptr;
                }
                dropObject(s.get());
            }
        }),
        DelayTime::create(1.0f),
        CallFunc::create(std::move(showResult)),
    }));
    // Frame updates stop at once, while the sequence above goes on as an action: 0.8 seconds of
    // shaking, 1 second of falling, then the result.
    unscheduleUpdate();
}

void GameLayer::showResultScreen(board::RoundOutcome outcome) {
    if (outcome == board::RoundOutcome::GameOver) {
        auto over = GameOverLayer::create();
        if (!over) return;
        over->setGameInfo(gameMode, getScore(), static_cast<float>(playTime), 0, puzzleModel);
        over->showIn(this, 99);
    } else {
        auto end = MissionCompleteLayer::create();
        if (!end) return;
        end->setGameInfo(gameMode, getScore(), static_cast<float>(playTime), 0,
                         outcome == board::RoundOutcome::MissionComplete, puzzleModel);
        end->showIn(this, 99);
    }
}

// --- battle: the server decides the result

void GameLayer::askBattleResult() {
    UserManager* users = UserManager::getInstance();
    PvPUserModel* opponent = users->getBattleOpponent();
    if (spinner) spinner->startAnimating();
    // Without an opponent an empty id is sent. The spinner started here runs until the
    // end-of-battle notification stops it.
    users->getEndBattleInfo(opponent ? opponent->getUserID() : std::string(), battleScore_);
}

void GameLayer::onPushNotificationEndBattle(const Value& answer) {
    if (gameMode != kGameModeBattle || !endShown_) return;
    if (spinner) spinner->stopAnimating();
    // Anything but a dictionary with a true boolean status counts as a failure and leads to the
    // retry popup.
    const bool ok = answer.isDictionary() && answer["status"].isBool() && answer["status"].asBool();
    if (!ok) {
        auto popup = PopupLayer::createWithMessage("Error!", "Cannot connect to server. Try again?",
                                                   "Ok", "Cancel", true);
        if (!popup) return;
        popup->setDelegate(this);
        popup->setTag(kTagBattleRetryPopup);
        popup->showIn(this, 100);
        return;
    }
    // This rank stays when the answer has no detail, or a rank that does not begin with a number;
    // "12" gives 12.
    int rank = 999;
    const Value& detail = answer["detail"];
    // The service sends its numbers as decimal text; a number is read the same.
    if (detail.isDictionary() && (detail["rank"].isNumber() || detail["rank"].isString())) {
        if (const auto parsed = GameUtils::leadingInt(detail["rank"].asString())) {
            rank = *parsed;
        }
    }

    UserManager* users = UserManager::getInstance();
    PvPUserModel* opponent = users->getBattleOpponent();
    const int score = battleScore_;
    const int theirs = opponent ? opponent->getScore() : 0;
    // A player who lost to this round hears of it, if they asked to.
    if (opponent && opponent->getGetPush() == 1 && !opponent->getPushId().empty() &&
        theirs < score) {
        char message[512];
        std::snprintf(message, sizeof message, "%s won you on Battle, come back to game now!",
                      users->getUserDataModel()->getDisplayName().c_str());
        users->pushNotificationOnBattle(opponent->getPushId(), message);
    }
    // Winning needs a strictly higher score: 500 against 500 is not won and sends no push either.
    // Without an opponent the other score is 0, so 1 point is enough.
    ValueDict result{
        {"score", Value(score)}, {"rank", Value(rank)}, {"won", Value(theirs < score)}};
    ScreenRoutes::openDialog(DialogRoute::BattleComplete, this, 99, result);
}

void GameLayer::dropObject(Stone* stone) {
    if (!stone || !stone->getParent()) return;
    // The angle runs from 0 to 179 degrees, so its sine is not negative and the path starts level
    // or upwards, while the cosine picks the side. At 60 degrees the stone ends 800 to the right.
    const float a = static_cast<float>(Random::shared().nextU32() % 180) * 3.14159265f / 180.0f;
    const Vec2 p = stone->getPosition();
    // The screen's lower edge is converted to the parent's coordinates, and one and a half stones
    // below it is fully out of sight.
    const float bottom = stone->getParent()->convertToNodeSpace(Vec2(0, visibleOrigin_.y)).y -
                         1.5f * stoneSize_.height;
    const float ca = std::cos(a), sa = std::sin(a);
    stone->stopAllActions();
    stone->runAction(Spawn::create({
        BezierTo::create(
            0.7f, BezierConfig{Vec2(p.x + 400 * ca, p.y + 1200 * sa), Vec2(p.x + 1200 * ca, p.y),
                               Vec2(p.x + 1600 * ca, bottom)}),
        Sequence::create(
            {ScaleTo::create(1.8f, 0.3f), DelayTime::create(0.8f), RemoveSelf::create()}),
    }));
}
