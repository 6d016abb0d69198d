// The enemy factory's thrower chooser on a compiled factory actor: its
// set-up and fatal texts, throws from all, the farthest or a random free
// thrower, the present-box combo and its thresholds (one box across
// choosers), the combo group and the eggs sent to navigation points.
#include "game/gadgets/GadgetWorld.h"
#include "support/TestSupport.h"

#include "engine/core/CRand.h"
#include "engine/core/Msg.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/smashing/ThrowerChooser.h"
#include "game/gadgets/spawn/NodeContainer.h"
#include "game/shell/LevelList.h"
#include "engine/scene/Group.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
// A pool of eggs of a bare script.
std::string factory(int eggs)
{
    return "  gadget eEggsFactory eggs\n"
           "  prop eggs.meshName = \"?actor goose { }\"\n"
           "  prop eggs.maxEggs = " +
           std::to_string(eggs) + "\n";
}

// The factory, then a chooser declared in the script when `declared` (more:
// its property lines), then n throwers (thr1 on the neck, the others on the
// head).
std::string factoryActor(int eggs, int n, bool declared = false, const std::string& more = "")
{
    std::string s = factory(eggs);
    if (declared)
        s += "  gadget eThrowerChooser ch\n" + more;
    for (int i = 1; i <= n; ++i)
    {
        const std::string t = "thr" + std::to_string(i);
        s += "  gadget eMultiTargetThrower " + t + "\n  prop " + t + ".factory = eggs\n  prop " + t +
             ".linkBoneName = \"" + (i == 1 ? "neck" : "head") + "\"\n";
        if (declared)
            s += "  prop ch.thrower" + std::to_string(i) + " = " + t + "\n";
    }
    return s;
}

// The factory actor begun with its throwers, and a chooser set up on it as
// its begin leaves it (the eggs here walk no navigation meshes).
struct ChooserWorld : GadgetWorld
{
    eRef<eThrowerChooser> chooser = new eThrowerChooser();

    ChooserWorld(int eggs, int throwers, int used = -1) : GadgetWorld(factoryActor(eggs, throwers))
    {
        theGame.persistentFloats[20] = 0.0f;
        eThrowerChooser::_presentBoxIndex = -1;
        eThrowerChooser::_PresentBoxFactory = nullptr;
        if (!actor)
            return;
        chooser->actor = actor;
        chooser->setName("ch");
        chooser->_factory = gadget<eEggsFactory>();
        chooser->_numThrowers = used < 0 ? throwers : used;
        chooser->presentPause = 0.0f;
        for (int i = 0; i < throwers; ++i)
            chooser->_throwers[i] = named<eMultiTargetThrower>(("thr" + std::to_string(i + 1)).c_str());
    }
    eThrowerChooser* ch() const { return chooser.get(); }
    eEggsFactory* eggs() const { return gadget<eEggsFactory>(); }
    eMultiTargetThrower* thr(int i) const { return chooser->_throwers[i - 1]; }
    int send(const char* name)
    {
        eMsg m{eString(name)};
        return chooser->vhandler(&m);
    }
    void tick(float frames = 1.0f)
    {
        eAnimate clock;
        clock.setDelta(frames);
        chooser->update(&clock);
    }
    // Exactly the first n eggs in use, shown; the ones listed may carry a
    // box.
    void useEggs(int n, std::initializer_list<int> boxes)
    {
        for (int i = 0; i < eggs()->numLoaded(); ++i)
        {
            eggs()->markEggAsFree(eggs()->getIthEgg(i), i >= n);
            eggs()->getIthEgg(i)->setVisible(i < n);
        }
        // The script's fields as the level's goose script has them; an egg
        // left without fields counts as one without a box.
        for (int b : boxes)
        {
            Actor* egg = eggs()->getIthEgg(b);
            while (egg->fields.length() < 4)
                egg->fields.add(Cell{});
            egg->fields[3].i = 1;
        }
    }
};
} // namespace

// "throwFromAllChildren" throws from the three throwers in use, after
// which none is available and a random throw does nothing.
TEST(ThrowerChooser, ThrowersInUseAndBusy)
{
    ChooserWorld w(4, 5, 3);
    ASSERT_NE(w.actor, nullptr);
    EXPECT_EQ(w.ch()->getStatus("isAnyThrowerAvailable", nullptr), 1);
    EXPECT_EQ(w.send("throwFromAllChildren"), 1);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(w.thr(i)->throwRequested, i <= 3) << i;
    EXPECT_EQ(w.ch()->getStatus("isAnyThrowerAvailable", nullptr), 0);
    EXPECT_EQ(w.send("throwFromRandomChild"), 1);
    EXPECT_FALSE(w.thr(4)->throwRequested);
    EXPECT_FALSE(w.thr(5)->throwRequested);
    // One free again: a random throw finds it whatever the draw.
    for (uint32_t seed : {1u, 2u, 3u})
    {
        eCRand::srand(seed);
        w.thr(2)->throwRequested = false;
        w.send("throwFromRandomChild");
        EXPECT_TRUE(w.thr(2)->throwRequested) << seed;
    }
}

