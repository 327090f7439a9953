/*
 * Drives PackageUpdater through whole updates against loopback web servers and checks what it
 * reports and what it leaves on disk. The fixture is also the updater's delegate: a test sets the
 * replies for the version and package addresses, calls updateAndWait(), and the callbacks fill the
 * error, progress and success records the test then reads. Failure tests install version 1 first,
 * snapshot the folder tree, and require the same tree after the failed update. Callbacks arrive
 * while frames are advanced, so a test that stops advancing frames hears nothing more.
 */
#include "engine/update/PackageUpdater.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HeadlessAppTest.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using engine::PackageUpdater;
using testsupport::LoopbackWebService;
using testsupport::ZipWriter;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kPackagePath = "/models/package.zip";
constexpr const char* kVersionPath = "/models/version.txt";

LoopbackWebService::Reply answer(std::string body, int status = 200, double delaySeconds = 0) {
    LoopbackWebService::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "application/octet-stream";
    r.delaySeconds = delaySeconds;
    return r;
}

// Bytes that deflate does not shrink.
std::string noise(std::size_t size) {
    // The fixed seed makes equal sizes give equal bytes, so a test can call noise() again to get
    // the expected content instead of keeping a copy.
    std::mt19937 random(7);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(random());
    return s;
}

std::string readFile(const fs::path& path) {
    // A file that can't be opened gives an empty string, so comparing with non-empty text also
    // proves that the file exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder under `root`, with the files' bytes, for "nothing changed" checks.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).string();
        // Links are tested first because is_directory() follows them, and a link to a folder would
        // otherwise be recorded as a folder.
        if (e.is_symlink()) {
            tree[name] = "<link>";
        } else if (e.is_directory()) {
            tree[name] = "<folder>";
        } else {
            tree[name] = readFile(e.path());
        }
    }
    return tree;
}

// Callbacks write only to fixture members, which outlive the updater, so the records stay readable
// after a test has destroyed it.
class PackageUpdaterTest : public testsupport::HeadlessAppTest,
                           public engine::PackageUpdaterDelegate {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        mainThread_ = std::this_thread::get_id();
        storage_ = tempDir() + "/storage/";
        // The caps are spaced so that one can be exceeded while the others hold. Four 60 KiB
        // entries make 240 KiB: each is under 64 KiB and the package stays under 256 KiB, but the
        // total passes 224 KiB.
        limits_.maxPackageBytes = 256 * 1024;
        limits_.maxEntryBytes = 64 * 1024;
        limits_.maxEntries = 8;
        limits_.maxUnpackedBytes = 224 * 1024;
        makeUpdater(server_.url(kPackagePath), server_.url(kVersionPath));
    }
    void TearDown() override {
        // The updater goes before the base class tears down, since it holds this fixture as
        // delegate and works in a folder under tempDir().
        updater_.reset();
        HeadlessAppTest::TearDown();
    }

    void makeUpdater(const std::string& packageUrl, const std::string& versionUrl) {
        // The old updater is destroyed before the new one is built, so two never work on the same
        // storage folder at once. Limits and delegate are set again here, but a validator set on
        // the old updater is not carried over.
        updater_.reset();
        updater_ = std::make_unique<PackageUpdater>(packageUrl, versionUrl, storage_);
        updater_->setDelegate(this);
        updater_->setConnectionTimeout(2);
        updater_->setLimits(limits_);
    }

    void serve(const std::string& version, const std::string& package) {
        server_.reply(kVersionPath, answer(version));
        server_.reply(kPackagePath, answer(package));
    }

    // Starts an update and runs frames, letting real time pass for the worker, until it answers.
    bool updateAndWait() {
        // Counting from the current total lets a test call this repeatedly without clearing its
        // records.
        const std::size_t before = answers();
        updater_->update();
        const auto deadline = Clock::now() + 20s;
        while (answers() == before) {
            // An update that never answers ends as false after 20 seconds instead of hanging the
            // test run.
            if (Clock::now() > deadline) return false;
            advanceFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        advanceFrames(3);  // a second answer would show here
        return answers() == before + 1;
    }

    // The first package, installed as the one a failed update must leave alone.
    void installFirstPackage() {
        // Level1.json appears only in this package, so a later install that leaves it behind has
        // merged folders instead of replacing them.
        serve("1\n", ZipWriter()
                         .folder("models_download/")
                         .file("models_download/GameConfig.json", "{\"v\":1}")
                         .file("models_download/levels/Level1.json", "[1]")
                         .bytes());
        ASSERT_TRUE(updateAndWait());
        ASSERT_EQ(successes_, 1);
        // The records are emptied so that tests count only what happens after the setup install.
        errors_.clear();
        successes_ = 0;
        progress_.clear();
    }

    // Progress calls are left out: only an error or a success ends an update.
    std::size_t answers() const { return errors_.size() + static_cast<std::size_t>(successes_); }

    void onError(PackageUpdater::ErrorCode code) override {
        EXPECT_EQ(std::this_thread::get_id(), mainThread_);
        errors_.push_back(code);
        // Destroys the updater from inside its own call, so it must not touch its members once
        // this returns. The code is recorded first, and updateAndWait() does not use updater_
        // after starting the update.
        if (dropOnAnswer_) updater_.reset();
    }
    void onProgress(int percent) override {
        EXPECT_EQ(std::this_thread::get_id(), mainThread_);
        progress_.push_back(percent);
    }
    void onSuccess() override {
        EXPECT_EQ(std::this_thread::get_id(), mainThread_);
        ++successes_;
        if (dropOnAnswer_) updater_.reset();
    }

    LoopbackWebService server_;
    std::unique_ptr<PackageUpdater> updater_;
    PackageUpdater::Limits limits_;
    std::string storage_;
    std::thread::id mainThread_;
    std::vector<PackageUpdater::ErrorCode> errors_;
    std::vector<int> progress_;
    int successes_ = 0;
    // The loading screen lets the updater go from inside its answer.
    bool dropOnAnswer_ = false;
};

