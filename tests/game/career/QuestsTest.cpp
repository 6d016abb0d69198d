// The quests: the quest tracker's table (tasks, description lines, the one
// active quest, removal, the listener) and the quest panel over a layout on
// a test disc: when it pops up for a counter step, when it hides, which rows
// show counters in and out of the hub, how it lays itself out, the "no
// quest" panel, and quests removed or changed while it shows them.
#include "engine/ui/UIScreenWorld.h"
#include "CareerWorld.h"

#include "game/career/QuestTracker.h"
#include "game/career/UIQuestTracker.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UITextArea.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
// Counts the tracker's notifications, so each test can tell which calls reach a listener and which
// change the table silently.
struct CountingListener : eQuestListener
{
    int calls = 0;
    void updateQuest() override { ++calls; }
};

std::string narrow(const eStringW& s)
{
    return s.toString().c_str();
}

std::string pt(const ePoint2& p)
{
    char s[64];
    std::snprintf(s, sizeof s, "%g,%g", p.x, p.y);
    return s;
}

struct Quests : CareerWorld
{
    // A tracker of the test's own, apart from the global theQuestTracker that the panel tests use.
    eRef<eQuestTracker> tracker{new eQuestTracker()};
    CountingListener listener;
    void SetUp() override
    {
        CareerWorld::SetUp();
        tracker->setListener(&listener);
    }
    // Looks the quest up by id at each use instead of keeping a reference, because removing or
    // adding quests can move the entries of the table.
    eQuestTracker::Quest& quest(int id)
    {
        eQuestTracker::Quest* q = tracker->getQuestById(id);
        EXPECT_NE(q, nullptr) << id;
        return *q;
    }
};
} // namespace

TEST_F(Quests, TasksAreKeptOnceAndAtMostThree)
{
    // The arguments are the quest's id, the description line the task belongs to, the persistent
    // float it counts and the target. An id not seen before makes the quest. The same call
    // repeated adds nothing, while a different counter on the same line makes a second task.
    tracker->addTask(5, 0, 40, 3);
    tracker->addTask(5, 0, 40, 3);
    EXPECT_EQ(quest(5).taskCount, 1);
    tracker->addTask(5, 0, 41, 3);
    EXPECT_EQ(quest(5).taskCount, 2);
    tracker->addTask(5, 1, 42, 1);
    // Three tasks are held by now, so this one is dropped with a message that names its counter.
    // The last slot must still hold counter 42, which shows that a late task does not push out an
    // earlier one.
    std::string out = outputOf([&] { tracker->addTask(5, 0, 43, 9); });
    EXPECT_EQ(quest(5).taskCount, 3);
    EXPECT_NE(out.find("the task on counter 43 is ignored"), std::string::npos) << out;
    EXPECT_EQ(quest(5).tasks[2].counter, 42);

    // A counter outside the persistent floats is refused where it enters.
    for (int counter : {300, 256, -1})
    {
        out = outputOf([&] { tracker->addTask(6, 0, counter, 3); });
        EXPECT_NE(out.find("ID <" + std::to_string(counter) + "> out of range"), std::string::npos) << out;
    }
    // The refusal comes before the quest is made, so a bad counter on a new id leaves no empty
    // quest 6 behind.
    EXPECT_EQ(tracker->findQuestById(6), -1);
    // Adding tasks, accepted or refused, does not notify the listener.
    EXPECT_EQ(listener.calls, 0);
}

TEST_F(Quests, DescriptionsFillTheLinesTheyReach)
{
    const struct
    {
        // The text to set and the three lines expected after it. At most two bars split, so
        // "a|b|c|d" leaves "c|d" together in the third line. "||" is three empty pieces and clears
        // all the lines, while an empty text is one empty piece and clears just the first.
        const char16_t* text;
        const char* lines[3];
    } cases[] = {
        {u"a|b", {"a", "b", "old2"}},
        {u"a", {"a", "old1", "old2"}},
        {u"a|b|c", {"a", "b", "c"}},
        {u"a|b|c|d", {"a", "b", "c|d"}},
        {u"||", {"", "", ""}},
        {u"", {"", "old1", "old2"}},
    };
    for (const auto& c : cases)
    {
        // Every case starts from three known lines, so an "old" text in the result marks a line
        // that the new description did not reach.
        tracker->setDesc(1, u"old0|old1|old2");
        tracker->setDesc(1, c.text);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(narrow(quest(1).description[k]), c.lines[k]) << narrow(c.text) << " line " << k;
    }
}

