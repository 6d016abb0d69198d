// theGame: the game's level list. Here its pools of persistent and
// commitable floats, the values that scripts and flow diagrams keep across
// levels (index 10, "PF_LEADER_ID", names the leading player of a
// multi-player game), the game-progress table, the last committed checkpoint
// and the session of the running level's actors: their persistent script
// fields are kept in two stores (the level's and the global one) while the
// level runs, and given back to them when the scene restarts.
#pragma once

#include "core/Array.h"
#include "core/Gadget.h"
#include "core/String.h"

class Actor;

// One store of save-game cells with the layout checksum of the actors
// whose fields fill them.
struct eSaveDataStore
{
    enum
    {
        MAX_CELLS = 256,
        ANY_LAYOUT = 0xFFFF // a count that accepts any actor layout
    };

    void clear();
    // The actors' fields from the cells when the layout checksum matches;
    // nothing when the store is empty.
    void copyStoreToActors(eArray<Actor*>& actors);
    // The actors' fields into the cells, with their layout checksum.
    void copyActorsToStore(eArray<Actor*>& actors);

    unsigned short cellCount = 0;
    unsigned int cells[MAX_CELLS] = {};
    unsigned int crc = 0;
};

// The layout checksum of a set of actors' persistent fields.
unsigned int computeActorsSaveGameCrc(eArray<Actor*>& actors);

class eLevelList : public Gadget
{
    E_TYPE(eLevelList)
public:
    eLevelList();

    enum
    {
        NUM_PERSISTENT_FLOATS = 256,
        NUM_COMMITABLE_FLOATS = 32,
        NUM_PROGRESS_FIELDS = 16,
        CHECKPOINT_NAME_SIZE = 32,
        PF_LEADER_ID = 10
    };

    // No range test: callers stay within 0..255.
    float getPersistentFloat(int i) const { return persistentFloats[i]; }
    void setPersistentFloat(int i, float v) { persistentFloats[i] = v; }
    // No range test: callers stay within 0..31.
    float getCommitableFloat(int i) const { return commitableFloats[i]; }
    void setCommitableFloat(int i, float v) { commitableFloats[i] = v; }
    void clearCommitablePool();
    // No range test: callers stay within 0..15. Field 0 holds the
    // difficulty level.
    float getGameProgressField(int i) const { return gameProgress[i]; }
    void setGameProgressField(int i, float v) { gameProgress[i] = v; }

    void setMPMode(bool on) { mpMode = on; }
    bool isMPMode() const { return mpMode; }
    // The longest frame the application runs (seconds).
    void setMaxDeltaClampValue(float dt);

    // The checkpoint commit: the actors' fields go to the stores, the name
    // becomes the save point (at most 32 characters) and the scene's
    // visibility state is kept with it.
    void commit(const eString& name);
    void clearCheckPointData();
    // The name of the last committed checkpoint; empty when none.
    eString getSavePointName() const;

    // The actor session of the running level (the first level of a list,
    // index 0, keeps no actor state; a negative index is no level).
    void setCurrentLevel(int level) { currentLevel = level; }
    int getCurrentLevel() const { return currentLevel; }
    void beginSession();
    void syncSession();
    void endSession();
    void discardSession();
    void copyFieldsToSaveGame();
    void copySaveGameToFields();

    float persistentFloats[NUM_PERSISTENT_FLOATS] = {};
    float commitableFloats[NUM_PERSISTENT_FLOATS] = {};
    float gameProgress[NUM_PROGRESS_FIELDS] = {};
    char checkPointName[CHECKPOINT_NAME_SIZE] = {}; // not terminated at full length
    unsigned char checkPointVisibility[64] = {};
    bool saveGameDisabled = false;
    bool mpMode = false;
    int currentLevel = -1;
    eSaveDataStore levelStore; // the running level's
    eSaveDataStore globalStore;
    eArray<Actor*> levelStoreActors;
    eArray<Actor*> globalStoreActors;
};

extern eLevelList theGame;
extern unsigned int eLevelList_ClassID;
