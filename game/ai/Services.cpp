#include "game/ai/Services.h"

// Each installer lives beside what it installs, in the file named.
void installNavimapPackage(); // NPCMap.cpp: the navigation map's package registration
void installNaviWorld();      // NaviWorld.cpp: the navigation mesh package, the level loader's navigation data, the agents' queries
void installAiPackage();      // AiPackage.cpp: the AI package's registration (the sensing controllers, the boids)
void installActorHelpers();   // ActorHelpers.cpp: the partner test the effects use
void installGroupManager();   // GroupManager.cpp: the enemy groups' pre-update of each sub-step

void registerAiServices()
{
    installNavimapPackage();
    installNaviWorld();
    installAiPackage();
    installActorHelpers();
    installGroupManager();
}
