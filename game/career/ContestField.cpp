// The contest field of the results manager: forty competitors in finishing
// order, the player at the place his last run earns and thirty-nine made-up
// rivals around the level's target, so that the table looks like a real
// competition. Random draws come from the shared generator in a fixed
// order, so one seed gives one field.
#include "game/career/ResultsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/career/ContestKinds.h"
#include "game/shell/LevelList.h"

#include <cmath>

void eResultsManager::generateStandings()
{
    standings.clear();
    playerRow = -1;
    const int kind = currentContestKind();
    if (kind == CONTEST_OTHER)
    {
        // A level of no contest kind has no medal thresholds to build from.
        warningf("WARNING: eResultsManager::generateStandings: level '%s' holds no contest; no field.\n",
                 theGame.getCurrentLevelDiskName().c_str());
        return;
    }
    const bool dressage = kind == CONTEST_DRESSAGE;
    const float S = theGame.getCurrentLevelFloatProp("successTimeSeconds", 0.0f);
    const float step = S / 30.0f;
    int nextRival = 0;
    float v = 0.0f;
    auto placePlayer = [&](StandingsRow& row, int i) {
        row.name = theGame.getProfileName();
        row.first = lastTotal;
        v = dressage ? lastTotal - 2.0f : lastTotal + 1.0f;
        playerRow = i;
    };
    for (int i = 0; i < NUM_ROWS; ++i)
    {
        standings.emplace_back();
        StandingsRow& row = standings.back();
        if (i < 3)
        {
            if (lastMedal == i)
                placePlayer(row, i);
            else
            {
                row.name = rivalNames[nextRival++ % (NUM_RIVALS - 1)];
                row.first = threshold(kind, i, S);
                row.first = dressage ? row.first + std::floor(5.0f * eRnd::ranf()) : row.first - 5.0f * eRnd::ranf();
                v = row.first;
            }
            continue;
        }
        v = dressage ? v - std::floor(step * eRnd::ranf()) : v + step * eRnd::ranf();
        if (playerRow < 0 && ((dressage && lastTotal >= v) || (!dressage && lastTotal <= v) || i == NUM_ROWS - 1))
            placePlayer(row, i);
        else
        {
            row.name = rivalNames[nextRival++ % (NUM_RIVALS - 1)];
            row.first = v;
        }
    }
    if (dressage)
        return;
    for (int i = 0; i < NUM_ROWS; ++i)
    {
        StandingsRow& row = standings[size_t(i)];
        row.third = row.first;
        if (i == playerRow)
        {
            row.first = lastTime;
            row.second = lastScore;
            continue;
        }
        row.second = faultsOfTotal(kind, S, row.third);
        row.first = row.third - row.second;
    }
    if (lastMedal == MEDAL_SILVER && standings[0].third > standings[1].third)
    {
        StandingsRow& lead = standings[0];
        lead.second = 0.0f;
        lead.first = standings[1].third - 3.0f * eRnd::ranf() - 1.0f;
        lead.third = lead.first;
    }
    for (int i = 0; i < NUM_ROWS; ++i)
        if (i != playerRow)
            addTimeFaults(S, standings[size_t(i)]);
}

float eResultsManager::faultsOfTotal(int kind, float target, float total)
{
    if (kind == CONTEST_JUMPING)
        return 4.0f * std::trunc((total - target) * 0.7f * 0.25f);
    return 20.0f * std::trunc((total - target) * 0.4f / 20.0f);
}

void eResultsManager::addTimeFaults(float target, StandingsRow& row)
{
    const float d = row.first - target;
    if (d >= 2.0f && (row.second == 0.0f || eRnd::ranf() < 0.5f))
    {
        const float x = std::floor(d * 0.5f);
        row.second += x;
        row.first -= x;
    }
}
