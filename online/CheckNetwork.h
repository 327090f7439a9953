#pragma once
// CheckNetwork: the one connectivity check, answered to one screen.
//
// A node made on first use and kept for the run. Only one delegate is served: the last one set,
// looked up when the answer comes, so an answer that arrives after the asking screen has closed
// goes to whichever screen is the delegate then, or to none. A screen holds a Lease from
// serve() for as long as it wants the answers: the lease clears the delegate when it ends,
// unless a later screen took it over meanwhile. A reply that is not a dictionary is dropped; one without a
// "status" of exactly "true" means offline. Main loop only.

#include "engine/base/Value.h"
#include "engine/scene/Node.h"
#include "online/CheckNetworkDelegate.h"

class CheckNetwork : public engine::Node {
public:
    static CheckNetwork* getInstance();

    // While alive, the answers go to its delegate (unless a newer lease took them). Move-only.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept : serving_(other.serving_) { other.serving_ = 0; }
        Lease& operator=(Lease&& other) noexcept {
            if (this != &other) {
                release();
                serving_ = other.serving_;
                other.serving_ = 0;
            }
            return *this;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { release(); }

    private:
        friend class CheckNetwork;
        explicit Lease(unsigned long serving) : serving_(serving) {}
        void release();
        // Which serve() this lease came from; 0: none. Only the newest one may clear the
        // delegate, so `lease = serve(this)` over an older lease of the same screen keeps it.
        unsigned long serving_ = 0;
    };
    // Makes `delegate` the one answered, until the lease ends.
    [[nodiscard]] Lease serve(CheckNetworkDelegate* delegate);

    // Not owned; null: none.
    void setDelegate(CheckNetworkDelegate* delegate) {
        delegate_ = delegate;
        ++serving_;
    }
    CheckNetworkDelegate* getDelegate() const { return delegate_; }

    // Asks the platform; a newer check replaces one still under way.
    void checkInternet();

    CheckNetwork() = default;

private:
    void onReply(const engine::Value& reply);

    CheckNetworkDelegate* delegate_ = nullptr;
    // Counts serve() calls and setDelegate() calls alike: either one ends older leases' say.
    unsigned long serving_ = 0;
};
