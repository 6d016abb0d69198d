#include "game/shell/Services.h"

// Each installer lives beside what it installs, in the file named.
void installLeaderId(); // LevelList.cpp: the players' leader persists across levels

void registerGameShellServices()
{
    installLeaderId();
}
