// The save system's questions through the ask handler: a save that fails on
// the host save folder, the device's question shown in the script's info
// box, the poller's answer, and who is registered with the autosaver.
#include "FrontEndWorld.h"

#include "game/screens/AskCallbackHandler.h"
#include "game/shell/Autosaver.h"
#include "game/shell/MemoryCard.h"
#include "platform/save/save.h"
#include "engine/ui/UIInfobox.h"

#include <cerrno>

namespace
{
const char* const kAskActor = "actor Asker {\n"
                              "  gadget eUIInfobox box\n"
                              "  gadget eAskCallbackHandler ask\n"
                              "  prop ask.infobox = box\n"
                              "}\n";

class AskHandler : public FrontEnd
{
protected:
    std::string savedRoot = saveGetRoot();
    eRef<eMemoryCard> savedMC = theMC;
    eRef<eMemoryCardWII> device;
    eAskCallbackHandler* handler = nullptr;
    eUIInfobox* box = nullptr;

    void SetUp() override
    {
        saveSetRoot(makeTempDir("asks").c_str());
        device = new eMemoryCardWII();
        theMC = device.get();
        outputOf([&] {
            device->init();
            device->enableAutosave();
            device->setActiveProfile(2);
        });
    }
    void TearDown() override
    {
        FrontEnd::TearDown();
        saveClearFaults();
        saveSetRoot(savedRoot.c_str());
        theMC = savedMC;
        theAutosaver.askCallback = nullptr;
        theAutosaver.lastSaveOK = true;
    }
    void openAsker()
    {
        handler = open<eAskCallbackHandler>(kAskActor);
        ASSERT_NE(handler, nullptr);
        box = world->gadget<eUIInfobox>();
        ASSERT_NE(box, nullptr);
    }
    // A save that the host folder refuses: the device's status for it.
    static emc::DeviceStatusEnum failedSave()
    {
        saveInjectFault(SAVE_STEP_RENAME, 0, SAVE_FAULT_FAIL, EIO);
        emc::DeviceStatusEnum status = emc::STATUS_NONE;
        outputOf([&] { status = theAutosaver.saveGame(2, true); });
        saveClearFaults();
        return status;
    }
    // The poller's answer and what it printed.
    static std::pair<bool, std::string> poll(emc::DeviceStatusEnum status, bool& retry)
    {
        bool waiting = false;
        const std::string out = outputOf([&] { waiting = theMC->isAutosave(status, theAutosaver.askCallback, retry); });
        return {waiting, out};
    }
    // The box shows, then the player picks the option (0 the first).
    void answer(int option)
    {
        step(30);
        outputOf([&] {
            char name[16];
            std::snprintf(name, sizeof name, "option%d", option);
            box->processAction(name);
        });
        step(30);
    }
};

TEST_F(AskHandler, TheDevicesQuestionIsAnsweredThroughTheBox)
{
    openAsker();
    ASSERT_EQ(theAutosaver.askCallback, static_cast<eAskCallback*>(handler));
    const emc::DeviceStatusEnum status = failedSave();
    ASSERT_EQ(status, emc::STATUS_MEMORY_DAMAGED);
    outputOf([&] { theMC->beginAutosave(status, theAutosaver.askCallback); });
    // The title and the two options the askers accept; the empty third is
    // not offered.
    ASSERT_EQ(box->getNumQueued(), 3);
    EXPECT_TRUE(box->getQueued(0).text == text("wii_sysmem_corrupted"));
    EXPECT_TRUE(box->getQueued(1).text == text("retry"));
    EXPECT_TRUE(box->getQueued(2).text == text("skip_saving"));
    // Not shown yet: still waiting, though the box is idle.
    EXPECT_EQ(handler->getAnswer(), 0);
    bool retry = true;
    EXPECT_TRUE(poll(status, retry).first);
    EXPECT_FALSE(retry);

    answer(1);
    const auto skipped = poll(status, retry);
    EXPECT_FALSE(skipped.first);
    EXPECT_FALSE(retry);
    EXPECT_NE(skipped.second.find("User answer is SKIP !!!!"), std::string::npos) << skipped.second;
    // Delivered once.
    EXPECT_EQ(handler->getAnswer(), 0);

    // The damaged file's question; "retry" this time.
    outputOf([&] { theMC->beginAutosave(emc::STATUS_FILE_DAMAGED, theAutosaver.askCallback); });
    EXPECT_TRUE(box->getQueued(0).text == text("gcn_load_failed"));
    answer(0);
    const auto retried = poll(emc::STATUS_FILE_DAMAGED, retry);
    EXPECT_TRUE(retried.first);
    EXPECT_TRUE(retry);
    EXPECT_NE(retried.second.find("User answer is RETRY !!!"), std::string::npos) << retried.second;
}

TEST_F(AskHandler, RestartDropsAQuestionAndANewOneReplacesIt)
{
    openAsker();
    outputOf([&] { handler->ask("gcn_load_failed", "retry", "skip_saving", "", 1); });
    step(30);
    EXPECT_TRUE(handler->isBoxShown());
    outputOf([&] { handler->restart(); });
    answer(1);
    EXPECT_EQ(handler->getAnswer(), 0);

    // A second question before the first is answered: the box holds the
    // second, and the answer is to it.
    outputOf([&] { handler->ask("gcn_load_failed", "retry", "skip_saving", "", 1); });
    step(30);
    outputOf([&] { handler->ask("wii_sysmem_corrupted", "retry", "skip_saving", "", 1); });
    EXPECT_EQ(handler->getAnswer(), 0);
    answer(0);
    EXPECT_EQ(handler->getAnswer(), 1);
}

TEST_F(AskHandler, OnlyAHandlerWithABoxIsRegisteredAndEndClearsIt)
{
    // Without a box: not registered, and asked directly it answers 0.
    eAskCallbackHandler* bare = open<eAskCallbackHandler>("actor Bare {\n  gadget eAskCallbackHandler ask\n}\n");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(theAutosaver.askCallback, nullptr);
    outputOf([&] { bare->ask("gcn_load_failed", "retry", "skip_saving", "", 1); });
    step(5);
    EXPECT_EQ(bare->getAnswer(), 0);
    world.reset();

    openAsker();
    eAskCallbackHandler* first = handler;
    EXPECT_EQ(theAutosaver.askCallback, static_cast<eAskCallback*>(first));
    // A second handler begun replaces the first.
    eRef<eAskCallbackHandler> second = new eAskCallbackHandler();
    second->infobox = box;
    second->begin(nullptr, nullptr);
    EXPECT_EQ(theAutosaver.askCallback, static_cast<eAskCallback*>(second.get()));
    // Ending either clears the registration.
    first->end(nullptr, nullptr);
    EXPECT_EQ(theAutosaver.askCallback, nullptr);
    second->end(nullptr, nullptr);
}
} // namespace
