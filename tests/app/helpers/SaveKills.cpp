// save_kills: a save must survive its process being killed at any moment.
//
// Run without arguments it starts itself again as a child that saves the player record in a
// loop through the preference store, kills that child with SIGKILL after a random delay, and
// starts the next one, which loads what the last one left. Every start must find the record
// whole and either the last one a save finished or the one being saved at the kill, and no
// temporary file of an earlier save once its load is over. The delays come from a fixed seed,
// so a failing run repeats.
//
//   save_kills [--kills N] [--seed S] [--folder F]    the test; exit 0 when every start held
//   save_kills --child F                               one child, saving in F
//
// The child speaks on its standard output, one line each: "loaded <n>" ("loaded none",
// "loaded damaged") after its load; then, once the parent writes a byte on its standard input,
// "begin <n>" before and "done <n>" after each save. End of input instead of the byte makes it
// leave without saving.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"

namespace {

constexpr char kRecordKey[] = "kGameLocalData";
constexpr char kStoreFile[] = "preferences.json";
constexpr char kTemporaryStart[] = ".preferences.json.tmp-";
// Long enough for a child under the sanitizers to start and load.
constexpr int kStartTimeoutMs = 10000;

// Saves alternate between the size of a new player's record and that of one well into the
// game, so a file cut short or mixed from two saves cannot pass for either.
std::string recordText(long n) {
    const size_t size = n % 2 ? 3000 : 14000;
    std::string text = "record " + std::to_string(n) + ":";
    uint32_t x = static_cast<uint32_t>(n) * 2654435761u + 1;
    while (text.size() < size) {
        x = x * 1103515245u + 12345u;
        text += static_cast<char>('0' + (x >> 16) % 64);
    }
    return text;
}

void say(const std::string& line) {
    const std::string out = line + "\n";
    // One write per line, shorter than a pipe's atomic size: a kill never leaves half a line.
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, out.data(), out.size());
}

int runChild(const std::string& folder) {
    engine::FileUtils::getInstance()->setWritablePath(folder);
    auto* store = engine::PreferenceStore::getInstance();
    long n = 0;
    if (store->hasKey(kRecordKey)) {
        const std::string text = store->getStringForKey(kRecordKey);
        n = std::strtol(text.c_str() + std::strlen("record "), nullptr, 10);
        if (text.rfind("record ", 0) != 0 || n <= 0 || text != recordText(n)) {
            say("loaded damaged");
            return 2;
        }
        say("loaded " + std::to_string(n));
    } else {
        say("loaded none");
    }
    char go = 0;
    if (::read(STDIN_FILENO, &go, 1) != 1) return 0;
    for (++n;; ++n) {
        say("begin " + std::to_string(n));
        store->setStringForKey(kRecordKey, recordText(n));
        store->setBoolForKey("sound", n % 2 == 0);
        if (!store->flush()) {
            say("failed " + std::to_string(n));
            return 3;
        }
        say("done " + std::to_string(n));
    }
}

// Lines from a pipe, each waited for at most a given time.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    std::optional<std::string> next(int timeoutMs) {
        for (;;) {
            if (const size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
            char chunk[4096];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

private:
    int fd_;
    std::string buffer_;
};

struct Child {
    pid_t pid = -1;
    int input = -1;   // its standard input
    int output = -1;  // its standard output
};

Child startChild(const std::string& self, const std::string& folder) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        const char* args[] = {self.c_str(), "--child", folder.c_str(), nullptr};
        ::execv(self.c_str(), const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    return {pid, toChild[1], fromChild[0]};
}

// What is in the folder besides the store's file: the temporary files and anything else.
std::vector<std::string> strayNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name != kStoreFile) names.push_back(name);
    }
    return names;
}

int countTemporaries(const std::vector<std::string>& names) {
    int n = 0;
    for (const auto& name : names) n += name.rfind(kTemporaryStart, 0) == 0;
    return n;
}