TEST_F(PackageUpdaterTest, NewVersionInstallsAndTheSameVersionChangesNothing) {
    // The version text carries a space and a line ending, and the checks below expect plain "7"
    // both from getVersion() and in the stored file.
    serve(" 7\r\n", ZipWriter()
                        .file("models_download/GameConfig.json", "{\"v\":7}")
                        .storedFile("models_download/big.bin", noise(60 * 1024))
                        .bytes());
    ASSERT_TRUE(updateAndWait());
    EXPECT_EQ(successes_, 1);
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(updater_->isUpdating());
    ASSERT_FALSE(progress_.empty());
    EXPECT_GE(progress_.front(), 0);
    EXPECT_EQ(progress_.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
    // Sorted and without equal neighbours means strictly rising: 10, 40, 100 passes, while 10, 10,
    // 100 fails here.
    EXPECT_EQ(std::adjacent_find(progress_.begin(), progress_.end()), progress_.end());

    EXPECT_EQ(readFile(storage_ + "models_download/GameConfig.json"), "{\"v\":7}");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 60 KiB binary strings on a
    // mismatch.
    EXPECT_TRUE(readFile(storage_ + "models_download/big.bin") == noise(60 * 1024));
    EXPECT_EQ(updater_->getVersion(), "7");
    EXPECT_EQ(readFile(storage_ + PackageUpdater::kVersionFileName), "7");
    EXPECT_FALSE(fs::exists(storage_ + PackageUpdater::kWorkFolderName));

    // Offered again, with other bytes behind the same version: nothing is fetched or touched.
    const auto before = snapshot(storage_);
    server_.reply(kPackagePath, answer(ZipWriter().file("models_download/x", "x").bytes()));
    const std::size_t requests = server_.requests().size();
    progress_.clear();
    dropOnAnswer_ = true;
    ASSERT_TRUE(updateAndWait());
    EXPECT_EQ(updater_, nullptr);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], PackageUpdater::kNoNewVersion);
    EXPECT_TRUE(progress_.empty());
    EXPECT_EQ(snapshot(storage_), before);
    const auto seen = server_.requests();
    // Exactly one more request, for the version path, proves that the package was not asked for.
    ASSERT_EQ(seen.size(), requests + 1);
    EXPECT_EQ(seen.back().path, kVersionPath);
}

