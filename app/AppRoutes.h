#pragma once
// AppRoutes: how the program makes the screens and dialogs that lower screens ask for by route
// (widgets/ScreenRoutes). One object holds every registration, so the routes live exactly as
// long as it does: the program keeps it for its run, and a test may make its own.
//
// The dialogs' delegates are the screens that asked, when those screens speak the dialog's
// delegate interface; otherwise the dialog answers nobody.

#include <vector>

#include "widgets/ScreenRoutes.h"

class AppRoutes {
public:
    // Registers every route: the home menu, the campaign map, the puzzles, the battle lobby
    // (scenes); the shop {"tab"}, the settings, the rankings {"mode"}, the connect dialog
    // {"reconnect"}, the battle result {"score", "rank", "won"} and the invitations (dialogs).
    AppRoutes();

private:
    std::vector<ScreenRoutes::Registration> registrations_;
};
