#include "data/NotificationNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(NotificationNamesTest, NamesAreDistinctAndOfTheGamesForm) {
    std::set<std::string> seen;
    for (const char* name : NotificationNames::kAll) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::string(name).rfind("k-notiffy-", 0), 0u);
        EXPECT_TRUE(seen.insert(name).second) << "used twice";
    }
}
