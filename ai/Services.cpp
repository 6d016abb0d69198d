#include "ai/Services.h"

// Each installer lives beside what it installs, in the file named.
void installNavimapPackage(); // NPCMap.cpp: the navigation map's package registration
void installNaviWorld();      // NaviWorld.cpp: the navigation mesh package, the level loader's navigation data, the agents' queries

void registerAiServices()
{
    installNavimapPackage();
    installNaviWorld();
}
