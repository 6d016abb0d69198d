/*
 * Keeps the state of one game: who plays, in which mode, on which levels, and how each level and
 * the whole game rank the players. Scripts drive it through the methods the handler registers. A
 * start call resets the players and the mode, after which players and levels are added, saveResult
 * stores totals, computePoints turns one level's totals into places and points, and
 * computeSummaryPoints adds those points into standings. The steps share numPlayers, currentLevel
 * and the levels vector, so each relies on the earlier ones having run. Level unlocking works on
 * theGame's list instead, not on the levels vector.
 */
#include "game/career/MetaGame.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/career/ContestKinds.h"
#include "game/shell/HOF.h"
#include "game/shell/LevelList.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <iostream>

E_TYPE_IMPL(eMetaGame, Gadget, 0x7060111, TYPE_CLASS, eMetaGame::handler, nullptr, 0)

const int eMetaGame::POINTS_FOR_POSITIONS[MAX_PLAYERS] = {10, 8, 6, 5, 4, 3, 2, 1};
bool eMetaGame::_CanUnlockAll = false;

// The game's one meta game; lives from start-up to exit.
eMetaGame theMetaGame;

ePlayerStatistic::ePlayerStatistic() = default;
ePlayerStatistic::~ePlayerStatistic() = default;

namespace
{
void trace(const char* line)
{
    logStream() << line << std::endl;
}
} // namespace

// All eight profiles and statistics are created here, so a slot's pointer is set even before a
// player is added; addPlayer only renames the profile that is already there.
eMetaGame::eMetaGame()
{
    setName("theMetaGame");
    for (int i = 0; i < MAX_PLAYERS; ++i)
    {
        profiles[i] = new ePlayerProfile();
        statistics[i] = new ePlayerStatistic();
    }
}

eMetaGame::~eMetaGame() = default;

int eMetaGame::handler(eObject* self, eMsg* msg)
{
    // The type test must come before the static_cast, since the name "enum" alone does not prove
    // the message is an eEnumMsg. The message still goes on to Gadget::handler afterwards, so the
    // base class can answer it too.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eMetaGame::switchToNextPlayerInSequence>(e, "switchToNextPlayerInSequence", t);
        enumMethod<&eMetaGame::hasSequenceFinished>(e, "hasSequenceFinished", t);
        enumMethod<&eMetaGame::isSingleplayer>(e, "isSingleplayer", t);
        enumMethod<&eMetaGame::isMultiplayer>(e, "isMultiplayer", t);
        enumMethod<&eMetaGame::isMultiplayerSequence>(e, "isMultiplayerSequence", t);
        enumMethod<&eMetaGame::isMultiplayerDuel>(e, "isMultiplayerDuel", t);
        enumMethod<&eMetaGame::playMultiplayerSequence>(e, "playMultiplayerSequence", t);
        enumMethod<&eMetaGame::playMultiplayerDuel>(e, "playMultiplayerDuel", t);
        enumMethod<&eMetaGame::getNumPlayers>(e, "getNumPlayers", t);
        enumMethod<&eMetaGame::unlockNextGroupOfLevels>(e, "unlockNextGroupOfLevels", t);
        enumMethod<&eMetaGame::getPlayerProfile>(e, "getPlayerProfile", t);
        enumMethod<&eMetaGame::getMPPlayerProfile>(e, "getMPPlayerProfile", t);
        // Scripts get the void wrapper under the name "addPlayer", so the slot number is not
        // returned to them.
        enumMethod<&eMetaGame::addPlayerScript>(e, "addPlayer", t);
        enumMethod<&eMetaGame::setLevel>(e, "setLevel", t);
        enumMethod<&eMetaGame::getNumLevels>(e, "getNumLevels", t);
        enumMethod<&eMetaGame::getLevelName>(e, "getLevelName", t);
        enumMethod<&eMetaGame::getLevelTypeName>(e, "getLevelTypeName", t);
        enumMethod<&eMetaGame::getLevelDiskName>(e, "getLevelDiskName", t);
        enumMethod<&eMetaGame::startMultiplayer>(e, "startMultiplayer", t);
        enumMethod<&eMetaGame::startSingleplayer>(e, "startSingleplayer", t);
        enumMethod<&eMetaGame::getCurrentLevel>(e, "getCurrentLevel", t);
        enumMethod<&eMetaGame::setCurrentLevel>(e, "setCurrentLevel", t);
        enumMethod<&eMetaGame::getActiveSequencePlayer>(e, "getActiveSequencePlayer", t);
        enumMethod<&eMetaGame::setPlayer>(e, "setPlayer", t);
        enumMethod<&eMetaGame::getPlayerNick>(e, "getPlayerNick", t);
        enumMethod<&eMetaGame::saveResult>(e, "saveResult", t);
        enumMethod<&eMetaGame::computePoints>(e, "computePoints", t);
        enumMethod<&eMetaGame::getPlayerForPosition>(e, "getPlayerForPosition", t);
        enumMethod<&eMetaGame::computeSummaryPoints>(e, "computeSummaryPoints", t);
        enumMethod<&eMetaGame::getPlayerForSummaryPosition>(e, "getPlayerForSummaryPosition", t);
        enumMethod<&eMetaGame::freeMPData>(e, "freeMPData", t);
    }
    else if (msg->equals("parseOption"))
    {
        eString option;
        // Only the prefix is compared, so a longer option that starts this way also matches.
        // Returning 1 keeps a matched option from reaching Gadget::handler; the flag takes effect
        // at the next startMetaGame.
        if (eGetMessageText(msg, option) && option.startsWith("-unlockall"))
        {
            _CanUnlockAll = true;
            return 1;
        }
    }
    return Gadget::handler(self, msg);
}