TEST_F(PackageUpdaterTest, AFolderLeftAsideByACrashIsPutBack) {
    installFirstPackage();
    const auto before = snapshot(storage_);
    // Rebuilds the state of a swap cut off halfway: the installed folder sits in the work folder
    // and nothing is in its place. The updater already exists at this point, so the repair has to
    // come from update() and not from its constructor.
    const std::string aside = storage_ + PackageUpdater::kWorkFolderName + "/aside/";
    fs::create_directories(aside);
    fs::rename(storage_ + "models_download", aside + "models_download");

    // The version request fails, so the folder must come back even when there is nothing to
    // install. The snapshot also requires the work folder to be gone, as it would show up as an
    // extra entry.
    server_.reply(kVersionPath, answer("", 404));
    ASSERT_TRUE(updateAndWait());
    EXPECT_EQ(snapshot(storage_), before);
}

TEST_F(PackageUpdaterTest, ProgressFollowsAPackageThatArrivesSlowly) {
    // The package in ten pieces a little apart, with its length declared up front.
    ZipWriter zip;
    // Four entries of 50000 bytes total 200000, under the unpacked cap of 229376, and each is
    // under the 65536 entry cap.
    for (int i = 0; i < 4; ++i)
        zip.storedFile("models_download/" + std::to_string(i), noise(50000));
    const std::string package = zip.bytes();
    httplib::Server slow;
    slow.Get(kPackagePath, [&](const httplib::Request&, httplib::Response& out) {
        out.set_content_provider(
            package.size(), "application/zip",
            [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(30ms);
                // The server calls this again with a higher offset until the declared length is
                // sent. Rounding the piece size up gives ten pieces, about 300 ms in all, and
                // min() trims the last one to what remains.
                sink.write(package.data() + offset,
                           std::min(package.size() / 10 + 1, package.size() - offset));
                return true;
            });
    });
    // Binding before the thread starts makes the port known for the address built below. The check
    // on it can still leave the test early here, as no thread is running yet.
    const int port = slow.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { slow.listen_after_bind(); });
    server_.reply(kVersionPath, answer("3"));
    makeUpdater("http://127.0.0.1:" + std::to_string(port) + kPackagePath,
                server_.url(kVersionPath));

    // The result is kept and asserted only after the join. Leaving the test with the thread still
    // joinable would end the process through std::terminate, and the handler uses locals of this
    // test by reference.
    const bool answered = updateAndWait();
    slow.stop();
    serving.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(successes_, 1);
    // Ten pieces could give about ten steps; asking for five leaves room for several pieces to be
    // reported as one.
    EXPECT_GE(progress_.size(), 5u);
    EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
    EXPECT_EQ(std::adjacent_find(progress_.begin(), progress_.end()), progress_.end());
    EXPECT_EQ(progress_.back(), 100);
    EXPECT_TRUE(readFile(storage_ + "models_download/3") == noise(50000));
}

