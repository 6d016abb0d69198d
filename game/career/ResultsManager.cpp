/*
 * Keeps contest results in memory and mirrors them into two buffers of the level list, theGame. A
 * finished run enters through setResultForCurrentLevel(), which fills the last* fields, has
 * getPosition() judge them against the level's target and, if the run earns its place, changes the
 * record and calls store(). Look-ups go through record(), which first reloads the table when
 * theGame has moved on to another game. store() also recounts the medals for the progress fields.
 * computePlayerPoints() must run before qualifiedForFinal(), which reads the sum it left.
 */
#include "game/career/ResultsManager.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/career/ContestKinds.h"
#include "game/shell/LevelList.h"
#include "game/shell/SaveGame.h"
#include "platform/os/ByteOrder.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <iostream>

E_TYPE_IMPL(eResultsManager, Gadget, 0x583084c, TYPE_CLASS, eResultsManager::handler, nullptr, 0)

const char* const eResultsManager::RESULTS_BUFFER = "eResultsManager";
// Both names are the keys under which store() writes and initPersistentData() reads; under a
// changed name the buffers of existing saves would not be found.
const char* const eResultsManager::RIVALS_BUFFER = "rankingRivals";

// The game's one results manager; lives from start-up to exit.
eResultsManager theResultsManager;

namespace
{
// Championship points by round (1..7) and medal (gold, silver, bronze).
int championshipPoints(int round, int medal)
{
    // The rows stand for round 1, rounds 2 to 4 and rounds 5 to 7, so a silver in round 3 gives 8
    // points. The medal is used directly as a column, so the caller must rule out 3, the value for
    // no medal.
    static const int byStage[3][3] = {{5, 4, 3}, {10, 8, 6}, {30, 25, 20}};
    return byStage[round <= 1 ? 0 : (round <= 4 ? 1 : 2)][medal];
}

// Must split the rounds as championshipPoints() does, or points would be added to the wrong
// stage's sum.
int stageOfRound(int round)
{
    return round <= 1 ? 0 : (round <= 4 ? 1 : 2);
}

eString numbered(const char* prefix, int n)
{
    eString s;
    s.printf("%s%d", prefix, n);
    return s;
}

} // namespace

eResultsManager::eResultsManager()
{
    setName("theResultsManager");
    // One row per contest kind, one column per medal from gold to bronze. A target of 100 gives
    // limits of 100, 110 and 120 for kinds 0 and 2, but 100, 90 and 80 for kind 1.
    static const float factors[3][3] = {{1.0f, 1.1f, 1.2f}, {1.0f, 0.9f, 0.8f}, {1.0f, 1.1f, 1.2f}};
    std::memcpy(medalFactors, factors, sizeof(medalFactors));
}

eResultsManager::~eResultsManager()
{
    // Needed only when end() has not already removed the callback. The application is tested
    // because this global object may be destroyed when there is none.
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

int eResultsManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eResultsManager::initPersistentData>(e, "initPersistentData", t);
        enumMethod<&eResultsManager::gotTrophy>(e, "gotTrophy", t);
        enumMethod<&eResultsManager::getScoreForCurrentLevel>(e, "getScoreForCurrentLevel", t);
        enumMethod<&eResultsManager::getTimeForCurrentLevel>(e, "getTimeForCurrentLevel", t);
        enumMethod<&eResultsManager::getPosition>(e, "getPosition", t);
        enumMethod<&eResultsManager::setSuccessForCurrentLevel>(e, "setSuccessForCurrentLevel", t);
        enumMethod<&eResultsManager::getSuccessScript>(e, "getSuccess", t);
        enumMethod<&eResultsManager::generateStandings>(e, "generateStandings", t);
        enumMethod<&eResultsManager::setResultForCurrentLevel>(e, "setResultForCurrentLevel", t);
        enumMethod<&eResultsManager::setTimeForCurrentTraining>(e, "setTimeForCurrentTraining", t);
        enumMethod<&eResultsManager::unlockLevels>(e, "unlockLevels", t);
        enumMethod<&eResultsManager::updateCurrentGameplayContext>(e, "updateCurrentGameplayContext", t);
        enumMethod<&eResultsManager::qualifiedForFinal>(e, "qualifiedForFinal", t);
        enumMethod<&eResultsManager::computePlayerPoints>(e, "computePlayerPoints", t);
        enumMethod<&eResultsManager::updateGameProgress>(e, "updateGameProgress", t);
        enumMethod<&eResultsManager::gotMedals>(e, "gotMedals", t);
    }
    // The base class gets the message in every case, also after the script methods have been
    // listed.
    return Gadget::handler(self, msg);
}

