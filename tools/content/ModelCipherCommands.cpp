/*
 * Enciphers and deciphers the game's model files from the command line, with one value key for
 * both directions. Single files go to stdout; a whole folder is read, checked and enciphered in
 * memory first, and the output folder is touched only when every file has passed. Failures run
 * through fail(), whose 1 becomes the exit code, while the helpers report by an empty optional, a
 * reason string or an error parameter. An empty reason means the text is acceptable.
 */
#include "tools/content/ModelCipherCommands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/JSONLoad.h"
#include "data/ModelManager.h"

namespace fs = std::filesystem;

namespace ModelCipherCommands {

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "tarnwick-content: %s\n", message.c_str());
    return 1;
}

// An empty file gives an empty string and not nullopt, so callers can tell "is empty" from "cannot
// read". Folders are turned away first, since some systems let a stream open one.
std::optional<std::string> readFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

// Why `text` cannot be enciphered, or "" when it can: the cipher ends each block at its first
// zero byte, so a text holding one would not come back whole.
std::string unencipherable(const std::string& text) {
    if (text.empty()) return "is empty";
    if (text.find('\0') != std::string::npos) return "holds a zero byte";
    return {};
}

// Written next to the target and renamed over it, so a failed build leaves no half file.
bool writeFile(const fs::path& path, const std::string& text, std::string& error) {
    // The temporary sits in the target's own folder, which keeps the rename within one file
    // system: out/a.json is first written as out/.a.json.tmp.
    const fs::path temp = path.parent_path() / ("." + path.filename().string() + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed before the test, since a full disk may show up only when the buffered bytes go
        // out.
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    // The block above has closed the stream by now; some platforms refuse to rename an open file.
    fs::rename(temp, path, ec);
    if (ec) {
        error = "cannot write " + path.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Null for a name outside the model list; unloadable() then accepts either kind of root.
const ModelManager::ModelFile* knownModel(const std::string& name) {
    for (const auto& f : ModelManager::modelFiles())
        if (name == f.name) return &f;
    return nullptr;
}

// Why the game could not load `text` as model file `name`, or "" when it can.
std::string unloadable(const std::string& name, const std::string& text) {
    rapidjson::Document document;
    if (!JSONLoad::parse(text, document)) return "is not JSON (or is nested too deeply)";
    const ModelManager::ModelFile* model = knownModel(name);
    if (model && model->objectRoot && !document.IsObject()) return "must hold an object";
    if (model && !model->objectRoot && !document.IsArray()) return "must hold an array";
    return {};
}

}  // namespace

int encrypt(const std::string& file) {
    auto text = readFile(file);
    if (!text) return fail("cannot read " + file);
    if (std::string why = unencipherable(*text); !why.empty()) return fail(file + " " + why);
    // The trailing line break is for the terminal; the game's loader allows it.
    std::printf("%s\n", Cryptor::encryptAES128(BuildSettings::kValueKey, *text).c_str());
    return 0;
}

int decrypt(const std::string& file) {
    std::error_code ec;
    const fs::path path = fs::absolute(file, ec);
    // A missing file is caught here, because an empty result below is reported as bad cipher text
    // instead.
    if (ec || !fs::is_regular_file(path, ec)) return fail("cannot read " + file);
    // Read the way the game reads a model file.
    const std::string plain = ModelManager::contentFromFileName(path.string(), true);
    if (plain.empty()) return fail(file + " is empty or not hex cipher text");
    rapidjson::Document document;
    // Nothing is printed unless it parses, so a text that is not JSON can pass encrypt() and still
    // be refused here.
    if (!JSONLoad::parse(plain, document))
        return fail(file +
                    " does not decipher to JSON under the value key (another key, or "
                    "damaged)");
    std::fwrite(plain.data(), 1, plain.size(), stdout);
    return 0;
}

int encryptModels(const std::string& sourceDir, const std::string& outDir) {
    const fs::path source = fs::path(sourceDir) / "models";
    const fs::path out(outDir);

    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(source, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().filename().string());
    }
    if (ec) return fail("cannot read " + source.string() + ": " + ec.message());
    // Directory order is unspecified; sorting makes the first complaint the same on each machine.
    std::sort(names.begin(), names.end());
    // Only the listed files are required. Further .json files are welcome and are enciphered with
    // the rest.
    for (const auto& f : ModelManager::modelFiles()) {
        if (std::find(names.begin(), names.end(), f.name) == names.end())
            return fail(source.string() + " has no " + f.name);
    }

    // Check everything before writing anything.
    std::vector<std::string> cipherTexts;
    // cipherTexts[i] belongs to names[i], so each pass through the loop must push exactly one text
    // or return.
    for (const auto& name : names) {
        auto text = readFile(source / name);
        if (!text) return fail("cannot read " + (source / name).string());
        std::string why = unencipherable(*text);
        if (why.empty()) why = unloadable(name, *text);
        if (!why.empty()) return fail((source / name).string() + " " + why);
        cipherTexts.push_back(Cryptor::encryptAES128(BuildSettings::kValueKey, *text));
    }

    fs::create_directories(out, ec);
    if (ec) return fail("cannot create " + out.string() + ": " + ec.message());
    // The folder is ours: a model that left content/models leaves the shipped set too.
    std::vector<fs::path> stale;
    // Collected first and removed afterwards, so the folder does not change while it is being
    // listed. Any regular file whose name is not in the set goes, whatever its extension,
    // including a temporary left by an interrupted run; point outDir only at a folder kept for
    // this. Subfolders stay.
    for (const auto& entry : fs::directory_iterator(out, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && std::find(names.begin(), names.end(), name) == names.end())
            stale.push_back(entry.path());
    }
    for (const auto& path : stale) fs::remove(path, ec);
    for (size_t i = 0; i < names.size(); ++i) {
        std::string error;
        if (!writeFile(out / names[i], cipherTexts[i], error)) return fail(error);
    }
    std::printf("tarnwick-content: %zu model files enciphered into %s\n", names.size(),
                out.string().c_str());
    return 0;
}

}  // namespace ModelCipherCommands
