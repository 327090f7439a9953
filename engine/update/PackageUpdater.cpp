// STUB: replaced by the real updater. Answers kNetwork to every update().
#include "engine/update/PackageUpdater.h"

#include "engine/scene/Director.h"

namespace engine {

struct PackageUpdater::State {
    std::string packageUrl, versionFileUrl, storagePath;
    PackageUpdaterDelegate* delegate = nullptr;
    Validator validator;
    Limits limits;
    int timeout = 10;
};

PackageUpdater::PackageUpdater(std::string packageUrl, std::string versionFileUrl,
                               std::string storagePath)
    : state_(std::make_shared<State>()) {
    state_->packageUrl = std::move(packageUrl);
    state_->versionFileUrl = std::move(versionFileUrl);
    state_->storagePath = std::move(storagePath);
}
PackageUpdater::~PackageUpdater() { state_->delegate = nullptr; }
void PackageUpdater::setDelegate(PackageUpdaterDelegate* delegate) { state_->delegate = delegate; }
void PackageUpdater::setConnectionTimeout(int seconds) { state_->timeout = seconds; }
void PackageUpdater::setValidator(Validator validator) { state_->validator = std::move(validator); }
void PackageUpdater::setLimits(Limits limits) { state_->limits = limits; }
void PackageUpdater::update() {
    if (state_->delegate) state_->delegate->onError(kNetwork);
}
bool PackageUpdater::isUpdating() const { return false; }
std::string PackageUpdater::getVersion() const { return {}; }
const std::string& PackageUpdater::getStoragePath() const { return state_->storagePath; }

}  // namespace engine
