// theGame: the game's level list. Here its pools of persistent and
// commitable floats, the values that scripts and flow diagrams keep across
// levels (index 10, "PF_LEADER_ID", names the leading player of a
// multi-player game), the game-progress table, the last committed checkpoint
// and the session of the running level's actors: their persistent script
// fields are kept in two stores (the level's and the global one) while the
// level runs, and given back to them when the scene restarts.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Object.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/shell/CheatCode.h"
#include "game/shell/PersistentBuffers.h"
#include "game/shell/SaveGame.h"

class Actor;

class eTextFileReader;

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

// One level of the table: its disk name (the folder under "levels"), the
// other names it is found by, the properties its line in "levels.ini" gives
// and the progress kept for it.
enum
{
    E_MAX_ITEMS_TO_COLLECT = 5
};

struct eLevelFloatProp
{
    eString key;
    float value = 0.0f;
};

struct eLevelStrProp
{
    eString key;
    eString value;
};

class eLevelDesc : public eRefCounter
{
public:
    eLevelDesc();
    ~eLevelDesc() override;

    void newGame();
    void emptyMaxItems();
    void emptyNumItems();
    void makeAccessible() { _accessible = 1; }
    // The item counts of one "items.ini" line (the text after ':'); errors
    // are fatal and name the field.
    // where names the file and line in messages ("items.ini(3)").
    void parseMaxItemsString(eString text, const char* where);
    void dump() const;

    eStringW _localizedName;
    eStringW _localizedCaption;
    eString _name;
    eArray<eString> _aliases;
    eArray<eLevelFloatProp> _floatProps;
    eArray<eLevelStrProp> _strProps;
    unsigned char _accessible = 0;
    unsigned char _finished = 0;
    int _maxItems[E_MAX_ITEMS_TO_COLLECT] = {};
    int _numItems[E_MAX_ITEMS_TO_COLLECT] = {};
    eSaveDataStore _store;
};

// A chapter: the level that heads it and the levels it opens. Level ids
// count from the second single-player level (id k is level k + 1).
struct eChapterDesc
{
    unsigned char _headerLevel = 0;
    eArray<unsigned char> _levels;
};

class eLevelList : public Gadget
{
    E_TYPE(eLevelList)
    E_HANDLER(eLevelList)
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

    // ----------------------------------------------------------- level table
    enum
    {
        NUM_CHAPTERS = 9
    };
    // Reads "levels.ini" then "items.ini" (through the disc); an empty
    // current list is fatal. Then the name pools are loaded (when that
    // service is installed).
    void initialize();
    // Every line of one file: a kind beginning with 'l' is the level list,
    // any other the item counts.
    void parseFile(const char* file, const char* kind);
    // The same over text already in memory (name is for messages).
    void parseText(const char* name, const char* text, unsigned int size, const char* kind);
    // One line of levels.ini or items.ini; where names the file and line in
    // messages ("levels.ini(12)").
    void parseLevelInfo(eString line, const char* where);
    void parseItemsInfo(eString line, const char* where);
    // The save switches ("-esg", "-dsg", "-ssg", "-vsg") and the item
    // defaults ("-$=", "-c=", "-s=" and a number); 1 when the option was
    // taken. (The class handler takes "-donotlocalizelevelsnames" and
    // "-c<n>" from the options broadcast.)
    int parseOption(const eString& option);
    // The save session's switch ("-esg", "-dsg"): while disabled no level
    // moves its actors' persistent fields into the stores or back.
    void enable() { saveGameDisabled = false; }
    void disable() { saveGameDisabled = true; }
    bool isDisabled() const { return saveGameDisabled; }
    void localize();
    void localizeSubWorld(eArray<eRef<eLevelDesc>>& list, const char* prefix);
    void enableTheSameLevelNamesForMP() { sameLevelNamesForMP = 1; }

