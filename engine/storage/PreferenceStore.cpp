#include "engine/storage/PreferenceStore.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/scene/Director.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kFileName = "preferences.json";
constexpr const char* kDamagedMark = ".damaged-";
// Set-aside files kept: the first and the newest. When damage repeats, the first is the one
// likely to hold the player's own data; the later ones hold what was started afresh.
constexpr size_t kKeptDamagedFiles = 3;

std::unique_ptr<PreferenceStore>& instanceSlot() {
    static std::unique_ptr<PreferenceStore> instance;
    return instance;
}

bool nothingAt(const std::string& path) {
    struct stat st {};
    // ENOTDIR: a file stands where a folder of the path should be, so nothing is there either.
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// For a number the JSON grammar accepts but a double cannot hold: whether it is too large,
// rather than too close to zero. Only its order of magnitude matters, so the digits are counted,
// never converted.
bool tooLargeForADouble(std::string_view text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    auto isDigit = [&] { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    // The value lies below 10^order and at or above 10^(order - 1).
    int64_t order = 0;
    bool leadingDigitSeen = false;
    for (; isDigit(); ++i) {
        if (leadingDigitSeen || text[i] != '0') {
            leadingDigitSeen = true;
            ++order;
        }
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; isDigit(); ++i) {
            if (leadingDigitSeen) continue;
            if (text[i] == '0') {
                --order;
            } else {
                leadingDigitSeen = true;
            }
        }
    }
    int64_t exponent = 0;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        constexpr int64_t kFarBeyond = int64_t{1} << 40;
        for (; isDigit(); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), kFarBeyond);
    }
    return order + (negativeExponent ? -exponent : exponent) > 0;
}

// A JSON number as the store keeps it: a 32-bit integer when written as one, else the nearest
// double; nothing when it is beyond the doubles. The text is converted here rather than by the
// JSON parser, whose conversion is not exact in its fast mode and not safe in its exact one.
std::optional<Value> numberFrom(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.find_first_of(".eE") == std::string_view::npos) {
        int32_t asInteger = 0;
        auto [end, err] = std::from_chars(first, last, asInteger);
        if (err == std::errc() && end == last) return Value(asInteger);
    }
    double asReal = 0;
    auto [end, err] = std::from_chars(first, last, asReal);
    if (err == std::errc() && end == last && std::isfinite(asReal)) return Value(asReal);
    if (err == std::errc::result_out_of_range && !tooLargeForADouble(text)) {
        // Nearer zero than any double: zero, as a double would round it.
        return Value(text[0] == '-' ? -0.0 : 0.0);
    }
    return std::nullopt;
}

// The members of the store's file, one flat JSON object, as the parser reports them. Members
// holding arrays, objects or null are walked over and left out, as are numbers beyond the
// doubles (JSON cannot write them back). Any other top-level value stops the parse.
class FileReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, FileReader> {
public:
    ValueDict values;
    // Members left out for a number beyond the doubles.
    std::vector<std::string> tooLarge;

