/*
 * Sends the static Clock calls to one installed WallClock and works out local hours, either from
 * the system's time zone or from a fixed offset.
 */
#include "engine/base/Clock.h"

#include <ctime>

namespace engine {

namespace {
// Built on first use, so the clock is ready even for code that runs during static initialisation.
std::shared_ptr<WallClock>& installed() {
    static std::shared_ptr<WallClock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

int64_t SystemClock::unixSeconds() const {
    return static_cast<int64_t>(std::time(nullptr));
}

namespace {
// The hour in the system's time zone.
int systemLocalHour(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_hour;
}
}  // namespace

int SystemClock::localHourAt(int64_t unixSeconds) const {
    return systemLocalHour(unixSeconds);
}

int FixedClock::localHourAt(int64_t unixSeconds) const {
    int64_t local = unixSeconds + offset_;
    // A C++ remainder keeps the sign of the dividend, so times before 1970 need the second step:
    // -3600 becomes 82800, which is hour 23.
    int64_t secondsOfDay = ((local % 86400) + 86400) % 86400;
    return static_cast<int>(secondsOfDay / 3600);
}

int GameTimeClock::localHourAt(int64_t unixSeconds) const {
    return systemLocalHour(unixSeconds);
}

int64_t Clock::now() {
    return current().unixSeconds();
}
int Clock::localHour() {
    return current().localHour();
}
int Clock::localHourAt(int64_t unixSeconds) {
    return current().localHourAt(unixSeconds);
}

void Clock::gameTimePassed(double seconds) {
    current().gameTimePassed(seconds);
}

void Clock::install(std::shared_ptr<WallClock> clock) {
    // The previous clock may be destroyed here, so a reference from current() must not be kept
    // across an install.
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

WallClock& Clock::current() {
    return *installed();
}

}  // namespace engine
