// The messages over a contest: the flashing screen message with its image
// list picture, the one-line hint moving between top and bottom, left and
// right, and the ticker drifting across the screen.
#include "FrontEndWorld.h"

#include "game/screens/FlowingText.h"
#include "game/screens/ScreenMessage.h"
#include "game/screens/UIInfo.h"
#include "engine/render/DrawProxy.h"
#include "engine/render/ImageList.h"
#include "engine/scene/Group.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UITextArea.h"

namespace
{
// Runs the UI manager around a FrontEnd screen: it begins before a test opens its gadget, so that
// the actor's UI group can be asked for, and ends once the screen's world is gone.
class HudMessages : public FrontEnd
{
protected:
    void SetUp() override { theUIManager.begin(nullptr, nullptr); }
    void TearDown() override
    {
        // The world goes first, so its gadgets leave their UI groups while the manager still runs.
        // The base's own reset then finds an empty pointer, and it gives the global settings back
        // last.
        world.reset();
        theUIManager.end(nullptr, nullptr);
        FrontEnd::TearDown();
    }
    eScreenMessage* openMessage(const std::string& props = "")
    {
        // props lands inside the actor's braces after the gadget's declaration, so a prop line can
        // refer to msg; it needs its own line end because the closing brace follows directly.
        return open<eScreenMessage>("actor Hud {\n  gadget eScreenMessage msg\n" + props + "}\n");
    }
};
} // namespace

// --- The screen message ------------------------------------------------------------------------

TEST_F(HudMessages, AMessageFadesInGrowsAndFadesOut)
{
    eScreenMessage* msg = openMessage();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->timeOnScreen, 50.0f);
    EXPECT_EQ(std::string(msg->iflName.c_str()), "undefined IFL");
    // Hung in the actor's UI group.
    eGroup* group = theUIManager.getUIGroup(world->actor, false);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(msg->getDrawProxy(), nullptr);
    const int children = group->numChildren();
    ASSERT_GT(children, 0);
    EXPECT_EQ(group->getIthChild(children - 1), msg->getDrawProxy());

    EXPECT_FALSE(msg->isAnyMessageDipslayed());
    msg->showText(eStringW("Go!"));
    // Before the first step no time has passed, so the message counts from full transparency and
    // half size.
    EXPECT_EQ(msg->messageOpacity(), 0.0f);
    EXPECT_EQ(msg->messageScale(), 0.5f);
    // opacity[i] is the value after i + 1 steps, when 50 - (i + 1) frames are left.
    std::vector<float> opacity;
    for (int frame = 1; frame <= 50; ++frame)
    {
        step();
        opacity.push_back(msg->messageOpacity());
        // The fiftieth step uses up the time, so the message still counts as displayed after
        // frames 1 to 49 but not after 50.
        if (frame < 50)
        {
            EXPECT_TRUE(msg->isAnyMessageDipslayed()) << frame;
        }
    }
    EXPECT_FLOAT_EQ(opacity[2], 0.5f); // 3 of 6 frames in
    EXPECT_EQ(opacity[5], 1.0f);
    // Fully opaque while 1.5 x left / 50 >= 1, i.e. 33 1/3 frames or more left.
    EXPECT_EQ(opacity[15], 1.0f); // 34 left
    // 1.5 x 33 / 50 = 0.99, the first value below 1 on the way out.
    EXPECT_LT(opacity[16], 1.0f); // 33 left
    // After 40 steps 10 frames are left: 1.5 x 10 / 50 = 0.3.
    EXPECT_FLOAT_EQ(opacity[39], 1.5f * 10.0f / 50.0f);
    EXPECT_FALSE(msg->isAnyMessageDipslayed());
    EXPECT_EQ(opacity[49], 0.0f);

    // A second message restarts the time with its text.
    msg->showText(eStringW("Once"));
    step(30);
    msg->showText(eStringW("Twice"));
    // Thirty steps had left 20 frames. The new text sets the full 50 again, neither keeping the 20
    // nor adding to them.
    EXPECT_EQ(msg->timeLeft, 50.0f);
    EXPECT_EQ(msg->text.toString(), eString("Twice"));
    msg->draw(nullptr);
    // With the old 20 frames the message would be gone well within these 49 steps; with the
    // restarted time one frame is left.
    step(49);
    EXPECT_TRUE(msg->isAnyMessageDipslayed());
    step();
    EXPECT_FALSE(msg->isAnyMessageDipslayed());

    // The proxy leaves the overlay when the gadget goes.
    world.reset();
    EXPECT_EQ(group->numChildren(), children - 1);
}

TEST_F(HudMessages, NoTimeOnScreenShowsTheMessageForOneFrame)
{
    // With zero time there is no span to fade over: opacity and scale are 1 at once, where a timed
    // message starts at 0 and 0.5, and the first step ends it.
    eScreenMessage* msg = openMessage("  prop msg.timeOnScreen = 0\n");
    ASSERT_NE(msg, nullptr);
    msg->showText(eStringW("Flash"));
    EXPECT_TRUE(msg->isAnyMessageDipslayed());
    EXPECT_EQ(msg->messageOpacity(), 1.0f);
    EXPECT_EQ(msg->messageScale(), 1.0f);
    msg->draw(nullptr);
    step();
    EXPECT_FALSE(msg->isAnyMessageDipslayed());
    EXPECT_EQ(msg->messageOpacity(), 0.0f);
    msg->draw(nullptr);
}

