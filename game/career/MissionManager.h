// eMissionManager: the career's eighteen missions. Each mission has its
// number, a mission type set by the career scripts (1 dressage, 2 jumping,
// 3 and 4 cross-country; 0 not set up), an unlocked mark and a result. The
// mission selection screen lists the missions of one type from this table;
// the backpack and the scoreboard show the sixteen mission pictures and four
// discipline icons the manager loads once at begin.
//
// The table lives in the level list's persistent buffer "missions" (18
// records of 20 bytes, big-endian), so it travels with the save game.
// Scripts change it only in memory: it reaches the level list at the next
// end, and a reset in between reads the stored buffer back over it. A load
// or a new game replaces the table's game: the table then reads the new
// game's buffer before it is used again, and what the old one held is never
// written over it. A mission's result is the exception to the first rule:
// it is what the player won, so it is stored at once, and the save that
// follows the finished mission holds it (a mission with a result shows done
// on the selection screen). The
// buffer comes from a save file and is read as untrusted input: a record
// whose id is not its index, whose type is negative or whose unlocked byte
// is not 0 or 1 reads as its default with a warning naming the buffer and
// record.
//
// Mission indexes outside 0..17 given to the script methods or to
// getMissionData are ignored with a warning; nothing outside the table is
// touched.
//
// theMissionManager is the one the game uses: a global gadget entered among
// the named gadgets by the career's registration.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/String.h"

class eBitmap;

class eMissionManager : public Gadget
{
    E_TYPE(eMissionManager)
    E_HANDLER(eMissionManager)
public:
    enum
    {
        NUM_MISSIONS = 18,
        RECORD_SIZE = 20,
        BUFFER_SIZE = NUM_MISSIONS * RECORD_SIZE, // 360 bytes
        NUM_PICTURES = 16,
        NUM_BITMAPS = 20
    };
    static const char* const BUFFER_NAME;

    struct MissionData
    {
        int id = 0;
        int type = 0;
        bool unlocked = false;
        int result = 0;
        float reserved = 0.0f;
    };

    eMissionManager();
    ~eMissionManager() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override {}

    // --- Script interface ---------------------------------------------------------
    // The first set-up wins: a mission keeps the type it was given first.
    void setUpMission(int index, int type);
    void unlockMission(int index);
    // A finished mission's result (0 reads as not done); stored at once,
    // into the game now in play.
    void setMissionResult(int index, int result);
    int getMissionResult(int index);
    // Reads the stored buffer back over the table (a new game gets the
    // default table, stored at once).
    void reset();

    // --- Native ----------------------------------------------------------------------
    // A copy of record index; outside the table a blank record (type 0,
    // locked) with a warning.
    MissionData getMissionData(int index);
    // The first loaded bitmap, in slot order, whose file name equals name
    // exactly (letter case counts); null when none.
    eBitmap* getBitmapByName(const eString& name) const;
    eBitmap* getBitmap(int slot) const { return slot >= 0 && slot < NUM_BITMAPS ? bitmaps[slot] : nullptr; }
    // The file name of a picture slot ("" outside 0..19).
    static eString bitmapFileName(int slot);
    // Writes the table into the level list.
    void store() const;

    // --- The save buffer ------------------------------------------------------------------
    static void writeMissions(const MissionData (&missions)[NUM_MISSIONS], unsigned char* out);
    // A damaged record reads as its default with a warning; the number of
    // damaged records.
    static int readMissions(const unsigned char* in, MissionData (&missions)[NUM_MISSIONS]);
    static MissionData defaultMission(int index);

    MissionData missions[NUM_MISSIONS];
    // Plain pointers: the resource cache's reference keeps them alive.
    eBitmap* bitmaps[NUM_BITMAPS] = {};
    // The name each slot was loaded by (an archived picture may carry
    // another name of its own).
    eString bitmapNames[NUM_BITMAPS];
    // The level list's game generation the table was read at.
    unsigned int generation = 0;

private:
    void fetch();
    // Reads the table again when the game in play was replaced since.
    void followTheGame();
    void loadBitmaps();
    bool checkIndex(const char* what, int index) const;
};

extern eMissionManager theMissionManager;
extern unsigned int eMissionManager_ClassID;
