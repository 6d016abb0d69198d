#include "game/shell/LevelList.h"

#include "engine/app/Application.h"
#include "engine/app/Crc.h"
#include "engine/core/Log.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <algorithm>
#include <cstring>

// The one level list; scripts reach it as a global gadget.
E_TYPE_IMPL(eLevelList, Gadget, 0x6062412, TYPE_CLASS, eLevelList::handler, nullptr, 0)

eLevelList theGame;

eLevelList::eLevelList()
{
    setName("theGame");
    cheatCode.setSender(this);
}

// The players' leader is kept across levels in a persistent float.
void installLeaderId()
{
    eMPGame::_Hooks.leaderId = []() { return theGame.getPersistentFloat(eLevelList::PF_LEADER_ID); };
}

namespace
{
// An actor that has ended since the session began has given up its fields
// (and may be gone): it leaves the session instead of being read or written.
void dropEndedActors(eArray<Actor*>& actors)
{
    for (int i = actors.count - 1; i >= 0; --i)
        if (Actor::theActors.find(actors[i]) < 0)
            actors.cutByIndex(i);
}
} // namespace

// ---------------------------------------------------------------------------
// Stores

unsigned int computeActorsSaveGameCrc(eArray<Actor*>& actors)
{
    unsigned int crc = 0;
    crcStart(&crc);
    for (int i = 0; i < actors.count; ++i)
        crc = actors[i]->computeSaveGameCrc(crc);
    crcFinish(&crc);
    return crc;
}

void eSaveDataStore::clear()
{
    cellCount = 0;
    std::memset(cells, 0, sizeof cells);
    crc = 0;
}

void eSaveDataStore::copyActorsToStore(eArray<Actor*>& actors)
{
    crc = computeActorsSaveGameCrc(actors);
    int position = 0;
    for (int i = 0; i < actors.count; ++i)
        position = actors[i]->copyFieldsToSaveGame(cells, position, MAX_CELLS);
    cellCount = (unsigned short)position;
}

void eSaveDataStore::copyStoreToActors(eArray<Actor*>& actors)
{
    if (cellCount == 0)
        return; // the actors keep their script defaults
    const unsigned int actual = computeActorsSaveGameCrc(actors);
    if (cellCount == ANY_LAYOUT)
        crc = actual;
    if (actual != crc)
    {
        warningf("WARNING: copyStoreToActors: crc check failed: saveCrc=0x%08X, levelCrc=0x%08X\n", crc, actual);
        return;
    }
    int position = 0;
    for (int i = 0; i < actors.count; ++i)
        position = actors[i]->copySaveGameToFields(cells, position, MAX_CELLS);
}

// ---------------------------------------------------------------------------
// Pools and the checkpoint

void eLevelList::clearCommitablePool()
{
    for (int i = 0; i < NUM_COMMITABLE_FLOATS; ++i)
        commitableFloats[i] = 0.0f;
}

void eLevelList::setMaxDeltaClampValue(float dt)
{
    if (eApplication::_Current)
        eApplication::_Current->maxFrameDt = dt;
}

void eLevelList::clearCheckPointData()
{
    std::memset(checkPointName, 0, sizeof checkPointName);
    std::memset(checkPointVisibility, 0, sizeof checkPointVisibility);
}

eString eLevelList::getSavePointName() const
{
    // The stored name is not terminated when it fills its 32 bytes.
    char text[CHECKPOINT_NAME_SIZE + 1] = {};
    std::memcpy(text, checkPointName, CHECKPOINT_NAME_SIZE);
    return eString(text);
}

void eLevelList::commit(const eString& name)
{
    syncSession();
    std::memset(checkPointName, 0, sizeof checkPointName);
    std::memcpy(checkPointName, name.c_str(), std::min<size_t>(size_t(name.length()), sizeof checkPointName));
    if (eScene* s = eApplication::_Current ? eApplication::_Current->getScene() : nullptr)
        s->visMgr.commitTo(checkPointVisibility);
}

// ---------------------------------------------------------------------------
// The session of the running level's actors

void eLevelList::beginSession()
{
    if (saveGameDisabled || currentLevel <= 0)
        return;
    for (int i = 0; i < Actor::theActors.count; ++i)
    {
        Actor* a = Actor::theActors[i];
        if (!a->script || !a->script->hasAnyPersistentFields())
            continue;
        const eString store = a->script->getMiscStringProp("savegameStore", eString());
        if (store.isEmpty())
            continue;
        if (store == "global")
            globalStoreActors.add(a);
        else if (store == "level")
            levelStoreActors.add(a);
        else
            warningf("unknown misc.savegameStore=\"%s\"...\nshould be 'level' or 'global'...\n%s", store.c_str(),
                     a->script->getName().c_str());
    }
    dprintf("beginSession: %i global and %i level savegameStore actors\n", globalStoreActors.count,
            levelStoreActors.count);
}

void eLevelList::syncSession()
{
    if (saveGameDisabled || currentLevel <= 0)
        return;
    dprintf("theGame.syncSession()/active\n");
    copyFieldsToSaveGame();
}

void eLevelList::endSession()
{
    dprintf("theGame.endSession()\n");
    if (!saveGameDisabled && currentLevel > 0)
        syncSession();
    discardSession();
}

void eLevelList::discardSession()
{
    dprintf("theGame.discardSession()\n");
    levelStoreActors.empty();
    globalStoreActors.empty();
    currentLevel = -1;
    clearCommitablePool();
}

eSaveDataStore& eLevelList::currentLevelStore()
{
    eLevelDesc* level = getLevel(currentLevel);
    return level ? level->_store : levelStore;
}

void eLevelList::copyFieldsToSaveGame()
{
    dropEndedActors(levelStoreActors);
    dropEndedActors(globalStoreActors);
    eSaveDataStore& store = currentLevelStore();
    store.copyActorsToStore(levelStoreActors);
    globalStore.copyActorsToStore(globalStoreActors);
    dprintf("copyFieldsToSaveGame: %i cells and %i cells\n", store.cellCount, globalStore.cellCount);
}

void eLevelList::copySaveGameToFields()
{
    if (saveGameDisabled || currentLevel < 0)
        return;
    eSaveDataStore& store = currentLevelStore();
    dprintf("copySaveGameToFields: _currentLevel=%i: %i cells and %i cells\n", currentLevel, store.cellCount,
            globalStore.cellCount);
    dropEndedActors(levelStoreActors);
    dropEndedActors(globalStoreActors);
    store.copyStoreToActors(levelStoreActors);
    globalStore.copyStoreToActors(globalStoreActors);
}
