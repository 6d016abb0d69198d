// The career's missions: the mission table in the save game's "missions"
// buffer (its exact bytes, a second begin, reset, damaged records and
// indexes outside the table), the pictures found by name, and the mission
// screen listing the missions of one discipline from a layout on a test
// disc and reporting the player's choice.
#include "engine/ui/HudPictures.h"
#include "engine/ui/UIScreenWorld.h"
#include "CareerWorld.h"
#include "support/DemoRun.h"

#include "game/career/MissionManager.h"
#include "game/career/UIMissionSelect.h"
#include "game/shell/SaveGame.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UITextArea.h"
#include "platform/os/ByteOrder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Mission = eMissionManager::MissionData;

// Reads the table as the game holds it, not as a manager has it in memory. getPersistentBuffer
// returns false on success, hence the EXPECT_FALSE; if the buffer is missing, the failure is
// recorded and the bytes returned are zeros.
std::vector<unsigned char> storedMissions()
{
    std::vector<unsigned char> bytes(eMissionManager::BUFFER_SIZE);
    EXPECT_FALSE(theGame.getPersistentBuffer("missions", bytes.data(), unsigned(bytes.size())))
        << "the buffer should exist";
    return bytes;
}

// Gives each test its own manager over the game in play, apart from the global theMissionManager
// that the screen tests use. The helpers swallow the output; a test that checks warnings calls
// begin itself.
struct Missions : CareerWorld
{
    eRef<eMissionManager> missions{new eMissionManager()};
    void begin(eMissionManager& m)
    {
        outputOf([&] { m.begin(nullptr, nullptr); });
    }
    void end(eMissionManager& m)
    {
        outputOf([&] { m.end(nullptr, nullptr); });
    }
};
} // namespace

