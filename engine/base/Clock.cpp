#include "engine/base/Clock.h"

#include <ctime>

namespace engine {

namespace {
std::shared_ptr<WallClock>& installed() {
    static std::shared_ptr<WallClock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

int64_t SystemClock::unixSeconds() const {
    return static_cast<int64_t>(std::time(nullptr));
}

int SystemClock::localHour() const {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_hour;
}

int FixedClock::localHour() const {
    int64_t local = unixSeconds() + offset_;
    int64_t secondsOfDay = ((local % 86400) + 86400) % 86400;
    return static_cast<int>(secondsOfDay / 3600);
}

int GameTimeClock::localHour() const {
    const std::time_t t = static_cast<std::time_t>(unixSeconds());
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_hour;
}

int64_t Clock::now() {
    return current().unixSeconds();
}
int Clock::localHour() {
    return current().localHour();
}

void Clock::gameTimePassed(double seconds) {
    current().gameTimePassed(seconds);
}

void Clock::install(std::shared_ptr<WallClock> clock) {
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

WallClock& Clock::current() {
    return *installed();
}

}  // namespace engine
