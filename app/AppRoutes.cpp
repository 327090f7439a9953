/*
 * Ties route values to the code that builds screens and dialogs, so a caller needs only a route
 * and a small dictionary of arguments. The constructor files one closure per route and stores the
 * returned registrations in a member. Scene closures build and return a scene; dialog closures
 * build a dialog, put it in a parent node and return it as a plain pointer, or null when it could
 * not be made. Missing or mistyped arguments become defaults.
 */
#include "app/AppRoutes.h"

#include "data/GameTypes.h"
#include "screens/battle/BattleCompleteLayer.h"
#include "screens/battle/ConnectLayer.h"
#include "screens/battle/InviteFriendLayer.h"
#include "screens/battle/PvPLayer.h"
#include "screens/battle/RankingLayer.h"
#include "screens/menus/HomeLayer.h"
#include "screens/menus/SettingLayer.h"
#include "screens/menus/ShopLayer.h"
#include "screens/progression/MapLayer.h"
#include "screens/progression/PuzzlesLayer.h"
#include "widgets/ModalLayer.h"

using engine::Node;
using engine::Value;
using engine::ValueDict;

namespace {

// A missing key and an entry that isNumber() turns down both give the fallback, so asInt() is
// reached only for a number.
int intArgument(const ValueDict& arguments, const char* key, int fallback) {
    auto it = arguments.find(key);
    return it != arguments.end() && it->second.isNumber() ? it->second.asInt() : fallback;
}

// Only a boolean true counts: a missing key or a value of another type reads as false.
bool flagArgument(const ValueDict& arguments, const char* key) {
    auto it = arguments.find(key);
    return it != arguments.end() && it->second.isBool() && it->second.asBool();
}

// Adds a made dialog over `parent` with `parent` as its delegate where it can be one.
template <typename Dialog, typename Delegate>
Node* show(engine::RefPtr<Dialog> dialog, Node* parent, int zOrder) {
    if (!dialog) return nullptr;
    // A parent that does not implement Delegate makes the cast give null. The delegate is set
    // before showIn, so the dialog already has it when it goes on stage.
    dialog->setDelegate(dynamic_cast<Delegate*>(parent));
    dialog->showIn(parent, zOrder);
    return dialog.get();
}

}  // namespace

AppRoutes::AppRoutes() {
    auto scene = [this](SceneRoute route, ScreenRoutes::SceneMaker maker) {
        registrations_.push_back(ScreenRoutes::addScene(route, std::move(maker)));
    };
    // Wraps the opener so that a null parent gives null before a dialog is built; the openers
    // below rely on this and use parent unchecked.
    auto dialog = [this](DialogRoute route, ScreenRoutes::DialogOpener opener) {
        registrations_.push_back(ScreenRoutes::addDialog(
            route,
            [opener = std::move(opener)](Node* parent, int zOrder, const ValueDict& arguments)
                -> Node* { return parent ? opener(parent, zOrder, arguments) : nullptr; }));
    };

    // A home menu that cannot be built is no scene at all: the start-up then ends the run.
    scene(SceneRoute::HomeMenu, [](int) -> engine::RefPtr<engine::Scene> {
        auto home = HomeLayer::create();
        if (!home) return nullptr;
        auto made = engine::Scene::create();
        made->addChild(home);
        return made;
    });
    scene(SceneRoute::CampaignMap, [](int focus) { return MapLayer::createScene(focus); });
    scene(SceneRoute::PuzzlesScreen, [](int) { return PuzzlesLayer::createScene(); });
    scene(SceneRoute::BattleLobby, [](int) { return PvPLayer::createScene(); });

    dialog(DialogRoute::Shop, [](Node* parent, int zOrder, const ValueDict& arguments) -> Node* {
        auto shop = ShopLayer::create();
        if (!shop) return nullptr;
        // Anything but the lives tab, a missing "tab" included, opens on the items tab, so
        // setShopTab gets one of just two values.
        const bool lives = intArgument(arguments, "tab", kShopTabItems) == kShopTabLives;
        shop->setShopTab(lives ? kShopTabLives : kShopTabItems);
        shop->showIn(parent, zOrder);
        return shop.get();
    });
    dialog(DialogRoute::Setting, [](Node* parent, int zOrder, const ValueDict&) {
        return show<SettingLayer, SettingLayerDelegate>(SettingLayer::create(), parent, zOrder);
    });
    dialog(DialogRoute::Ranking, [](Node* parent, int zOrder, const ValueDict& arguments) {
        // Held in a local handle because the mode is set after show() has taken its own copy.
        auto ranking = RankingLayer::create();
        Node* shown = show<RankingLayer, RankingLayerDelegate>(ranking, parent, zOrder);
        // Asked once on stage, so its answers find the dialog where it is shown.
        if (shown) {
            ranking->setGameMode(
                static_cast<kGameMode>(intArgument(arguments, "mode", kGameModeSingle)));
        }
        return shown;
    });
    dialog(DialogRoute::Connect, [](Node* parent, int zOrder, const ValueDict& arguments) {
        return show<ConnectLayer, ConnectLayerDelegate>(
            ConnectLayer::create(flagArgument(arguments, "reconnect")), parent, zOrder);
    });
    dialog(DialogRoute::InviteFriend, [](Node* parent, int zOrder, const ValueDict&) {
        return show<InviteFriendLayer, InviteFriendLayerDelegate>(InviteFriendLayer::create(),
                                                                  parent, zOrder);
    });
    dialog(DialogRoute::BattleComplete,
           [](Node* parent, int zOrder, const ValueDict& arguments) -> Node* {
               // The numbers go in before the dialog is shown; entries left out read as score 0,
               // rank 999 and not won.
               auto result = BattleCompleteLayer::create();
               if (!result) return nullptr;
               result->setGameInfo(intArgument(arguments, "score", 0),
                                   intArgument(arguments, "rank", 999),
                                   flagArgument(arguments, "won"));
               result->showIn(parent, zOrder);
               return result.get();
           });
}
