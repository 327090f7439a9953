#pragma once
// RoundDialogFixture: the play screen harness plus what the round's dialogs need: their
// pictures, the click, win and lose sounds, a platform side behind the bridge that writes down
// every message, and screens and dialogs registered on the routes that write down how they were
// asked for.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/GameTypes.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/native/NativePlatform.h"
#include "engine/scene/Layer.h"
#include "online/AdsManager.h"
#include "online/NativeBridge.h"
#include "tests/board/PlayScreenFixture.h"
#include "widgets/ScreenRoutes.h"

class RoundDialogFixture : public PlayScreenFixture {
public:
    // The platform side: every message the bridge hands over, unanswered.
    class RecordingPlatform : public engine::NativePlatform {
    public:
        struct Message {
            std::string name;
            engine::Value params;
        };
        void receive(const std::string& message, const engine::Value& params,
                     const engine::PlatformReply&) override {
            messages.push_back({message, params});
        }
        std::vector<Message> named(const std::string& name) const {
            std::vector<Message> out;
            for (const auto& m : messages) {
                if (m.name == name) out.push_back(m);
            }
            return out;
        }
        std::vector<Message> messages;
    };

    // How a route was asked for: the screen or dialog's name, the focus or the arguments, and
    // (dialogs) the parent and z-order.
    struct RouteCall {
        std::string name;
        int focus = -1;
        engine::ValueDict arguments;
        engine::Node* parent = nullptr;
        int zOrder = 0;
    };

protected:
    void SetUp() override {
        PlayScreenFixture::SetUp();
        AdsManager::clearManager();
        NativeBridge::destroyInstance();
        platform = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform);

        // The dialogs' frames at the sizes the game ships them, so their layout meets the real
        // squeeze (a board too short for its pieces, long buttons wider than half of it).
        registerPicture("bg_popup.png", 960, 780);
        registerPicture("btn_long_button.png", 520, 140);
        registerPicture("btn_short_button.png", 320, 136);
        registerPicture("sp_over_title.png", 700, 150);
        registerPicture("sp_title_complete.png", 720, 240);
        registerPicture("sp_score.png", 380, 110);
        registerPicture("sp_complete_number.png", 440, 290);
        registerPicture("sp_leaf_complete.png", 560, 220);
        registerPicture("sp_glow.png", 560, 560);
        for (const char* icon :
             {"sp_resume.png", "sp_pause_setting.png", "sp_quit.png", "sp_replay.png",
              "sp_back.png", "sp_next.png", "sp_share.png", "sp_ranking_over.png", "sp_ok.png",
              "sp_cancel.png", "sp_game_over.png", "sp_complete.png", "sp_bling.png",
              "sp_level_complete.png", "sp_puzzle_complete.png", "sp_papersmall.png"}) {
            registerPicture(icon, 200, 80);
        }
        for (const char* s : {"sfx_clickbutton", "sfx_lose", "sfx_win"}) {
            std::ofstream(tempDir() + "/" + s + ".wav") << "RIFF";
        }
    }

    void TearDown() override {
        routes.clear();
        AdsManager::clearManager();
        NativeBridge::destroyInstance();
        platform.reset();
        PlayScreenFixture::TearDown();
    }

    // A scene route whose screen is an empty layer called `name`.
    void registerScene(SceneRoute route, const std::string& name) {
        routes.push_back(ScreenRoutes::addScene(route, [this, name](int focus) {
            sceneCalls.push_back({name, focus, {}, nullptr, 0});
            auto made = engine::Scene::create();
            auto screen = engine::Layer::create();
            screen->setName(name);
            made->addChild(screen);
            return made;
        }));
    }
    // A dialog route whose dialog is an empty layer called `name`, added as asked.
    void registerDialog(DialogRoute route, const std::string& name) {
        routes.push_back(ScreenRoutes::addDialog(
            route, [this, name](engine::Node* parent, int zOrder, const engine::ValueDict& args) {
                dialogCalls.push_back({name, -1, args, parent, zOrder});
                auto dialog = engine::Layer::create();
                dialog->setName(name);
                parent->addChild(dialog, zOrder);
                return dialog.get();
            }));
    }

    // Presses the node of that name under `root` at its centre, through the real dispatch.
    void press(const std::string& name, engine::Node* root = nullptr) {
        engine::Node* node = findByName(name, root);
        ASSERT_NE(node, nullptr) << name;
        const engine::Size s = node->getContentSize();
        tap(node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
    }

    // The name of the running scene's first screen ("" when it has none).
    std::string runningScreen() {
        const auto& children = scene().getChildren();
        return children.empty() ? std::string() : children.front()->getName();
    }
    // The play screen of the running scene; null when it shows something else.
    GameLayer* runningPlayScreen() {
        for (const auto& child : scene().getChildren()) {
            if (auto* play = dynamic_cast<GameLayer*>(child.get())) return play;
        }
        return nullptr;
    }
    // The curtain's second and the fade, with a few frames to spare.
    void waitForSceneChange() { advance(1.0 + 0.5 + 0.1); }

    int audioCalls(const std::string& op) const {
        auto* dev =
            dynamic_cast<engine::NullAudioDevice*>(engine::AudioPlayer::getInstance()->getDevice());
        int n = 0;
        for (const auto& c : dev->calls()) {
            if (c.op == op) ++n;
        }
        return n;
    }

    std::shared_ptr<RecordingPlatform> platform;
    std::vector<ScreenRoutes::Registration> routes;
    std::vector<RouteCall> sceneCalls;
    std::vector<RouteCall> dialogCalls;
};