TEST_F(PackageUpdaterTest, FetchFailuresAnswerNetworkAndKeepTheInstalledPackage) {
    installFirstPackage();
    std::string closedPort;
    {
        LoopbackWebService gone;
        // Only the address outlives this block. The service behind it is destroyed, so the "server
        // down" cases add a path to an address it no longer serves.
        closedPort = gone.url("");
    }
    const std::string package = ZipWriter().file("models_download/GameConfig.json", "2").bytes();
    struct Case {
        const char* name;
        std::string packageUrl, versionUrl;
        LoopbackWebService::Reply version, zip;
    };
    // Where a version is served it is "2", unlike the installed "1", so the update goes on to the
    // package instead of ending with kNoNewVersion. The 500 case sends a valid package, so the
    // status alone must cause the refusal.
    const std::vector<Case> cases = {
        {"version file missing", server_.url(kPackagePath), server_.url(kVersionPath),
         answer("", 404), answer(package)},
        {"version server down", server_.url(kPackagePath), closedPort + kVersionPath, answer("2"),
         answer(package)},
        {"empty version file", server_.url(kPackagePath), server_.url(kVersionPath), answer(" \n"),
         answer(package)},
        {"package missing", server_.url(kPackagePath), server_.url(kVersionPath), answer("2"),
         answer("not here", 404)},
        {"package server error", server_.url(kPackagePath), server_.url(kVersionPath), answer("2"),
         answer(package, 500)},
        {"package server down", closedPort + kPackagePath, server_.url(kVersionPath), answer("2"),
         answer(package)},
        {"package on another protocol", "ftp://127.0.0.1/package.zip", server_.url(kVersionPath),
         answer("2"), answer(package)},
    };
    // Taken from tempDir() and not just storage_, so files left beside the storage folder count as
    // a change too.
    const auto before = snapshot(tempDir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.reply(kVersionPath, c.version);
        server_.reply(kPackagePath, c.zip);
        makeUpdater(c.packageUrl, c.versionUrl);
        errors_.clear();
        ASSERT_TRUE(updateAndWait());
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0], PackageUpdater::kNetwork);
        EXPECT_EQ(successes_, 0);
        EXPECT_EQ(snapshot(tempDir()), before);
        // This updater was built after the install, so the version it gives has to come from
        // storage.
        EXPECT_EQ(updater_->getVersion(), "1");
    }
}

