// The table of best results: for each of 50 levels the five best records
// (a score, its kind and the player's nickname) and whether multiplayer play
// of the level is unlocked. theHOF records through scripts ("saveRecordPoints",
// "saveRecordSeconds") into the running level's five and writes the whole
// table to the high-score file at every change; the autosaver clears the
// dirty flag once a save went through. The table starts empty at each start.
//
// ePlayerProfile names the player of a record: a nickname and a
// left-handed flag.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eSaveGame;

enum eHOFScoreType
{
    HOF_SECONDS = 0, // lower is better
    HOF_POINTS = 1,  // higher is better
    HOF_EMPTY = 3
};

class ePlayerProfile : public eRefCounter
{
    E_TYPE(ePlayerProfile)
    E_HANDLER(ePlayerProfile)
public:
    ePlayerProfile();
    ~ePlayerProfile() override;

    void setNick(const eStringW& nick) { _nick = nick; }
    const eStringW& getNick() const { return _nick; }
    // Scripts read the nickname as 8-bit text, a copy.
    eString getNickA() const { return _nick.toString(); }
    void setLeftHanded(bool on) { _leftHanded = on; }
    bool isLeftHanded() const { return _leftHanded; }

    eStringW _nick;
    bool _leftHanded = false;
};

class eHOF : public Gadget
{
    E_TYPE(eHOF)
    E_HANDLER(eHOF)
public:
    enum
    {
        NUM_LEVELS = 50,
        NUM_RECORDS = 5,
        NICK_LENGTH = 20,
        RECORD_SIZE = 52,
        LEVEL_SIZE = 264,
        TABLE_SIZE = NUM_LEVELS * LEVEL_SIZE // 13,200 bytes in the file
    };
    static const char* const kKey;

    struct Record
    {
        int kind = HOF_EMPTY;
        float value = 0.0f;
        char16_t nick[NICK_LENGTH] = {}; // not terminated at full length
    };
    struct Level
    {
        Record records[NUM_RECORDS];
        unsigned char mpUnlocked = 0;
    };

    eHOF();
    ~eHOF() override;

    // Every record empty, every level locked.
    void clear();
    void saveRecordPoints(ePlayerProfile* player, int points);
    void saveRecordSeconds(ePlayerProfile* player, float seconds);
    // Into the current level's five when the value beats the fifth; after
    // the equal ones already there.
    void saveRecord(ePlayerProfile* player, eHOFScoreType kind, float value, bool lowerIsBetter);
    // Levels outside 0..49 are ignored. Whether the level was newly
    // unlocked (callers mark their own records changed on it).
    bool unlockIthMPLevel(int level, bool save);
    bool isMPLevelUnlocked(int level) const;
    bool isDirty() const { return _dirty; }
    void clearDirtyFlag() { _dirty = false; }
    // False when the last write of the file failed (the dirty flag then
    // stays set until a write goes through).
    bool isSaveFailed() const { return _saveFailed; }
    // Writes the table into the high-score file; true when it is there.
    bool save();
    // The table's bytes in the image's data area (big-endian), written or
    // read by the image's direction.
    void serialize(eSaveGame& image);
    using Gadget::serialize;
    const Record& getRecord(int level, int r) const { return _levels[level].records[r]; }

    Level _levels[NUM_LEVELS];
    bool _dirty = false;
    bool _saveFailed = false;
};

extern eHOF theHOF;
extern unsigned int eHOF_ClassID;
extern unsigned int ePlayerProfile_ClassID;
