// The girl-or-boy screen switching the bank of the rider standing in the
// scene, and the name screen's line.
#include "DressedActor.h"

#include "game/screens/UIPlayerName.h"
#include "game/screens/UISexSelection.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UITextArea.h"

namespace
{
// Fixture for both screens: open() builds the world and, if asked, a rider, and the tests then
// send actions to the screen and read back the rider's bank and the screen's action ID.
class CharacterCreation : public testing::Test
{
protected:
    std::unique_ptr<ScreenWorld> world;
    std::unique_ptr<DressedActor> rider;

    void SetUp() override { addDemoBanksToManager(); }
    // The rider's actor is ended and detached while the world's scene still exists, so the rider
    // must go before the world. The name screen's test makes no rider, hence the check.
    void TearDown() override
    {
        if (rider)
        {
            rider->actor->end();
            world->scene->detachChild(rider->actor);
        }
        rider.reset();
        world.reset();
    }
    // The rider is put into the scene before begin() runs, so the screen starts with it already
    // there. A null riderName leaves rider empty, and bank() must not be called then.
    template <class G>
    G* open(const char* cls, const char* riderName)
    {
        world = std::make_unique<ScreenWorld>(std::string("actor Creation {\n  gadget ") + cls + " screen\n}\n", false);
        if (riderName)
            rider = std::make_unique<DressedActor>(world->scene.get(), riderName);
        printedBy([&] { world->begin(); });
        return world->gadget<G>();
    }
    // The action the screen passed to its script last, and forgets it.
    std::string actionHeard()
    {
        const std::string s = world->screen()->getActionID().c_str();
        return s;
    }
    std::string bank() const { return rider->look->bank->name.c_str(); }
};
} // namespace

TEST_F(CharacterCreation, ChoosingASexSwitchesTheStandingRidersBankAtOnce)
{
    eUISexSelection* screen = open<eUISexSelection>("eUISexSelection", "sex_selection_slot1");
    ASSERT_NE(screen, nullptr);
    // The screen works on the same look object that bank() reads, so a switch made by the screen
    // shows up there.
    ASSERT_EQ(screen->getCustomizator(), rider->look);
    const std::string girl = bankName("characters\\Girl_avatar").c_str(), boy = bankName("characters\\Boy_avatar").c_str();
    printedBy([&] { screen->processAction("chooseGirl"); });
    EXPECT_EQ(bank(), girl);
    EXPECT_EQ(actionHeard(), "chooseGirl");
    printedBy([&] { screen->processAction("chooseBoy"); });
    EXPECT_EQ(bank(), boy);
    EXPECT_EQ(actionHeard(), "chooseBoy");
    // "back" reaches the script like the choices do but leaves the boy's bank in place.
    printedBy([&] { screen->processAction("back"); });
    EXPECT_EQ(bank(), boy);
    EXPECT_EQ(actionHeard(), "back");
}

TEST_F(CharacterCreation, WithoutARiderTheChoiceStillReachesTheScript)
{
    // A rider of another name is not the one the screen dresses.
    eUISexSelection* screen = open<eUISexSelection>("eUISexSelection", "rider");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getSlotActor(), nullptr);
    printedBy([&] { screen->processAction("chooseGirl"); });
    // Choosing the girl makes a mistaken switch visible, since this rider is expected to keep the
    // boy's bank.
    EXPECT_EQ(bank(), std::string(bankName("characters\\Boy_avatar").c_str()));
    EXPECT_EQ(actionHeard(), "chooseGirl");
}

TEST_F(CharacterCreation, TheNameScreenShowsTheNameAndKeepsItsButtonsToItself)
{
    eUIPlayerName* screen = open<eUIPlayerName>("eUIPlayerName", nullptr);
    ASSERT_NE(screen, nullptr);
    eUITextArea* line = screen->getNameText();
    ASSERT_NE(line, nullptr);
    screen->setPlayerName(eStringW("Rider1"));
    EXPECT_EQ(line->getText().length(), 6);
    // An empty name must clear the line, taking its length from 6 to 0.
    screen->setPlayerName(eStringW());
    EXPECT_EQ(line->getText().length(), 0);
    for (const char* pressed : {"accept", "ok", "chooseGirl"})
        printedBy([&] { screen->processAction(pressed); });
    EXPECT_EQ(actionHeard(), "");
    // The line fades in with "show".
    screen->setPlayerName(eStringW("Rider1"));
    screen->playEffect("show", eUIRoot::FORWARD, true);
    world->step(30);
    // The comparison is exact, so the fade has to finish at full blend within the step.
    EXPECT_EQ(line->getBlendMod(), 1.0f);
}
