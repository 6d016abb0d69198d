// The forty-rider field of a contest, built around the player's last run:
// the medal rows, the running values down the table, the split of the
// rivals' totals into time and faults, and the clear round ahead of a
// faulted silver.
#include "CareerWorld.h"

#include "game/career/ContestKinds.h"

#include <cmath>

namespace
{
using Field = CareerWorld;

// Judges a run on whichever level is current, so at() has to come first. The traces it prints are
// captured by outputOf.
void judge(eResultsManager& m, float time, int score)
{
    outputOf([&] { m.setResultForCurrentLevel(time, score); });
}

TEST_F(Field, ABronzeJumperTakesTheThirdRow)
{
    at("j1");
    theGame.setProfileNameA("Rider");
    for (uint32_t seed : {1u, 2u, 77u, 4096u})
    {
        // Seeded before judging, so that whatever is drawn from here on repeats for the same seed.
        eRnd::randomSeed = seed;
        judge(*results, 65.0f, 4); // total 69: bronze
        results->generateStandings();
        const auto& rows = results->standings;
        ASSERT_EQ(rows.size(), 40u);
        EXPECT_EQ(results->playerRow, 2);
        // The target of j1 is 60 s: gold lies within 55 to 60 and silver within 61 to 66, so the
        // player's 69 falls behind both.
        EXPECT_GT(rows[0].third, 55.0f);
        EXPECT_LE(rows[0].third, 60.0f);
        EXPECT_GT(rows[1].third, 61.0f);
        EXPECT_LE(rows[1].third, 66.0f);
        EXPECT_EQ(rows[2].first, 65.0f);
        EXPECT_EQ(rows[2].second, 4.0f);
        EXPECT_EQ(rows[2].third, 69.0f);
        EXPECT_TRUE(rows[2].name == eStringW("Rider"));
        for (size_t i = 0; i < rows.size(); ++i)
        {
            // The player's row holds the judged values, checked exactly above; the rules below are
            // for rivals.
            if (int(i) == results->playerRow)
                continue;
            EXPECT_NEAR(rows[i].first + rows[i].second, rows[i].third, 1e-3f) << i;
            EXPECT_GE(rows[i].second, 0.0f) << i;
            EXPECT_EQ(rows[i].second, std::floor(rows[i].second)) << i;
            // Row 3 would be compared with the player's own 69 in row 2, so the rising order is
            // checked from row 4 on, between rivals only.
            if (i > 3)
            {
                EXPECT_GE(rows[i].third, rows[i - 1].third) << i;
            }
        }
    }
}

TEST_F(Field, RivalFaultsAreFencesThenTimeFaults)
{
    EXPECT_EQ(eResultsManager::faultsOfTotal(CONTEST_JUMPING, 60.0f, 68.6f), 4.0f);
    EXPECT_EQ(eResultsManager::faultsOfTotal(CONTEST_JUMPING, 60.0f, 59.0f), 0.0f);
    EXPECT_EQ(eResultsManager::faultsOfTotal(CONTEST_CROSS_COUNTRY, 60.0f, 120.0f), 20.0f);
    // S + 8.6: 4 faults, then 2 more on a draw below 0.5.
    for (uint32_t seed = 1; seed < 12; ++seed)
    {
        eRnd::randomSeed = seed;
        // Looks ahead at the draw addTimeFaults will make; the seed is then set back so that it
        // gets the same number.
        const float r = eRnd::ranf();
        eRnd::randomSeed = seed;
        eResultsManager::StandingsRow row;
        row.third = 68.6f;
        row.second = eResultsManager::faultsOfTotal(CONTEST_JUMPING, 60.0f, row.third);
        // 68.6 - 4 leaves a time of 64.6. Two time faults turn this into 62.6 + 6, so the total
        // stays 68.6.
        row.first = row.third - row.second;
        eResultsManager::addTimeFaults(60.0f, row);
        EXPECT_EQ(row.second, r < 0.5f ? 6.0f : 4.0f) << seed;
        EXPECT_NEAR(row.first, r < 0.5f ? 62.6f : 64.6f, 1e-4f) << seed;
    }
    // A clear rival is always given his time faults, without a draw.
    eRnd::randomSeed = 5;
    eResultsManager::StandingsRow clear;
    clear.first = clear.third = 65.0f;
    eResultsManager::addTimeFaults(60.0f, clear);
    EXPECT_EQ(clear.second, 2.0f);
    // An unchanged seed shows that no number was drawn.
    EXPECT_EQ(eRnd::randomSeed, 5u);
}

TEST_F(Field, AFaultedSilverWithinTheGoldTimeHasAClearRoundAhead)
{
    at("j1");
    for (uint32_t seed = 1; seed < 40; ++seed)
    {
        eRnd::randomSeed = seed;
        // 55 + 4 = 59 is under the 60 s target, yet the faults cost the gold. The winner must then
        // be clear and have a total of at most 59.
        judge(*results, 55.0f, 4); // total 59 within the gold time: silver
        results->generateStandings();
        const auto& rows = results->standings;
        ASSERT_EQ(results->playerRow, 1);
        EXPECT_EQ(rows[0].second, 0.0f) << seed;
        EXPECT_LE(rows[0].third, 59.0f) << seed;
    }
}

TEST_F(Field, ADressageRiderWithoutMedalTakesTheFirstRowHeBeats)
{
    at("d1");
    for (uint32_t seed : {3u, 31u, 313u})
    {
        eRnd::randomSeed = seed;
        // Dressage is judged by points, the second argument; the rows carry them in first, and
        // more is better, so the table falls from the top.
        judge(*results, 0.0f, 50); // below 56: no medal
        EXPECT_EQ(results->lastMedal, MEDAL_NONE);
        results->generateStandings();
        const auto& rows = results->standings;
        ASSERT_EQ(rows.size(), 40u);
        const int p = results->playerRow;
        // Rows 0 to 2 are the medal rows, which a rider without a medal can't take.
        ASSERT_GE(p, 3);
        EXPECT_EQ(rows[size_t(p)].first, 50.0f);
        for (int i = 1; i < 40; ++i)
        {
            if (i == p)
                continue;
            if (i < p)
            {
                EXPECT_GT(rows[size_t(i)].first, 50.0f) << i;
            }
            else
            {
                EXPECT_LT(rows[size_t(i)].first, 50.0f) << i;
            }
            // Neighbouring rivals differ by 0 to 2 points. Pairs that include the player are left
            // out, since his 50 is not part of that run.
            if (i >= 3 && i - 1 != p)
            {
                const float drop = rows[size_t(i - 1)].first - rows[size_t(i)].first;
                EXPECT_TRUE(drop == 0.0f || drop == 1.0f || drop == 2.0f) << i;
            }
        }
    }
}

TEST_F(Field, ALevelOfNoKindHasNoField)
{
    // This level's type is written "Jumping" with a capital J, which doesn't count as the jumping
    // kind, although level names are found in any letter case.
    at("capital");
    const std::string said = outputOf([&] { results->generateStandings(); });
    EXPECT_TRUE(results->standings.empty());
    EXPECT_EQ(results->playerRow, -1);
    EXPECT_NE(said.find("no field"), std::string::npos);
}
} // namespace
