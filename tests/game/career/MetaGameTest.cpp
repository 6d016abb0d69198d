// The game of one to eight players: points and positions on a level, the
// standings over the levels, turns in a sequence, the player slots and
// their guards, the unlocks of the next group of levels and "-unlockall".
#include "CareerWorld.h"

#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/career/ContestKinds.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
class Meta : public CareerWorld
{
protected:
    eRef<eMetaGame> game{new eMetaGame()};

    // A game of one level whose totals are given, on a level of that kind.
    void play(const char* kindLevel, const std::vector<float>& totals)
    {
        at(kindLevel);
        outputOf([&] {
            game->startMultiplayer();
            for (size_t i = 0; i < totals.size(); ++i)
                game->addPlayer(eStringW("P") + eStringW(std::to_string(i).c_str()));
            game->setLevel(0, u"Level", "level", u"kind");
            game->setCurrentLevel(0);
            for (size_t i = 0; i < totals.size(); ++i)
                game->saveResult(int(i), totals[i], 0.0f);
            game->computePoints(-1);
        });
    }
    std::vector<int> positions() const { return game->levels[0].positions; }
    std::vector<int> points() const { return game->levels[0].points; }
};

TEST_F(Meta, PointsAndPositionsOnALevel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* level;
        std::vector<float> totals;
        std::vector<int> positions, points;
    } rows[] = {
        {"j1", {12.0f, 8.5f, 8.5f}, {2, 0, 1}, {6, 10, 10}},                // equal totals share the points
        {"d1", {60.0f, 72.0f, 65.0f}, {2, 0, 1}, {6, 10, 8}},               // dressage: higher first
        {"j1", {99999.0f, 50.0f, 70.0f}, {2, 0, 1}, {0, 10, 8}},            // did not finish: last, no points
        {"d1", {99999.0f, 50.0f, 70.0f}, {0, 2, 1}, {0, 6, 8}},             // ... but first in dressage
        {"j1", {nan, 50.0f, 2e8f, 40.0f}, {2, 1, 3, 0}, {6, 8, 5, 10}},     // no sentinel beats these
        {"d1", {-200000.0f, nan, 70.0f}, {1, 2, 0}, {8, 6, 10}},
    };
    for (const auto& r : rows)
    {
        play(r.level, r.totals);
        EXPECT_EQ(positions(), r.positions) << r.level << " " << r.totals[0];
        EXPECT_EQ(points(), r.points) << r.level << " " << r.totals[0];
    }
    play("j1", {12.0f, 8.5f, 8.5f});
    EXPECT_EQ(game->getPlayerForPosition(1, -1), 1);
    EXPECT_EQ(game->getPlayerForPosition(2, -1), 2);
    EXPECT_EQ(game->getPlayerForPosition(3, 0), 0);
    EXPECT_EQ(game->getPlayerForPosition(4, -1), -1);
    EXPECT_EQ(game->getPlayerForPosition(1, 5), -1);
}

TEST_F(Meta, StandingsOverTheLevelsPlayed)
{
    at("j1");
    outputOf([&] {
        game->startMultiplayer();
        for (const char16_t* nick : {u"A", u"B", u"C"})
            game->addPlayer(nick);
        for (int level = 0; level < 3; ++level)
            game->setLevel(level, u"L", "l", u"k");
        // Level 0: C wins, A second; level 1: A wins, C second; level 2 is
        // not played yet and has no results.
        game->setCurrentLevel(0);
        game->saveResult(0, 20.0f, 0.0f);
        game->saveResult(1, 30.0f, 0.0f);
        game->saveResult(2, 10.0f, 0.0f);
        game->computePoints(-1);
        game->setCurrentLevel(1);
        game->saveResult(0, 10.0f, 4.0f);
        game->saveResult(1, 30.0f, 0.0f);
        game->saveResult(2, 20.0f, 0.0f);
        game->computePoints(1);
        game->setCurrentLevel(2);
        game->computeSummaryPoints();
    });
    // A and C both have 18: the lower slot leads.
    EXPECT_EQ(game->getSummary()[0].points, 18);
    EXPECT_EQ(game->getSummary()[2].points, 18);
    EXPECT_EQ(game->getPlayerForSummaryPosition(0), 0);
    EXPECT_EQ(game->getPlayerForSummaryPosition(1), 2);
    EXPECT_EQ(game->getPlayerForSummaryPosition(2), 1);
    EXPECT_EQ(game->getPlayerForSummaryPosition(3), -1);
    EXPECT_EQ(game->levels[0].firstParts[1], 30.0f);
    EXPECT_EQ(game->levels[1].totals[0], 14.0f);
    game->freeMPData();
    EXPECT_EQ(game->getNumLevels(), 0);
    EXPECT_TRUE(game->getSummary().empty());
    EXPECT_EQ(game->getNumPlayers(), 3);
}