    bool Default() { return depth_ > 0; }
    bool Null() { return Default(); }
    bool Bool(bool b) { return member(Value(b)); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        if (depth_ != 1) return Default();
        if (auto number = numberFrom(std::string_view(text, length))) {
            return member(std::move(*number));
        }
        tooLarge.push_back(key_);
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return member(Value(std::string(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (depth_ == 1) key_.assign(text, length);
        return true;
    }
    bool StartObject() {
        ++depth_;
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        --depth_;
        return true;
    }
    bool StartArray() {
        if (depth_ == 0) return false;
        ++depth_;
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        --depth_;
        return true;
    }

private:
    bool member(Value v) {
        if (depth_ == 1) values[key_] = std::move(v);
        return Default();
    }

    size_t depth_ = 0;
    std::string key_;
};

// Whether the text is one JSON object; its members go to `reader`.
bool readMembers(const std::string& text, FileReader& reader) {
    // A zero byte would end the parse early and hide whatever follows it.
    if (text.find('\0') != std::string::npos) return false;
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::Reader parser;
    // Iterative: a hostile nesting depth must be an error, not a stack overflow. Numbers as
    // text: their conversion is ours (numberFrom).
    return !parser
                .Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(
                    stream, reader)
                .IsError();
}

// When a set-aside file was made, from the name the store gave it: "<time>" or "<time>-<n>".
std::optional<std::tuple<int64_t, int64_t>> setAsideStamp(std::string_view rest) {
    auto whole = [](std::string_view digits, int64_t& out) {
        auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return !digits.empty() && digits[0] != '-' && digits[0] != '+' && err == std::errc() &&
               end == digits.data() + digits.size();
    };
    const size_t dash = rest.find('-');
    int64_t time = 0, n = 0;
    if (!whole(rest.substr(0, dash), time)) return std::nullopt;
    if (dash != std::string_view::npos && !whole(rest.substr(dash + 1), n)) return std::nullopt;
    return std::make_tuple(time, n);
}

// Removes set-aside files of `path` but the first and the newest kKeptDamagedFiles - 1.
void pruneSetAsideFiles(const std::string& path) {
    const std::string start = nameOf(path) + kDamagedMark;
    std::vector<std::pair<std::tuple<int64_t, int64_t>, std::string>> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folderOf(path), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(start, 0) != 0) continue;
        if (auto stamp = setAsideStamp(std::string_view(name).substr(start.size()))) {
            found.emplace_back(*stamp, name);
        }
    }
    if (found.size() <= kKeptDamagedFiles) return;
    std::sort(found.begin(), found.end());
    for (size_t i = 1; i + (kKeptDamagedFiles - 1) < found.size(); ++i) {
        FileUtils::getInstance()->removeFile(folderOf(path) + "/" + found[i].second);
    }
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
    auto& slot = instanceSlot();
    if (slot && slot->flushWanted_) {
        // Quitting must not lose what a frame that never ended asked to save.
        slot->waitingForFlush_.clear();
        slot->flush();
    }
    slot.reset();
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
    auto* files = FileUtils::getInstance();
    // Saves killed mid-write leave their temporary copies; nothing ever reads them.
    files->removeStaleTemporaryFiles(path_);
    if (nothingAt(path_)) return;

    auto text = files->getStringFromFile(path_);
    FileReader reader;
    if (!text || !readMembers(*text, reader)) {
        damagedFileInPlace_ = true;
        if (setAsideDamagedFile()) {
            std::fprintf(stderr, "engine: %s could not be read; kept as %s, starting afresh\n",
                         path_.c_str(), setAsidePath_.c_str());
        } else {
            std::fprintf(stderr,
                         "engine: %s could not be read, nor set aside; starting afresh, and "
                         "nothing is saved while it is in the way\n",
                         path_.c_str());
        }
        return;
    }
    values_ = std::move(reader.values);
    if (!reader.tooLarge.empty()) {
        // The setters refuse such numbers too: no save could write them back.
        std::fprintf(stderr,
                     "engine: %s: %zu number(s) too large to keep were left out (\"%s\"%s)\n",
                     path_.c_str(), reader.tooLarge.size(), reader.tooLarge.front().c_str(),
                     reader.tooLarge.size() > 1 ? ", ..." : "");
    }
}

bool PreferenceStore::setAsideDamagedFile() {
    if (nothingAt(path_)) {
        // Gone already (removed by hand, say): nothing is in the way any more.
        damagedFileInPlace_ = false;
        return true;
    }
    const std::string base = path_ + kDamagedMark + std::to_string(Clock::now());
    std::string target = base;
    for (int n = 1; !nothingAt(target); ++n) {
        if (n > 1000) return false;
        target = base + "-" + std::to_string(n);
    }
    if (!FileUtils::getInstance()->renameFile(path_, target)) return false;
    damagedFileInPlace_ = false;
    setAsidePath_ = target;
    pruneSetAsideFiles(path_);
    return true;
}

bool PreferenceStore::flushFailed(const char* why) {
    if (!failing_) {
        std::fprintf(stderr,
                     "engine: the preferences could not be saved to %s: %s; they are kept in "
                     "memory for the next save\n",
                     path_.empty() ? "a file" : path_.c_str(), why);
    }
    failing_ = true;
    return false;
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

void PreferenceStore::flushSoon(std::function<void(bool written)> done) {
    flushWanted_ = true;
    if (done) waitingForFlush_.push_back(std::move(done));
    Director* director = Director::current();
    if (!director) {
        flush();
        return;
    }
    if (!queuedFlush_.expired()) return;
    auto token = std::make_shared<int>(0);
    queuedFlush_ = token;
    director->performInMainThread([token] {
        auto& slot = instanceSlot();
        if (!slot || slot->queuedFlush_.lock() != token) return;
        // A change made later in this same drain queues a flush of its own.
        slot->queuedFlush_.reset();
        if (slot->flushWanted_) slot->flush();
    });
}

bool PreferenceStore::flush() {
    flushWanted_ = false;
    const bool written = write();
    // Answered after the state is settled: an answer may ask for the next flush.
    auto waiting = std::move(waitingForFlush_);
    waitingForFlush_.clear();
    for (auto& done : waiting) done(written);
    return written;
}

bool PreferenceStore::write() {
    ensureLoaded();
    if (!dirty_) return true;
    if (path_.empty()) return flushFailed("there is no home folder");
    if (damagedFileInPlace_ && !setAsideDamagedFile()) {
        return flushFailed("the damaged file there cannot be set aside");
    }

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
    if (!ok) return flushFailed("a value JSON cannot hold");

    auto* files = FileUtils::getInstance();
    // The folder may have been removed under us since the load.
    files->createDirectory(folderOf(path_));
    if (!files->writeFileAtomically(path_,
                                    std::string_view(buffer.GetString(), buffer.GetSize()))) {
        return flushFailed(std::strerror(errno));
    }
    ++writes_;
    dirty_ = false;
    failing_ = false;
    return true;
}

}  // namespace engine
