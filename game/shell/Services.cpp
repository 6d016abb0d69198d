#include "game/shell/Services.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/Registration.h"
#include "engine/collision/CollisionGadgets.h"
#include "game/shell/GameApplication.h"
#include "game/shell/HOF.h"
#include "game/shell/LevelChanger.h"
#include "game/shell/LevelList.h"
#include "game/shell/LevelProps.h"
#include "game/shell/NgObject.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "engine/script/classes/Script.h"
#include "engine/ui/UIManager.h"

// Each installer lives beside what it installs, in the file named.
void installLeaderId(); // LevelList.cpp: the players' leader persists across levels
void installMemoryCard(); // MemoryCardWII.cpp: the start-up stage makes the save device
void installAutosaver(); // Autosaver.cpp: the package registration names theAutosaver

namespace
{
// The level list's persistent cell that keeps the player's model choice
// (0: the boy).
constexpr int PF_PLAYER_MODEL = 8;

Actor* runningGameHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}
} // namespace

void registerGameShellServices()
{
    installLeaderId();
    installMemoryCard();
    installAutosaver();
    installFlowDiagrams(); // NgObject.cpp: the start-up stage registers the diagram file type
    // Scripts reach the level changer by name through the game's package.
    thePackageHooks.levelChanger = &theLevelChanger;
    // The global settings keep their switches in persistent floats.
    eGlobalSettings::_Hooks.getPersistentFloat = [](int i) { return theGame.getPersistentFloat(i); };
    eGlobalSettings::_Hooks.setPersistentFloat = [](int i, float v) { theGame.setPersistentFloat(i, v); };
    // Collision gadgets without a hero of their own hit the running game's.
    eCollision::_GetHero = &runningGameHero;
    Script::_PlayerModelChoice = [] { return theGame.getPersistentFloat(PF_PLAYER_MODEL); };
    // Commitable floats keep their committed values in the level list, whose
    // pool the level load empties; a checkpoint saves it.
    CommitableFloat::_GetCommitted = [](int slot) { return theGame.getCommitableFloat(slot); };
    CommitableFloat::_SetCommitted = [](int slot, float v) { theGame.setCommitableFloat(slot, v); };
    thePackageHooks.game = &theGame;
    thePackageHooks.hof = &theHOF;
    // The overlay has a group per player of a match.
    eUIManager::_Hooks.isMPMode = [] { return theGame.isMPMode(); };
}
