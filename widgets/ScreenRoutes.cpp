/*
 * Looks up and runs the makers that other code has registered for scenes and dialogs. Adding a
 * maker stores it beside a weak reference to a token, and the returned Registration holds the
 * token's only lasting owner. Lookups share one static table per kind of route and clear out
 * entries whose token has gone.
 */
#include "widgets/ScreenRoutes.h"

#include <map>
#include <vector>

namespace {

// Each route keeps its makers newest last; an entry lives while its registration's token does.
template <class Maker>
struct Entry {
    std::weak_ptr<void> token;
    Maker maker;
};

// One table exists per pair of types, so add and find must agree on both. Being a function's
// static, it is built on first use, even by a registration made during static initialisation.
template <class Route, class Maker>
std::map<Route, std::vector<Entry<Maker>>>& table() {
    static std::map<Route, std::vector<Entry<Maker>>> routes;
    return routes;
}

template <class Route, class Maker>
std::shared_ptr<void> add(Route route, Maker maker) {
    auto token = std::make_shared<int>(0);
    table<Route, Maker>()[route].push_back({token, std::move(maker)});
    return token;
}

// The newest maker still registered; dead entries are dropped on the way.
template <class Route, class Maker>
const Maker* find(Route route) {
    auto& routes = table<Route, Maker>();
    auto it = routes.find(route);
    if (it == routes.end()) return nullptr;
    auto& entries = it->second;
    // Erasing or adding moves entries, so the pointer returned below holds only until the table is
    // next changed.
    std::erase_if(entries, [](const auto& e) { return e.token.expired(); });
    return entries.empty() ? nullptr : &entries.back().maker;
}

}  // namespace

ScreenRoutes::Registration ScreenRoutes::addScene(SceneRoute route, SceneMaker maker) {
    return Registration(add(route, std::move(maker)));
}

ScreenRoutes::Registration ScreenRoutes::addDialog(DialogRoute route, DialogOpener opener) {
    return Registration(add(route, std::move(opener)));
}

engine::RefPtr<engine::Scene> ScreenRoutes::makeScene(SceneRoute route, int focus) {
    const SceneMaker* maker = find<SceneRoute, SceneMaker>(route);
    // Calling an empty std::function would throw, so an empty maker answers null like an
    // unregistered route.
    if (!maker || !*maker) return nullptr;
    // A copy: the maker may register or drop routes itself.
    SceneMaker make = *maker;
    return make(focus);
}

bool ScreenRoutes::hasScene(SceneRoute route) {
    return find<SceneRoute, SceneMaker>(route) != nullptr;
}

engine::Node* ScreenRoutes::openDialog(DialogRoute route, engine::Node* parent, int zOrder,
                                       const engine::ValueDict& arguments) {
    const DialogOpener* opener = find<DialogRoute, DialogOpener>(route);
    if (!opener || !*opener || !parent) return nullptr;
    DialogOpener open = *opener;
    return open(parent, zOrder, arguments);
}

bool ScreenRoutes::hasDialog(DialogRoute route) {
    return find<DialogRoute, DialogOpener>(route) != nullptr;
}