// --- The save buffers ---------------------------------------------------------

void eResultsManager::writeRecords(const Record (&recs)[NUM_RECORDS], unsigned char* out)
{
    // The layout is time at byte 0, score at 4, total at 8, medal at 12 and success at 16.
    // readRecords() relies on the same offsets, so the two must change together, and a change
    // would misread existing saves.
    for (int k = 0; k < NUM_RECORDS; ++k)
    {
        unsigned char* p = out + RECORD_SIZE * k;
        const Record& r = recs[k];
        putBEFloat(p, r.time);
        putBE32(p + 4, uint32_t(r.score));
        putBEFloat(p + 8, r.total);
        putBE32(p + 12, uint32_t(r.medal));
        p[16] = r.success ? 1 : 0;
        // store() passes an uninitialised array, so without this line the padding would carry
        // stray stack bytes into the save.
        p[17] = p[18] = p[19] = 0;
    }
}

void eResultsManager::writeRivals(const RivalPair (&pairs)[NUM_RIVAL_PAIRS], unsigned char* out)
{
    for (int k = 0; k < NUM_RIVAL_PAIRS; ++k)
    {
        putBE32(out + 8 * k, uint32_t(pairs[k].first));
        putBE32(out + 8 * k + 4, uint32_t(pairs[k].second));
    }
}

int eResultsManager::readRecords(const unsigned char* in, Record (&recs)[NUM_RECORDS])
{
    // One warning for the buffer, naming the first damaged record.
    int damaged = 0, first = -1, firstMedal = 0;
    for (int k = 0; k < NUM_RECORDS; ++k)
    {
        const unsigned char* p = in + RECORD_SIZE * k;
        Record r;
        r.time = getBEFloat(p);
        r.score = int(getBE32(p + 4));
        r.total = getBEFloat(p + 8);
        r.medal = int(getBE32(p + 12));
        r.success = p[16] != 0;
        // The medal is later used as an index and the total is compared with new runs. A NaN total
        // would make each such comparison false, so no later total could count as better.
        if (r.medal < 0 || r.medal > 3 || !std::isfinite(r.time) || !std::isfinite(r.total))
        {
            if (first < 0)
                first = k, firstMedal = r.medal;
            r = Record();
            ++damaged;
        }
        recs[k] = r;
    }
    if (damaged)
        warningf("WARNING: buffer \"%s\": %d of %d records are damaged (the first, record %d: medal %d); they "
                 "read as no result.\n",
                 RESULTS_BUFFER, damaged, int(NUM_RECORDS), first, firstMedal);
    return damaged;
}

eResultsManager::RivalPair eResultsManager::drawRivalPair()
{
    RivalPair pair;
    // A draw of 0.99 gives 39; a draw of 1.0 gives 40, which the remainder turns into 0. The two
    // draws are independent, so a pair may hold the same rival twice.
    pair.first = int(float(NUM_RIVALS) * eRnd::ranf()) % NUM_RIVALS;
    pair.second = int(float(NUM_RIVALS) * eRnd::ranf()) % NUM_RIVALS;
    return pair;
}

int eResultsManager::readRivals(const unsigned char* in, RivalPair (&pairs)[NUM_RIVAL_PAIRS])
{
    int damaged = 0;
    eString first;
    for (int k = 0; k < NUM_RIVAL_PAIRS; ++k)
    {
        const int a = int(getBE32(in + 8 * k)), b = int(getBE32(in + 8 * k + 4));
        if (a < 0 || a >= NUM_RIVALS || b < 0 || b >= NUM_RIVALS)
        {
            if (!damaged)
                first.printf("pair %d: (%d, %d)", k, a, b);
            // This moves the shared generator, so the caller has to put the seed back, as
            // initPersistentData() does.
            pairs[k] = drawRivalPair();
            ++damaged;
            continue;
        }
        pairs[k].first = a;
        pairs[k].second = b;
    }
    if (damaged)
        warningf("WARNING: buffer \"%s\": %d of %d pairs name no rival (the first, %s); they are drawn anew.\n",
                 RIVALS_BUFFER, damaged, int(NUM_RIVAL_PAIRS), first.c_str());
    return damaged;
}

