#include "game/net/Services.h"

#include "game/net/Prediction.h"

// Each installer lives beside what it installs, in the file named.
void installNetPlayers(); // NetMgr.cpp: player avatars, this console's slot in a match, the pad gadgets' players
void installNetGameFlow(); // NetMgr.cpp: the menu commands' network starts and stops
void installNetPowerUps(); // NetMgr_data.cpp: the power-up managers' net data and weapon bytes

void registerNetServices()
{
    installNetPlayers();
    installNetGameFlow();
    installReplayFlag();
    installNetPowerUps();
}
