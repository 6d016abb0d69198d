// The HUD counter on a layout of its own, driven by a script actor.
#include "engine/ui/UIScreenWorld.h"

#include "engine/ui/UICounter.h"
#include "engine/ui/UITextArea.h"

#include <cmath>

namespace
{
// Drives the HUD counter through a small generated actor and a layout written under the disc root,
// then checks the text, effects and look it ends up with. CounterWorld writes the layout and swaps
// the persistent float hook before it begins the actor, since both are read at begin. The tests
// set a value, step frames and read back the result; effects last 10, so stepping 12 runs them
// out. Effects name their nodes by index, so the order of _nodes matters: plus and minus share
// node 2, the icon.
const char* const kCounterLayout = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUITextArea">
      <property name="_name" type="string" value="text"/>
    </item>
    <item value="eUIImage">
      <property name="_name" type="string" value="expert"/>
    </item>
    <item value="eUIImage">
      <property name="_name" type="string" value="ico"/>
    </item>
  </property>
  <property name="_effects" type="objectRef[]">
    <item value="eUIBlendEffect">
      <property name="_name" type="string" value="show"/>
      <property name="_node" type="weakPtr" value="$._nodes[0]"/>
      <property name="_duration" type="float" value="10"/>
    </item>
    <item value="eUIBlendEffect">
      <property name="_name" type="string" value="plus"/>
      <property name="_node" type="weakPtr" value="$._nodes[2]"/>
      <property name="_duration" type="float" value="10"/>
    </item>
    <item value="eUIBlendEffect">
      <property name="_name" type="string" value="minus"/>
      <property name="_node" type="weakPtr" value="$._nodes[2]"/>
      <property name="_duration" type="float" value="10"/>
    </item>
  </property>
</object>
)";

// Shared by the tests and not cleared between them, so a test has to store its own value before it
// builds a world.
float thePersistent[8];
float persistent(int i)
{
    return i >= 0 && i < 8 ? thePersistent[i] : 0.0f;
}

struct CounterWorld : ScreenWorld
{
    // Initialised before the constructor's body runs, so it holds the hook as it was before the
    // swap.
    decltype(eGlobalSettings::_Hooks.getPersistentFloat) saved = eGlobalSettings::_Hooks.getPersistentFloat;
    explicit CounterWorld(const std::string& props, const char* layout = kCounterLayout)
        : ScreenWorld(source(props), false)
    {
        writeLayout(layout);
        eGlobalSettings::_Hooks.getPersistentFloat = persistent;
        if (actor)
            begin();
    }
    // Puts the hook back before the base class is torn down, so later tests do not read
    // thePersistent.
    ~CounterWorld() { eGlobalSettings::_Hooks.getPersistentFloat = saved; }
    static void writeLayout(const char* layout)
    {
        EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/counter.exui", layout));
    }
    // props is pasted inside the actor's braces, so it can hold property lines as well as
    // variables and states.
    static std::string source(const std::string& props)
    {
        return "actor Hud {\n  gadget eUICounter counter\n"
               "  prop counter.rootAssetFilename = \"ui/counter.exui\"\n" +
               props + "}\n";
    }
    eUICounter* counter() const { return gadget<eUICounter>(); }
    std::string text() const
    {
        // The cast is unchecked: a layout passed in must keep an eUITextArea named text.
        eUITextArea* t = static_cast<eUITextArea*>(counter()->findNode("text"));
        return t->getText().toString().c_str();
    }
    bool playing(const char* effect) const { return counter()->getRootAsset()->isPlayingEffect(effect); }
};
} // namespace

TEST(UICounter, PersistentFloatsAreTruncatedTowardsZero)
{
    // A save may hold any bits: huge values and NaN saturate as on the
    // console instead of being undefined.
    const struct
    {
        // -2.5 tells truncation from rounding down, which would give -3; 1e20 lies beyond the int
        // range and ends at its upper limit.
        float stored;
        const char* shown;
    } cases[] = {{7.9f, "7"}, {-2.5f, "-2"}, {1e20f, "2147483647"}, {-1e20f, "-2147483648"}, {NAN, "-2147483648"}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.shown);
        // Stored before the world is built, because its constructor begins the counter, which
        // reads slot 3 there.
        thePersistent[3] = k.stored;
        CounterWorld w("  prop counter.pf = 3\n");
        eUICounter* c = w.counter();
        ASSERT_TRUE(c);
        c->show(true);
        w.step();
        EXPECT_EQ(w.text(), k.shown);
        // The number was taken at begin: no effect for it.
        EXPECT_FALSE(w.playing("plus"));
        EXPECT_FALSE(w.playing("minus"));
    }
}

