#pragma once
// The play code's enumerations live with the game data, which the record and the services
// share; this name stays for the play screen's own files.
#include "data/GameTypes.h"
