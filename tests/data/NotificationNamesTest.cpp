#include "data/NotificationNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The names are the game's own texts, spelt as the game has always spelt them: a name that
// differs by a letter reaches no observer.
TEST(NotificationNamesTest, EveryNameIsOneOfTheGamesOwn) {
    const std::set<std::string> theGames = {
        "k-notiffy-enter-background-to-game",
        "k-notiffy-enter-foreground-to-game",
        "k-notiffy-refresh-to-game",
        "k-notiffy-refresh-to-game-battle",
        "k-notiffy-update-timer-countdown",
        "k-notiffy-init-manager",
        "k-notiffy-verify-access-token",
        "k-notiffy-login-to-game",
        "k-notiffy-login-to-game-first-time",
        "k-notiffy-change-user-life",
        "k-notiffy-change-user-gem",
        "k-notiffy-change-user-item",
        "k-notiffy-change-user-achievement",
        "k-notiffy-change-network-connection",
        "k-notiffy-get-friend-list",
        "k-notiffy-get-friend-list-invitable",
        "k-notiffy-invite-friend",
        "k-notiffy-get-top-ranking",
        "k-notiffy-get-top-ranking-battle",
        "k-notiffy-get-top-ranking-map",
        "k-notiffy-get-top-ranking-map-friend",
        "k-notiffy-get-list-battle",
        "k-notiffy-get-start-battle",
        "k-notiffy-get-end-battle",
        "k-notiffy-get-reward-battle",
        "k-notiffy-get-battle-history",
        "k-notiffy-get-battle-honor",
    };
    // Names this version added, in the same form.
    const std::set<std::string> added = {
        "k-notiffy-save-failed",  // a record that could not be saved on the device
    };

    std::set<std::string> listed;
    for (const char* name : NotificationNames::kAll) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(theGames.count(name) || added.count(name)) << "not a name of the game";
        EXPECT_TRUE(listed.insert(name).second) << "used twice";
    }
    // And none is missing from the list.
    std::set<std::string> expected = theGames;
    expected.insert(added.begin(), added.end());
    EXPECT_EQ(listed, expected);
}