TEST_F(Missions, ANewGameStoresIdsOnlyAndASecondBeginReadsTheTableBack)
{
    begin(*missions);
    const std::vector<unsigned char> bytes = storedMissions();
    // A record is 20 bytes, its numbers stored high byte first: id at 0, type at 4, the unlocked
    // byte at 8, result at 12. Ids stay below 256, so a new record has only byte 3 filled, and not
    // even that for mission 0.
    for (int k = 0; k < eMissionManager::NUM_MISSIONS; ++k)
        for (int b = 0; b < eMissionManager::RECORD_SIZE; ++b)
            EXPECT_EQ(bytes[20 * k + b], b == 3 ? k : 0) << "record " << k << " byte " << b;

    // Changes stay in memory until end; the first set-up wins and a second
    // unlock changes nothing more.
    missions->setUpMission(3, 2);
    // Ignored, because mission 3 already has a type: record 3 below still holds 2.
    missions->setUpMission(3, 1);
    missions->unlockMission(4);
    missions->unlockMission(4);
    // Four different bytes, so a result written in the wrong byte order would show.
    missions->missions[6].result = 0x01020304;
    // Offset 67 is the low byte of mission 3's type. It is still 0 because only end writes the
    // set-up to the game.
    EXPECT_EQ(storedMissions()[20 * 3 + 7], 0);
    end(*missions);
    const std::vector<unsigned char> after = storedMissions();
    const unsigned char record3[20] = {0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char record4[20] = {0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char record6[20] = {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0};
    // Record k covers bytes 20k up to 20k + 20, so record 3 is 60 to 80, record 4 is 80 to 100 and
    // record 6 is 120 to 140.
    EXPECT_EQ(std::vector<unsigned char>(after.begin() + 60, after.begin() + 80),
              std::vector<unsigned char>(record3, record3 + 20));
    EXPECT_EQ(std::vector<unsigned char>(after.begin() + 80, after.begin() + 100),
              std::vector<unsigned char>(record4, record4 + 20));
    EXPECT_EQ(std::vector<unsigned char>(after.begin() + 120, after.begin() + 140),
              std::vector<unsigned char>(record6, record6 + 20));

    // A second manager finds the table already there. Its begin has to read it and leave the bytes
    // alone, not lay down a new one.
    eRef<eMissionManager> again = new eMissionManager();
    begin(*again);
    EXPECT_EQ(storedMissions(), after);
    EXPECT_EQ(again->getMissionData(3).type, 2);
    EXPECT_TRUE(again->getMissionData(4).unlocked);
    EXPECT_EQ(again->getMissionData(6).result, 0x01020304);
}

TEST_F(Missions, ResetReadsTheStoredTableBackOverUnsavedChanges)
{
    begin(*missions);
    missions->setUpMission(7, 3);
    missions->unlockMission(7);
    // begin stored a default table and nothing has been stored since, so reading it back wipes
    // both the type and the unlock.
    missions->reset();
    EXPECT_EQ(missions->getMissionData(7).type, 0);
    EXPECT_FALSE(missions->getMissionData(7).unlocked);
}

// A load replaces the game the table was read from (a table begun in the
// front end, before the player chose a slot): the table then reads the
// loaded game's, a set-up after the load goes into that, and the end stores
// it, never the table of the game the load replaced.
TEST_F(Missions, AfterALoadTheTableIsTheLoadedGames)
{
    table("hub\n"); // a list small enough for the save image
    Mission slot[eMissionManager::NUM_MISSIONS];
    // slot is the table the save is meant to hold. It is kept through the test and altered step by
    // step to give the bytes expected after each load.
    for (int k = 0; k < eMissionManager::NUM_MISSIONS; ++k)
        slot[k] = eMissionManager::defaultMission(k);
    slot[4].type = 2;
    slot[4].unlocked = true;
    std::vector<unsigned char> bytes(eMissionManager::BUFFER_SIZE);
    eMissionManager::writeMissions(slot, bytes.data());
    theGame.setPersistentBuffer("missions", bytes.data(), unsigned(bytes.size()));
    theSaveGame.beginSave();
    // The same serialize call writes after beginSave and reads after beginLoad, so the test saves
    // and loads through one path.
    ASSERT_EQ(theGame.serialize(theSaveGame), 1);
    theSaveGame.endSave();
    // Takes the table out of the game in play but not out of the save image, so the begin below
    // starts from defaults and the load brings a different table in.
    theGame.buffers.clear();

    begin(*missions);
    EXPECT_EQ(missions->getMissionData(4).type, 0);
    outputOf([&] {
        ASSERT_TRUE(theSaveGame.beginLoad(eSaveGame::TOTAL_SAVE_SIZE));
        ASSERT_EQ(theGame.serialize(theSaveGame), 1);
        ASSERT_TRUE(theSaveGame.endLoad());
    });
    // Nobody called begin again: the manager noticed by itself that the game under it had changed.
    EXPECT_EQ(missions->getMissionData(4).type, 2);
    missions->setUpMission(7, 3);
    end(*missions);
    // What is expected is the loaded table with the one set-up made after the load: mission 4 from
    // the save, mission 7 from the manager.
    slot[7].type = 3;
    eMissionManager::writeMissions(slot, bytes.data());
    EXPECT_EQ(storedMissions(), bytes);

    // A table that only began before the load stores nothing over it.
    eRef<eMissionManager> stale = new eMissionManager();
    // This begin reads the table that holds mission 7's type. The load then returns to the save
    // image, which never had it; if the stale table were written at end, the type 3 would come
    // back.
    begin(*stale);
    outputOf([&] {
        ASSERT_TRUE(theSaveGame.beginLoad(eSaveGame::TOTAL_SAVE_SIZE));
        ASSERT_EQ(theGame.serialize(theSaveGame), 1);
        ASSERT_TRUE(theSaveGame.endLoad());
    });
    end(*stale);
    slot[7].type = 0;
    eMissionManager::writeMissions(slot, bytes.data());
    EXPECT_EQ(storedMissions(), bytes);
}

// A finished mission's result is stored at once, for the save that follows;
// a table read before another game came into play (a save loaded, a new
// game) is not written over that game at end, and a result then goes into
// the game in play.
TEST_F(Missions, AResultIsStoredAtOnceAndAnEarlierGamesTableIsNotWrittenOverTheNextOne)
{
    begin(*missions);
    missions->setUpMission(5, 2);
    missions->setMissionResult(5, 36);
    EXPECT_EQ(missions->getMissionResult(5), 36);
    // Read before any end: the result of record 5 is at 20 * 5 + 12 = 112, its type at 104.
    // Storing a result writes the pending set-up along with it.
    EXPECT_EQ(getBE32(storedMissions().data() + 20 * 5 + 12), 36u);
    EXPECT_EQ(getBE32(storedMissions().data() + 20 * 5 + 4), 2u) << "what was set up before goes with it";

    // The reset takes the stored table away. The manager still holds the old game's missions, and
    // end must not put them into the new one.
    theGame.resetProgress();
    end(*missions);
    unsigned char bytes[eMissionManager::BUFFER_SIZE];
    // Here true is the wanted answer: the buffer does not exist.
    EXPECT_TRUE(theGame.getPersistentBuffer("missions", bytes, sizeof bytes)) << "nothing was stored";

    theGame.resetProgress();
    begin(*missions);
    missions->unlockMission(1);
    theGame.resetProgress();
    // The table in memory belongs to the game before the reset, so it is read again before the
    // result goes in. The unlock of mission 1 was never stored and is lost with it.
    missions->setMissionResult(9, 50);
    EXPECT_EQ(missions->getMissionResult(9), 50);
    EXPECT_FALSE(missions->getMissionData(1).unlocked) << "the table was read again from the game in play";
    EXPECT_EQ(getBE32(storedMissions().data() + 20 * 9 + 12), 50u);
}

TEST_F(Missions, IndexesOutsideTheTableAreIgnoredWithAWarning)
{
    begin(*missions);
    unsigned char before[eMissionManager::BUFFER_SIZE], after[eMissionManager::BUFFER_SIZE];
    eMissionManager::writeMissions(missions->missions, before);
    // 18 is the first index past the table, -1 lies before it, and 1 << 30 is so large that
    // multiplying it by the record size would overflow an int.
    for (int index : {18, -1, 1 << 30})
    {
        const std::string out = outputOf([&] {
            missions->setUpMission(index, 2);
            missions->unlockMission(index);
            // A read outside the table gives back a default mission, not a neighbour's data.
            const Mission m = missions->getMissionData(index);
            EXPECT_EQ(m.type, 0);
            EXPECT_FALSE(m.unlocked);
        });
        for (const char* what : {"setUpMission", "unlockMission", "getMissionData"})
            EXPECT_NE(out.find(std::string(what) + ": mission " + std::to_string(index)), std::string::npos) << out;
    }
    // Both tables are compared in their stored form, which covers each stored field of the 18
    // records and leaves out any padding in the struct.
    eMissionManager::writeMissions(missions->missions, after);
    EXPECT_EQ(0, std::memcmp(before, after, sizeof before));
}

// A save whose table was damaged: each bad record reads as its default,
// with one warning for the buffer naming the first; the good records around
// them are kept, and the table is stored back as it now reads.
TEST_F(Missions, ADamagedRecordLoadsAsItsDefault)
{
    Mission table[eMissionManager::NUM_MISSIONS];
    // No record keeps its default values, and each result is its own, 100 to 117. A record that
    // fell back to its default, or was read from the wrong place, can then be told from a good
    // one.
    for (int k = 0; k < eMissionManager::NUM_MISSIONS; ++k)
    {
        table[k] = eMissionManager::defaultMission(k);
        table[k].type = 2;
        table[k].unlocked = true;
        table[k].result = 100 + k;
    }
    unsigned char bytes[eMissionManager::BUFFER_SIZE];
    eMissionManager::writeMissions(table, bytes);
    // One kind of damage for each place: record 2 starts at byte 40, the type of record 6 is at
    // 124, the unlocked byte of record 9 at 188 and the id of record 17 at 340.
    putBE32(bytes + 20 * 2, 5);           // another mission's id
    putBE32(bytes + 20 * 6 + 4, ~0u);     // type -1
    bytes[20 * 9 + 8] = 2;                  // neither locked nor unlocked
    putBE32(bytes + 20 * 17, 0x80000000u); // a hostile id
    theGame.setPersistentBuffer("missions", bytes, sizeof bytes);

    std::string out = outputOf([&] { missions->begin(nullptr, nullptr); });
    for (int k = 0; k < eMissionManager::NUM_MISSIONS; ++k)
    {
        const bool damaged = k == 2 || k == 6 || k == 9 || k == 17;
        const Mission m = missions->getMissionData(k);
        EXPECT_EQ(m.id, k);
        EXPECT_EQ(m.type, damaged ? 0 : 2) << k;
        EXPECT_EQ(m.unlocked, !damaged) << k;
        EXPECT_EQ(m.result, damaged ? 0 : 100 + k) << k;
    }
    // The warning counts all four but describes only record 2, with the values as they were
    // stored: the wrong id 5 beside a good type and unlock.
    EXPECT_NE(out.find("WARNING: buffer \"missions\": 4 of 18 records are damaged (the first, record 2: id 5, "
                       "type 2, unlocked 1)"),
              std::string::npos)
        << out;
    EXPECT_EQ(countOf(out, "WARNING: buffer"), 1) << out;
    // The first begin stored the mended table, so the second one finds nothing to complain about.
    out = outputOf([&] { missions->begin(nullptr, nullptr); });
    EXPECT_EQ(out.find("WARNING: buffer"), std::string::npos) << out;
}

// Only the pictures on the disc are loaded; a name finds its slot with the
// letters' case as loaded.
TEST_F(Missions, PicturesAreFoundByTheirExactName)
{
    ScreenDisc disc;
    const std::string media = std::string(discGetRoot()) + "/media";
    // The files are written in lower case with forward slashes, while the manager asks for
    // "ui\missionSelect\..." and still finds them. The disc lookup is forgiving; getBitmapByName,
    // checked below, is not.
    writeHudPicture(media, "ui/backpack/dressage", 8, 8);
    writeHudPicture(media, "ui/backpack/jumping", 8, 8);
    writeHudPicture(media, "ui/missionselect/pictures/3", 8, 8);
    std::string out = outputOf([&] { missions->begin(nullptr, nullptr); });
    EXPECT_NE(out.find("picture 'ui\\missionSelect\\pictures\\0.tga' is not on the disc"), std::string::npos) << out;

    // Slot 3 holds mission picture 3, while the discipline pictures come after the missions' own,
    // dressage at 18 and jumping at 19.
    eBitmap* dressage = missions->getBitmapByName("ui\\backpack\\dressage.tga");
    ASSERT_NE(dressage, nullptr);
    EXPECT_EQ(dressage, missions->getBitmap(18));
    EXPECT_EQ(missions->getBitmapByName("ui\\backpack\\jumping.tga"), missions->getBitmap(19));
    EXPECT_EQ(missions->getBitmapByName("ui\\missionSelect\\pictures\\3.tga"), missions->getBitmap(3));
    EXPECT_NE(missions->getBitmap(3), nullptr);
    EXPECT_EQ(missions->getBitmapByName("ui\\backpack\\Dressage.tga"), nullptr);
    // A name cut short by one letter must not match as a prefix.
    EXPECT_EQ(missions->getBitmapByName("ui\\backpack\\dressage.tg"), nullptr);
    // Empty slots match nothing, not even their own name.
    EXPECT_EQ(missions->getBitmap(17), nullptr);
    EXPECT_EQ(missions->getBitmapByName("ui\\backpack\\crosscountry.tga"), nullptr);
    // The manager is a member and would outlive the local disc, so it is let go here while the
    // disc still exists.
    missions = nullptr;
}

// --- The mission screen -----------------------------------------------------------------

namespace
{
// The name goes into the XML as it is, without escaping, so it must not contain markup characters.
std::string textItem(const std::string& name)
{
    return "    <item value=\"eUITextArea\">\n      <property name=\"_name\" type=\"string\" value=\"" + name +
           "\"/>\n    </item>\n";
}

// The node is bound by its position in the layout's node list, so the number passed in depends on
// the order in which missionLayout writes the nodes.
std::string effectItem(const std::string& name, int node)
{
    return "    <item value=\"eUIBlendEffect\">\n      <property name=\"_name\" type=\"string\" value=\"" + name +
           "\"/>\n      <property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[" + std::to_string(node) +
           "]\"/>\n      <property name=\"_duration\" type=\"float\" value=\"4\"/>\n    </item>\n";
}

// Node 3n is "name"n, 3n + 1 "result"n, 3n + 2 "mission"n.
std::string missionLayout()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
                    "  <property name=\"_nodes\" type=\"objectRef[]\">\n";
    for (int n = 0; n < 5; ++n)
        s += textItem("name" + std::to_string(n)) + textItem("result" + std::to_string(n)) +
             "    <item value=\"eUIImage\">\n      <property name=\"_name\" type=\"string\" value=\"mission" +
             std::to_string(n) + "\"/>\n    </item>\n";
    s += "  </property>\n  <property name=\"_effects\" type=\"objectRef[]\">\n";
    // The tests look only at which of these effects play, so they can all act on node 0.
    for (const char* e : {"show", "show_missions", "show_scroll", "switch_to_dressage", "switch_to_jumping",
                          "switch_to_cross"})
        s += effectItem(e, 0);
    // Each slot's two effects act on its picture, node 3n + 2: for slot 2 that is node 8,
    // "mission2".
    for (int n = 0; n < 5; ++n)
        s += effectItem("unlock" + std::to_string(n), 3 * n + 2) + effectItem("selected" + std::to_string(n), 3 * n + 2);
    return s + "  </property>\n</object>\n";
}

// Global for the same reason as any plain listener's state: logMessage gets no pointer to the
// fixture. It keeps all names it hears, and heard() searches them.
std::vector<std::string> theActorMessages;
int logMessage(eObject*, eMsg* msg)
{
    theActorMessages.push_back(msg->name.c_str());
    return -1;
}

// The screen reads the global theMissionManager and not the fixture's own manager, so that table
// is saved, filled for the tests and put back. The layout comes from the test disc that the world
// brings with it.
struct MissionScreen : Missions
{
    Mission saved[eMissionManager::NUM_MISSIONS];
    std::unique_ptr<ScreenWorld> world;

    void SetUp() override
    {
        Missions::SetUp();
        std::copy(std::begin(theMissionManager.missions), std::end(theMissionManager.missions), saved);
        // The defaults have to come first: setUpMission leaves a mission alone that already has a
        // type.
        for (int k = 0; k < eMissionManager::NUM_MISSIONS; ++k)
            theMissionManager.missions[k] = eMissionManager::defaultMission(k);
        // Three missions of the type shown, one of another type that must not be listed, and of
        // the three only 1 and 5 unlocked. Slots 0, 1 and 2 will therefore hold missions 1, 5 and
        // 9, the last one locked.
        for (int k : {1, 5, 9})
            theMissionManager.setUpMission(k, 2);
        theMissionManager.setUpMission(3, 1);
        theMissionManager.unlockMission(1);
        theMissionManager.unlockMission(5);
        theMissionManager.missions[5].result = 42;
        world = std::make_unique<ScreenWorld>("actor Missions {\n"
                                              "  gadget eUIMissionSelect screen\n"
                                              "  prop screen.rootAssetFilename = \"ui/missions.exui\"\n"
                                              "  prop screen.missionType = 2\n"
                                              "}\n",
                                              false);
        // Building the world sets the disc root and begin loads the layout, so the file has to be
        // written between the two.
        EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/missions.exui", missionLayout()));
        world->begin();
        world->actor->addListener(nullptr, logMessage, nullptr, nullptr);
        theActorMessages.clear();
    }
    void TearDown() override
    {
        // The screen goes before the table it reads is put back.
        world.reset();
        std::copy(std::begin(saved), std::end(saved), theMissionManager.missions);
        Missions::TearDown();
    }
    eUIMissionSelect* screen() const { return world->gadget<eUIMissionSelect>(); }
    // The cast is unchecked, so the name must be that of a text node: "name" or "result" with a
    // slot number.
    eUITextArea* text(const std::string& name) const
    {
        return static_cast<eUITextArea*>(screen()->findNode(eString(name.c_str())));
    }
    // Reads the blend modifier, which the screen sets to 0 to hide an unused slot.
    float blendOf(const std::string& name) const { return screen()->findNode(eString(name.c_str()))->getBlendMod(); }
    // The effects playing, "name+" forward and "name-" backward.
    std::string playing() const
    {
        std::string s;
        eUIAsset* a = screen()->getRootAsset();
        for (int i = 0; i < a->_playing.count; ++i)
            s += (s.empty() ? "" : " ") + std::string(a->_playing[i].effect->getName().c_str()) +
                 (a->_playing[i].backward ? "-" : "+");
        return s;
    }
    // On this array empty() clears, it does not ask. The effects are dropped where they stand, so
    // the next playing() lists only what was started afterwards.
    void stopEffects() const { screen()->getRootAsset()->_playing.empty(); }
    bool heard(const char* message) const
    {
        return std::find(theActorMessages.begin(), theActorMessages.end(), message) != theActorMessages.end();
    }
};
} // namespace

TEST_F(MissionScreen, ShowingListsTheDisciplinesMissionsInTableOrderAndFadesTheRest)
{
    ASSERT_NE(screen(), nullptr);
    screen()->show(true);
    // Unlocked missions play their "unlock" forward and the locked one in slot 2 plays it
    // backward. Slots 3 and 4 have no mission and start nothing.
    EXPECT_EQ(playing(), "show+ switch_to_jumping+ unlock0+ unlock1+ unlock2- show_missions+");
    const char* tags[5] = {"mission1", "mission5", "mission9", "", ""};
    for (int n = 0; n < 5; ++n)
    {
        EXPECT_EQ(std::string(text("name" + std::to_string(n))->getTag().c_str()), tags[n]) << n;
        EXPECT_EQ(blendOf("mission" + std::to_string(n)), n < 3 ? 1.0f : 0.0f) << n;
    }
    EXPECT_EQ(std::string(text("result1")->getText().toString().c_str()), "42");
    // Mission 1 has no result, and the text stays empty instead of showing 0.
    EXPECT_TRUE(text("result0")->_text.isEmpty());

    stopEffects();
    screen()->show(false);
    EXPECT_EQ(playing(), "show- show_missions- show_scroll-");

    // A type no discipline looks like leaves the list as it was.
    stopEffects();
    screen()->missionType = 7;
    screen()->show(true);
    // Neither a "switch_to" nor an "unlock" effect starts, because the list is not built again.
    EXPECT_EQ(playing(), "show+ show_missions+");
    EXPECT_EQ(screen()->getNumListed(), 3);
}

TEST_F(MissionScreen, OnlyAnUnlockedMissionIsHighlightedAndChosen)
{
    screen()->show(true);
    stopEffects();
    EXPECT_EQ(screen()->getSelection(), 0);

    // Slot 2 holds mission 9, locked.
    screen()->processAction("selected2");
    screen()->processAction("depressed2");
    // The locked mission refuses both the highlight and the choice, without a message to the
    // actor.
    EXPECT_EQ(playing(), "");
    EXPECT_EQ(screen()->getSelection(), 0);
    EXPECT_FALSE(heard("missionSelected"));
    // Slot 3 is empty.
    screen()->processAction("depressed3");
    EXPECT_EQ(screen()->getSelection(), 0);

    screen()->processAction("selected1");
    EXPECT_EQ(playing(), "selected1+");
    screen()->processAction("deselected1");
    // The running effect is turned round and not joined by a second one, so there is a single
    // entry.
    EXPECT_EQ(playing(), "selected1-");
    stopEffects();
    screen()->processAction("depressed1");
    // The selection is the mission's number, not the slot's: slot 1 holds mission 5.
    EXPECT_EQ(screen()->getSelection(), 5);
    EXPECT_TRUE(heard("missionSelected"));
    EXPECT_EQ(playing(), "show- show_missions- show_scroll-");
    // Every action still reaches the script.
    EXPECT_EQ(world->events(), "action:selected2 action:depressed2 action:depressed3 action:selected1 "
                               "action:deselected1 action:depressed1");
}

TEST_F(MissionScreen, ASlotNumberOutsideTheFiveWarnsInRedAndPlaysNothing)
{
    screen()->show(true);
    stopEffects();
    // Two numbers past the last slot, 5 being the first such, one too large for a 32-bit int, and
    // one action with no number at all. All four must end in the warning and not in slot 0.
    for (const char* action : {"selected7", "deselected5", "depressed99999999999", "selected"})
    {
        const std::string out = outputOf([&] { screen()->processAction(action); });
        EXPECT_NE(out.find("WARNING: index out of range"), std::string::npos) << action << out;
    }
    EXPECT_EQ(playing(), "");
    EXPECT_EQ(screen()->getSelection(), 0);
    // The refused actions leave the screen working: "back" still closes it.
    screen()->processAction("back");
    EXPECT_EQ(playing(), "show- show_missions- show_scroll-");
}
