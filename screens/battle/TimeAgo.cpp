/*
 * Turns a number of seconds into a short English phrase. From one day up it names a single unit
 * with a count; below that it writes hours with minutes, minutes with seconds, or seconds alone.
 */
#include "screens/battle/TimeAgo.h"

#include <cstdio>

namespace {

struct Unit {
    int64_t seconds;
    const char* name;
};

// Longest first: the first unit that fits at least once names the time.
constexpr Unit kUnits[] = {
    {31536000, "year"},  // 365 days
    {2678400, "month"},  // 31 days
    {604800, "week"},
    {86400, "day"},
};

}  // namespace

std::string timeago::describe(int64_t elapsedSeconds) {
    const int64_t elapsed = elapsedSeconds < 0 ? 0 : elapsedSeconds;
    for (const Unit& unit : kUnits) {
        // Division drops the remainder: 172799 seconds, one short of two days, gives "1 day ago",
        // and 30 days give "4 weeks ago".
        const int64_t count = elapsed / unit.seconds;
        if (count >= 1) {
            return std::to_string(count) + " " + unit.name + (count == 1 ? "" : "s") + " ago";
        }
    }
    char text[48];
    const auto whole = [](int64_t n) { return static_cast<long long>(n); };
    if (elapsed >= 3600) {
        // 3725 seconds are 62 whole minutes; % 60 takes out the full hour, leaving "1h2m ago".
        std::snprintf(text, sizeof text, "%lldh%lldm ago", whole(elapsed / 3600),
                      whole(elapsed / 60 % 60));
    } else if (elapsed >= 60) {
        std::snprintf(text, sizeof text, "%lldm%llds ago", whole(elapsed / 60),
                      whole(elapsed % 60));
    } else {
        std::snprintf(text, sizeof text, "%llds ago", whole(elapsed));
    }
    return text;
}