TEST_F(Quests, OneQuestIsActiveAndRemovalMovesTheLastIntoThePlace)
{
    // Setting a title creates the quest but does not activate it.
    tracker->setTitle(1, u"one");
    EXPECT_FALSE(quest(1).active);
    tracker->setTitle(2, u"two");
    // The hub flag alone also creates a quest. The table order is now 1, 2, 3, which the removal
    // below depends on.
    tracker->setIsHubQuest(3, true);
    tracker->activateQuest(1);
    tracker->activateQuest(2);
    EXPECT_FALSE(quest(1).active);
    EXPECT_TRUE(quest(2).active);
    EXPECT_EQ(tracker->getActiveQuest()->id, 2);
    // Two notifications, one for each activation. The titles and the hub flag set before them sent
    // none.
    EXPECT_EQ(listener.calls, 2);

    // Quest 3, the last entry, drops into slot 0 and quest 2 stays in slot 1. Slot numbers
    // therefore do not survive a removal, and code that keeps hold of a quest has to keep its id.
    tracker->removeQuest(1);
    EXPECT_EQ(tracker->getNumQuests(), 2);
    EXPECT_EQ(tracker->getQuest(0)->id, 3);
    // The flag set before the move has to travel with the entry.
    EXPECT_TRUE(tracker->getQuest(0)->hub);
    EXPECT_EQ(narrow(tracker->getQuest(1)->title), "two");
    EXPECT_EQ(listener.calls, 3);
    // The quest is already gone, so nothing changes and the listener is not called.
    tracker->removeQuest(1);
    EXPECT_EQ(listener.calls, 3);

    // An unknown id clears them all and still tells the panel.
    tracker->activateQuest(99);
    EXPECT_EQ(tracker->getActiveQuest(), nullptr);
    EXPECT_EQ(listener.calls, 4);
    // Completing an unknown quest is harmless, and completing a known one sets its flag without a
    // notification, so the count stays at 4.
    tracker->completeQuest(99);
    tracker->completeQuest(3);
    EXPECT_TRUE(quest(3).completed);
    EXPECT_EQ(listener.calls, 4);

    // Ending lets go of the listener, and the restart after it empties the table.
    tracker->end(nullptr, nullptr);
    EXPECT_EQ(tracker->getListener(), nullptr);
    tracker->restart();
    EXPECT_EQ(tracker->getNumQuests(), 0);
}

// --- The quest panel ---------------------------------------------------------------------

namespace
{
// Builds one entry of the layout's node list. The extra text is property markup placed as it is
// before the closing tag, and the name is not escaped, so it must hold no XML characters.
std::string node(const char* kind, const std::string& name, const char* extra = "")
{
    return std::string("    <item value=\"") + kind + "\">\n      <property name=\"_name\" type=\"string\" value=\"" +
           name + "\"/>\n" + extra + "    </item>\n";
}

// Builds the panel's layout as XML text. The node names are the ones the tests look up, and
// "tracker" has to stay first because both effects point at it by index, as $._nodes[0].
std::string questLayout()
{
    // Just the text areas get a size here. The images have none, so the image sizes that the
    // layout test reads are ones the panel has set.
    const char* wide = "      <property name=\"_maxSpace\" type=\"float2\" value=\"300,200\"/>\n";
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
                    "  <property name=\"_nodes\" type=\"objectRef[]\">\n";
    s += node("eUIImage", "tracker") + node("eUIImage", "lt") + node("eUIImage", "lb") + node("eUIImage", "l") +
         node("eUIImage", "c") + node("eUITextArea", "title", wide) + node("eUIImage", "tasks");
    // Five rows are laid out although a quest keeps at most three tasks, so some rows have nothing
    // to show.
    for (int n = 0; n < 5; ++n)
        s += node("eUIImage", "check" + std::to_string(n)) + node("eUITextArea", "task" + std::to_string(n), wide);
    s += "  </property>\n  <property name=\"_effects\" type=\"objectRef[]\">\n";
    for (const char* e : {"show", "move_down"})
        s += std::string("    <item value=\"eUIBlendEffect\">\n      <property name=\"_name\" type=\"string\" value=\"") +
             e +
             "\"/>\n      <property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/>\n"
             "      <property name=\"_duration\" type=\"float\" value=\"4\"/>\n    </item>\n";
    return s + "  </property>\n</object>\n";
}

// Runs the panel in a small screen world against the global quest tracker. The tests change the
// tracker or the persistent floats, step the world, then read the nodes of the layout.
struct QuestPanel : CareerWorld
{
    std::unique_ptr<ScreenWorld> world;

