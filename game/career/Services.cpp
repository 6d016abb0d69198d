#include "game/career/Services.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/Registration.h"
#include "game/career/MetaGame.h"
#include "game/career/MissionManager.h"
#include "game/career/QuestTracker.h"
#include "game/career/ResultsManager.h"
#include "game/shell/LevelList.h"
#include "game/shell/OrezeRovidiv.h"

namespace
{
// The debug start of a game (the application's "-mpseq=" sequence, or one
// single player) drives the meta game through these.
void installMetaGameStart()
{
    rOrezeRovidiv::MetaGameHooks& m = rOrezeRovidiv::_MetaGame;
    m.startSingleplayer = [] { theMetaGame.startSingleplayer(); };
    m.startMultiplayer = [] { theMetaGame.startMultiplayer(); };
    m.addPlayer = [](const char16_t* name) { theMetaGame.addPlayer(eStringW(name)); };
    m.numLevels = [] { return theMetaGame.getNumLevels(); };
    m.setFirstLevelEmpty = [] { theMetaGame.setLevel(0, eStringW(), eString(), eStringW()); };
    m.playMultiplayerSequence = [] { theMetaGame.playMultiplayerSequence(); };
}
} // namespace

// The meta game, the results, the missions and the quests become the game's
// global gadgets "theMetaGame", "theResultsManager", "theMissionManager" and
// "theQuestTracker"; the progress fields the settings
// write (the difficulty, the medal counts) go to the level list's save.
void registerGameCareerServices()
{
    thePackageHooks.metaGame = &theMetaGame;
    thePackageHooks.resultsManager = &theResultsManager;
    thePackageHooks.missionManager = &theMissionManager;
    thePackageHooks.questTracker = &theQuestTracker;
    installMetaGameStart();
    eGlobalSettings::_Hooks.setGameProgressField = [](int index, float value) {
        theGame.setGameProgressField(index, value);
    };
}
