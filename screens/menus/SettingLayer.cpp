/*
 * Builds the whole settings panel once, in init, and afterwards only reacts to presses. The
 * toggles are made by makeToggle, hang in menu_ and share one callback, togglePressed, which uses
 * the tag to choose between the sound manager and the player record. The build order matters:
 * board_ gives the size that the layout is measured from, menu_ must exist before a toggle is
 * made, and version_ must be placed before addOptionLines, which takes the top of that text as its
 * lower limit. The exit button and the back key both end in exitPressed.
 */
#include "screens/menus/SettingLayer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "data/SoundManager.h"
#include "data/UserDataModel.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/MenuItemSprite.h"
#include "online/AdsManager.h"
#include "online/Tracking.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr Color4B kDim(0, 0, 0, 200);
constexpr Color4B kCream(255, 235, 155, 255);
constexpr const char* kTitleFont = "Charcuterie_Block_Bold.ttf";
constexpr const char* kTextFont = "Charcuterie_Flared.ttf";
constexpr const char* kBoardPicture = "bg_popup.png";
constexpr const char* kOptionOff = "sp_option_off.png";
constexpr const char* kOptionOn = "sp_option_on.png";
constexpr float kSwitchTextSize = 85;
constexpr float kOptionTextSize = 60;
// The first option line sits this far under the music line.
constexpr float kFirstOptionDrop = 140;
// Between option rows, and between a label and its toggle.
constexpr float kRowGap = 30;
constexpr float kLabelGap = 30;
// Below this the words get too small to read; the rows then reach over the version instead.
constexpr float kSmallestOptionScale = 0.5f;

// One row of the option list. The tag picks the record field in storedOption and storeOption; the
// name becomes the toggle's node name, and with "_text" added that of its label.
struct Option {
    int tag;
    const char* text;
    const char* name;
};
// The order here is the order on the board from top to bottom. The array's size also sets the
// number of rows in addOptionLines.
constexpr std::array<Option, 3> kOptions = {{
    {SettingLayer::kTagPreview, "Show stones preview", "option_preview"},
    {SettingLayer::kTagLifeNotification, "Receive notification when life recovered", "option_life"},
    {SettingLayer::kTagBattleNotification,
     "Receive notification when other player beat you on Battle Mode", "option_battle"},
}};

// The default case answers for the battle option and for a tag it does not know, so a further
// option needs its own case both here and in storeOption; otherwise it would share the battle
// option's field.
int storedOption(const UserDataModel& record, int tag) {
    switch (tag) {
        case SettingLayer::kTagPreview:
            return record.getPreview();
        case SettingLayer::kTagLifeNotification:
            return record.getPushNotification();
        default:
            return record.getGetPush();
    }
}

// Sets the field only; togglePressed does the saving and sending afterwards.
void storeOption(UserDataModel& record, int tag, int value) {
    switch (tag) {
        case SettingLayer::kTagPreview:
            record.setPreview(value);
            break;
        case SettingLayer::kTagLifeNotification:
            record.setPushNotification(value);
            break;
        default:
            record.setGetPush(value);
            break;
    }
}

// A record value outside 0/1 still shows one of the two pictures: anything not 0 reads as on.
size_t optionIndex(int stored) {
    return stored == 0 ? 0 : 1;
}

RefPtr<Label> creamLabel(const std::string& text, const char* font, float size) {
    auto label = Label::createWithTTF(text, font, size);
    if (label) label->setTextColor(kCream);
    return label;
}

// One look of a toggle: the picture, pressed as the other picture.
RefPtr<MenuItem> toggleFace(const char* shown, const char* pressed) {
    // Only the shown picture is required here. Without it there is no face, and makeToggle turns
    // down a toggle that does not end up with two.
    auto normal = pictures::sprite(shown);
    if (!normal) return nullptr;
    return MenuItemSprite::create(normal, pictures::sprite(pressed));
}
}  // namespace

RefPtr<SettingLayer> SettingLayer::create() {
    auto layer = makeRef<SettingLayer>();
    // Building can fail, which a constructor could not report, so it happens in init and a failed
    // panel is dropped here.
    if (!layer->init()) return nullptr;
    return layer;
}