void eResultsManager::initPersistentData()
{
    // Must come first: store() at the end leads through updateGameProgress() and getMedal() to
    // record(), which would call this method again without end if the generation still differed.
    generation = theGame.getGameGeneration();
    unsigned char bytes[RESULTS_SIZE];
    // A non-zero return means there is no buffer to use, so the records start from their defaults.
    if (theGame.getPersistentBuffer(RESULTS_BUFFER, bytes, RESULTS_SIZE))
        for (Record& r : records)
            r = Record();
    else
        readRecords(bytes, records);
    unsigned char pairs[RIVALS_SIZE];
    // The pairs come from the shared generator, which is then put back where
    // it stood: a new game's rival table must not move the random effects of
    // the level it begins in.
    const uint32_t seed = eRnd::randomSeed;
    if (theGame.getPersistentBuffer(RIVALS_BUFFER, pairs, RIVALS_SIZE))
        for (RivalPair& p : rivals)
            p = drawRivalPair();
    else
        readRivals(pairs, rivals);
    eRnd::randomSeed = seed;
    // Writes the result back at once, so that newly drawn rivals and repaired entries are the ones
    // found at the next read.
    store();
}

// Writes both images whole, even for one changed field. The records must belong to the current
// game, so callers reach them through record() before they store.
void eResultsManager::store()
{
    unsigned char bytes[RESULTS_SIZE];
    writeRecords(records, bytes);
    theGame.setPersistentBuffer(RESULTS_BUFFER, bytes, RESULTS_SIZE);
    unsigned char pairs[RIVALS_SIZE];
    writeRivals(rivals, pairs);
    theGame.setPersistentBuffer(RIVALS_BUFFER, pairs, RIVALS_SIZE);
    updateGameProgress();
}

// --- Lifecycle ---------------------------------------------------------------------

void eResultsManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    initPersistentData();
    // Sets marks in the records, so it has to follow the read above.
    unlockLevels();
    static const float factors[3][3] = {{1.0f, 1.1f, 1.2f}, {1.0f, 0.9f, 0.8f}, {1.0f, 1.1f, 1.2f}};
    std::memcpy(medalFactors, factors, sizeof(medalFactors));
    // Without the flag, a second begin() with no end() between would add the callback twice.
    if (eApplication::_Current && !registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
}

void eResultsManager::end(Actor* a, State* s)
{
    // Only the contest field built for display is dropped; the records stay in memory. The
    // player's row is an index into the standings and so is reset with them.
    standings.clear();
    playerRow = -1;
    for (eStringW& n : rivalNames)
        n = eStringW();
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
    Gadget::end(a, s);
}

// --- Records -------------------------------------------------------------------------

eResultsManager::Record* eResultsManager::record(int index)
{
    // Records of a game replaced since they were read are read again first.
    if (generation != theGame.getGameGeneration())
        initPersistentData();
    // Also catches the negative index of an unknown name, which lets callers pass on the result of
    // a search unchecked and test only the pointer.
    return index >= 0 && index < NUM_RECORDS ? &records[index] : nullptr;
}

int eResultsManager::indexOf(const eString& name, bool forWriting)
{
    const int i = theGame.find(name);
    // The name is inserted last in the condition, so a mere read of an unknown level does not use
    // up its one warning.
    if ((i < 0 || i >= NUM_RECORDS) && forWriting && warnedNames.insert(name.c_str()).second)
        warningf("WARNING: eResultsManager: level '%s' has no result record; its results are not kept.\n",
                 name.c_str());
    // The index is returned as found, even when it is outside the table; record() makes the range
    // check.
    return i;
}

eResultsManager::Record* eResultsManager::recordNamed(const eString& name, bool forWriting)
{
    return record(indexOf(name, forWriting));
}

int eResultsManager::getMedal(int index)
{
    const Record* r = record(index);
    // A fresh record holds medal 0, which is gold, so hasResult() has to be asked first. Without
    // it each level not yet ridden would count as a gold medal.
    return r && r->hasResult() ? r->medal : 3;
}

int eResultsManager::getMedal(const eString& name)
{
    return getMedal(indexOf(name, false));
}

bool eResultsManager::isResultSet(int index)
{
    const Record* r = record(index);
    // Score and time decide, not the success mark: a level opened by unlockLevels() still has no
    // result.
    return r && r->hasResult();
}

bool eResultsManager::isResultSet(const eString& name)
{
    return isResultSet(indexOf(name, false));
}

bool eResultsManager::isResultSetForCurrentLevel()
{
    return isResultSet(theGame.getCurrentLevel());
}

bool eResultsManager::getSuccess(const eString& name)
{
    const Record* r = recordNamed(name, false);
    return r && r->success;
}