TEST(UICounter, ValueMaximumAndEffects)
{
    CounterWorld w("  prop counter.maxValue = 10\n");
    eUICounter* c = w.counter();
    ASSERT_TRUE(c);
    // Hidden: neither the value nor an effect moves.
    c->setValue(5);
    w.step();
    // The 5 is held back, not lost: it appears at the first step after show.
    EXPECT_EQ(c->getDisplayed(), 0);
    EXPECT_FALSE(w.playing("plus"));
    c->show(true);
    w.step();
    EXPECT_EQ(c->getDisplayed(), 5);
    EXPECT_TRUE(w.playing("plus"));
    EXPECT_EQ(w.text(), "5/10");
    w.step(12);
    EXPECT_FALSE(w.playing("plus"));
    c->setValue(3);
    w.step();
    EXPECT_EQ(w.text(), "3/10");
    EXPECT_TRUE(w.playing("minus"));
    c->setMaxValue(0);
    w.step(12);
    EXPECT_EQ(w.text(), "3");
    EXPECT_FALSE(w.playing("minus"));
    // Several steps between two frames: one "plus", which then runs out.
    c->setValue(4);
    c->setValue(8);
    w.step();
    EXPECT_TRUE(w.playing("plus"));
    w.step(12);
    EXPECT_FALSE(w.playing("plus"));
    EXPECT_EQ(w.text(), "8");
}

TEST(UICounter, ExpertLookAndRestart)
{
    CounterWorld w("");
    eUICounter* c = w.counter();
    ASSERT_TRUE(c);
    eUITextArea* text = static_cast<eUITextArea*>(c->findNode("text"));
    eUINode* expert = c->findNode("expert");
    c->show(true);
    c->setExpertMode(true);
    c->setValue(2);
    w.step();
    EXPECT_EQ(text->getFontColor().z, 0.0f);
    EXPECT_EQ(text->getFontColor().x, 1.0f);
    EXPECT_EQ(expert->_blend, 1.0f);
    c->setExpertMode(false);
    w.step();
    EXPECT_EQ(text->getFontColor().z, 1.0f);
    EXPECT_EQ(expert->_blend, 0.0f);
    c->setExpertMode(true);
    // Runs out the plus started by setValue(2), so the last check can only see an effect started
    // after the restart.
    w.step(12);
    c->restart();
    EXPECT_FALSE(c->isShown());
    EXPECT_FALSE(c->isExpert());
    // The number is remembered: showing again plays nothing.
    c->show(true);
    w.step();
    EXPECT_EQ(c->getDisplayed(), 2);
    EXPECT_FALSE(w.playing("plus"));
}

TEST(UICounter, ALayoutWithoutTheIconStops)
{
    std::string layout = kCounterLayout;
    // 11 is the length of value="ico" with its quotes. The effects still find the node by index,
    // so only the look-up by name fails.
    layout.replace(layout.find("value=\"ico\""), 11, "value=\"icon\"");
    // A plain ScreenWorld, because CounterWorld would begin the actor in its constructor, outside
    // FATAL_TEXT.
    ScreenWorld w(CounterWorld::source(""), false);
    CounterWorld::writeLayout(layout.c_str());
    testing::internal::CaptureStdout();
    const std::string text = FATAL_TEXT(w.actor->begin());
    testing::internal::GetCapturedStdout();
    // rfind with position 0 yields 0 only when the text starts with the phrase, so whatever
    // follows it is free to change.
    EXPECT_EQ(text.rfind("eUINode ico not found", 0), 0u) << text;
}

TEST(UICounter, ScriptsDriveIt)
{
    CounterWorld w("  int _n\n"
                   "  default state Main { enter { counter.show(true) counter.setValue(4) counter.setMaxValue(9) } }\n");
    eUICounter* c = w.counter();
    ASSERT_TRUE(c);
    w.step(2);
    EXPECT_EQ(w.text(), "4/9");
}
