// The autosaver: when it skips, what a save writes and reports, the options
// that travel in persistent floats 1 to 6 and come back with a slot load,
// a failed write that keeps the previous save and says so, and a slot
// refused at load that no save replaces until the player says yes.
#include "SaveSupport.h"

#include "engine/app/FrameGlue.h"
#include "game/shell/Autosaver.h"
#include "engine/script/gadgets/Vibrate.h"

#include <cerrno>

namespace
{
// The music manager's side as the sound layer would keep it.
struct Music
{
    static inline bool stereo = true;
    static inline float sfx = 1.0f;
    static inline float music = 1.0f;
};

class Autosave : public SaveFolder
{
protected:
    eAutosaver::MusicHooks savedHooks = eAutosaver::_MusicHooks;
    int savedX = g_frameGlue.___xofs, savedY = g_frameGlue.___yofs;
    unsigned char savedRumble = eVibrate::_isVibrationEnabled;

    void SetUp() override
    {
        SaveFolder::SetUp();
        eAutosaver::_MusicHooks.getStereoMode = [] { return Music::stereo; };
        eAutosaver::_MusicHooks.setSteroMode = [](bool v) { Music::stereo = v; };
        eAutosaver::_MusicHooks.getMasterSFXVolume = [] { return Music::sfx; };
        eAutosaver::_MusicHooks.setMasterSFXVolume = [](float v) { Music::sfx = v; };
        eAutosaver::_MusicHooks.getMasterMusicVolume = [] { return Music::music; };
        eAutosaver::_MusicHooks.setMasterMusicVolume = [](float v) { Music::music = v; };
        printedBy([] { theGame.newGame(); });
        device->enableAutosave();
        printedBy([&] { device->setActiveProfile(2); });
    }
    void TearDown() override
    {
        eAutosaver::_MusicHooks = savedHooks;
        g_frameGlue.___xofs = savedX;
        g_frameGlue.___yofs = savedY;
        eVibrate::_isVibrationEnabled = savedRumble;
        theAutosaver.lastSaveOK = true;
        SaveFolder::TearDown();
    }
};
} // namespace

TEST_F(Autosave, SkipsWhenSwitchedOffOrWithoutASlot)
{
    theAutosaver.lastSaveOK = false;
    device->disableAutosave();
    std::string out = printedBy([] { theAutosaver.beginAutosave(true); });
    EXPECT_NE(out.find("theAutosaver.beginAutosave(): SKIPPING --- autosave is OFF, canSaveProfile=1\n"),
              std::string::npos)
        << out;
    device->enableAutosave();
    printedBy([&] { device->setActiveProfile(-1); });
    out = printedBy([] { theAutosaver.beginAutosave(false); });
    EXPECT_NE(out.find("theAutosaver.beginAutosave(): SKIPPING --- no slot, canSaveProfile=0\n"), std::string::npos)
        << out;
    EXPECT_TRUE(theAutosaver.isAutosaveFailed()); // a skip changes nothing
    EXPECT_FALSE(std::filesystem::exists(path("3")));
    EXPECT_FALSE(std::filesystem::exists(path("7")));
}

TEST_F(Autosave, OptionsTravelWithTheSaveAndComeBackWithALoad)
{
    Music::music = 0.5f;
    Music::sfx = 0.25f;
    Music::stereo = false;
    g_frameGlue.___xofs = -3;
    g_frameGlue.___yofs = 7;
    theGame.setPersistentFloat(40, 12.0f);
    theGame.setDirtyFlag();
    const std::string out = printedBy([] {
        theAutosaver.beginAutosave(true);
        theAutosaver.endAutosave();
    });
    EXPECT_NE(out.find("theAutosaver.beginAutosave(): canSaveProfile=1, slot=2"), std::string::npos) << out;
    EXPECT_NE(out.find("BGN: saveGame( 2 / 2.ZirorIrudu )"), std::string::npos) << out;
    EXPECT_NE(out.find(" - saveGame took "), std::string::npos) << out;
    EXPECT_EQ(theAutosaver.lastStatus, emc::STATUS_NORMAL);
    EXPECT_FALSE(theAutosaver.isAutosaveFailed());
    EXPECT_FALSE(theGame.isDirty());
    EXPECT_EQ(fileBytes(path("3")).size(), 819200u);
    EXPECT_EQ(theGame.getPersistentFloat(2), 0.0f);
    EXPECT_EQ(theGame.getPersistentFloat(3), 0.25f);
    EXPECT_EQ(theGame.getPersistentFloat(4), 0.5f);
    EXPECT_EQ(theGame.getPersistentFloat(5), -3.0f);
    EXPECT_EQ(theGame.getPersistentFloat(6), 7.0f);

    // Another run: the options as they were, until the slot loads.
    Music::music = 1.0f;
    Music::stereo = true;
    g_frameGlue.___xofs = g_frameGlue.___yofs = 0;
    printedBy([] { theGame.newGame(); });
    freshDevice();
    bool loaded = false;
    printedBy([&] { loaded = device->loadSlotAndDeserialize(2); });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(theGame.getPersistentFloat(40), 12.0f);
    EXPECT_EQ(Music::music, 0.5f);
    EXPECT_EQ(Music::sfx, 0.25f);
    EXPECT_FALSE(Music::stereo); // a stored 0 selects mono
    EXPECT_EQ(g_frameGlue.___xofs, -3);
    EXPECT_EQ(g_frameGlue.___yofs, 7);
}