void eResultsManager::setSuccess(bool on, const eString& name)
{
    // Changes the record in memory only; the caller must call store() to keep it.
    if (Record* r = recordNamed(name, true))
        r->success = on;
}

namespace
{
// The current level's record for a writer, with the one warning for a level
// outside the table.
eResultsManager::Record* currentRecord(eResultsManager& m, std::set<std::string>& warned, bool forWriting)
{
    // The key, such as "#85", shares the set with the level names used by indexOf(), so a level
    // met by index and by name can be warned about once each way.
    const int i = theGame.getCurrentLevel();
    eResultsManager::Record* r = m.record(i);
    char key[16];
    std::snprintf(key, sizeof key, "#%d", i);
    if (!r && forWriting && warned.insert(key).second)
        warningf("WARNING: eResultsManager: level #%d has no result record; its results are not kept.\n", i);
    return r;
}
} // namespace

int eResultsManager::getScoreForCurrentLevel()
{
    const Record* r = record(theGame.getCurrentLevel());
    // A score of -1 is also what an empty record holds, so the caller cannot tell an empty record
    // from a level outside the table.
    return r ? r->score : -1;
}

float eResultsManager::getTimeForCurrentLevel()
{
    const Record* r = record(theGame.getCurrentLevel());
    return r ? r->time : -1.0f;
}

void eResultsManager::setSuccessForCurrentLevel(bool on)
{
    if (Record* r = currentRecord(*this, warnedNames, true))
    {
        r->success = on;
        store();
    }
}

// --- Judging -------------------------------------------------------------------------

float eResultsManager::threshold(int kind, int medal, float target) const
{
    if (kind < 0 || kind > 2 || medal < 0 || medal > 2)
        return 0.0f;
    return target * medalFactors[kind][medal];
}

int eResultsManager::getPosition()
{
    const float target = theGame.getCurrentLevelFloatProp("successTimeSeconds", 1.0f);
    logStream() << "successTimeSeconds = " << target << std::endl;
    const int kind = currentContestKind();
    if (kind == CONTEST_OTHER)
        return -1;
    int medal = 3;
    // Gold is tried first and the loop stops at the first limit met. With limits of 60, 66 and 72
    // a timed total of 64 misses gold and takes silver; 75 meets none and leaves 3.
    for (int m = 0; m < 3 && medal == 3; ++m)
    {
        const float limit = threshold(kind, m, target);
        if (kind == CONTEST_DRESSAGE ? lastTotal >= limit : lastTotal <= limit)
            medal = m;
    }
    // Gold in a timed contest needs a run without faults. With a target of 60, a time of 55.5 and
    // 4 faults total 59.5, which is within the gold limit but gives silver.
    if (kind != CONTEST_DRESSAGE && medal == MEDAL_GOLD && lastScore > 0.0f)
        medal = MEDAL_SILVER;
    return medal;
}

bool eResultsManager::setResultForCurrentLevel(float time, int score)
{
    const int kind = currentContestKind();
    if (kind == CONTEST_OTHER)
    {
        warningf("WARNING: eResultsManager::setResultForCurrentLevel: level '%s' holds no contest; the run is not "
                 "judged.\n",
                 theGame.getCurrentLevelDiskName().c_str());
        return false;
    }
    Record* r = currentRecord(*this, warnedNames, true);
    if (!r)
        return false;
    // Rounds down to hundredths, so 61.239 is judged and kept as 61.23.
    const float t = std::floor(time * 100.0f) / 100.0f;
    const bool dressage = kind == CONTEST_DRESSAGE;
    lastTotal = dressage ? float(score) : t + float(score);
    lastTime = t;
    lastScore = float(score);
    // getPosition() reads lastTotal and lastScore, so both must be set before this call. The last*
    // fields describe this run even if the record below is kept.
    lastMedal = getPosition();
    const bool better = dressage ? lastTotal >= r->total : lastTotal <= r->total;
    // An empty record has a total of 0, which no timed run could beat, hence the hasResult() test.
    // The medal test lets a clean 59.8 (gold) replace 55.5 plus 4 faults (silver), although its
    // total is higher.
    if (!(better || !r->hasResult() || lastMedal < r->medal))
        return false;
    r->time = t;
    r->score = score;
    r->total = lastTotal;
    r->medal = lastMedal;
    // The record is filled before this call because the call stores it. A run without a medal
    // leaves an earlier success mark as it was.
    if (lastMedal <= 2 && theGame.getCurrentLevelIntProp("contest", 0) != 0)
        setSuccessForCurrentLevel(true);
    store();
    return true;
}

