// The preference file as the player's disk may hold it. Either the store takes the file, and
// then it can still save, and what it saves loads back and is written again byte for byte; or
// it sets the file aside whole (the player's bytes are never lost) and starts empty.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr char kProbe[] = "fuzz.probe";

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The file the store set aside, "" when there is none.
std::string setAsideFile() {
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchFolder())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("preferences.json.damaged-", 0) == 0) return entry.path().string();
    }
    return {};
}

engine::PreferenceStore& freshStore() {
    engine::PreferenceStore::destroyInstance();
    return *engine::PreferenceStore::getInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::text(data, size);
    fuzz::clearScratchFolder();
    engine::FileUtils::getInstance()->setWritablePath(fuzz::scratchFolder());
    const std::string file = fuzz::scratchFolder() + "preferences.json";
    fuzz::writeFile(file, input);

    engine::PreferenceStore& store = freshStore();
    store.hasKey(kProbe);  // the first use loads the file
    const std::string aside = setAsideFile();
    if (!aside.empty()) {
        fuzz::check(contentOf(aside) == input, "the set-aside file differs from the player's");
        fuzz::check(!std::filesystem::exists(file), "a damaged file was left in the way");
    }

    store.setStringForKey(kProbe, "kept");
    fuzz::check(store.flush(), "a loaded store cannot save");
    const std::string saved = contentOf(file);

    engine::PreferenceStore& reloaded = freshStore();
    fuzz::check(reloaded.getStringForKey(kProbe) == "kept", "a saved value did not load back",
                saved);
    fuzz::check(setAsideFile() == aside, "the store's own file was taken as damaged", saved);
    // A key of our own that the player's file does not hold, set and taken away again.
    std::string other = "fuzz.other";
    while (reloaded.hasKey(other)) other += "+";
    reloaded.setIntegerForKey(other, 1);
    fuzz::check(reloaded.flush(), "a reloaded store cannot save", saved);
    reloaded.deleteValueForKey(other);
    fuzz::check(reloaded.flush(), "a reloaded store cannot save", saved);
    fuzz::check(contentOf(file) == saved, "the same values were written differently", saved);
    engine::PreferenceStore::destroyInstance();
    return 0;
}