int runKills(const std::string& self, int kills, unsigned seed, const std::string& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::mt19937 random(seed);
    // Most kills land in a save, as the child does nothing else; a few before its first one.
    std::uniform_int_distribution<int> delayUs(0, 12000);

    int failures = 0;
    auto fail = [&](int start, const std::string& what) {
        std::fprintf(stderr, "save_kills: start %d: %s\n", start, what.c_str());
        ++failures;
    };
    // The saves the last child began and finished, by number, counting on from what it loaded;
    // 0 for none.
    long begun = 0, done = 0;
    int made = 0, midSave = 0, newKept = 0, oldKept = 0, leftTemporaries = 0;
    for (int start = 0; start <= kills && failures == 0; ++start) {
        Child child = startChild(self, folder);
        if (child.pid < 0) {
            fail(start, "cannot start a child");
            break;
        }
        LineReader lines(child.output);
        const auto loaded = lines.next(kStartTimeoutMs);
        const std::string expected = done == begun
                                         ? std::to_string(done)
                                         : std::to_string(done) + " or " + std::to_string(begun);
        if (!loaded || loaded->rfind("loaded ", 0) != 0) {
            fail(start, "no load reported");
        } else if (const std::string what = loaded->substr(7); what == "none") {
            if (done != 0) fail(start, "the record is gone; expected " + expected);
            begun = 0;
        } else {
            const long n = std::strtol(what.c_str(), nullptr, 10);
            if (what == "damaged" || (n != done && n != begun)) {
                fail(start, "loaded " + what + "; expected " + expected);
            } else if (begun != done) {
                ++(n == begun ? newKept : oldKept);
            }
            // What this start found is what the next one must find if it saves nothing.
            done = begun = n;
        }
        if (const auto stray = strayNamesIn(folder); !stray.empty()) {
            fail(start, "after the load the folder still holds " + stray.front());
        }

        if (start == kills || failures > 0) {
            // The last start only checks what the one before left.
            ::close(child.input);
            int status = 0;
            ::waitpid(child.pid, &status, 0);
            if (failures == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                fail(start, "the checking start did not end cleanly");
            }
        } else {
            [[maybe_unused]] ssize_t n = ::write(child.input, "g", 1);
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
            ::kill(child.pid, SIGKILL);
            ++made;
            int status = 0;
            ::waitpid(child.pid, &status, 0);
            ::close(child.input);
            while (auto line = lines.next(kStartTimeoutMs)) {
                const long n = std::strtol(line->c_str() + line->find(' ') + 1, nullptr, 10);
                if (line->rfind("begin ", 0) == 0) begun = n;
                if (line->rfind("done ", 0) == 0) done = n;
                if (line->rfind("failed ", 0) == 0) fail(start, "save " + *line);
            }
            if (!WIFSIGNALED(status)) fail(start, "the child ended before the kill");
            if (begun != done) ++midSave;
            if (countTemporaries(strayNamesIn(folder)) > 0) ++leftTemporaries;
        }
        ::close(child.output);
    }
    std::printf(
        "save_kills: %d kills (seed %u), the record saved %ld times; %d kills in the middle of a "
        "save, after which %d starts found the new record and %d the old one; %d kills left a "
        "temporary file, cleared at the next start; %s\n",
        made, seed, done, midSave, newKept, oldKept, leftTemporaries,
        failures == 0 ? "every start held" : "FAILED");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--child") return runChild(args[1]);
    int kills = 100;
    unsigned seed = 20261225;
    std::string folder = "save-kills";
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--kills") {
            kills = std::atoi(args[i + 1].c_str());
        } else if (args[i] == "--seed") {
            seed = static_cast<unsigned>(std::strtoul(args[i + 1].c_str(), nullptr, 10));
        } else if (args[i] == "--folder") {
            folder = args[i + 1];
        } else {
            std::fprintf(stderr, "save_kills: unknown option %s\n", args[i].c_str());
            return 2;
        }
    }
    if (args.size() % 2 != 0) {
        std::fprintf(stderr, "save_kills: %s needs a value\n", args.back().c_str());
        return 2;
    }
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) return 2;
    return runKills(self, kills, seed, std::filesystem::absolute(folder).string());
}