SettingLayer::SettingLayer() : ModalLayer("SettingLayer", kDim) {
    closesOnBack([this] { exitPressed(); });
}

void SettingLayer::onEnter() {
    ModalLayer::onEnter();
    Tracking::trackScreenName("SettingLayer");
}

bool SettingLayer::init() {
    const Size visible = Director::getInstance()->getVisibleSize();
    board_ = pictures::panel(kBoardPicture);
    if (!board_) {
        std::fprintf(stderr, "tarnwick: the settings picture %s is missing\n", kBoardPicture);
        return false;
    }
    // The board keeps the picture's width and is stretched to 1.4 times its height: a picture 700
    // high gives a board 980 high. The positions below are in this stretched size.
    const Size own = board_->getContentSize();
    const Size b(own.width, 1.4f * own.height);
    board_->setPreferredSize(b);
    board_->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(board_, 1);

    const std::string& version = AdsManager::getInstance()->getVersion();
    const std::string& build = AdsManager::getInstance()->getBuild();
    // Version "1.2" with build "34" reads "v 1.2.34".
    version_ = Label::createWithTTF("v " + version + "." + build, kTextFont, 40);
    if (version_) {
        version_->setAnchorPoint(Vec2(1, 0));
        version_->setPosition(Vec2(b.width - 60, 50));
        board_->addChild(version_, 5, "version");
    }

    menu_ = Menu::create();
    // With the menu at the board's origin, toggle positions and their bounding boxes are in board
    // coordinates and can be compared with the labels, which hang on the board itself.
    menu_->setPosition(Vec2());
    menu_->setContentSize(b);
    board_->addChild(menu_, 3);

    addTitle();
    SoundManager* sound = SoundManager::sharedManager();
    // The last argument asks whether the switch is off, hence the negation: sound on gives false
    // and so index 0, the "on" picture.
    addSwitchLine("SOUND", 0.85f, kTagSound, "sound_on.png", "sound_off.png", "sound",
                  !sound->getIsSoundTurnOn());
    const float musicBottom =
        addSwitchLine("MUSIC", 0.66f, kTagMusic, "music_on.png", "music_off.png", "music",
                      !sound->getIsBackgroundMusicTurnOn());

    // Stands in for the separator's lower edge when its picture is missing, so the option rows
    // still get an upper limit.
    float lineBottom = musicBottom - 50;
    if (auto line = pictures::sprite("sp_line_shop.png")) {
        line->setPosition(Vec2(b.width / 2, musicBottom - 50));
        board_->addChild(line, 2);
        lineBottom = line->getBoundingBox().getMinY();
    }
    addOptionLines(lineBottom);

    if (auto exit = pictures::button("btn_exit.png")) {
        exit->setPosition(Vec2(b.width - 10, b.height - 10));
        exit->setTag(kTagExit);
        exit->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) exitPressed();
        });
        board_->addChild(exit, 4, "btn_exit");
    }
    return true;
}

void SettingLayer::addTitle() {
    auto ribbon = pictures::sprite("sp_over_title.png");
    if (!ribbon) return;
    const Size b = board_->getContentSize();
    ribbon->setPosition(Vec2(b.width / 2, b.height));
    board_->addChild(ribbon, 3);
    if (auto title = pictures::sprite("sp_option.png")) {
        const Size r = ribbon->getContentSize();
        title->setPosition(Vec2(r.width / 2, r.height / 2));
        ribbon->addChild(title);
    }
}

float SettingLayer::addSwitchLine(const char* text, float heightPart, int tag, const char* on,
                                  const char* off, const char* name, bool isOff) {
    const Size b = board_->getContentSize();
    // On a board 1000 high, the part 0.85 puts the line's middle at 850.
    const float y = heightPart * b.height;
    if (auto label = creamLabel(text, kTitleFont, kSwitchTextSize)) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(0.25f * b.width, y));
        board_->addChild(label, 2);
    }
    auto toggle = makeToggle(tag, on, off, name, isOff ? 1 : 0);
    // Without a toggle the line's middle is returned instead of a lower edge, so the caller can
    // still place what comes below.
    if (!toggle) return y;
    toggle->setAnchorPoint(Vec2(0, 0.5f));
    toggle->setPosition(Vec2(0.62f * b.width, y));
    // Read after the anchor and position are set, because the box depends on both.
    return toggle->getBoundingBox().getMinY();
}

