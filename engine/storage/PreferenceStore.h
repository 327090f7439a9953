#pragma once
// PreferenceStore: the player's small settings and flags (sound on, last level, tutorial seen),
// kept as one flat JSON object in "preferences.json" in the writable folder.
//
// The file is read on first use and written only by flush(), atomically. A file that cannot be
// read or parsed is renamed to "preferences.json.damaged-<unix seconds>" (with "-1", "-2", ...
// when that name is taken) and the store starts empty: the player's data is kept for a look
// later and never overwritten by the fresh store. Of such files the first and the two newest
// are kept. A number in the file beyond the doubles is left out, as the setters refuse it. The
// temporary files of saves that were killed mid-write are removed at the load.
//
// Every problem is logged on stderr once: a damaged file when it is met, failing saves once
// until a save succeeds again.
//
// Reading a key stored with another type converts: numbers between each other, booleans as 0/1,
// numeric text as its number; anything that does not convert gives the default. Changes not
// flushed are lost when the instance goes away, unless a flush was asked for with flushSoon().
// Main loop only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class PreferenceStore {
public:
    static PreferenceStore* getInstance();
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    // NaN and infinities are refused (JSON has no form for them): the key keeps its old value.
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key);

    // Writes the file if anything changed since the last successful flush. False when the write
    // failed (or a damaged file could not be set aside); the values stay in memory for a retry,
    // which the next flush makes.
    bool flush();
    // Asks for a flush at the end of the current frame, through the director's main-loop queue:
    // however many changes a frame makes, they cost one write. `done` (may be empty) hears
    // whether that write succeeded. Without a director the flush is made at once. A flush() in
    // between makes the write early and answers the waiting `done`s; a flush still waiting when
    // the store goes (destroyInstance) is made then, answering nobody.
    void flushSoon(std::function<void(bool written)> done = {});
    // The last write failed (its values wait in memory for the next one).
    bool isFailing() const { return failing_; }
    // Files this store has written; each is one durable write of the whole store.
    uint64_t writeCount() const { return writes_; }

    // The store's file, once it has been loaded; "" before.
    const std::string& filePath() const { return path_; }

private:
    PreferenceStore() = default;

    void ensureLoaded();
    void load();
    // The write behind flush(), without answering anyone.
    bool write();
    bool setAsideDamagedFile();
    // Logs the first failure of a run of failing flushes; false.
    bool flushFailed(const char* why);
    const Value* find(const std::string& key);
    void put(const std::string& key, Value value);

    ValueDict values_;
    std::string path_;
    bool loaded_ = false;
    bool dirty_ = false;
    // A damaged file that is still in the way; flushing must not replace it.
    bool damagedFileInPlace_ = false;
    std::string setAsidePath_;
    // The last flush that wrote (or tried to) failed.
    bool failing_ = false;
    uint64_t writes_ = 0;
    // flushSoon() was called since the last flush.
    bool flushWanted_ = false;
    std::vector<std::function<void(bool)>> waitingForFlush_;
    // Alive while a flush sits in the director's queue; a queue dropped with its director
    // lets it go, so the next flushSoon() queues anew.
    std::weak_ptr<void> queuedFlush_;
};

}  // namespace engine