// The farthest free thrower from both players throws; with one player (or
// a second slot with no actor) nothing.
TEST(ThrowerChooser, FarthestFromBothPlayers)
{
    ChooserWorld w(4, 2);
    ASSERT_NE(w.actor, nullptr);
    w.frames(1); // bones placed
    Actor* p0 = w.makeHero(ePoint3(0.0f, 0.0f, 12.0f)); // at the neck
    theMPGame.attachPlayer(p0, nullptr);
    EXPECT_EQ(w.send("throwFromFarthestChild"), 1);
    EXPECT_FALSE(w.thr(1)->throwRequested || w.thr(2)->throwRequested);
    theMPGame.attachPlayer(nullptr, nullptr);
    theMPGame.numPlayers = 2;
    w.send("throwFromFarthestChild");
    EXPECT_FALSE(w.thr(1)->throwRequested || w.thr(2)->throwRequested);

    theMPGame.detachAllPlayers();
    eRef<Actor> p1 = new Actor();
    p1->localSRP = p1->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, 20.0f, 10.0f), 1.0f);
    theMPGame.attachPlayer(p0, nullptr);
    theMPGame.attachPlayer(p1.get(), nullptr);
    w.send("throwFromFarthestChild");
    EXPECT_FALSE(w.thr(1)->throwRequested);
    EXPECT_TRUE(w.thr(2)->throwRequested) << "the head is farther from both";
    w.send("throwFromFarthestChild"); // the head is busy: the neck
    EXPECT_TRUE(w.thr(1)->throwRequested);
}

// A present box needs (eggs + 1) / 2 eggs in use: 2 of 4, 3 of 5; it goes to
// the first shown egg whose fourth field is set, with the combo group.
TEST(ThrowerChooser, PresentBoxThresholds)
{
    struct Row
    {
        int eggs, used;
        bool box;
    };
    for (const Row& r : {Row{4, 1, false}, Row{4, 2, true}, Row{5, 2, false}, Row{5, 3, true}})
    {
        ChooserWorld w(r.eggs, 1);
        ASSERT_NE(w.actor, nullptr);
        w.useEggs(r.used, {1});
        w.tick();
        EXPECT_EQ(eThrowerChooser::_presentBoxIndex, r.box ? 1 : -1) << r.eggs << " " << r.used;
        EXPECT_EQ(w.ch()->_presentPending, r.box);
    }
}

// comboGroup 0 or persistent float 20 at 1 hand out none while the timer
// runs on; after the pause the box goes out; the box egg hidden ends it.
TEST(ThrowerChooser, PresentBoxLifecycle)
{
    ChooserWorld w(4, 1);
    ASSERT_NE(w.actor, nullptr);
    w.ch()->comboGroup = 0;
    w.ch()->presentPause = 5.0f;
    w.useEggs(4, {2, 3});
    w.tick(2.0f);
    EXPECT_EQ(eThrowerChooser::_presentBoxIndex, -1);
    EXPECT_FLOAT_EQ(w.ch()->_presentTimer, 2.0f);
    w.ch()->comboGroup = 3;
    theGame.persistentFloats[20] = 1.0f;
    w.tick(4.0f);
    EXPECT_EQ(eThrowerChooser::_presentBoxIndex, -1);
    EXPECT_FLOAT_EQ(w.ch()->_presentTimer, 6.0f);
    // A damaged save's value: far beyond every count still hands out none,
    // NaN counts as 0.
    theGame.persistentFloats[20] = 1e30f;
    w.tick();
    EXPECT_EQ(eThrowerChooser::_presentBoxIndex, -1);
    theGame.persistentFloats[20] = std::numeric_limits<float>::quiet_NaN();
    w.tick();
    ASSERT_EQ(eThrowerChooser::_presentBoxIndex, 2);
    EXPECT_FLOAT_EQ(w.ch()->_presentTimer, 0.0f);
    w.tick();
    EXPECT_EQ(eThrowerChooser::_presentBoxIndex, 2) << "one box at a time";
    w.eggs()->getIthEgg(2)->setVisible(false);
    w.tick();
    EXPECT_EQ(eThrowerChooser::_presentBoxIndex, -1);
    EXPECT_FALSE(w.ch()->_presentPending);
    theGame.persistentFloats[20] = 0.0f;
}

// The box index is shared but belongs to its factory: a chooser of 2 eggs
// never reads egg 4 of another's 5, and sees only that a box is out.
TEST(ThrowerChooser, OneBoxAcrossFactories)
{
    ChooserWorld big(5, 1);
    ASSERT_NE(big.actor, nullptr);
    big.useEggs(5, {4});
    big.tick();
    ASSERT_EQ(eThrowerChooser::_presentBoxIndex, 4);
    ChooserWorld small(2, 1);
    ASSERT_NE(small.actor, nullptr);
    eThrowerChooser::_presentBoxIndex = 4; // the world's set-up cleared it
    eThrowerChooser::_PresentBoxFactory = big.eggs();
    small.useEggs(2, {0, 1});
    small.tick();
    small.tick();
    EXPECT_EQ(eThrowerChooser::_presentBoxIndex, 4) << "the small chooser neither clears nor replaces it";
    EXPECT_FALSE(small.ch()->_presentPending);
    big.eggs()->getIthEgg(4)->setVisible(false);
    big.tick();
    EXPECT_EQ(eThrowerChooser::_presentBoxIndex, -1);
    small.tick();
    EXPECT_EQ(eThrowerChooser::_presentBoxIndex, 0);
    EXPECT_EQ(eThrowerChooser::_PresentBoxFactory, small.eggs());
}