    // The list that indices address: the multi-player one in that mode.
    eArray<eRef<eLevelDesc>>& currentList() { return mpMode ? mpLevels : spLevels; }
    const eArray<eRef<eLevelDesc>>& currentList() const { return mpMode ? mpLevels : spLevels; }
    // The level at an index of the current list; null outside it.
    eLevelDesc* getLevel(int index) const;
    int find(const eString& name) const;
    static bool isMPLevel(const char* name);
    int getCount() const { return currentList().count; }
    void setActiveLevel(int index) { currentLevel = index; }
    int getLastVisitedLevel() const { return lastVisitedLevel; }
    void setupLastVisitedLevel() { lastVisitedLevel = currentLevel; }
    // The empty string outside the list.
    const eString& getLevelDiskName(int index) const;
    const eString& getCurrentLevelDiskName() const { return getLevelDiskName(currentLevel); }
    const eString& getLastVisitedLevelLevelDiskName() const { return getLevelDiskName(lastVisitedLevel); }
    float getLevelFloatProp(int index, const char* key, float def) const;
    // Truncated toward zero, saturating at the int range.
    int getLevelIntProp(int index, const char* key, int def) const;
    float getCurrentLevelFloatProp(const eString& key, float def) const;
    int getCurrentLevelIntProp(const eString& key, int def) const;
    bool getCurrentLevelBoolProp(const eString& key, bool def) const;
    // By value: the default may be a temporary of the caller.
    eString getCurrentLevelStringProp(const eString& key, const eString& def) const;
    ePoint3 getCurrentLevelPoint3Prop(const eString& key, const ePoint3& def) const;
    // 0 for a kind outside 0..4.
    int getNumItems(int kind) const;
    int getMaxItems(int kind) const;
    void unlockAll();
    void markCurrentLevelAsFinished();
    void unlockUntil(int) {}
    void writeItemsFile() {}
    // A new game positioned at a chapter slot (0..8): the levels before and
    // in it are opened; answers the single-player index of its header level
    // (-1 for a slot outside the table).
    int enterChapter(int chapter);
    // The table's side of a new game: every level's progress cleared and the
    // item counters set to their defaults.
    void newGame();
    void dump() const;
    void dumpItems(const char* tag) const;

    static int _DefaultNumItems[E_MAX_ITEMS_TO_COLLECT];
    static int _DoNotLocalizeLevelsNames;
    // Set while save-game reports are kept quiet (the default).
    static bool _SaveGameQuiet;

    eArray<eRef<eLevelDesc>> spLevels;
    eArray<eRef<eLevelDesc>> mpLevels;
    int lastVisitedLevel = -1;
    int numItems[E_MAX_ITEMS_TO_COLLECT] = {};
    eChapterDesc chapters[NUM_CHAPTERS];
    unsigned char sameLevelNamesForMP = 0;
    bool dirty = false;
    unsigned int gameGeneration = 0;

    // ------------------------------------------------------------- pools
    // Scripts and data files reach these by index: one outside the pool
    // reads 0 and writes nothing, with a warning.
    float getPersistentFloat(int i) const;
    void setPersistentFloat(int i, float v);
    void setDefaultFloat(int i, float v);
    float getCommitableFloat(int i) const;
    void setCommitableFloat(int i, float v);
    void clearCommitablePool();
    // Field 0 holds the difficulty level.
    float getGameProgressField(int i) const;
    void setGameProgressField(int i, float v);
    eSaveGame::GameProgress getGameProgress() const;
    // Bool i is bit i % 32 of word i / 32. Enabling or disabling one
    // outside 0..255 is fatal.
    bool getPersistentBool(int i) const;
    void enablePersistentBool(int i);
    void disablePersistentBool(int i);
    void setPersistentBool(int i, bool v);
    void setDefaultBool(int i);
    // The default pools into the live ones.
    void clearPersistentPool();
    // Named buffers; the dirty flag is set by a store, not by a read (which
    // answers true when it created the buffer zero-filled).
    bool setPersistentBuffer(const char* name, const void* src, unsigned size);
    bool getPersistentBuffer(const char* name, void* dst, unsigned size);
    bool isDirty() const { return dirty; }
    void setDirtyFlag() { dirty = true; }
    void clearDirtyFlag() { dirty = false; }
    // Changes whenever the game in play is replaced as a whole (a new game,
    // a load). Whoever keeps a copy of a buffer (a customiser's selection, a
    // table of missions) compares it with the number it read the copy at:
    // a copy of a game no longer in play is not to be written back over
    // the one that replaced it.
    unsigned int getGameGeneration() const { return gameGeneration; }
    void gameTick(float dt) { gameTotalTime += dt; }
    // Whole minutes of play, at least 1.
    int getGameTotalTime() const;
    // The player's profile name, at most 20 UTF-16 units.
    void setProfileName(const eStringW& name);
    void setProfileNameA(const eString& name) { setProfileName(eStringW(name)); }
    eStringW getProfileName() const;
    void applyProfileName() { profileNameEntered = 1; }
    void unApplyProfileName() { profileNameEntered = 0; }
    bool isProfileNameEntered() const { return profileNameEntered != 0; }

