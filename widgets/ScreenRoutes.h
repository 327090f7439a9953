#pragma once
// ScreenRoutes: the ways out of a screen to screens and dialogs that live in a higher layer.
//
// The play screen and its result dialogs sit below the menus, the maps and the battle screens,
// so they cannot name them. Those screens register how they are made (the program does it at
// start-up, a test for its own length) and a lower screen asks for them by route. A route that
// nobody has registered answers null; the caller then takes its documented fallback.
//
// A registration lasts as long as its handle: dropping the handle takes the route away again,
// and a later registration of the same route hides an earlier one until it is dropped.

#include <functional>
#include <memory>

#include "engine/base/Value.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

// Full screens, each made as a new scene. `focus` is the route's one argument: the level the
// campaign map opens on (-1: none); the others ignore it.
enum class SceneRoute { HomeMenu, PuzzlesScreen, CampaignMap, BattleLobby };

// Dialogs shown over a screen. Their arguments travel in a dictionary:
//   Shop {"tab": int}; Ranking {"mode": int}; Connect {"reconnect": bool}; Setting {};
//   BattleComplete {"score": int, "rank": int, "won": bool}; InviteFriend {}.
enum class DialogRoute { Shop, Ranking, Connect, Setting, BattleComplete, InviteFriend };

class ScreenRoutes {
public:
    using SceneMaker = std::function<engine::RefPtr<engine::Scene>(int focus)>;
    // Adds the dialog to `parent` at `zOrder`; the dialog's delegate, where it has one, is
    // `parent`'s business. Returns the dialog, or null when it could not be made.
    using DialogOpener =
        std::function<engine::Node*(engine::Node* parent, int zOrder, const engine::ValueDict&)>;

    // Keeps a registration alive; move-only.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&&) noexcept = default;
        Registration& operator=(Registration&&) noexcept = default;
        ~Registration() = default;
        explicit operator bool() const { return token_ != nullptr; }

    private:
        friend class ScreenRoutes;
        explicit Registration(std::shared_ptr<void> token) : token_(std::move(token)) {}
        std::shared_ptr<void> token_;
    };

    [[nodiscard]] static Registration addScene(SceneRoute route, SceneMaker maker);
    [[nodiscard]] static Registration addDialog(DialogRoute route, DialogOpener opener);

    // Null when the route is not registered or its maker failed.
    static engine::RefPtr<engine::Scene> makeScene(SceneRoute route, int focus = -1);
    static bool hasScene(SceneRoute route);
    // Null when the route is not registered or the dialog could not be made.
    static engine::Node* openDialog(DialogRoute route, engine::Node* parent, int zOrder,
                                    const engine::ValueDict& arguments = {});
    static bool hasDialog(DialogRoute route);
};