// Tests against the eight slots, not numPlayers, so a slot that no player has taken yet also
// passes. The parameter what is the caller's name for the warning.
bool eMetaGame::validPlayer(int player, const char* what) const
{
    if (player >= 0 && player < MAX_PLAYERS)
        return true;
    warningf("WARNING: eMetaGame::%s: no player %i [0..%i].\n", what, player, MAX_PLAYERS - 1);
    return false;
}

// The pointer leads into the levels vector, so it goes stale as soon as setLevel appends or the
// list is cleared. The range test follows the -1 substitution, so a currentLevel outside the list
// gives null as well.
eMetaGame::Level* eMetaGame::levelAt(int level)
{
    if (level == -1)
        level = currentLevel;
    if (level < 0 || level >= int(levels.size()))
        return nullptr;
    return &levels[size_t(level)];
}

void eMetaGame::playMultiplayerSequence()
{
    trace("playMultiplayerSequence");
    // The sequence and the duel differ only in isDuel; the sequence also starts again at slot 0,
    // from where switchToNextPlayerInSequence counts up.
    isDuel = false;
    activeSequencePlayer = 0;
}

void eMetaGame::playMultiplayerDuel()
{
    trace("playMultiplayerDuel");
    isDuel = true;
}

// Both start methods pass through here. It drops the player count and the duel mark, so addPlayer
// and playMultiplayerDuel have to be called after the start, or their effect is lost.
void eMetaGame::startMetaGame()
{
    numPlayers = 0;
    isDuel = false;
    if (_CanUnlockAll)
        theGame.unlockAll();
}

void eMetaGame::startSingleplayer()
{
    trace("startSingleplayer");
    startMetaGame();
    isMP = false;
    // Level index 1 is the second entry of theGame's list; false is handed on as the save
    // argument.
    unlockLevelInSPandMP(1, false);
}

void eMetaGame::startMultiplayer()
{
    trace("startMultiplayer");
    startMetaGame();
    isMP = true;
    numPlayers = 0;
    // The new game begins with no levels, so setLevel must fill the list from index 0 again before
    // results can be saved.
    levels.clear();
}

int eMetaGame::addPlayer(eStringW nickname)
{
    logStream() << "addPlayer" << ": '" << nickname.toString().c_str() << "'" << std::endl;
    if (numPlayers >= MAX_PLAYERS)
    {
        warningf("WARNING: eMetaGame::addPlayer: all %i player slots are taken.\n", MAX_PLAYERS);
        return -1;
    }
    profiles[numPlayers]->setNick(nickname);
    // Returns the slot before counting it: the first player gets 0 and numPlayers becomes 1. The
    // limit above keeps numPlayers at eight or less, which computePoints relies on when it indexes
    // the points table.
    return numPlayers++;
}

void eMetaGame::setPlayer(int player, eStringW nickname)
{
    // The number right after the last player adds a player. With eight players, number 8 also goes
    // this way and is refused by addPlayer rather than by validPlayer.
    if (player == numPlayers)
        addPlayer(nickname);
    else if (validPlayer(player, "setPlayer"))
        profiles[player]->setNick(nickname);
}

eStringW eMetaGame::getPlayerNick(int player)
{
    return validPlayer(player, "getPlayerNick") ? profiles[player]->getNick() : eStringW();
}

ePlayerProfile* eMetaGame::getMPPlayerProfile(int player)
{
    return validPlayer(player, "getMPPlayerProfile") ? profiles[player].get() : nullptr;
}