TEST_F(Autosave, AFailedWriteKeepsThePreviousSaveAndIsReported)
{
    theGame.setPersistentFloat(40, 1.0f);
    printedBy([] { EXPECT_EQ(theAutosaver.saveGame(2, true), emc::STATUS_NORMAL); });
    const std::vector<unsigned char> first = fileBytes(path("3"));

    theGame.setPersistentFloat(40, 2.0f);
    theGame.setDirtyFlag();
    saveInjectFault(SAVE_STEP_RENAME, 0, SAVE_FAULT_FAIL, EIO);
    printedBy([] { EXPECT_EQ(theAutosaver.saveGame(2, true), emc::STATUS_MEMORY_DAMAGED); });
    EXPECT_TRUE(theAutosaver.isAutosaveFailed());
    EXPECT_TRUE(theGame.isDirty());
    EXPECT_EQ(fileBytes(path("3")), first);
    EXPECT_TRUE(tempFiles().empty());
    // Asking the device alone tells the failure too.
    printedBy([] { EXPECT_NE(theAutosaver.saveGame(2, false), emc::STATUS_NORMAL); });
    saveClearFaults();

    // The next save goes through and clears both.
    printedBy([] { EXPECT_EQ(theAutosaver.saveGame(2, true), emc::STATUS_NORMAL); });
    EXPECT_FALSE(theAutosaver.isAutosaveFailed());
    EXPECT_FALSE(theGame.isDirty());
    EXPECT_NE(fileBytes(path("3")), first);

    // Without a profile nothing is written; slots past 5 are not slots.
    const std::vector<unsigned char> second = fileBytes(path("3"));
    theGame.setPersistentFloat(40, 3.0f);
    printedBy([] { EXPECT_EQ(theAutosaver.saveGame(2, false), emc::STATUS_NORMAL); });
    EXPECT_EQ(fileBytes(path("3")), second);
    printedBy([] { EXPECT_EQ(theAutosaver.saveGame(6, true), emc::STATUS_MEMORY_DAMAGED); });
    EXPECT_FALSE(std::filesystem::exists(path("7")));
}

// A slot whose save is refused at load (one byte flipped, cut short, or a
// byte longer than a save) may still hold what the player won: the
// autosaver's saves fail and leave it byte for byte until the player
// agrees, and a slot that loads whole again saves as ever.
TEST_F(Autosave, ARefusedSlotIsNotSavedOverUntilThePlayerSaysYes)
{
    theGame.setPersistentFloat(40, 3.0f);
    printedBy([] { EXPECT_EQ(theAutosaver.saveGame(2, true), emc::STATUS_NORMAL); });
    const std::vector<unsigned char> whole = fileBytes(path("3"));
    struct Case
    {
        const char* what;
        void (*damage)(std::vector<unsigned char>&);
    };
    const Case cases[] = {
        {"a flipped data byte", [](std::vector<unsigned char>& b) { b[eSaveGame::HEADER_SIZE + 200] ^= 0x10; }},
        {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() - 4); }},
        {"a byte longer", [](std::vector<unsigned char>& b) { b.push_back(0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> damaged = whole;
        c.damage(damaged);
        ASSERT_TRUE(writeTestFile(path("3"), damaged.data(), damaged.size()));

        freshDevice();
        printedBy([&] { EXPECT_FALSE(device->loadSlotAndDeserialize(2)); });
        theGame.setDirtyFlag();
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const std::string out = printedBy([] { theAutosaver.beginAutosave(true); });
            EXPECT_NE(out.find("not saved: '" + path("3") + "' was refused as damaged"), std::string::npos) << out;
            EXPECT_TRUE(theAutosaver.isAutosaveFailed());
            EXPECT_TRUE(theGame.isDirty());
            EXPECT_EQ(fileBytes(path("3")), damaged);
        }
        printedBy([&] { device->allowSlotOverwrite(2); });
        printedBy([] { theAutosaver.beginAutosave(true); });
        EXPECT_FALSE(theAutosaver.isAutosaveFailed());
        EXPECT_EQ(fileBytes(path("3")).size(), whole.size());
        EXPECT_NE(fileBytes(path("3")), damaged);

        // Refused, then whole again: the mark goes with the good load.
        ASSERT_TRUE(writeTestFile(path("3"), damaged.data(), damaged.size()));
        printedBy([&] { EXPECT_FALSE(device->loadSlotAndDeserialize(2)); });
        EXPECT_TRUE(device->isSlotUnreadable(2));
        ASSERT_TRUE(writeTestFile(path("3"), whole.data(), whole.size()));
        printedBy([&] { EXPECT_TRUE(device->loadSlotAndDeserialize(2)); });
        EXPECT_FALSE(device->isSlotUnreadable(2));
    }
    printedBy([] { EXPECT_EQ(theAutosaver.saveGame(2, true), emc::STATUS_NORMAL); });
}
