// STUB: replaced by the real text.
#include "screens/battle/TimeAgo.h"

std::string timeago::describe(int64_t) { return {}; }
