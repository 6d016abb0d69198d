// eMetaGame: the current game of one or more players. It knows whether the
// player is in a single-player career or in a multiplayer game of up to
// eight players on one console (a sequence, taking turns, or a duel, all
// together), the game's own list of levels, and every player's result,
// points and finishing position on each level with the running standings.
// It also unlocks multiplayer levels in the high-score record when a career
// starts or a group of levels is finished.
//
// theMetaGame is the one the game uses: a global gadget entered among the
// named gadgets by the career's registration, reached by scripts by name and
// by the debug start of a multiplayer sequence. It has no screen and no
// events, only script-callable methods.
//
// Script arguments are checked: a ninth player is refused, a player, level
// or position outside the game is ignored (getters answer -1 or an empty
// text), and a total no sentinel can beat (NaN, huge) still gets a place.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include <vector>

class Actor;
class ePlayerProfile;

// A player's statistics holder: the game creates one per slot and keeps it
// for the slots' lifetime; nothing fills it yet.
class ePlayerStatistic : public eRefCounter
{
public:
    ePlayerStatistic();
    ~ePlayerStatistic() override;

    eArray<eRef<eRefCounter>> entries;
};

class eMetaGame : public Gadget
{
    E_TYPE(eMetaGame)
    E_HANDLER(eMetaGame)
public:
    enum
    {
        MAX_PLAYERS = 8
    };
    // Points for finishing positions 1 to 8.
    static const int POINTS_FOR_POSITIONS[MAX_PLAYERS];
    // The total of a player who did not finish: no points, his place kept.
    static constexpr float DID_NOT_FINISH = 99999.0f;

    struct Level
    {
        eStringW name;
        eStringW typeName;
        eString diskName;
        std::vector<float> totals;
        std::vector<float> firstParts;
        std::vector<float> secondParts;
        std::vector<int> points;
        std::vector<int> positions;
    };
    struct SummaryEntry
    {
        int points = 0;
        int position = -1;
    };

    eMetaGame();
    ~eMetaGame() override;

    // --- Script interface -------------------------------------------------
    void switchToNextPlayerInSequence() { ++activeSequencePlayer; }
    bool hasSequenceFinished() { return activeSequencePlayer >= numPlayers - 1; }
    bool isSingleplayer() { return !isMP; }
    bool isMultiplayer() { return isMP; }
    bool isMultiplayerSequence() { return isMP && !isDuel; }
    bool isMultiplayerDuel() { return isMP && isDuel; }
    void playMultiplayerSequence();
    void playMultiplayerDuel();
    int getNumPlayers() { return numPlayers; }
    // Whether a level of the next group was newly unlocked.
    bool unlockNextGroupOfLevels();
    ePlayerProfile* getPlayerProfile(Actor* actor);
    ePlayerProfile* getMPPlayerProfile(int player);
    // The slot filled, or -1 when all eight are taken.
    int addPlayer(eStringW nickname);
    void addPlayerScript(eStringW nickname) { addPlayer(nickname); }
    void setLevel(int level, eStringW name, eString diskName, eStringW typeName);
    int getNumLevels() { return int(levels.size()); }
    eStringW getLevelName(int level);
    eStringW getLevelTypeName(int level);
    eString getLevelDiskName(int level);
    void startMultiplayer();
    void startSingleplayer();
    int getCurrentLevel() { return currentLevel; }
    void setCurrentLevel(int level) { currentLevel = level; }
    int getActiveSequencePlayer() { return activeSequencePlayer; }
    void setPlayer(int player, eStringW nickname);
    eStringW getPlayerNick(int player);
    void saveResult(int player, float first, float second);
    void computePoints(int level);
    int getPlayerForPosition(int position, int level);
    void computeSummaryPoints();
    int getPlayerForSummaryPosition(int position);
    void freeMPData();

    // Unlocks multiplayer level `level` in the high-score record when the
    // current level list has it; whether it was newly unlocked.
    bool unlockLevelInSPandMP(int level, bool save);

    // The level at an index (-1: the current one), null outside the list.
    Level* levelAt(int level);
    const std::vector<SummaryEntry>& getSummary() const { return summary; }

    eRef<ePlayerProfile> profiles[MAX_PLAYERS];
    eRef<ePlayerStatistic> statistics[MAX_PLAYERS];
    int numPlayers = 0;
    int activeSequencePlayer = 0;
    bool isDuel = false;
    bool isMP = false;
    std::vector<Level> levels;
    std::vector<SummaryEntry> summary;
    int currentLevel = 0;
    // Set by "-unlockall": every later game start unlocks all levels.
    static bool _CanUnlockAll;

private:
    void startMetaGame();
    bool validPlayer(int player, const char* what) const;
};

extern eMetaGame theMetaGame;
extern unsigned int eMetaGame_ClassID;