bool eResultsManager::setTimeForCurrentTraining(float time)
{
    Record* r = currentRecord(*this, warnedNames, true);
    // Only a strictly shorter time replaces an old one; an equal one returns false, unlike a
    // contest total, where a tie replaces.
    if (!r || (r->hasResult() && r->time <= time))
        return false;
    r->time = time;
    return true;
}

// --- Progress and the career ----------------------------------------------------------

void eResultsManager::updateGameProgress()
{
    // The career's contests run from "gp_J1" to "C8" (the demo version
    // counts the first alone). A list without the first name counts from its
    // start, one without the last to its end: the medals the slots show are
    // those won, whatever the contest levels of the list are called.
    const int named = theGame.find("gp_J1");
    const int first = std::max(named, 0);
    const int c8 = theGame.find("C8");
    // If the list is empty, last becomes -1 and the loop below does not run, so the counts are
    // zero.
    const int last = theGlobalSettings.isDemo() && named >= 0 ? named : (c8 >= 0 ? c8 : theGame.getCount() - 1);
    int counts[3] = {};
    for (int i = first; i <= last; ++i)
    {
        const int m = getMedal(i);
        if (m >= 0 && m <= 2)
            ++counts[m];
    }
    // Progress fields 1, 2 and 3 receive the gold, silver and bronze counts.
    for (int m = 0; m < 3; ++m)
        theGame.setGameProgressField(m + 1, float(counts[m]));
}

void eResultsManager::unlockLevels()
{
    const float stage = theGame.getPersistentFloat(CAREER_STAGE_FLOAT);
    if (stage == 0.0f)
        return;
    // A stage of 3 marks gp_t1 to gp_t3. The cap keeps stage 11 at ten levels here; the block
    // below adds the rest.
    for (int i = 0; float(i) < std::min(stage, 10.0f); ++i)
    {
        setSuccess(true, numbered("gp_t", i + 1));
        store();
    }
    if (stage == 11.0f)
    {
        static const char* const prefixes[4] = {"gp_j", "gp_t", "gp_d", "gp_c"};
        for (const char* prefix : prefixes)
            for (int n = 1; n <= (prefix[3] == 't' ? 10 : 7); ++n)
            {
                setSuccess(true, numbered(prefix, n));
                store();
            }
    }
}

bool eResultsManager::gotTrophy(int event)
{
    // Events are counted from 0 by the caller and from 1 in the level names, so event 0 asks for
    // gp_J1, gp_D1 and C1.
    const int n = event + 1;
    if (getMedal(numbered("gp_J", n)) == MEDAL_GOLD && getMedal(numbered("gp_D", n)) == MEDAL_GOLD &&
        getMedal(numbered("C", n)) == MEDAL_GOLD)
        return true;
    return theGame.getPersistentFloat(CAREER_STAGE_FLOAT) == 11.0f;
}

bool eResultsManager::gotMedals(int event)
{
    const int n = event + 1;
    // A level without a result reads as 3, so it fails this test too.
    if (getMedal(numbered("gp_J", n)) <= 2 && getMedal(numbered("gp_D", n)) <= 2 && getMedal(numbered("C", n)) <= 2)
        return true;
    return theGame.getPersistentFloat(CAREER_STAGE_FLOAT) == 11.0f;
}

void eResultsManager::computePlayerPoints()
{
    // The sums are rebuilt from nothing, so repeated calls do not add up.
    stagePoints[0] = stagePoints[1] = stagePoints[2] = 0;
    for (int n = 1; n <= 7; ++n)
    {
        int sum = 0;
        for (const char* prefix : {"j", "d", "c"})
        {
            const int i = indexOf(numbered(prefix, n), false);
            const int m = getMedal(i);
            if (isResultSet(i) && m >= 0 && m < 3)
                sum += championshipPoints(n, m);
        }
        stagePoints[stageOfRound(n)] += sum;
    }
    playerPoints = stagePoints[0] + stagePoints[1] + stagePoints[2];
}

bool eResultsManager::qualifiedForFinal()
{
    // Seven rounds of silver in three disciplines give 12 + 72 + 225 = 309 points, just enough for
    // 305; bronze throughout gives 243. The success marks are needed as well as the points.
    return playerPoints >= FINAL_POINTS && getSuccess("gp_J7") && getSuccess("gp_D7") && getSuccess("C7");
}
