#pragma once
// DialogFixture: the widget harness plus the dialog pictures at their shipped sizes, and a
// stand-in for the screen beneath a dialog that writes down every touch and key it hears.

#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Layer.h"
#include "tests/widgets/WidgetFixture.h"

class DialogFixture : public WidgetFixture {
public:
    static constexpr float kBoardWidth = 960, kBoardHeight = 780;
    static constexpr float kButtonWidth = 320, kButtonHeight = 136;
    static constexpr float kScreenWidth = 1080, kScreenHeight = 1920;

protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        registerFrame("bg_popup.png", static_cast<int>(kBoardWidth),
                      static_cast<int>(kBoardHeight));
        registerFrame("sp_papersmall.png", 300, 240);
        registerFrame("sp_over_title.png", 700, 150);
        registerFrame("btn_short_button.png", static_cast<int>(kButtonWidth),
                      static_cast<int>(kButtonHeight));
        registerFrame("sp_ok.png", 220, 84);
        registerFrame("sp_cancel.png", 250, 84);
        registerFrame("sp_spinner_1.png", 120, 120);
    }

    // A screen at z 0 of the running scene that claims every touch and hears every key; what
    // it heard is in `heard` ("touch", "key 1004").
    engine::Layer* addScreenBeneath() {
        auto screen = engine::Layer::create();
        screen->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
        auto touches = engine::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](const engine::Touch&) {
            heard.push_back("touch");
            return true;
        };
        auto keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](engine::KeyCode key) {
            heard.push_back("key " + std::to_string(static_cast<int>(key)));
        };
        auto* dispatcher = director().getEventDispatcher();
        dispatcher->addEventListenerWithSceneGraphPriority(touches, screen.get());
        dispatcher->addEventListenerWithSceneGraphPriority(keys, screen.get());
        scene().addChild(screen, 0);
        return screen.get();
    }

    // The world centre of a node's content.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }

    std::vector<std::string> heard;
};