TEST_F(HudMessages, ThePictureFadesInAndOutAndAnEmptyListDrawsNothing)
{
    // Without iflEnable nothing is loaded, yet the picture is marked shown.
    eScreenMessage* msg = openMessage();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->getImageList(), nullptr);
    msg->showIFL();
    EXPECT_TRUE(msg->pictureShown);
    step(10);
    EXPECT_EQ(msg->pictureOpacity, 1.0f);
    msg->draw(nullptr);
    msg->hideIFL();
    // Hiding takes five steps from full opacity. The picture counts as shown until the fifth,
    // which brings the opacity to exactly 0 and clears the flag together.
    step(4);
    EXPECT_TRUE(msg->pictureShown);
    step();
    EXPECT_FALSE(msg->pictureShown);
    EXPECT_EQ(msg->pictureOpacity, 0.0f);

    // A list with no frames: no frame is chosen and nothing drawn.
    msg->ifl = new eIfl();
    msg->showIFL();
    step(3);
    msg->draw(nullptr);
    // Restart drops the picture at once, without the five steps that hideIFL takes.
    msg->restart();
    EXPECT_FALSE(msg->pictureShown);
    EXPECT_FALSE(msg->isAnyMessageDipslayed());
}

// --- The hint ------------------------------------------------------------------------------------

TEST_F(HudMessages, TheHintShowsAtTheTopOrBottomAndSlidesAcross)
{
    eUIInfo* info = open<eUIInfo>("actor Hud {\n  gadget eUIInfo hint\n}\n");
    ASSERT_NE(info, nullptr);
    eUITextArea *left = info->getLeftText(), *right = info->getRightText(), *bottom = info->getBottomText();
    info->setInfo(eStringW("Jump the red fence"));
    // The three areas hold the same text, so the blend values alone decide where the hint is seen.
    for (eUITextArea* t : {left, right, bottom})
        EXPECT_EQ(t->getText().toString(), eString("Jump the red fence"));
    info->restart();
    EXPECT_EQ(left->getBlendMod(), 1.0f);
    EXPECT_EQ(right->getBlendMod(), 1.0f);
    EXPECT_EQ(bottom->getBlendMod(), 0.0f);

    // Going left fades the right area out while the left one stays at 1. Ten steps make the 0.3 s,
    // at 30 steps a second.
    info->setOnLeft(true);
    step(4);
    EXPECT_GT(right->getBlendMod(), 0.0f);
    EXPECT_LT(right->getBlendMod(), 1.0f);
    step(6); // 0.3 s
    EXPECT_EQ(right->getBlendMod(), 0.0f);
    EXPECT_EQ(left->getBlendMod(), 1.0f);

    // Going to the bottom needs no step: the three blend values change within the call.
    info->setOnBottom(true);
    EXPECT_EQ(left->getBlendMod(), 0.0f);
    EXPECT_EQ(right->getBlendMod(), 0.0f);
    EXPECT_EQ(bottom->getBlendMod(), 1.0f);

    // Presses never reach the script.
    theFrontEndEvents.clear();
    for (const char* action : {"accept", "cancel", "ok"})
        info->processAction(action);
    // events() leaves out "action" messages, so the action id is checked as well: it stays empty
    // when a press is not passed on.
    EXPECT_EQ(std::string(info->getActionID().c_str()), "");
    EXPECT_EQ(events(), "");
}

// --- The ticker ------------------------------------------------------------------------------------

namespace
{
// The text starts right after the opening bracket because an XML declaration must be the very
// first thing in a document. "$._nodes[0]" points the effect at leftText, the first node in the
// list.
const char* const kTickerLayout = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUITextArea"><property name="_name" type="string" value="leftText"/></item>
    <item value="eUITextArea"><property name="_name" type="string" value="rightText"/></item>
  </property>
  <property name="_effects" type="objectRef[]">
    <item value="eUIBlendEffect"><property name="_name" type="string" value="show"/>
      <property name="_node" type="weakPtr" value="$._nodes[0]"/></item>
  </property>
</object>
)";
} // namespace

TEST_F(HudMessages, TheTickerDriftsFromItsStartAndKeepsItsPlaceWhenStopped)
{
    // Giving a file makes open use a disc of the test's own. The prop and the file entry must name
    // the same path under media, or the layout is not found.
    eFlowingText* ticker =
        open<eFlowingText>("actor Hud {\n  gadget eFlowingText ticker\n"
                           "  prop ticker.rootAssetFilename = \"ui/ticker.exui\"\n}\n",
                           {{"ui/ticker.exui", kTickerLayout}});
    ASSERT_NE(ticker, nullptr);
    eUITextArea *left = ticker->getLeftText(), *right = ticker->getRightText();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The text goes to the node for the side chosen at this moment, here the left; the other stays
    // empty.
    ticker->setText(eStringW("News"));
    EXPECT_EQ(left->getText().toString(), eString("News"));
    EXPECT_TRUE(right->getText().isEmpty());

    // 15 units a second to the right, 50 down.
    ticker->start();
    // Thirty steps are one second, so each moves the text by 15 / 30 = 0.5 units.
    step(30);
    EXPECT_EQ(left->getLeftTopModWithoutParent().x, 15.0f);
    EXPECT_EQ(left->getLeftTopModWithoutParent().y, 50.0f);
    ticker->stop();
    step(10);
    EXPECT_EQ(left->getLeftTopModWithoutParent().x, 15.0f);
    // Starting again goes back to the beginning: one step gives 0.5, not 15.5.
    ticker->start();
    step();
    EXPECT_EQ(left->getLeftTopModWithoutParent().x, 0.5f);

    // Turned round after the text was set: the other, empty node moves left.
    ticker->isLeft = false;
    // Start picks its node by isLeft but moves no text across. Two steps take the right node to
    // -1, and the left one keeps the 0.5 it had.
    ticker->start();
    step(2);
    EXPECT_EQ(right->getLeftTopModWithoutParent().x, -1.0f);
    EXPECT_TRUE(right->getText().isEmpty());
    EXPECT_EQ(left->getLeftTopModWithoutParent().x, 0.5f);
}
