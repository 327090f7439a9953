#pragma once
// Parallel: runs the independent jobs of a build (painting frames, rendering sounds) on all
// cores. The first failing job's message is kept; jobs not yet started are skipped.

#include <functional>
#include <string>

namespace content {

class Parallel {
public:
    // Calls job(i, error) for i in [0, count); false when a job returned false.
    static bool forEach(size_t count, const std::function<bool(size_t, std::string&)>& job,
                        std::string& error);
};

}  // namespace content