    void SetUp() override
    {
        CareerWorld::SetUp();
        theQuestTracker.restart();
        at("plain");
        world = std::make_unique<ScreenWorld>("actor Quests {\n"
                                              "  gadget eUIQuestTracker panel\n"
                                              "  prop panel.rootAssetFilename = \"ui/quests.exui\"\n"
                                              "}\n",
                                              false);
        // The layout has to be on the disc before begin(), since the panel names it as its root
        // asset.
        EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/quests.exui", questLayout()));
        world->begin();
    }
    void TearDown() override
    {
        // The world goes first, because destroying the panel must take it off the tracker as
        // listener. A pointer left there would outlive the panel and be called by the next test's
        // activation.
        world.reset();
        EXPECT_EQ(theQuestTracker.getListener(), nullptr);
        theQuestTracker.restart();
        CareerWorld::TearDown();
    }
    eUIQuestTracker* panel() const { return world->gadget<eUIQuestTracker>(); }
    eUINode* find(const std::string& name) const { return panel()->findNode(eString(name.c_str())); }
    // The cast is not checked, so the name must be that of a text area: "title" or one of "task0"
    // to "task4".
    eUITextArea* text(const std::string& name) const { return static_cast<eUITextArea*>(find(name)); }
    std::string shown(const std::string& name) const { return narrow(text(name)->getText()); }
    // A quest with one counted task on float 40 and one plain task.
    static void farrierQuest(int target, float counter, const char16_t* title = u"Find the farrier")
    {
        theGame.setPersistentFloat(40, counter);
        theQuestTracker.setTitle(5, title);
        theQuestTracker.setDesc(5, u"Horseshoes|Talk to him");
        theQuestTracker.addTask(5, 0, 40, target);
        theQuestTracker.addTask(5, 1, 41, 1);
        // Activation comes last because it is the call that notifies the panel, and the title,
        // lines, tasks and counter are in place by then.
        theQuestTracker.activateQuest(5);
    }
    // Steps (one animation frame each) until the panel hides, at most 200;
    // the steps taken.
    int stepUntilHidden()
    {
        // Returns 0 for a panel that is already hidden. A result of 200 means the limit was
        // reached, which keeps a panel that stays up from hanging the test.
        int n = 0;
        while (panel()->isVisible() && n < 200)
        {
            world->step();
            ++n;
        }
        return n;
    }
    // Looks for the "show" effect running forward. The same effect running backward is not
    // counted, so a panel on its way out does not pass for one being shown.
    bool showPlaying() const
    {
        eUIAsset* a = panel()->getRootAsset();
        for (int i = 0; i < a->_playing.count; ++i)
            if (a->_playing[i].effect->getName() == "show" && !a->_playing[i].backward)
                return true;
        return false;
    }
};
} // namespace

TEST_F(QuestPanel, TheFirstQuestShowsAtOnceAndHidesAfterAHundredFrames)
{
    farrierQuest(3, 0.0f);
    // The quest is activated while the panel is still pending. The first step has to start the
    // panel and pick up the quest that was waiting.
    EXPECT_TRUE(panel()->isPending());
    world->step();
    EXPECT_TRUE(panel()->isStarted());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(shown("title"), "Find the farrier");
    EXPECT_EQ(shown("task0"), "Horseshoes ( 0/3 )");
    // The plain task has a target of 1 and shows its line without a counter. The quest has no
    // third task, so row 2 is hidden and its text is empty.
    EXPECT_EQ(shown("task1"), "Talk to him");
    EXPECT_TRUE(panel()->getRow(2).hidden);
    EXPECT_EQ(shown("task2"), "");

    // The showing update counts its own frame: 100 more and the clock
    // passes 100.
    EXPECT_EQ(stepUntilHidden(), 100);
    EXPECT_GT(panel()->getClock(), eUIQuestTracker::SHOWN_FRAMES);
}

