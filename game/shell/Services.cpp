#include "game/shell/Services.h"

#include "app/Registration.h"
#include "game/shell/LevelList.h"
#include "script/gadgets/ValueGadgets.h"

// Each installer lives beside what it installs, in the file named.
void installLeaderId(); // LevelList.cpp: the players' leader persists across levels

void registerGameShellServices()
{
    installLeaderId();
    // Committed script floats live in the level list, whose pool the level
    // load empties.
    CommitableFloat::_GetCommitted = [](int slot) { return theGame.getCommitableFloat(slot); };
    CommitableFloat::_SetCommitted = [](int slot, float v) { theGame.setCommitableFloat(slot, v); };
    thePackageHooks.game = &theGame;
}