// Works in three passes: make the toggles and labels, find the largest scale at which the stack
// fits, then place everything. The width left for the words depends on the widest toggle, so no
// label can be wrapped until all toggles exist.
void SettingLayer::addOptionLines(float top) {
    const Size b = board_->getContentSize();
    const float left = 0.1f * b.width, right = 0.9f * b.width;
    // The 0.66 is the height part that init gives the music line; the two must change together. On
    // a board 1000 high this is 660 - 140 = 520.
    const float firstY = 0.66f * b.height - kFirstOptionDrop;
    const float bottom = version_ ? version_->getBoundingBox().getMaxY() + 20 : 60;
    UserDataModel* record = UserManager::getInstance()->getUserDataModel();

    struct Row {
        RefPtr<MenuItemToggle> toggle;
        RefPtr<Label> label;
    };
    std::array<Row, kOptions.size()> rows;
    float toggleWidth = 0;
    for (size_t i = 0; i < kOptions.size(); ++i) {
        const Option& o = kOptions[i];
        // Without a player record the options show as on.
        const size_t index = record ? optionIndex(storedOption(*record, o.tag)) : 1;
        rows[i].toggle = makeToggle(o.tag, kOptionOff, kOptionOn, o.name, index);
        if (rows[i].toggle) {
            toggleWidth = std::max(toggleWidth, rows[i].toggle->getContentSize().width);
        }
        rows[i].label = creamLabel(o.text, kTextFont, kOptionTextSize);
    }
    // With left 80, right 720 and a widest toggle of 120, the words get 720 - 120 - 30 - 80 = 490.
    // The lower bound of 1 keeps the wrapping width positive on a very narrow board.
    const float room = std::max(1.0f, right - toggleWidth - kLabelGap - left);

    // The longest text would need four lines at full size on this board: the labels wrap and,
    // when the stack is still too tall for the room between the line and the version, all
    // three are drawn smaller by the same amount so they read as one list.
    auto rowHeight = [](const Row& row, float scale) {
        // A label's content size does not include its scale, so it is multiplied in. Toggles are
        // not shrunk and count at full height, which makes them the least height of a row.
        const float text = row.label ? scale * row.label->getContentSize().height : 0;
        return std::max(text, row.toggle ? row.toggle->getContentSize().height : 0.0f);
    };
    auto wrapAt = [&](float scale) {
        for (auto& row : rows) {
            // The wrapping width is measured before scaling: 490 of room at scale 0.5 wraps at
            // 980, which is drawn 490 wide.
            if (row.label) row.label->setMaxLineWidth(room / scale);
        }
    };
    // The first row is meant to sit kFirstOptionDrop under the music line; when the separator
    // leaves it no room there, the rows start just under the separator instead.
    auto firstRowY = [&](float scale) {
        return std::min(firstY, top - kRowGap / 2 - rowHeight(rows[0], scale) / 2);
    };
    auto fits = [&](float scale) {
        // Wrapping comes first, since the row heights read below change with it. A call therefore
        // leaves the labels wrapped for the scale it tried.
        wrapAt(scale);
        float y = firstRowY(scale);
        for (size_t i = 1; i < rows.size(); ++i) {
            // From centre to centre: rows 100 and 60 high are 50 + 30 + 30 = 110 apart.
            y -= rowHeight(rows[i - 1], scale) / 2 + kRowGap + rowHeight(rows[i], scale) / 2;
        }
        return y - rowHeight(rows.back(), scale) / 2 >= bottom;
    };
    float scale = 1.0f;
    // Tries 1, 0.95, 0.9 and so on down to 0.5, which is used even if the stack still does not
    // fit. The scale is worked out from the step, so rounding errors do not add up, and the 0.01
    // of slack keeps rounding from adding a step below 0.5.
    for (int step = 1; !fits(scale) && scale > kSmallestOptionScale + 0.01f; ++step) {
        scale = 1.0f - 0.05f * static_cast<float>(step);
    }
    wrapAt(scale);

    // The same walk down the rows as in fits; if the two differ, the tested height is no longer
    // the drawn one.
    float y = firstRowY(scale);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) y -= rowHeight(rows[i - 1], scale) / 2 + kRowGap + rowHeight(rows[i], scale) / 2;
        if (rows[i].label) {
            rows[i].label->setScale(scale);
            rows[i].label->setAnchorPoint(Vec2(0, 0.5f));
            rows[i].label->setPosition(Vec2(left, y));
            board_->addChild(rows[i].label, 2, std::string(kOptions[i].name) + "_text");
        }
        if (rows[i].toggle) {
            // Anchored at the right edge, so toggles of different widths still line up there.
            rows[i].toggle->setAnchorPoint(Vec2(1, 0.5f));
            rows[i].toggle->setPosition(Vec2(right, y));
        }
    }
}

