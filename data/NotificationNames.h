#pragma once
// NotificationNames: the names under which services tell screens about changes and answers.
//
// Posted on the engine's NotificationCenter with one value, or null; for request answers null
// always means the request failed. The strings are part of the game as it has always been
// written ("notiffy" included); use these constants, never the texts.

namespace NotificationNames {

// The application's background and foreground notices; no value.
inline constexpr char kEnterBackgroundToGame[] = "k-notiffy-enter-background-to-game";
inline constexpr char kEnterForegroundToGame[] = "k-notiffy-enter-foreground-to-game";
inline constexpr char kRefreshToGame[] = "k-notiffy-refresh-to-game";
inline constexpr char kRefreshToGameBattle[] = "k-notiffy-refresh-to-game-battle";

// Integer: seconds counted towards the next life, -100 while lives are full.
inline constexpr char kUpdateTimerCountdown[] = "k-notiffy-update-timer-countdown";
// The local player record is loaded; no value.
inline constexpr char kInitManager[] = "k-notiffy-init-manager";
// Null when the stored token is valid, else the error text.
inline constexpr char kVerifyAccessToken[] = "k-notiffy-verify-access-token";
// Boolean: the login finished with the account confirmed.
inline constexpr char kLoginToGame[] = "k-notiffy-login-to-game";
// Boolean true, on an account's first login.
inline constexpr char kLoginToGameFirstTime[] = "k-notiffy-login-to-game-first-time";

// Player state changes. Life and gem carry no value; item: the item id; achievement: the
// number of finished achievements whose reward is not yet taken.
inline constexpr char kChangeUserLife[] = "k-notiffy-change-user-life";
inline constexpr char kChangeUserGem[] = "k-notiffy-change-user-gem";
inline constexpr char kChangeUserItem[] = "k-notiffy-change-user-item";
inline constexpr char kChangeUserAchievement[] = "k-notiffy-change-user-achievement";
// Boolean: connected.
inline constexpr char kChangeNetworkConnection[] = "k-notiffy-change-network-connection";
// The player record could not be saved on the device, posted the first time in a run only; no
// value. The record stays in memory and is saved again at its next change.
inline constexpr char kSaveFailed[] = "k-notiffy-save-failed";

// Friends: array of ids; dictionary "data" + "after"; boolean sent.
inline constexpr char kGetFriendList[] = "k-notiffy-get-friend-list";
inline constexpr char kGetFriendListInvitable[] = "k-notiffy-get-friend-list-invitable";
inline constexpr char kInviteFriend[] = "k-notiffy-invite-friend";

// Rankings.
inline constexpr char kGetTopRanking[] = "k-notiffy-get-top-ranking";
inline constexpr char kGetTopRankingBattle[] = "k-notiffy-get-top-ranking-battle";
inline constexpr char kGetTopRankingMap[] = "k-notiffy-get-top-ranking-map";
inline constexpr char kGetTopRankingMapFriend[] = "k-notiffy-get-top-ranking-map-friend";

// Battle service answers.
inline constexpr char kGetListBattle[] = "k-notiffy-get-list-battle";
inline constexpr char kGetStartBattle[] = "k-notiffy-get-start-battle";
inline constexpr char kGetEndBattle[] = "k-notiffy-get-end-battle";
inline constexpr char kGetRewardBattle[] = "k-notiffy-get-reward-battle";
inline constexpr char kGetBattleHistory[] = "k-notiffy-get-battle-history";
inline constexpr char kGetBattleHonor[] = "k-notiffy-get-battle-honor";

// Every name above, for checks over the whole list.
inline constexpr const char* kAll[] = {
    kEnterBackgroundToGame,  kEnterForegroundToGame,
    kRefreshToGame,          kRefreshToGameBattle,
    kUpdateTimerCountdown,   kInitManager,
    kVerifyAccessToken,      kLoginToGame,
    kLoginToGameFirstTime,   kChangeUserLife,
    kChangeUserGem,          kChangeUserItem,
    kChangeUserAchievement,  kChangeNetworkConnection,
    kGetFriendList,          kGetFriendListInvitable,
    kInviteFriend,           kGetTopRanking,
    kGetTopRankingBattle,    kGetTopRankingMap,
    kGetTopRankingMapFriend, kGetListBattle,
    kGetStartBattle,         kGetEndBattle,
    kGetRewardBattle,        kGetBattleHistory,
    kGetBattleHonor,         kSaveFailed,
};

}  // namespace NotificationNames
