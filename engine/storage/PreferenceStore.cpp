#include "engine/storage/PreferenceStore.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "engine/base/Clock.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kFileName = "preferences.json";

std::unique_ptr<PreferenceStore>& instanceSlot() {
    static std::unique_ptr<PreferenceStore> instance;
    return instance;
}

bool nothingAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The whole text as a number, or nothing: "12", "-3", "0.5", "1e3" count; "12abc", "" and
// "nan" do not.
std::optional<double> parseNumber(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    long long asInteger = 0;
    auto [endInt, errInt] = std::from_chars(first, last, asInteger);
    if (errInt == std::errc() && endInt == last) return static_cast<double>(asInteger);
    double asReal = 0;
    auto [endReal, errReal] = std::from_chars(first, last, asReal);
    if (errReal == std::errc() && endReal == last && std::isfinite(asReal)) return asReal;
    return std::nullopt;
}

std::optional<double> numberOf(const Value& v) {
    switch (v.type()) {
        case Value::Type::Bool:
            return v.asBool() ? 1.0 : 0.0;
        case Value::Type::Int:
        case Value::Type::Float:
        case Value::Type::Double:
            return v.asDouble();
        case Value::Type::String:
            return parseNumber(v.asString());
        default:
            return std::nullopt;
    }
}

int clampToInt(double d) {
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

std::string formatDouble(double d) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

PreferenceStore* PreferenceStore::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new PreferenceStore());
    return slot.get();
}

void PreferenceStore::destroyInstance() {
    instanceSlot().reset();
}

void PreferenceStore::ensureLoaded() {
    if (!loaded_) load();
}

void PreferenceStore::load() {
    loaded_ = true;
    values_.clear();
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    if (folder.empty()) return;  // No home at all: we run without a store file.
    path_ = folder + kFileName;
    if (path_.front() != '/') {
        // A relative path would be looked up through the search paths; pin it down.
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) path_ = std::string(cwd) + "/" + path_;
    }
    if (nothingAt(path_)) return;

    auto text = FileUtils::getInstance()->getStringFromFile(path_);
    rapidjson::Document doc;
    // A zero byte would end the parse early and hide whatever follows it.
    bool readable = text && text->find('\0') == std::string::npos;
    if (readable) {
        // Iterative: a hostile nesting depth must be an error, not a stack overflow. Full
        // precision: a double must read back as the very value that was written.
        doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(
            text->data(), text->size());
        readable = !doc.HasParseError() && doc.IsObject();
    }
    if (!readable) {
        setAsideDamagedFile();
        return;
    }
    for (const auto& m : doc.GetObject()) {
        std::string key(m.name.GetString(), m.name.GetStringLength());
        const auto& v = m.value;
        if (v.IsBool()) {
            values_[key] = Value(v.GetBool());
        } else if (v.IsInt()) {
            values_[key] = Value(static_cast<int32_t>(v.GetInt()));
        } else if (v.IsNumber()) {
            values_[key] = Value(v.GetDouble());
        } else if (v.IsString()) {
            values_[key] = Value(std::string(v.GetString(), v.GetStringLength()));
        }
        // Arrays, objects and null are nothing we ever wrote: skip them.
    }
}

bool PreferenceStore::setAsideDamagedFile() {
    const std::string base = path_ + ".damaged-" + std::to_string(Clock::now());
    std::string target = base;
    for (int n = 1; !nothingAt(target); ++n) {
        if (n > 1000) {
            damagedFileInPlace_ = true;
            return false;
        }
        target = base + "-" + std::to_string(n);
    }
    damagedFileInPlace_ = !FileUtils::getInstance()->renameFile(path_, target);
    return !damagedFileInPlace_;
}

const Value* PreferenceStore::find(const std::string& key) {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void PreferenceStore::put(const std::string& key, Value value) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

bool PreferenceStore::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* v = find(key);
    if (!v) return defaultValue;
    if (v->isBool()) return v->asBool();
    if (v->isString()) {
        if (v->asString() == "true") return true;
        if (v->asString() == "false") return false;
    }
    auto n = numberOf(*v);
    return n ? *n != 0.0 : defaultValue;
}

int PreferenceStore::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* v = find(key);
    if (!v) return defaultValue;
    if (v->isInt()) return v->asInt();
    auto n = numberOf(*v);
    return n ? clampToInt(*n) : defaultValue;
}

float PreferenceStore::getFloatForKey(const std::string& key, float defaultValue) {
    const Value* v = find(key);
    auto n = v ? numberOf(*v) : std::nullopt;
    if (!n) return defaultValue;
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(*n > kMax ? kMax : (*n < -kMax ? -kMax : *n));
}

double PreferenceStore::getDoubleForKey(const std::string& key, double defaultValue) {
    const Value* v = find(key);
    auto n = v ? numberOf(*v) : std::nullopt;
    return n ? *n : defaultValue;
}

std::string PreferenceStore::getStringForKey(const std::string& key,
                                             const std::string& defaultValue) {
    const Value* v = find(key);
    if (!v) return defaultValue;
    switch (v->type()) {
        case Value::Type::String:
            return v->asString();
        case Value::Type::Bool:
            return v->asBool() ? "true" : "false";
        case Value::Type::Int:
            return std::to_string(v->asInt());
        case Value::Type::Double:
            return formatDouble(v->asDouble());
        default:
            return defaultValue;
    }
}

void PreferenceStore::setBoolForKey(const std::string& key, bool value) {
    put(key, Value(value));
}

void PreferenceStore::setIntegerForKey(const std::string& key, int value) {
    put(key, Value(static_cast<int32_t>(value)));
}

void PreferenceStore::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, static_cast<double>(value));
}

void PreferenceStore::setDoubleForKey(const std::string& key, double value) {
    if (std::isfinite(value)) put(key, Value(value));
}

void PreferenceStore::setStringForKey(const std::string& key, const std::string& value) {
    put(key, Value(value));
}

void PreferenceStore::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    if (values_.erase(key) > 0) dirty_ = true;
}

bool PreferenceStore::hasKey(const std::string& key) {
    return find(key) != nullptr;
}

bool PreferenceStore::flush() {
    ensureLoaded();
    if (!dirty_) return true;
    if (path_.empty()) return false;
    if (damagedFileInPlace_ && !setAsideDamagedFile()) return false;

    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    bool ok = writer.StartObject();
    for (const auto& [key, v] : values_) {
        ok = ok && writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        switch (v.type()) {
            case Value::Type::Bool:
                ok = ok && writer.Bool(v.asBool());
                break;
            case Value::Type::Int:
                ok = ok && writer.Int(v.asInt());
                break;
            case Value::Type::Double:
                ok = ok && writer.Double(v.asDouble());
                break;
            default: {
                const std::string s = v.asString();
                ok = ok && writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
            }
        }
    }
    ok = ok && writer.EndObject();
    if (!ok) return false;

    auto* files = FileUtils::getInstance();
    // The folder may have been removed under us since the load.
    files->createDirectory(path_.substr(0, path_.rfind('/')));
    if (!files->writeFileAtomically(path_, std::string_view(buffer.GetString(), buffer.GetSize())))
        return false;
    dirty_ = false;
    return true;
}

}  // namespace engine
