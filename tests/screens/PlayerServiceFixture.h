#pragma once
// PlayerServiceFixture: the dialog harness with what the online dialogs ask for besides: the
// players' name font, the remote picture's placeholder, a recording platform behind the bridge
// and a user manager past its start-up load whose web service is a loopback one.
//
// startPlayer() loads the record from `newUserTemplate` and logs it in as `id` ("" stays a
// guest). advanceUntil() runs frames until a condition holds, because web answers come back
// on worker threads and reach the game only in a frame.

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/Value.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Image.h"
#include "online/ImageHelper.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/widgets/DialogFixture.h"

class PlayerServiceFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::ofstream(tempDir() + "/SFUDINENGALT.TTF", std::ios::binary) << in.rdbuf();
        ASSERT_TRUE(engine::Image(90, 90).savePng(tempDir() + "/" + ImageHelper::kPlaceholder));
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
    }
    void TearDown() override {
        UserManager::clearManager();
        engine::HttpClient::destroyInstance();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    UserManager& startPlayer(const std::string& id,
                             engine::Value newUserTemplate = engine::Value(engine::ValueDict{
                                 {"life", engine::Value(5)}, {"dataversion", engine::Value(1)}})) {
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(newUserTemplate);
        m.setWebServiceUrl(service_.url(""));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        m.getUserDataModel()->setID(id);
        return m;
    }

    bool advanceUntil(const std::function<bool()>& done, double seconds = 3) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    testsupport::LoopbackWebService service_;
    std::shared_ptr<RecordingPlatform> platform_;
};