ePlayerProfile* eMetaGame::getPlayerProfile(Actor* actor)
{
    if (!actor)
        return nullptr;
    // The actor must be a known player in either mode, but its slot picks the profile only outside
    // a sequence. In a sequence the players take turns, so the profile follows
    // activeSequencePlayer whatever slot the actor has.
    const int slot = theMPGame.findPlayer(actor);
    if (slot < 0 || slot >= MAX_PLAYERS)
    {
        warningf("eMetaGame::getPlayerProfile(): works only with heros.\nGot '%s'.", actor->getFullName().c_str());
        return nullptr;
    }
    if (isMP && !isDuel)
        return validPlayer(activeSequencePlayer, "getPlayerProfile") ? profiles[activeSequencePlayer].get() : nullptr;
    return profiles[slot].get();
}

void eMetaGame::setLevel(int level, eStringW name, eString diskName, eStringW typeName)
{
    // Levels must be given in order: with two levels present, index 2 appends and index 3 is
    // refused. The append comes before levelAt, because growing the vector would invalidate a
    // pointer taken earlier.
    if (level == int(levels.size()))
        levels.emplace_back();
    // Negative indexes are stopped here because levelAt would read -1 as the current level and
    // overwrite its names. The level getters below guard themselves the same way.
    Level* l = level >= 0 ? levelAt(level) : nullptr;
    if (!l)
    {
        warningf("WARNING: eMetaGame::setLevel: level %i is neither a level nor the next one.\n", level);
        return;
    }
    l->name = name;
    l->diskName = diskName;
    l->typeName = typeName;
}

eStringW eMetaGame::getLevelName(int level)
{
    Level* l = level >= 0 ? levelAt(level) : nullptr;
    return l ? l->name : eStringW();
}

eStringW eMetaGame::getLevelTypeName(int level)
{
    Level* l = level >= 0 ? levelAt(level) : nullptr;
    return l ? l->typeName : eStringW();
}

eString eMetaGame::getLevelDiskName(int level)
{
    Level* l = level >= 0 ? levelAt(level) : nullptr;
    return l ? l->diskName : eString();
}

// The level number is an index into theGame's list, and the bounds come from there, not from this
// object's levels vector.
bool eMetaGame::unlockLevelInSPandMP(int level, bool save)
{
    logStream() << "unlockLevelInSPandMP" << ": unlocking level #" << level << std::endl;
    if (level < 0 || level >= theGame.getCount())
        return false;
    return theHOF.unlockIthMPLevel(level, save);
}

// A group is a run of levels whose levelParam strictly rises; the first level that does not rise
// begins the next group. With parameters 1, 2, 3, 1, 2, 1 and current level 1, the first loop
// stops at s = 3, the second extends e to 4, and levels 3 and 4 are unlocked. In the last group
// there is nothing further and the result is false.
bool eMetaGame::unlockNextGroupOfLevels()
{
    const int count = theGame.getCount();
    const int c = theGame.getCurrentLevel();
    if (c < 0 || c >= count)
        return false;
    auto param = [](int i) { return theGame.getLevelIntProp(i, "levelParam", 0); };
    int v = param(c);
    int s = c + 1;
    while (s < count && param(s) > v)
        v = param(s++);
    if (s >= count)
        return false;
    int e = s;
    while (e + 1 < count && param(e + 1) > param(e))
        ++e;
    bool unlocked = false;
    // The call stands left of the || so that it runs for every level of the group; the other way
    // round, the first success would skip the rest.
    for (int i = s; i <= e; ++i)
        unlocked = unlockLevelInSPandMP(i, true) || unlocked;
    if (unlocked)
        theGame.setDirtyFlag();
    return unlocked;
}

void eMetaGame::saveResult(int player, float first, float second)
{
    // Here -1 means the player whose turn it is, so scripts in a sequence need not pass a slot.
    if (player == -1)
        player = activeSequencePlayer;
    Level* l = levelAt(-1);
    if (!l)
    {
        warningf("WARNING: eMetaGame::saveResult: no level %i.\n", currentLevel);
        return;
    }
    if (player < 0 || player >= numPlayers)
    {
        warningf("WARNING: eMetaGame::saveResult: no player %i in a game of %i.\n", player, numPlayers);
        return;
    }
    // The arrays are sized for the players of the game; a player added after
    // the level's first result gets his entries then.
    const size_t n = size_t(numPlayers);
    if (l->totals.size() < n)
    {
        l->totals.resize(n, 0.0f);
        l->firstParts.resize(n, 0.0f);
        l->secondParts.resize(n, 0.0f);
        l->points.resize(n, 0);
        l->positions.resize(n, 0);
    }
    l->firstParts[size_t(player)] = first;
    l->secondParts[size_t(player)] = second;
    // Only the total is ranked later. Places and points stay as they were until computePoints runs
    // for this level.
    l->totals[size_t(player)] = first + second;
}

