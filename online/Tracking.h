#pragma once
// Tracking: which screens were seen and which events happened, for the analytics of the
// platform side. Fire and forget; main loop only.

#include <string>

class Tracking {
public:
    // "trackScreen"; screens call it with their class name when they are built.
    static void trackScreenName(const std::string& name);
    // "trackEvent".
    static void trackEvent(const std::string& group, const std::string& action,
                           const std::string& label);
};