    // ------------------------------------------------ small script services
    void enterCheatEntering(Actor* actor) { cheatCode.enter(actor); }
    void leaveCheatEntering() { cheatCode.leave(); }
    bool canEnterCheat() const { return cheatCode.canEnterCheat(); }
    bool isCheatActive() const { return cheatCode.isActive(); }
    // The current application's observer's position, and the point 200
    // ahead of it along its view direction; zero without an observer.
    ePoint3 getObserverEyePos() const;
    ePoint3 getObserverTargetPos() const;
    // Coins are not kept: always 0, and a store only reports.
    int getNumCoins() const { return 0; }
    void setNumCoins(int n);
    void setLastVisitedLevel(int level) { lastVisitedLevel = level; }

    // The progress side of a new game: pools, buffers, the global store, the
    // checkpoint and the photos cleared, the first level open.
    void resetProgress();
    void abandonGame();
    // Writes the progress into the save image's data area, or reads it back,
    // by the image's direction: 1 on success, 0 when the stored data are
    // refused (nothing is then changed) or the list is too large to save.
    int serialize(eSaveGame& image);
    using Gadget::serialize; // the archive's, which is not the save's
    // The checks a loaded data area must pass before anything is read: the
    // counts within their bounds and the bytes they imply all present. A
    // level is named by its record in list.
    static bool checkSaveData(const eSaveGame& image, const eArray<eRef<eLevelDesc>>& list, eString& why);
    // The data area's bytes for a list of levels with five item kinds.
    static int saveDataSize(int levels);
    // The most levels a list may have and still fit the save image.
    static int maxSavedLevels();
    // Fatal when a list is too large for the save image (at start-up, so
    // that no save can fail on it later).
    void checkSaveImageFits() const;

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
    // The running level's store: its record's, or levelStore for a level
    // outside the table.
    eSaveDataStore& currentLevelStore();

    float persistentFloats[NUM_PERSISTENT_FLOATS] = {};
    float defaultFloats[NUM_PERSISTENT_FLOATS] = {};
    unsigned int persistentBools[NUM_PERSISTENT_FLOATS / 32] = {};
    unsigned int defaultBools[NUM_PERSISTENT_FLOATS / 32] = {};
    float commitableFloats[NUM_PERSISTENT_FLOATS] = {};
    ePersistentBuffers buffers;
    float gameTotalTime = 0.0f;
    char16_t profileName[eSaveGame::PROFILE_NAME_LENGTH] = {}; // not terminated at full length
    unsigned char profileNameEntered = 0;
    eCheatCode cheatCode;
    float gameProgress[NUM_PROGRESS_FIELDS] = {};
    char checkPointName[CHECKPOINT_NAME_SIZE] = {}; // not terminated at full length
    unsigned char checkPointVisibility[64] = {};
    bool saveGameDisabled = false;
    bool mpMode = false;
    int currentLevel = -1;
    eSaveDataStore levelStore; // a running level outside the table
    eSaveDataStore globalStore;
    eArray<Actor*> levelStoreActors;
    eArray<Actor*> globalStoreActors;
};

extern eLevelList theGame;
extern unsigned int eLevelList_ClassID;