TEST_F(Meta, PlayersTurnsAndGuards)
{
    std::string said = outputOf([&] {
        game->startSingleplayer();
        EXPECT_EQ(game->addPlayer(u"Solo"), 0);
    });
    EXPECT_NE(said.find("startSingleplayer\n"), std::string::npos);
    EXPECT_NE(said.find("addPlayer: 'Solo'\n"), std::string::npos);
    EXPECT_TRUE(game->isSingleplayer());
    EXPECT_TRUE(game->hasSequenceFinished());

    outputOf([&] {
        game->setLevel(0, u"x", "x", u"x");
        game->startMultiplayer();
    });
    EXPECT_EQ(game->getNumLevels(), 0);
    EXPECT_EQ(game->getNumPlayers(), 0);
    EXPECT_TRUE(game->isMultiplayer());
    said = outputOf([&] {
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(game->addPlayer(u"P"), i);
        EXPECT_EQ(game->addPlayer(u"Ninth"), -1);
    });
    EXPECT_NE(said.find("all 8 player slots are taken"), std::string::npos);
    EXPECT_EQ(game->getNumPlayers(), 8);

    // setPlayer adds at the next slot and renames below it.
    outputOf([&] {
        game->startMultiplayer();
        game->setPlayer(0, u"Ann");
        game->setPlayer(1, u"Bob");
        game->setPlayer(2, u"Cid");
        game->setPlayer(0, u"Anna");
        game->setPlayer(9, u"Nobody");
    });
    EXPECT_EQ(game->getNumPlayers(), 3);
    EXPECT_TRUE(game->getPlayerNick(0) == eStringW(u"Anna"));
    EXPECT_TRUE(game->getPlayerNick(8).isEmpty());
    EXPECT_EQ(game->getMPPlayerProfile(-1), nullptr);

    outputOf([&] { game->playMultiplayerSequence(); });
    EXPECT_TRUE(game->isMultiplayerSequence());
    EXPECT_FALSE(game->hasSequenceFinished());
    game->switchToNextPlayerInSequence();
    EXPECT_FALSE(game->hasSequenceFinished());
    game->switchToNextPlayerInSequence();
    EXPECT_TRUE(game->hasSequenceFinished());
    outputOf([&] { game->playMultiplayerDuel(); });
    EXPECT_TRUE(game->isMultiplayerDuel());
    EXPECT_EQ(game->getActiveSequencePlayer(), 2);

    // Results before any level or for a player outside the game are
    // refused; a level's arrays grow with a player added later.
    outputOf([&] {
        game->saveResult(0, 1.0f, 1.0f);
        game->setLevel(0, u"L", "l", u"k");
        game->setCurrentLevel(0);
        game->saveResult(5, 1.0f, 1.0f);
        game->saveResult(-1, 3.0f, 4.0f);
        game->addPlayer(u"Dee");
        game->saveResult(3, 1.0f, 1.0f);
        game->setLevel(7, u"gap", "gap", u"gap");
    });
    EXPECT_EQ(game->levels[0].totals, (std::vector<float>{0.0f, 0.0f, 7.0f, 2.0f}));
    EXPECT_EQ(game->getNumLevels(), 1);
    EXPECT_TRUE(game->getLevelName(3).isEmpty());
    EXPECT_TRUE(game->getLevelDiskName(0) == eString("l"));
}

TEST_F(Meta, TheNextGroupOfLevelsIsUnlocked)
{
    table("a [levelParam=1]\nb [levelParam=2]\nc [levelParam=3]\nd [levelParam=1]\ne [levelParam=2]\n"
          "f [levelParam=1]\n");
    theGame.setCurrentLevel(1);
    theGame.clearDirtyFlag();
    bool unlocked = false;
    const std::string said = outputOf([&] { unlocked = game->unlockNextGroupOfLevels(); });
    EXPECT_TRUE(unlocked);
    EXPECT_TRUE(theGame.isDirty());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(theHOF.isMPLevelUnlocked(i), i == 3 || i == 4) << i;
    EXPECT_NE(said.find("unlockLevelInSPandMP: unlocking level #3\n"), std::string::npos);
    // Again: nothing new, nothing changed.
    theGame.clearDirtyFlag();
    outputOf([&] { unlocked = game->unlockNextGroupOfLevels(); });
    EXPECT_FALSE(unlocked);
    EXPECT_FALSE(theGame.isDirty());
    // From the last group there is none to open; past the list nothing.
    theGame.setCurrentLevel(5);
    outputOf([&] { EXPECT_FALSE(game->unlockNextGroupOfLevels()); });
    outputOf([&] { EXPECT_FALSE(game->unlockLevelInSPandMP(6, true)); });
    EXPECT_FALSE(theHOF.isMPLevelUnlocked(6));
    // A single-player start opens multiplayer level 1 without a save.
    outputOf([&] { game->startSingleplayer(); });
    EXPECT_TRUE(theHOF.isMPLevelUnlocked(1));
}

TEST_F(Meta, UnlockAllIsTakenByPrefixAndOpensEveryLevelAtTheNextStart)
{
    eMetaGame::_CanUnlockAll = false;
    eRef<eString2> option = new eString2("-unlockall123");
    eRefMsg msg("parseOption", option.get());
    EXPECT_EQ(eMetaGame::_TypeInfo.handler(nullptr, &msg), 1);
    EXPECT_TRUE(eMetaGame::_CanUnlockAll);
    eRef<eString2> other = new eString2("-unlock");
    eRefMsg otherMsg("parseOption", other.get());
    EXPECT_NE(eMetaGame::_TypeInfo.handler(nullptr, &otherMsg), 1);

    for (int i = 0; i < theGame.getCount(); ++i)
        theGame.getLevel(i)->_accessible = 0;
    outputOf([&] { game->startMultiplayer(); });
    for (int i = 0; i < theGame.getCount(); ++i)
        EXPECT_EQ(theGame.getLevel(i)->_accessible, 1) << i;
}
} // namespace
