// The pool of eggs: loading and naming, handing out the lowest free slot,
// the three ways back (hidden and collected, marked free, restart), shared
// and private pools of cloned actors, the empty pool and the range cases,
// and the fatal reports.
#include "game/gadgets/GadgetWorld.h"
#include "support/TestSupport.h"

#include "engine/core/Cloner.h"
#include "engine/core/Msg.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/thrown/ThrowableObject.h"
#include "engine/scene/Group.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An actor owning a pool of the inline egg script.
std::string pool(int maxEggs, const char* cls = "eEggsFactory", const char* egg = "?actor egg { }")
{
    return std::string("  gadget ") + cls + " eggs\n  prop eggs.meshName = \"" + egg + "\"\n  prop eggs.maxEggs = " +
           std::to_string(maxEggs) + "\n";
}

struct PoolWorld : GadgetWorld
{
    explicit PoolWorld(const std::string& lines, bool start = true) : GadgetWorld(lines, start) {}
    eEggsFactory* eggs() const { return gadget<eEggsFactory>(); }
    int status(const char* name, float n = 0.0f)
    {
        eRef<eFloat> arg = new eFloat(n);
        return eggs()->getStatus(eString(name), arg.get());
    }
};

std::vector<std::string> heardByEggs;
int hear(eObject*, eMsg* msg)
{
    heardByEggs.push_back(msg->name.c_str());
    return 1;
}
} // namespace

// Names are the prototype's followed by the slot in two columns; slots go
// out lowest first and a freed low slot is the next one handed out.
TEST(EggsFactory, LoadsNamedEggsAndHandsOutLowestFreeSlot)
{
    PoolWorld w(pool(11));
    eEggsFactory* f = w.eggs();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->eggs.length(), 11);
    EXPECT_EQ(std::string(f->getIthEgg(0)->getName().c_str()), "egg 0");
    EXPECT_EQ(std::string(f->getIthEgg(3)->getName().c_str()), "egg 3");
    EXPECT_EQ(std::string(f->getIthEgg(10)->getName().c_str()), "egg10");
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(f->getIthEgg(i)->getParent(), nullptr) << "eggs stay outside the scene";
    EXPECT_EQ(f->getNumInstances(), 11);

    Actor* e0 = f->getNextEgg();
    Actor* e1 = f->getNextEgg();
    EXPECT_EQ(e0, f->getIthEgg(0));
    EXPECT_EQ(e1, f->getIthEgg(1));
    EXPECT_EQ(f->getNumUsedEggs(), 2);
    EXPECT_TRUE(f->markEggAsFree(e1, true));
    EXPECT_EQ(f->getNextEgg(), e1) << "slot 1 again while slot 0 is out";
    EXPECT_EQ(f->getNextEgg(), f->getIthEgg(2));

    while (f->getNextEgg())
    {
    }
    EXPECT_FALSE(f->hasFreeSlot());
    EXPECT_EQ(w.status("isFreeEgg"), 0);
    EXPECT_EQ(w.status("isNumEggsFree", 0.0f), 1);
    EXPECT_EQ(w.status("isNumEggsFree", 1.0f), 0);
    EXPECT_EQ(f->getNextEgg(), nullptr) << "an empty pool gives none";
    Actor stranger;
    EXPECT_FALSE(f->markEggAsFree(&stranger, true));
    EXPECT_EQ(f->getNumUsedEggs(), 11);
}

// An egg that hides while hanging under a bone is collected on the next
// update; one that hides while detached stays used until freed; a restart
// takes everything back.
TEST(EggsFactory, HiddenEggsComeBackThroughGcAndRestart)
{
    PoolWorld w(pool(3));
    eEggsFactory* f = w.eggs();
    ASSERT_NE(f, nullptr);
    Actor* held = f->getNextEgg();
    Actor* loose = f->getNextEgg();
    w.head->attachChild(held, -1);
    held->throwerIndex = 5;
    held->setVisible(false);
    loose->setVisible(false);
    w.frames(1);
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(held->throwerIndex, -2);
    EXPECT_EQ(f->getNumUsedEggs(), 1) << "the detached hidden egg stays out";
    EXPECT_EQ(f->getNextEgg(), held);

    // A visible egg under a bone is left alone by gc whatever its flag.
    w.head->attachChild(held, -1);
    held->setVisible(true);
    w.frames(1);
    EXPECT_EQ(held->getParent(), w.head);

    f->restart();
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(f->getNumUsedEggs(), 0);
    for (int i = 0; i < 3; ++i)
    {
        Actor* e = f->getIthEgg(i);
        EXPECT_EQ(e->throwerIndex, -2);
        EXPECT_TRUE(e->isVisible());
        EXPECT_NE(e->flags & ePivot::SRP_INHERITANCE, 0u);
    }
}

