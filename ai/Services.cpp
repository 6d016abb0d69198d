#include "ai/Services.h"

#include "ai/AgentNavigation.h"

// Each installer lives beside what it installs, in the file named.
void installNavimapPackage(); // NPCMap.cpp: the navigation map's package registration
void installNaviWorld();      // NaviWorld.cpp: the navigation mesh package and the level loader's navigation data

void registerAiServices()
{
    installNavimapPackage();
    installNaviWorld();
    installAgentNavigation();
}
