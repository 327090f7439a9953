#pragma once
// ModelFolder: a scratch folder standing in for the model folder of a run. While it lives it is
// the only search path and the writable folder, and the model store is dropped when it is made
// and when it goes, so every test loads the files it wrote itself.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/ModelManager.h"
#include "engine/storage/FileUtils.h"

class ModelFolder {
public:
    ModelFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnwick-models-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        ModelManager::clearManager();
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({path_});
        files->setWritablePath(path_ + "/writable");
    }
    ~ModelFolder() {
        ModelManager::clearManager();
        engine::FileUtils::destroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ModelFolder(const ModelFolder&) = delete;
    ModelFolder& operator=(const ModelFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void writePlain(const std::string& name, const std::string& bytes) const {
        {
            std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // The form the build ships: hex cipher text under `key` (the value key unless told).
    void writeEnciphered(const std::string& name, const std::string& text,
                         const std::string& key = BuildSettings::kValueKey) const {
        writePlain(name, Cryptor::encryptAES128(key, text));
    }
    void remove(const std::string& name) const {
        std::error_code ec;
        std::filesystem::remove(file(name), ec);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

private:
    std::string path_;
};