// setupComboGroup: 0 or less turns boxes off; from the level of index 3 on
// the group is 5.
TEST(ThrowerChooser, SetupComboGroup)
{
    ChooserWorld w(2, 1);
    ASSERT_NE(w.actor, nullptr);
    const int kept = theGame.getCurrentLevel();
    struct Row
    {
        int level, n, group;
    };
    for (const Row& r : {Row{2, 2, 2}, Row{3, 2, 5}, Row{7, 1, 5}, Row{3, 0, 0}, Row{0, -1, 0}})
    {
        theGame.setCurrentLevel(r.level);
        w.ch()->setupComboGroup(r.n);
        EXPECT_EQ(w.ch()->comboGroup, r.group) << r.level << " " << r.n;
    }
    theGame.setCurrentLevel(kept);
}

// The set-up's fatal texts. An empty factory passes the egg check, so a
// chooser on it begins: numThrowers 3 leaves throwers 4 and 5 inactive.
TEST(ThrowerChooser, SetUp)
{
    struct Row
    {
        std::string lines;
        std::string text;
    };
    const Row rows[] = {
        {factoryActor(0, 5, true, "  prop ch.numThrowers = 3\n"), "<no fatal error>"},
        {factoryActor(2, 1, true), "need eNaviMeshHelper in egg."},
        {factoryActor(0, 1, true, "  prop ch.comboGroup = 6\n"), "comboGroup(6) out of range. max 5."},
        {factoryActor(0, 1, true, "  prop ch.numThrowers = 0\n"), "_numThrowers = 0"},
        {factoryActor(0, 1, true, "  prop ch.numThrowers = 6\n"),
         "Mo\xBF" "e by\xE6" " maksymalnie 5 naviPoints w EnemyFactory."},
        {"  gadget eThrowerChooser ch\n", "need eEggsFactory."},
    };
    for (const Row& r : rows)
    {
        GadgetWorld w(r.lines, false);
        ASSERT_NE(w.actor, nullptr);
        const std::string text = FATAL_TEXT(w.begin());
        EXPECT_EQ(text.rfind(r.text, 0), 0u) << text;
        if (&r == &rows[0])
        {
            eThrowerChooser* ch = w.gadget<eThrowerChooser>();
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(ch->_throwers[i]->reserve, i >= 3) << i;
            EXPECT_EQ(ch->_naviHelperIndex, 0);
            eMsg all{eString("throwFromAllChildren")};
            EXPECT_EQ(ch->vhandler(&all), 1);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(ch->_throwers[i]->throwRequested, i < 3) << i;
        }
        // The group manager keeps a registered factory actor until the level
        // ends; its gadgets go now. A stopped begin still ends.
        w.actor->end();
        w.begun = false;
        w.actor->gadgets.empty();
    }
}

// A container of as many transforms as eggs passes; a node that is not a
// transform, or counts that differ, stop the program.
TEST(ThrowerChooser, NavigationPoints)
{
    for (int kind = 0; kind < 3; ++kind)
    {
        GadgetWorld w(factory(3) + "  gadget eNodeContainer navi\n  prop navi.prefix = \"np\"\n", false);
        ASSERT_NE(w.actor, nullptr);
        for (int i = 0; i < (kind == 2 ? 2 : 3); ++i)
        {
            const eString name = eString("np") + eString(std::to_string(i).c_str());
            if (kind == 1 && i == 1)
                new eGroup(name, w.actor);
            else
                new eTransform(name, w.actor);
        }
        w.begin();
        eRef<eThrowerChooser> ch = new eThrowerChooser();
        ch->actor = w.actor;
        ch->_factory = w.gadget<eEggsFactory>();
        ch->_naviHelperIndex = 0;
        eNodeContainer* navi = w.gadget<eNodeContainer>();
        ASSERT_NE(navi, nullptr);
        w.actor->addListener(ch.get(), &eThrowerChooser::handler, "gotoNaviPts", &eNodeContainer::_TypeInfo);
        eRefMsg go(eString("gotoNaviPts"), navi);
        const std::string text = FATAL_TEXT(EXPECT_EQ(w.actor->vhandler(&go), 1));
        if (kind == 0)
            EXPECT_EQ(text, "<no fatal error>");
        else if (kind == 1)
            EXPECT_EQ(text.rfind("naviPoint \"$/tester/np1\"\n    in \"$/tester.navi[1]\"\n    is not a eTransform "
                                 "(got eGroup).",
                                 0),
                      0u)
                << text;
        else
            EXPECT_EQ(text.rfind("nc->getCount(2) != numEnemiesOnScene(3)", 0), 0u) << text;
    }
}
