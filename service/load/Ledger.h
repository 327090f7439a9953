#pragma once
// Ledger: the writes the service accepted during a load run, and the check that the store
// still holds every one of them.
//
// A write goes in only after its answer said yes, so whatever the ledger lists, the service
// promised to keep. With a file, each entry is appended as one line the moment it is
// accepted (a single write(2) on an O_APPEND descriptor), so a run that is itself killed, or
// several runs one after another, still leave a complete list for the check.
//
// Lines: `score ACCOUNT TYPE POINT` and `progress ACCOUNT SEQ` (the record's "loadseq").

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace service {
class Store;
}

namespace load {

class Ledger {
public:
    Ledger() = default;
    ~Ledger();
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    // Appends every later entry to `path` as well; false (and `error`) when it cannot be
    // opened.
    bool appendTo(const std::string& path, std::string& error);
    // Reads the entries of a file written by appendTo; false on a line it does not know.
    bool read(const std::string& path, std::string& error);

    void score(const std::string& account, const std::string& type, int64_t point);
    void progress(const std::string& account, int64_t seq);

    size_t scoreCount() const;
    size_t accountCount() const;

    // Every accepted score is among the account's stored scores, and each account's stored
    // record is the last accepted one or a later one. Returns the problems, one a line
    // (at most `maxProblems` of them); empty when everything is there.
    std::vector<std::string> missingIn(service::Store& store, size_t maxProblems = 20) const;

private:
    void append(const std::string& line);

    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::pair<std::string, int64_t>>> scores_;
    std::map<std::string, int64_t> progress_;
    int fd_ = -1;
};

// The "loadseq" a load run wrote into a player record; -1 when there is none.
int64_t loadSeqOf(const std::string& recordJson);

}  // namespace load
