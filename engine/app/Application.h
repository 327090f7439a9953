#pragma once
// Application: what the engine calls when the app has launched, goes to the background and
// comes back. The game's shell derives from it; the backends call it.

namespace engine {

class Application {
public:
    virtual ~Application() = default;
    // Sets up the director and runs the first scene; false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

}  // namespace engine
