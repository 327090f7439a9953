#pragma once
// TimeAgo: how long ago a past battle was, as the history rows say it ("5m3s ago",
// "1 day ago", "3 weeks ago"). A month counts 31 days and a year 365; a time in the future
// counts as 0 seconds ago.

#include <cstdint>
#include <string>

namespace timeago {

// `elapsedSeconds`: now minus the moment, in whole seconds.
std::string describe(int64_t elapsedSeconds);

}  // namespace timeago