RefPtr<MenuItemToggle> SettingLayer::makeToggle(int tag, const char* first, const char* second,
                                                const char* name, size_t index) {
    auto toggle = MenuItemToggle::createWithCallback(
        [this](MenuItem* item) { togglePressed(static_cast<MenuItemToggle*>(item)); },
        toggleFace(first, second), toggleFace(second, first));
    // Both faces are needed, since the index is the stored state and each state must have a
    // picture.
    if (!toggle || toggle->getSubItems().size() != 2) {
        std::fprintf(stderr, "tarnwick: the settings pictures %s / %s are missing\n", first,
                     second);
        return nullptr;
    }
    toggle->setTag(tag);
    toggle->setName(name);
    toggle->setSelectedIndex(index);
    // The toggle is already in the menu when it is returned; the caller only has to place it.
    menu_->addChild(toggle);
    return toggle;
}

MenuItemToggle* SettingLayer::getToggle(int tag) const {
    for (const auto& child : menu_->getChildren()) {
        // The menu's children are plain nodes to this loop, so a child that is not a toggle is
        // passed over.
        auto* toggle = dynamic_cast<MenuItemToggle*>(child.get());
        if (toggle && toggle->getTag() == tag) return toggle;
    }
    return nullptr;
}

void SettingLayer::togglePressed(MenuItemToggle* toggle) {
    const size_t index = toggle->getSelectedIndex();
    SoundManager* sound = SoundManager::sharedManager();
    switch (toggle->getTag()) {
        case kTagSound:
            sound->setIsSoundTurnOn(index != 1);
            break;
        case kTagMusic:
            sound->setIsBackgroundMusicTurnOn(index != 1);
            break;
        default: {
            UserManager* users = UserManager::getInstance();
            UserDataModel* record = users->getUserDataModel();
            // Without a record there is nothing to store or send; the click still sounds.
            if (!record) break;
            // Stored first, so that both the local save and the upload carry the new value.
            storeOption(*record, toggle->getTag(), static_cast<int>(index));
            users->saveLocalData(true);
            users->pushUserDataToServer();
            break;
        }
    }
    // After the switch, so turning sound on is heard and turning it off is not.
    playClickSound();
}

void SettingLayer::exitPressed() {
    // A second press, or the back key during the pop-out, must not start another exit.
    if (exiting_ || isClosing()) return;
    exiting_ = true;
    playClickSound();
    // Nothing more is switched on the way out.
    menu_->setEnabled(false);
    // Out to 1.1 in 0.1 s, then to 0.1 in 0.15 s; the delegate hears before the removal.
    setPopOut(board_.get(), {0.1f, 0.15f, 0.1f});
    close([this] {
        // The delegate is looked up when the board has popped out, not when the button is pressed,
        // so one cleared in between is not called.
        if (delegate_) delegate_->settingLayerDidExit(this);
    });
}
