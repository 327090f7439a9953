/*
 * Keeps the accepted writes in two maps, (type, point) pairs by account and the highest sequence
 * number by account, and compares them with a store on request. Entries come in live through
 * score() and progress(), which also append to the file if one is open, or from such a file
 * through read(). The recording, counting and checking methods share one mutex; read() does not
 * take it, so it has to finish before other threads use the ledger.
 */
#include "service/load/Ledger.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "service/store/Store.h"

namespace load {

Ledger::~Ledger() {
    if (fd_ >= 0) ::close(fd_);
}

bool Ledger::appendTo(const std::string& path, std::string& error) {
    // Opened before the lock is taken, so a failed open leaves a file already in use as it was.
    // Without O_TRUNC the lines of earlier runs stay.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

bool Ledger::read(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream fields(line);
        std::string kind, account, type;
        int64_t value = 0;
        fields >> kind >> account;
        // Stays false for an unknown kind, a blank line and a missing or non-numeric value. The
        // entries read before the bad line remain in the maps.
        bool ok = false;
        if (kind == "score") {
            ok = static_cast<bool>(fields >> type >> value);
            if (ok) scores_[account].emplace(type, value);
        } else if (kind == "progress") {
            ok = static_cast<bool>(fields >> value);
            // Lines need not be in order: 5 followed by 3 for one account leaves 5.
            if (ok) progress_[account] = std::max(progress_[account], value);
        }
        if (!ok) {
            error = path + ":" + std::to_string(number) + ": not a ledger line";
            return false;
        }
    }
    return true;
}

// The caller holds mutex_. Without an open file this does nothing and the entry lives in the maps
// alone.
void Ledger::append(const std::string& line) {
    if (fd_ < 0) return;
    const std::string text = line + "\n";
    // One write per line: O_APPEND keeps concurrent lines whole.
    if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::close(fd_);
        // After a failed or short write the file gets no more lines, while the maps go on filling.
        fd_ = -1;
    }
}

void Ledger::score(const std::string& account, const std::string& type, int64_t point) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A pair accepted twice counts once here, though the file gets a line for each.
    scores_[account].emplace(type, point);
    append("score " + account + " " + type + " " + std::to_string(point));
}

void Ledger::progress(const std::string& account, int64_t seq) {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t& last = progress_[account];
    last = std::max(last, seq);
    append("progress " + account + " " + std::to_string(seq));
}

size_t Ledger::scoreCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& [account, set] : scores_) n += set.size();
    return n;
}

size_t Ledger::accountCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An account may have scores, progress or both, so the set counts it once.
    std::set<std::string> accounts;
    for (const auto& entry : scores_) accounts.insert(entry.first);
    for (const auto& entry : progress_) accounts.insert(entry.first);
    return accounts.size();
}

std::vector<std::string> Ledger::missingIn(service::Store& store, size_t maxProblems) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> problems;
    auto problem = [&](std::string text) {
        if (problems.size() < maxProblems) problems.push_back(std::move(text));
    };
    auto tx = store.begin(service::Store::Access::Read);
    for (const auto& [account, accepted] : scores_) {
        // Compares by presence, not by count. Stored scores that the ledger does not list are no
        // problem.
        std::set<std::pair<std::string, int64_t>> stored;
        for (const auto& row : tx->scoresOf(account)) stored.emplace(row.type, row.point);
        for (const auto& [type, point] : accepted) {
            if (!stored.count({type, point})) {
                problem("score " + account + " " + type + " " + std::to_string(point) +
                        " was accepted and is not stored");
            }
        }
    }
    for (const auto& [account, seq] : progress_) {
        const auto record = tx->progress(account);
        // No record and a record without "loadseq" both give -1, which is below every number a run
        // sends. With 7 accepted, a stored 9 passes and a stored 6 is reported.
        const int64_t stored = record ? loadSeqOf(record->json) : -1;
        if (stored < seq) {
            problem("record of " + account + " is at " + std::to_string(stored) +
                    ", the service accepted " + std::to_string(seq));
        }
    }
    tx->commit();
    return problems;
}

// Searches the text instead of parsing JSON, so the colon must follow the quoted key directly. The
// number ends at the first non-digit: "loadseq":12, gives 12.
int64_t loadSeqOf(const std::string& recordJson) {
    static const std::string key = "\"loadseq\":";
    const size_t at = recordJson.find(key);
    if (at == std::string::npos) return -1;
    return std::strtoll(recordJson.c_str() + at + key.size(), nullptr, 10);
}

}  // namespace load