TEST_F(QuestPanel, ACounterStepPopsThePanelUpOnlyWhenItIsLargeEnough)
{
    const struct
    {
        // With a target of 100, a step of 20 (10 to 30) is too small and 21 is enough. With a
        // target of 15, a step of 1 pops the panel in either direction. 10 to 10.9 is no step,
        // since both read as 10.
        int target;
        float from, to;
        bool pops;
    } cases[] = {
        {100, 10, 12, false}, {100, 10, 31, true}, {100, 10, 30, false}, {15, 10, 11, true},
        {15, 10, 9, true},    {3, 2, 3, true},     {100, 10, 10.9f, false},
    };
    for (const auto& c : cases)
    {
        theQuestTracker.restart();
        farrierQuest(c.target, c.from);
        world->step();
        ASSERT_TRUE(panel()->isVisible());
        // The first showing is run out before the counter moves, so a panel visible after the next
        // step can owe it to the counter alone.
        stepUntilHidden();
        theGame.setPersistentFloat(40, c.to);
        world->step();
        EXPECT_EQ(panel()->isVisible(), c.pops) << c.target << ": " << c.from << " -> " << c.to;
        // The row follows the counter either way, ticked at the target.
        char row[64];
        std::snprintf(row, sizeof row, "Horseshoes ( %d/%d )", int(c.to), c.target);
        EXPECT_EQ(shown("task0"), row);
        // The tick is judged on the whole part of the counter. 3 of 3 gives a blend of 1, while 9
        // of 15 and 31 of 100 give 0.
        EXPECT_EQ(find("check0")->getBlendMod(), int(c.to) >= c.target ? 1.0f : 0.0f);
        panel()->restart();
    }
}

TEST_F(QuestPanel, CountersShowInTheHubForHubQuestsAndElsewhereForTheOthers)
{
    farrierQuest(3, 2.0f);
    const struct
    {
        // The counter appears when the level and the quest agree: a hub quest in the hub, or
        // another quest outside it. When they differ, the bare line is left.
        const char* level;
        bool hub;
        const char* row;
    } cases[] = {
        {"hub", true, "Horseshoes ( 2/3 )"},
        {"hub", false, "Horseshoes"},
        {"plain", true, "Horseshoes"},
        {"plain", false, "Horseshoes ( 2/3 )"},
    };
    for (const auto& c : cases)
    {
        // rowText works from the quest and the current level, so changing the level is enough and
        // the world needs no step.
        at(c.level);
        theQuestTracker.setIsHubQuest(5, c.hub);
        EXPECT_EQ(narrow(eUIQuestTracker::rowText(*theQuestTracker.getQuestById(5), 0)), c.row) << c.level << c.hub;
        // The plain task never shows a counter.
        EXPECT_EQ(narrow(eUIQuestTracker::rowText(*theQuestTracker.getQuestById(5), 1)), "Talk to him");
    }
}

TEST_F(QuestPanel, ThePanelGrowsWithItsLines)
{
    farrierQuest(3, 0.0f, u"Find the|farrier");
    world->step();
    ASSERT_EQ(text("title")->getNumLines(), 2);
    ASSERT_EQ(text("task0")->getNumLines(), 1);
    // H = 20 + 20 + 2 x 23 + 10.
    EXPECT_EQ(pt(find("tracker")->_maxSpace), "350,96");
    // The parts add up to the panel's size: the height of "l" is 96 less twice 32, which is 32,
    // and the width of "c" is 350 less 32, which is 318.
    EXPECT_EQ(pt(find("l")->_maxSpace), "32,32");
    EXPECT_EQ(pt(find("lb")->_maxSpace), "32,32");
    EXPECT_EQ(pt(find("c")->_maxSpace), "318,96");
    EXPECT_EQ(pt(find("tasks")->getLocalPosition()), "51,45");
    // The first task takes one line of 20, so the second starts at 20, and its check mark must sit
    // at the same height.
    EXPECT_EQ(pt(find("task1")->getLocalPosition()), "20,20");
    EXPECT_EQ(pt(find("check1")->getLocalPosition()), "0,20");

    // One title line: the tasks move up and the panel keeps its minimum.
    theQuestTracker.setTitle(5, u"Farrier");
    // Setting the title does not notify the panel, so the quest is activated again to have the new
    // title shown.
    theQuestTracker.activateQuest(5);
    // The showing already under way is run out first, then two steps bring up the new one.
    stepUntilHidden();
    world->step(2);
    EXPECT_EQ(text("title")->getNumLines(), 1);
    EXPECT_EQ(pt(find("tasks")->getLocalPosition()), "51,30");
    EXPECT_EQ(pt(find("tracker")->_maxSpace), "350,73");
    EXPECT_EQ(pt(find("lb")->_maxSpace), "32,32");
    // With the panel at 73, twice 32 leaves 9 for this part.
    EXPECT_EQ(pt(find("l")->_maxSpace), "32,9");
}

