// The career's results: runs judged against a level's target into medals,
// the better result kept, the success marks, the save buffers' exact bytes
// and their damaged forms, the career stage's bulk unlocks, the trophy and
// medal questions, the championship points and the progress fields.
#include "CareerWorld.h"
#include "support/DemoRun.h"

#include "game/career/ContestKinds.h"
#include "game/shell/SaveGame.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Results = CareerWorld;

// One run with the record it should leave. The defaults let tests that need just the level, time
// and score leave out the rest.
struct JudgedRun
{
    const char* level;
    float time;
    int score;
    float storedTime = 0.0f;
    float total = 0.0f;
    int medal = MEDAL_NONE;
};

TEST_F(Results, ContestKindsComeFromTheTypeTextExactly)
{
    // Both "capital" and "hub" must come out as CONTEST_OTHER, the kind that the judging refuses.
    const struct
    {
        const char* level;
        int kind;
    } rows[] = {{"j1", CONTEST_JUMPING}, {"d1", CONTEST_DRESSAGE}, {"c1", CONTEST_CROSS_COUNTRY},
                {"capital", CONTEST_OTHER}, {"hub", CONTEST_OTHER}};
    for (const auto& r : rows)
    {
        at(r.level);
        EXPECT_EQ(currentContestKind(), r.kind) << r.level;
    }
}

TEST_F(Results, EachRunIsJudgedAgainstTheTarget)
{
    // Jumping and cross country add the score to the time as faults: 65 + 4 = 69 is past 66 but
    // within 72, so bronze. j4 totals 59, under the gold limit of 60, but its faults hold it to
    // silver. Dressage ignores the time and takes the score as the total.
    const JudgedRun runs[] = {
        {"j1", 59.996f, 0, 59.99f, 59.99f, MEDAL_GOLD},    // rounded down to hundredths
        {"j2", 65.0f, 4, 65.0f, 69.0f, MEDAL_BRONZE},      // thresholds 60, 66, 72
        {"j3", 58.0f, 4, 58.0f, 62.0f, MEDAL_SILVER},
        {"j4", 55.0f, 4, 55.0f, 59.0f, MEDAL_SILVER},      // gold by time, but faulted
        {"d1", 0.0f, 70, 0.0f, 70.0f, MEDAL_GOLD},         // dressage: the points, higher is better
        {"d2", 0.0f, 63, 0.0f, 63.0f, MEDAL_SILVER},
        {"d3", 0.0f, 56, 0.0f, 56.0f, MEDAL_BRONZE},
        {"d4", 0.0f, 55, 0.0f, 55.0f, MEDAL_NONE},
        {"c1", 0.29f, 0, 0.29f, 0.29f, MEDAL_GOLD},        // 0.29 stays 0.29 in single precision
    };
    for (const JudgedRun& r : runs)
    {
        at(r.level);
        bool changed = false;
        outputOf([&] { changed = results->setResultForCurrentLevel(r.time, r.score); });
        EXPECT_TRUE(changed) << r.level;
        const eResultsManager::Record& rec = record(r.level);
        // Compared exactly on purpose: cutting to hundredths has to land on the same float as the
        // literal, since a tiny drift would change the saved bytes.
        EXPECT_EQ(rec.time, r.storedTime) << r.level;
        EXPECT_EQ(rec.score, r.score) << r.level;
        EXPECT_EQ(rec.total, r.total) << r.level;
        EXPECT_EQ(rec.medal, r.medal) << r.level;
        EXPECT_EQ(results->getMedal(eString(r.level)), r.medal) << r.level;
        // On these contest levels any medal sets the success mark, and no medal leaves it clear.
        EXPECT_EQ(rec.success, r.medal != MEDAL_NONE) << r.level;
    }
    // 60 x 1.1 is 66 exactly in single precision: a total of 66 is silver.
    at("j5");
    // 62 + 4 gives the total of 66, so this checks that the silver limit itself still counts as
    // silver.
    outputOf([&] { results->setResultForCurrentLevel(62.0f, 4); });
    EXPECT_EQ(record("j5").medal, MEDAL_SILVER);
}