// Clones of an eEggsFactory actor hold the one pool, loaded once; clones of
// an eEggsNotStatic actor get their own.
TEST(EggsFactory, ClonesShareOrOwnThePool)
{
    for (const char* cls : {"eEggsFactory", "eEggsNotStatic"})
    {
        SCOPED_TRACE(cls);
        const bool shared = std::string(cls) == "eEggsFactory";
        PoolWorld w(pool(2, cls));
        eEggsFactory* f = w.eggs();
        ASSERT_NE(f, nullptr);
        f->getNextEgg();
        eCloner cloner;
        eRef<Actor> copy(static_cast<Actor*>(static_cast<eNode*>(cloner.cloneObject(w.actor))));
        w.scene->attachChild(copy.get(), -1);
        copy->begin();
        eEggsFactory* g = nullptr;
        for (int i = 0; i < copy->gadgets.length(); ++i)
            if (Gadget* x = copy->gadgets[i].get(); x && x->instanceOf(&eEggsFactory::_TypeInfo))
                g = static_cast<eEggsFactory*>(x);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g == f, shared);
        EXPECT_EQ(g->eggs.length(), 2);
        EXPECT_EQ(g->getNumUsedEggs(), shared ? 1 : 0);
        EXPECT_EQ(g->getIthEgg(0) == f->getIthEgg(0), shared);
        copy->end();
        w.scene->detachChild(copy.get());
    }
}

// An empty or negative pool loads nothing and answers sensibly; indexes
// outside the loaded eggs give none; end then begin gives a fresh pool; a
// changed maxEggs never makes the walks leave the loaded eggs.
TEST(EggsFactory, EmptyPoolsRangesAndReload)
{
    for (int n : {0, -4})
    {
        PoolWorld w(pool(n));
        eEggsFactory* f = w.eggs();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->eggs.length(), 0);
        EXPECT_EQ(w.status("isFreeEgg"), 0);
        EXPECT_EQ(w.status("isNumEggsFree", 0.0f), 1);
        EXPECT_EQ(f->getNumUsedEggs(), 0);
        EXPECT_EQ(f->getEggGadgetIndex(&eThrowableObject::_TypeInfo), 0);
        EXPECT_EQ(f->getNextEgg(), nullptr);
        w.frames(1);
    }

    PoolWorld w(pool(3));
    eEggsFactory* f = w.eggs();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getIthEgg(-1), nullptr);
    EXPECT_EQ(f->getIthEgg(3), nullptr);
    f->maxEggs = 40; // a script changing the property after loading
    f->getNextEgg();
    f->getNextEgg();
    f->getNextEgg();
    EXPECT_EQ(f->getNextEgg(), nullptr);
    EXPECT_EQ(f->getNumUsedEggs(), 3);
    w.frames(1);
    f->restart();
    f->launch();
    f->maxEggs = 3;

    eRef<Actor> before = f->getNextEgg();
    w.head->attachChild(before.get(), -1);
    f->end(w.actor, nullptr);
    EXPECT_EQ(before->getParent(), nullptr) << "end detaches the eggs";
    EXPECT_EQ(f->eggs.length(), 0);
    f->begin(w.actor, w.actor->activeStates[0]);
    ASSERT_EQ(f->eggs.length(), 3);
    EXPECT_EQ(f->getNumUsedEggs(), 0);
    EXPECT_NE(f->getIthEgg(0), before.get());
}

// The gadget index is read from the first egg; killVisibleEggs reaches
// the visible eggs only, forwardMsgToAll every egg.
TEST(EggsFactory, GadgetIndexAndMessagesToEggs)
{
    PoolWorld w(pool(3, "eEggsFactory", "?actor egg { gadget eEggTarget t }"));
    eEggsFactory* f = w.eggs();
    ASSERT_NE(f, nullptr);
    const int index = f->getEggGadgetIndex(&eEggTarget::_TypeInfo);
    ASSERT_GE(index, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(f->getIthEgg(i)->gadgets[index]->instanceOf(&eEggTarget::_TypeInfo)) << "one index for every egg";
    EXPECT_EQ(f->getEggGadgetIndex(&eThrowableObject::_TypeInfo), -1);

    eRef<Gadget> ear = new Gadget();
    for (int i = 0; i < 3; ++i)
    {
        f->getIthEgg(i)->addListener(ear.get(), &hear, "dieMyDearEgg", nullptr);
        f->getIthEgg(i)->addListener(ear.get(), &hear, "hello", nullptr);
    }
    f->getIthEgg(1)->setVisible(false);
    heardByEggs.clear();
    eMsg kill{eString("killVisibleEggs")};
    EXPECT_EQ(f->vhandler(&kill), 1);
    EXPECT_EQ(heardByEggs, std::vector<std::string>({"dieMyDearEgg", "dieMyDearEgg"}));
    EXPECT_EQ(f->getNumUsedEggs(), 0) << "dying is the egg's business";
    heardByEggs.clear();
    eMsg hello{eString("hello")};
    f->forwardMsgToAll(&hello);
    EXPECT_EQ(heardByEggs.size(), 3u);
}

TEST(EggsFactory, FatalReports)
{
    {
        PoolWorld w(pool(2));
        ASSERT_NE(w.eggs(), nullptr);
        Actor stranger;
        stranger.setName("x");
        EXPECT_EQ(FATAL_TEXT(w.eggs()->markEggAsFreeChecked(&stranger, true)).find(
                      "markEggAsFreeChecked(): actor <x> not found in factory."),
                  0u);
    }
    {
        PoolWorld w(pool(2, "eEggsFactory", "eggs/missing.def") + "  prop eggs.paramLine = \"red\"\n", false);
        EXPECT_EQ(FATAL_TEXT(w.begin()), "eEggsFactory::begin: cannot load actor: eggs/missing.def?red");
    }
}