TEST_F(QuestPanel, TheButtonShowsNoQuestWhenNoneIsActiveAndNothingWhileVisible)
{
    // The tracker is empty and the world has not been stepped yet. The button alone has to bring
    // the panel up.
    panel()->processAction("btnSelected");
    EXPECT_TRUE(panel()->isVisible());
    // The "no quest" texts are set by tag, so the test compares tags and not the words shown. The
    // description uses the first row and the second is hidden.
    EXPECT_EQ(std::string(text("title")->getTag().c_str()), "bpt_no_quest");
    EXPECT_EQ(std::string(text("task0")->getTag().c_str()), "bpd_no_quest");
    EXPECT_FALSE(panel()->getRow(0).hidden);
    EXPECT_TRUE(panel()->getRow(1).hidden);

    // While visible the panel stays as it is; the script still hears it.
    text("title")->setText(u"kept");
    // The marker text set by hand would be overwritten if this second press filled the panel
    // again.
    panel()->processAction("btnSelected");
    EXPECT_EQ(shown("title"), "kept");
    // Both presses are in the list, so the action is passed on whether or not the panel acts on
    // it.
    EXPECT_EQ(world->events(), "action:btnSelected action:btnSelected");
}

TEST_F(QuestPanel, QuestsMovedOrRemovedWhileShownAreLookedUpAgain)
{
    // The order of creation puts quest 5 between 1 and 9, so removing the first entry moves the
    // last one past it.
    theQuestTracker.setTitle(1, u"first");
    farrierQuest(3, 1.0f);
    theQuestTracker.setTitle(9, u"last");
    world->step();
    ASSERT_EQ(shown("title"), "Find the farrier");
    stepUntilHidden();

    // Removing quest 1 moves quest 9 into its place and the table grows
    // past its storage: the panel still reads quest 5.
    theQuestTracker.removeQuest(1);
    // Forty new quests force the table to grow, which can move every entry in memory. A pointer
    // kept to quest 5 would be stale, and only a lookup by id still finds it.
    for (int id = 100; id < 140; ++id)
        theQuestTracker.setTitle(id, u"filler");
    world->step(20);
    EXPECT_EQ(shown("title"), "Find the farrier");
    stepUntilHidden();
    // The step from 1 to 2 pops the panel up, which shows that the counters too are still read
    // from quest 5.
    theGame.setPersistentFloat(40, 2.0f);
    world->step();
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(shown("task0"), "Horseshoes ( 2/3 )");

    // A task added after the quest was shown is recorded when first seen.
    stepUntilHidden();
    // The float is set before the task exists, so 4 is the first value the panel sees. It is
    // recorded beside counters 40 and 41 without popping the panel, and the later change to 5 is
    // the first real step.
    theGame.setPersistentFloat(42, 4.0f);
    theQuestTracker.addTask(5, 0, 42, 10);
    world->step();
    EXPECT_EQ(panel()->getRecordedCounters().count, 3);
    EXPECT_FALSE(panel()->isVisible());
    theGame.setPersistentFloat(42, 5.0f);
    world->step();
    EXPECT_TRUE(panel()->isVisible());

    // The shown quest removed while the panel is up: it hides and shows
    // nothing of the quest again; the button then says there is none.
    theQuestTracker.removeQuest(5);
    world->step(40);
    EXPECT_FALSE(showPlaying());
    // This step would pop the panel up if quest 5 were still followed. With the quest gone, the
    // panel has to stay hidden.
    theGame.setPersistentFloat(40, 3.0f);
    stepUntilHidden();
    world->step();
    EXPECT_FALSE(panel()->isVisible());
    // The filler quests were never activated, so removing quest 5 leaves no active quest for the
    // button to show.
    panel()->processAction("btnSelected");
    EXPECT_EQ(std::string(text("title")->getTag().c_str()), "bpt_no_quest");
}
