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
        Lease(Lease&& other) noexcept : delegate_(other.delegate_) { other.delegate_ = nullptr; }
        Lease& operator=(Lease&& other) noexcept {
            if (this != &other) {
                release();
                delegate_ = other.delegate_;
                other.delegate_ = nullptr;
            }
            return *this;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { release(); }

    private:
        friend class CheckNetwork;
        explicit Lease(CheckNetworkDelegate* delegate) : delegate_(delegate) {}
        void release();
        CheckNetworkDelegate* delegate_ = nullptr;
    };
    // Makes `delegate` the one answered, until the lease ends.
    [[nodiscard]] Lease serve(CheckNetworkDelegate* delegate);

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