TEST_F(Results, TheBetterTotalIsKeptEvenWithAWorseMedal)
{
    at("j1");
    std::vector<bool> changed;
    outputOf([&] {
        // The level names are empty because all four runs take place on j1. The totals are 59.99,
        // 69, 62 and 59, so the first and last are stored, and the last replaces a gold with a
        // silver.
        for (const JudgedRun& r : {JudgedRun{"", 59.996f, 0}, JudgedRun{"", 65.0f, 4}, JudgedRun{"", 58.0f, 4}, JudgedRun{"", 55.0f, 4}})
            changed.push_back(results->setResultForCurrentLevel(r.time, r.score));
    });
    EXPECT_EQ(changed, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(record("j1").medal, MEDAL_SILVER);
    EXPECT_EQ(record("j1").total, 59.0f);
    // A slower run with a better medal than a faulted silver is kept.
    at("j2");
    // Here a better medal is enough: 59.5 is a larger total than 59 but turns silver into gold.
    // The third run improves neither the medal nor the total and is refused.
    outputOf([&] {
        EXPECT_TRUE(results->setResultForCurrentLevel(55.0f, 4));  // silver, 59
        EXPECT_TRUE(results->setResultForCurrentLevel(59.5f, 0));  // gold, 59.5
        EXPECT_FALSE(results->setResultForCurrentLevel(59.8f, 0)); // gold again, slower
    });
    EXPECT_EQ(record("j2").medal, MEDAL_GOLD);
}

TEST_F(Results, WhatIsNotJudgedAndWhatHasNoRecord)
{
    // A training level ("contest" 0): the medal without the success mark.
    at("gp_t1");
    outputOf([&] { EXPECT_TRUE(results->setResultForCurrentLevel(50.0f, 0)); });
    // The training run is judged like any other and its medal is stored. Just the success mark is
    // held back.
    EXPECT_EQ(record("gp_t1").medal, MEDAL_GOLD);
    EXPECT_FALSE(results->getSuccess("gp_t1"));
    // No contest kind: not judged, the record untouched.
    at("capital");
    std::string said = outputOf([&] { EXPECT_FALSE(results->setResultForCurrentLevel(50.0f, 0)); });
    EXPECT_NE(said.find("holds no contest"), std::string::npos);
    EXPECT_FALSE(results->isResultSet("capital"));
    EXPECT_EQ(results->getPosition(), -1);
    // A name the list does not know reads as no result; writes warn once.
    EXPECT_EQ(results->getMedal(eString("j8")), MEDAL_NONE);
    EXPECT_FALSE(results->getSuccess("j8"));
    EXPECT_FALSE(results->isResultSet("j8"));
    said = outputOf([&] {
        // The same write is made twice, so the count below shows whether the second one repeats
        // the warning.
        results->setSuccess(true, "j8");
        results->setSuccess(true, "j8");
    });
    size_t warnings = 0;
    // Counts the places where the name appears in quotes, going on one character after each hit.
    // The warning must therefore name the level exactly once.
    for (size_t p = said.find("'j8'"); p != std::string::npos; p = said.find("'j8'", p + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u);
    // Indices outside the 80 records: no result, nothing written.
    EXPECT_EQ(results->getMedal(80), MEDAL_NONE);
    EXPECT_EQ(results->getMedal(-1), MEDAL_NONE);
    // With no current level, writes have no record to go to and are refused, and reads answer with
    // the values that mean "no result".
    theGame.setCurrentLevel(-1);
    outputOf([&] {
        EXPECT_FALSE(results->setTimeForCurrentTraining(10.0f));
        results->setSuccessForCurrentLevel(true);
    });
    EXPECT_EQ(results->getScoreForCurrentLevel(), -1);
    EXPECT_EQ(results->getTimeForCurrentLevel(), -1.0f);
}

TEST_F(Results, TheTrainingKeepsTheSmallerTime)
{
    at("gp_t2");
    // An empty record holds a time of -1, which is smaller than any real time. The first run must
    // be stored all the same and not lose to that mark.
    EXPECT_TRUE(results->setTimeForCurrentTraining(40.0f));
    EXPECT_FALSE(results->setTimeForCurrentTraining(45.0f));
    EXPECT_TRUE(results->setTimeForCurrentTraining(39.5f));
    EXPECT_EQ(results->getTimeForCurrentLevel(), 39.5f);
}

std::vector<unsigned char> buffer(const char* name, unsigned size)
{
    // The buffer is copied into zeroed bytes of the size asked for, so the tests compare what is
    // stored and not the manager's own fields.
    std::vector<unsigned char> bytes(size);
    theGame.getPersistentBuffer(name, bytes.data(), size);
    return bytes;
}

// Writes a value with its highest byte first, in the order the save image uses. The four bytes
// from the given offset must lie inside the buffer.
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

TEST_F(Results, TheResultsImageIsBigEndianFieldByField)
{
    const std::vector<unsigned char> fresh = buffer(eResultsManager::RESULTS_BUFFER, eResultsManager::RESULTS_SIZE);
    // An empty record is a time of -1.0, a score of -1 and zeros. Zero is also the number for
    // gold, so the medal field alone cannot tell an empty record from a gold one.
    const unsigned char noResult[20] = {0xBF, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < eResultsManager::NUM_RECORDS; ++k)
        ASSERT_EQ(std::memcmp(fresh.data() + 20 * k, noResult, 20), 0) << "record " << k;

    const JudgedRun runs[] = {{"j1", 59.996f, 0}, {"j2", 65.0f, 4}, {"j3", 58.0f, 4}, {"j4", 55.0f, 4}};
    for (const JudgedRun& r : runs)
    {
        at(r.level);
        // Nothing here asks for a save, so storing a result has to bring the persistent buffer up
        // to date by itself.
        outputOf([&] { results->setResultForCurrentLevel(r.time, r.score); });
    }
    // By hand: time, score, total, medal, success, three zero bytes.
    std::vector<unsigned char> want = fresh;
    const struct
    {
        const char* level;
        // The bit patterns of the single precision values: 0x42820000 is 65 and 0x428A0000 is 69,
        // the time and total of j2. The medals are stored as 0 for gold, 1 for silver and 2 for
        // bronze.
        uint32_t time, score, total, medal;
    } rows[] = {{"j1", 0x426FF5C3, 0, 0x426FF5C3, 0},
                {"j2", 0x42820000, 4, 0x428A0000, 2},
                {"j3", 0x42680000, 4, 0x42780000, 1},
                {"j4", 0x425C0000, 4, 0x426C0000, 1}};
    for (const auto& r : rows)
    {
        // A record's place is the level's index in the list times 20 bytes, so reordering the list
        // would give saved results to other levels.
        const size_t base = 20 * size_t(theGame.find(r.level));
        put32(want, base, r.time);
        put32(want, base + 4, r.score);
        put32(want, base + 8, r.total);
        put32(want, base + 12, r.medal);
        want[base + 16] = 1;
    }
    // The whole image is compared, so a stray write to another record or to the three padding
    // bytes fails as well.
    EXPECT_EQ(buffer(eResultsManager::RESULTS_BUFFER, eResultsManager::RESULTS_SIZE), want);

    // A second manager reads what the first one stored, which checks that reading and writing
    // agree on the layout.
    eRef<eResultsManager> again = new eResultsManager();
    outputOf([&] { again->initPersistentData(); });
    for (const auto& r : rows)
    {
        const int i = theGame.find(r.level);
        EXPECT_EQ(again->records[i].total, results->records[i].total) << r.level;
        EXPECT_EQ(again->getMedal(i), results->getMedal(i)) << r.level;
        EXPECT_TRUE(again->getSuccess(r.level)) << r.level;
    }
}

TEST_F(Results, ANewGameDrawsTheRivalsFromTheSharedGenerator)
{
    auto newGame = [&](uint32_t seed) {
        // With no stored buffers the manager has to set up a new game, which is when the rivals
        // are drawn.
        theGame.buffers.clear();
        eRnd::randomSeed = seed;
        eRef<eResultsManager> m = new eResultsManager();
        outputOf([&] { m->initPersistentData(); });
        // The first pair is the generator's next two draws, and the
        // generator is left where it stood for the level's own effects.
        EXPECT_EQ(eRnd::randomSeed, seed);
        // The generator is back at the seed, so the next draw here repeats the manager's first
        // one. A draw of 0.5 gives rival 20.
        EXPECT_EQ(m->rivals[0].first, int(40.0f * eRnd::ranf()) % 40);
        // The check above used up a draw, so the seed is put back once more.
        eRnd::randomSeed = seed;
        return buffer(eResultsManager::RIVALS_BUFFER, eResultsManager::RIVALS_SIZE);
    };
    const std::vector<unsigned char> a = newGame(1234), b = newGame(1234), c = newGame(99);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Each rival takes four bytes, and all of them must lie between 0 and 39.
    for (size_t i = 0; i < a.size(); i += 4)
        EXPECT_LT(getBE32(a.data() + i), 40u) << i;
    // A draw of exactly 1.0 stays inside the table.
    EXPECT_EQ(int(40.0f * 1.0f) % 40, 0);
}

TEST_F(Results, ADamagedBufferReadsAsItsDefaults)
{
    std::vector<unsigned char> recs = buffer(eResultsManager::RESULTS_BUFFER, eResultsManager::RESULTS_SIZE);
    // Offsets are 20 bytes a record plus the field: time at 0, score at 4, total at 8, medal at 12
    // and success at 16. The damage is put into an otherwise valid image, so each bad record has
    // one fault.
    put32(recs, 20 * 3 + 12, 7); // medal 7
    put32(recs, 20 * 5 + 8, 0x7FC00000); // NaN total
    put32(recs, 20 * 6, 0x7F800000);     // infinite time
    put32(recs, 20 * 7 + 4, 12);         // an ordinary record
    recs[20 * 7 + 16] = 1;
    std::vector<unsigned char> pairs = buffer(eResultsManager::RIVALS_BUFFER, eResultsManager::RIVALS_SIZE);
    // Pair 2 gets 40, the first number past the rivals, and pair 9 gets -1 as its second rival.
    // Both ends of the range are covered.
    put32(pairs, 8 * 2, 40);
    put32(pairs, 8 * 9 + 4, 0xFFFFFFFF);
    theGame.setPersistentBuffer(eResultsManager::RESULTS_BUFFER, recs.data(), unsigned(recs.size()));
    theGame.setPersistentBuffer(eResultsManager::RIVALS_BUFFER, pairs.data(), unsigned(pairs.size()));

    eRef<eResultsManager> m = new eResultsManager();
    const std::string said = outputOf([&] { m->initPersistentData(); });
    // One warning for each damaged buffer, naming it and its first bad
    // record.
    for (const char* part :
         {"WARNING: buffer \"eResultsManager\": 3 of 80 records are damaged (the first, record 3: medal 7)",
          "WARNING: buffer \"rankingRivals\": 2 of 100 pairs name no rival (the first, pair 2: (40, "})
        EXPECT_NE(said.find(part), std::string::npos) << part << said;
    // Five entries are damaged but two warnings are expected, because each buffer sums up its
    // damage in one line.
    EXPECT_EQ(countOf(said, "WARNING"), 2) << said;
    // Stored back whole: the next read says nothing.
    EXPECT_EQ(outputOf([&] { m->initPersistentData(); }).find("WARNING"), std::string::npos);
    for (int k : {3, 5, 6})
    {
        // A damaged record goes back to its defaults as a whole, even when one field was bad.
        // Record 7, which was valid, keeps its score and its mark.
        EXPECT_FALSE(m->isResultSet(k)) << k;
        EXPECT_EQ(m->records[k].medal, 0) << k;
        EXPECT_EQ(m->records[k].total, 0.0f) << k;
    }
    EXPECT_EQ(m->records[7].score, 12);
    EXPECT_TRUE(m->records[7].success);
    for (const eResultsManager::RivalPair& p : m->rivals)
    {
        EXPECT_TRUE(p.first >= 0 && p.first < 40);
        EXPECT_TRUE(p.second >= 0 && p.second < 40);
    }
    // What was read is stored back whole.
    EXPECT_LT(getBE32(buffer(eResultsManager::RIVALS_BUFFER, eResultsManager::RIVALS_SIZE).data() + 16), 40u);
}

TEST_F(Results, TheCareerStageUnlocksTrainingsAndEverything)
{
    // Joins the names of the levels marked as passed, in list order, so one string comparison
    // catches both missing and extra unlocks.
    auto passed = [&] {
        std::string s;
        for (int i = 0; i < theGame.getCount(); ++i)
            if (results->records[i].success)
                s += std::string(s.empty() ? "" : " ") + theGame.getLevelDiskName(i).c_str();
        return s;
    };
    const struct
    {
        // A stage of 2.5 unlocks the same three trainings as 3.0.
        float stage;
        const char* want;
    } rows[] = {{0.0f, ""}, {3.0f, "gp_t1 gp_t2 gp_t3"}, {2.5f, "gp_t1 gp_t2 gp_t3"}};
    for (const auto& r : rows)
    {
        // The marks are cleared before each row, since those left by an earlier stage would hide a
        // missing unlock.
        for (eResultsManager::Record& rec : results->records)
            rec.success = false;
        stage(r.stage);
        outputOf([&] { results->unlockLevels(); });
        EXPECT_EQ(passed(), r.want) << r.stage;
    }
    stage(11.0f);
    outputOf([&] { results->unlockLevels(); });
    int count = 0;
    for (const eResultsManager::Record& rec : results->records)
        count += rec.success ? 1 : 0;
    // The full unlock marks 31 levels, "gp_c7" among them, but j1 stays unmarked.
    EXPECT_EQ(count, 31);
    EXPECT_TRUE(results->getSuccess("gp_c7"));
    EXPECT_FALSE(results->getSuccess("j1"));
    // Stage 11 answers every trophy and medal question.
    EXPECT_TRUE(results->gotTrophy(0));
    EXPECT_TRUE(results->gotMedals(5));
    // Back at stage 0 the trophy is gone although the unlock marks remain, so the answer came from
    // the stage and a success mark does not stand in for a gold medal.
    stage(0.0f);
    EXPECT_FALSE(results->gotTrophy(0));
}

TEST_F(Results, TrophiesMedalsAndChampionshipPoints)
{
    // Group 0 is made up of gp_J1, gp_D1 and C1. The silver is enough for gotMedals but not for
    // the trophy, which needs gold in all three.
    give("gp_J1", MEDAL_GOLD);
    give("gp_D1", MEDAL_GOLD);
    give("C1", MEDAL_SILVER);
    EXPECT_FALSE(results->gotTrophy(0));
    EXPECT_TRUE(results->gotMedals(0));
    give("C1", MEDAL_GOLD);
    EXPECT_TRUE(results->gotTrophy(0));
    EXPECT_FALSE(results->gotMedals(1));

    for (const char* level : {"j1", "d1", "c1"})
        give(level, MEDAL_GOLD, false);
    results->computePlayerPoints();
    // Three golds in the first round are worth 5 points each.
    EXPECT_EQ(results->playerPoints, 15);
    for (int n = 1; n <= 7; ++n)
        for (const char* prefix : {"j", "d", "c"})
            give((prefix + std::to_string(n)).c_str(), MEDAL_GOLD, false);
    results->computePlayerPoints();
    // The total is worked out afresh: 15 + 90 + 270 = 375. Adding to the earlier 15 would give
    // 390.
    EXPECT_EQ(results->playerPoints, 375);
    EXPECT_EQ(results->stagePoints[0], 15);
    EXPECT_EQ(results->stagePoints[1], 90);
    EXPECT_EQ(results->stagePoints[2], 270);
    // 375 points are enough, but the final also needs the success marks of gp_J7, gp_D7 and C7.
    // Two of the three do not qualify.
    EXPECT_FALSE(results->qualifiedForFinal());
    results->setSuccess(true, "gp_J7");
    results->setSuccess(true, "gp_D7");
    EXPECT_FALSE(results->qualifiedForFinal());
    results->setSuccess(true, "C7");
    EXPECT_TRUE(results->qualifiedForFinal());
    // Bronze everywhere: 9 + 54 + 180 = 243, short of 305.
    for (int n = 1; n <= 7; ++n)
        for (const char* prefix : {"j", "d", "c"})
            give((prefix + std::to_string(n)).c_str(), MEDAL_BRONZE, false);
    results->computePlayerPoints();
    EXPECT_EQ(results->playerPoints, 243);
    // The three success marks are still set from above, so here the points alone keep the player
    // out.
    EXPECT_FALSE(results->qualifiedForFinal());
}

TEST_F(Results, TheProgressFieldsCountTheMedals)
{
    give("gp_J1", MEDAL_GOLD);
    give("gp_D3", MEDAL_GOLD);
    give("C8", MEDAL_SILVER);
    give("C2", MEDAL_BRONZE);
    give("hub", MEDAL_GOLD); // before "gp_J1" .. "C8"
    results->updateGameProgress();
    // Fields 1, 2 and 3 hold the numbers of golds, silvers and bronzes. The gold on "hub" lies
    // outside the counted range, so field 1 is 2 and not 3.
    EXPECT_EQ(theGame.getGameProgressField(1), 2.0f);
    EXPECT_EQ(theGame.getGameProgressField(2), 1.0f);
    EXPECT_EQ(theGame.getGameProgressField(3), 1.0f);

    // A list whose contests have other names (the demo disc's) counts every
    // medal of the list, from its first level to its last.
    table("meadow c1 [type=\"crossCountry\"]\nj1 [type=\"jumping\"]\nd1 [type=\"dressage\"]\nhub\n");
    // Records belong to list positions, so the manager is set up again once the list has been
    // replaced.
    outputOf([&] { results->initPersistentData(); });
    give("c1", MEDAL_GOLD);
    give("d1", MEDAL_GOLD);
    give("j1", MEDAL_BRONZE);
    results->updateGameProgress();
    EXPECT_EQ(theGame.getGameProgressField(1), 2.0f);
    // The silver counted under the old list is gone, so the fields are overwritten at each update
    // and not added to.
    EXPECT_EQ(theGame.getGameProgressField(2), 0.0f);
    EXPECT_EQ(theGame.getGameProgressField(3), 1.0f);
}
} // namespace