// Places are found by repeated selection: each round picks the best total among the unplaced
// players. Lowest wins, except in dressage, where highest wins. Positions are stored from 0, and
// equal totals keep distinct positions in slot order.
void eMetaGame::computePoints(int level)
{
    Level* l = levelAt(level);
    if (!l)
    {
        warningf("WARNING: eMetaGame::computePoints: no level %i.\n", level);
        return;
    }
    const int n = numPlayers;
    // All arrays are brought to one length, since the loops below index them together. Points are
    // zeroed, so computing a level twice gives the same result as once.
    l->totals.resize(size_t(n), 0.0f);
    l->firstParts.resize(size_t(n), 0.0f);
    l->secondParts.resize(size_t(n), 0.0f);
    l->points.assign(size_t(n), 0);
    l->positions.resize(size_t(n), 0);
    const bool dressage = currentContestKind() == CONTEST_DRESSAGE;
    std::vector<bool> placed(size_t(n), false);
    std::vector<int> byPosition(size_t(n), -1);
    for (int p = 0; p < n; ++p)
    {
        float best = dressage ? -101011.0f : 100000000.0f;
        int chosen = -1;
        for (int i = 0; i < n; ++i)
        {
            const float t = l->totals[size_t(i)];
            if (!placed[size_t(i)] && (dressage ? t > best : t < best))
            {
                best = t;
                chosen = i;
            }
        }
        // What no sentinel scan can take (NaN, beyond the sentinels) is
        // placed behind the others, in slot order.
        if (chosen < 0)
            for (int i = 0; i < n && chosen < 0; ++i)
                if (!placed[size_t(i)])
                    chosen = i;
        // chosen is a valid slot here: p players are placed before round p, and p is below n, so
        // the fallback finds at least one left.
        placed[size_t(chosen)] = true;
        byPosition[size_t(p)] = chosen;
        l->positions[size_t(chosen)] = p;
        l->points[size_t(chosen)] = POINTS_FOR_POSITIONS[p];
    }
    // Equal totals share the better player's points, and the shared places are used up. Outside
    // dressage, totals 62, 58, 58 rank slots 1, 2, 0; slots 1 and 2 both get 10, and slot 0 gets
    // 6, not 8. Going upwards carries the points through longer ties.
    for (int p = 1; p < n; ++p)
    {
        const size_t prev = size_t(byPosition[size_t(p - 1)]), cur = size_t(byPosition[size_t(p)]);
        if (l->totals[prev] == l->totals[cur])
            l->points[cur] = l->points[prev];
    }
    for (int i = 0; i < n; ++i)
        if (l->totals[size_t(i)] == DID_NOT_FINISH)
            l->points[size_t(i)] = 0;
}

int eMetaGame::getPlayerForPosition(int position, int level)
{
    Level* l = levelAt(level);
    if (!l)
        return -1;
    // Callers count positions from 1 while the array counts from 0, so position 1 looks for a
    // stored 0. The answer is only meaningful after computePoints has run for the level.
    for (size_t i = 0; i < l->positions.size(); ++i)
        if (l->positions[i] == position - 1)
            return int(i);
    return -1;
}

// Rebuilds the standings from nothing, so repeated calls do not add points twice. It reads the
// points already stored, so computePoints must have run for each level that should count.
void eMetaGame::computeSummaryPoints()
{
    const int n = numPlayers;
    summary.assign(size_t(n), SummaryEntry());
    // Levels 0 up to and including currentLevel count. A player without an entry on a level simply
    // gains nothing there.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k <= currentLevel && k < int(levels.size()); ++k)
        {
            const std::vector<int>& pts = levels[size_t(k)].points;
            if (size_t(i) < pts.size())
                summary[size_t(i)].points += pts[size_t(i)];
        }
    for (int p = 0; p < n; ++p)
    {
        // Starting at -1 lets a player with 0 points be chosen. Equal sums go to the lower slot:
        // with 10 + 8 and 8 + 10, slot 0 takes position 0 and slot 1 position 1.
        int best = -1, chosen = -1;
        for (int i = 0; i < n; ++i)
            if (summary[size_t(i)].position == -1 && summary[size_t(i)].points > best)
            {
                best = summary[size_t(i)].points;
                chosen = i;
            }
        if (chosen < 0)
            for (int i = 0; i < n && chosen < 0; ++i)
                if (summary[size_t(i)].position == -1)
                    chosen = i;
        summary[size_t(chosen)].position = p;
    }
}

int eMetaGame::getPlayerForSummaryPosition(int position)
{
    // Unlike getPlayerForPosition, this takes the position counted from 0, as it is stored.
    for (size_t i = 0; i < summary.size(); ++i)
        if (summary[i].position == position)
            return int(i);
    return -1;
}

// Drops the levels with their results and the standings; players, mode and currentLevel stay, so
// levelAt finds nothing until setLevel is called again.
void eMetaGame::freeMPData()
{
    levels.clear();
    summary.clear();
}
