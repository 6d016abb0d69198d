// eResultsManager: the single-player career's results. For every level of
// the level list (by index, 80 at most) it keeps the best recorded time,
// score and total, the medal won and a success mark that opens further
// contests. It judges a finished run against the level's target
// ("successTimeSeconds") for gold, silver, bronze or no medal, keeps the
// better result, counts the medals into the save game's progress fields,
// adds up the championship points that qualify for the final, answers the
// career scripts' trophy and medal questions, unlocks levels in bulk from
// the career stage (persistent float 25), and builds the forty-rider field
// of a contest around the player's last run (generateStandings).
//
// Its lasting state is two persistent buffers of the level list, which
// travel with the save game: "eResultsManager" (80 records of 20 bytes) and
// "rankingRivals" (100 pairs of rival indices). Both are serialised field
// by field, big-endian, and read back as untrusted input: a damaged record
// or pair reads as its default with a warning naming the buffer and entry.
// A load or a new game replaces the records' game: they read the new game's
// buffers before they are used again, so nothing of the old one is stored
// over it.
//
// A level name the list does not know, or an index of 80 or more, reads as
// no result (medal none, no success); a write to it is ignored with one
// warning per name. Levels of no contest kind are not judged.
//
// theResultsManager is the one the game uses: a global gadget entered among
// the named gadgets by the career's registration.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/String.h"

#include <set>
#include <string>
#include <vector>

class eResultsManager : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eResultsManager)
    E_HANDLER(eResultsManager)
public:
    enum
    {
        NUM_RECORDS = 80,
        RECORD_SIZE = 20,
        RESULTS_SIZE = NUM_RECORDS * RECORD_SIZE, // 1,600 bytes
        NUM_RIVAL_PAIRS = 100,
        RIVALS_SIZE = NUM_RIVAL_PAIRS * 8, // 800 bytes
        NUM_RIVALS = 40,
        NUM_ROWS = 40,
        CAREER_STAGE_FLOAT = 25,
        FINAL_POINTS = 305
    };
    static const char* const RESULTS_BUFFER;
    static const char* const RIVALS_BUFFER;

    struct Record
    {
        float time = -1.0f; // seconds, rounded down to hundredths
        int score = -1;     // faults, or the points in dressage
        float total = 0.0f;
        int medal = 0;
        bool success = false;
        bool hasResult() const { return !(score == -1 && time == -1.0f); }
    };
    struct RivalPair
    {
        int first = 0;
        int second = 0;
    };
    // One row of a contest's field. Timed kinds: time, faults, total;
    // dressage: the points in first.
    struct StandingsRow
    {
        eStringW name;
        float first = 0.0f;
        float second = 0.0f;
        float third = 0.0f;
    };

    eResultsManager();
    ~eResultsManager() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override {}
    void postUpdate() override { showNewAchivement(); }

    // --- Script interface -------------------------------------------------
    void initPersistentData();
    bool gotTrophy(int event);
    int getScoreForCurrentLevel();
    float getTimeForCurrentLevel();
    // The medal of the last judged run against the current level's
    // thresholds; -1 for a level of no contest kind.
    int getPosition();
    void setSuccessForCurrentLevel(bool on);
    bool getSuccessScript(eString level) { return getSuccess(level); }
    void generateStandings();
    // Whether the run replaced the level's record.
    bool setResultForCurrentLevel(float time, int score);
    bool setTimeForCurrentTraining(float time);
    void unlockLevels();
    void updateCurrentGameplayContext(int context) { gameplayContext = context; }
    bool qualifiedForFinal();
    void computePlayerPoints();
    void updateGameProgress();
    bool gotMedals(int event);

    // --- Native ---------------------------------------------------------------
    int getMedal(const eString& name);
    int getMedal(int index);
    bool isResultSet(const eString& name);
    bool isResultSet(int index);
    bool isResultSetForCurrentLevel();
    bool getSuccess(const eString& name);
    void setSuccess(bool on, const eString& name);
    // Writes both buffers into the level list and updates the progress.
    void store();
    // The record of a level, null for an unknown name or index (reads as no
    // result; a writer warns once per name).
    Record* record(int index);
    Record* recordNamed(const eString& name, bool forWriting);
    // A rival's timed total split into its faults (jumping: whole fences of
    // 4, cross-country: whole penalties of 20) for a level's target.
    static float faultsOfTotal(int kind, float target, float total);
    // A rival at least two seconds over the target gets half of the excess
    // (whole seconds) as time faults, his total kept; one who already has
    // faults only on a draw below 0.5 (the draw is made only then).
    static void addTimeFaults(float target, StandingsRow& row);
    // threshold(m) = target x medalFactors[kind][m], in single precision.
    float threshold(int kind, int medal, float target) const;

    // --- The save buffers -------------------------------------------------------
    // The byte images, big-endian field by field.
    static void writeRecords(const Record (&records)[NUM_RECORDS], unsigned char* out);
    static void writeRivals(const RivalPair (&pairs)[NUM_RIVAL_PAIRS], unsigned char* out);
    // Reads a saved image; a damaged entry (a medal outside 0..3, a time or
    // total not finite, a rival outside 0..39) reads as its default with a
    // warning. The number of damaged entries.
    static int readRecords(const unsigned char* in, Record (&records)[NUM_RECORDS]);
    static int readRivals(const unsigned char* in, RivalPair (&pairs)[NUM_RIVAL_PAIRS]);
    // A pair drawn from the shared generator, each value in 0..39 even when
    // a draw is 1.0.
    static RivalPair drawRivalPair();

    // The hooks the game's account would fill; none does anything yet.
    bool showNewAchivement() { return true; }
    void getGameAchivementsFromUserProfile() {}
    void generateRivalsNames() {}

    Record records[NUM_RECORDS];
    RivalPair rivals[NUM_RIVAL_PAIRS];
    // The level list's game generation the buffers were read at.
    unsigned int generation = 0;
    float medalFactors[3][3];
    float lastTotal = 0.0f;
    float lastTime = 0.0f;
    float lastScore = 0.0f;
    int lastMedal = 3;
    eStringW rivalNames[NUM_RIVALS - 1];
    std::vector<StandingsRow> standings;
    int playerRow = -1;
    int stagePoints[3] = {};
    int playerPoints = 0;
    int gameplayContext = 0;

private:
    int indexOf(const eString& name, bool forWriting);
    bool registered = false;
    std::set<std::string> warnedNames;
};

extern eResultsManager theResultsManager;
extern unsigned int eResultsManager_ClassID;