TEST_F(PackageUpdaterTest, HostilePackagesAreRefusedWithoutATrace) {
    installFirstPackage();
    // Sits next to the storage folder, where "../escaped" would land if it were resolved against
    // storage_.
    const std::string outside = tempDir() + "/escaped";
    const std::string good = "models_download/GameConfig.json";
    // Each case starts from a fresh archive with one valid entry in front, so there is something
    // to leave behind if a refusal comes halfway through unpacking.
    auto withGood = [&] { return ZipWriter().file(good, "{\"v\":2}"); };
    // 1 MiB is sixteen times the entry cap, yet the deflated package is far below the package cap,
    // so the limits on unpacked data have to stop it.
    const std::string bomb(1024 * 1024, '\0');  // about a kilobyte deflated
    bool validatorRefuses = false;

    struct Case {
        const char* name;
        std::string zip;
        bool refusedByValidator = false;
    };
    std::vector<Case> cases = {
        {"parent folder", withGood().file("../escaped", "x").bytes()},
        {"parent folder deeper", withGood().file("models_download/../../escaped", "x").bytes()},
        {"absolute name", withGood().file(outside, "x").bytes()},
        {"backslash name", withGood().file("models_download\\..\\..\\escaped", "x").bytes()},
        {"drive name", withGood().file("C:/escaped", "x").bytes()},
        {"symbolic link", withGood().symlink("models_download/link", tempDir()).bytes()},
        {"zip bomb", withGood().file("models_download/bomb.bin", bomb).bytes()},
        {"all entries over the total", withGood()
                                           .storedFile("models_download/a.bin", noise(60 * 1024))
                                           .storedFile("models_download/b.bin", noise(60 * 1024))
                                           .storedFile("models_download/c.bin", noise(60 * 1024))
                                           .storedFile("models_download/d.bin", noise(60 * 1024))
                                           .bytes()},
        {"truncated archive",
         [&] {
             // A zip's end record takes 22 bytes when it has no comment, so cutting 30 removes it
             // and the tail of the central directory.
             const std::string whole = withGood().file("models_download/b.json", "[]").bytes();
             return whole.substr(0, whole.size() - 30);
         }()},
        {"damaged data",
         [&] {
             // The 2000 bytes of noise make up most of the archive, so its middle byte lies in
             // that entry's data and not in a header. XOR with a non-zero value is sure to change
             // it.
             std::string zip = withGood().file("models_download/b.json", noise(2000)).bytes();
             zip[zip.size() / 2] ^= 0x55;
             return zip;
         }()},
        {"wrong crc", withGood().fileWithCrc("models_download/b.json", "[]", 1234).bytes()},
        {"too many entries",
         [&] {
             ZipWriter z = withGood();
             // Eight files plus the valid one make nine entries, one over the cap of 8.
             for (int i = 0; i < 8; ++i) z.file("models_download/" + std::to_string(i), "x");
             return z.bytes();
         }()},
        {"package over its cap",
         withGood().storedFile("models_download/big.bin", noise(300 * 1024)).bytes()},
        {"same name twice", withGood().file(good, "{\"v\":3}").bytes()},
        {"file over the player's files", withGood().file("preferences.json", "{}").bytes()},
        {"updater's own name", withGood().file(PackageUpdater::kVersionFileName, "9").bytes()},
        {"nothing in it", ZipWriter().bytes()},
        {"not a zip", "PK\x03\x04 but nothing after"},
        {"validator refuses", withGood().bytes(), true},
    };
    std::vector<std::string> validated;
    updater_->setValidator([&](const std::string& folder) {
        // The path is joined without a separator, so the folder handed over must end in one.
        // Reading "v":2 here while version 1 is still installed shows that validation runs on the
        // unpacked package before it replaces anything.
        validated.push_back(readFile(folder + good));
        return !validatorRefuses;
    });

    const auto before = snapshot(tempDir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve("2", c.zip);
        // Set before the update starts, because the validator reads this flag by reference when it
        // is called.
        validatorRefuses = c.refusedByValidator;
        validated.clear();
        errors_.clear();
        ASSERT_TRUE(updateAndWait());
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0], PackageUpdater::kUncompress);
        EXPECT_EQ(successes_, 0);
        EXPECT_EQ(snapshot(tempDir()), before);
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_EQ(updater_->getVersion(), "1");
        // The validator sees only packages that unpacked cleanly.
        if (c.refusedByValidator) {
            EXPECT_EQ(validated, std::vector<std::string>{"{\"v\":2}"});
        } else {
            EXPECT_TRUE(validated.empty());
        }
    }

    // A good package after all that installs, and its folder replaces the old one whole.
    validatorRefuses = false;
    // The same updater has just refused every case above, so this also shows that a refusal does
    // not block later updates.
    serve("2", withGood().file("models_download/levels/Level2.json", "[2]").bytes());
    errors_.clear();
    ASSERT_TRUE(updateAndWait());
    EXPECT_EQ(successes_, 1);
    EXPECT_EQ(updater_->getVersion(), "2");
    EXPECT_EQ(readFile(storage_ + good), "{\"v\":2}");
    EXPECT_EQ(readFile(storage_ + "models_download/levels/Level2.json"), "[2]");
    EXPECT_FALSE(fs::exists(storage_ + "models_download/levels/Level1.json"));
    EXPECT_FALSE(fs::exists(storage_ + PackageUpdater::kWorkFolderName));
}

TEST_F(PackageUpdaterTest, DestroyingMidDownloadEndsQuietlyAndLeavesNothing) {
    installFirstPackage();
    const auto before = snapshot(tempDir());
    server_.reply(kVersionPath, answer("2"));
    // The package reply is given a 30 second delay, which keeps the download open while the
    // updater is destroyed.
    server_.reply(kPackagePath,
                  answer(ZipWriter().file("models_download/a", "a").bytes(), 200, 30));
    const std::size_t requests = server_.requests().size();
    updater_->update();
    // Two more requests, version and then package, mean the updater is now waiting for the
    // package.
    ASSERT_TRUE(server_.waitForRequests(requests + 2, 10s));
    advanceFrames(2);
    EXPECT_TRUE(updater_->isUpdating());
    const std::size_t heard = answers() + progress_.size();

    const auto start = Clock::now();
    updater_.reset();
    // Far less than the 30 second delay, so the destructor has to abandon the transfer instead of
    // waiting for the reply.
    EXPECT_LT(Clock::now() - start, 3s);
    advanceFrames(10);
    // Ten more frames would deliver any callback still queued, so an unchanged count means nothing
    // reached the delegate after destruction.
    EXPECT_EQ(answers() + progress_.size(), heard);
    EXPECT_EQ(snapshot(tempDir()), before);
}

}  // namespace
