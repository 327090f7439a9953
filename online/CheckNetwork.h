#pragma once
// CheckNetwork: the one connectivity check, answered to one screen.
//
// A node made on first use and kept for the run. Only one delegate is served: the last one set,
// looked up when the answer comes, so an answer that arrives after the asking screen has closed
// goes to whichever screen is the delegate then, or to none. Screens set themselves when built
// and set none when destroyed. A reply that is not a dictionary is dropped; one without a
// "status" of exactly "true" means offline. Main loop only.

#include "engine/base/Value.h"
#include "engine/scene/Node.h"
#include "online/CheckNetworkDelegate.h"

class CheckNetwork : public engine::Node {
public:
    static CheckNetwork* getInstance();

    // Not owned; null: none.
    void setDelegate(CheckNetworkDelegate* delegate) { delegate_ = delegate; }
    CheckNetworkDelegate* getDelegate() const { return delegate_; }

    // Asks the platform; a newer check replaces one still under way.
    void checkInternet();

    CheckNetwork() = default;

private:
    void onReply(const engine::Value& reply);

    CheckNetworkDelegate* delegate_ = nullptr;
};
