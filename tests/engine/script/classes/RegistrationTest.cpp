#include "support/TestSupport.h"

#include "engine/app/Crc.h"
#include "engine/app/Registration.h"
#include "engine/core/Object.h"
#include "engine/script/vm/ScriptArray.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/scene/Group.h"
#include "game/tools/NodeActions.h"
#include "game/combat/smashing/ObjectThrowerPool.h"
#include "engine/core/Msg.h"
#include "engine/script/actor/Actor.h"

#include <string>

TEST(Registration, EngineAndGamePackagesRegisterOnce)
{
    theStaticPool.clearGadgets();
    unsigned int expected = 0;
    for (const char* n : kEngineClassNames)
        if (const eTypeInfo* t = eTypeInfo::getTypeInfoByName(n))
            expected += t->UID;
    // The classes built so far are in the program and in the sum.
    for (const char* n : {"eNode", "eTriMesh", "eSRPCombineCtrl", "eIKLimbChainProxy", "eGlobalSettings"})
        EXPECT_NE(eTypeInfo::getTypeInfoByName(n), nullptr) << n;

    EXPECT_EQ(engineRegistration(), expected);
    EXPECT_EQ(g_crc.table[1], 0xB71DC104u); // the checksum table is built
    // The engine's own, those the modules above install (the save device
    // is made at start-up, which no test runs here, and takes no slot), then
    // the script package's and the sound package's.
    const char* const order[] = {"theMPGame", "theMeshInstanceMgr", "theGlobalSettings", "theNodeActions",
                                 "theLang",   "theAutosaver",       "theGame",           "math",
                                 "key",       "rnd",                "musicManager"};
    const int n = int(sizeof order / sizeof order[0]);
    ASSERT_EQ(theStaticPool.numGadgets(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(theStaticPool.findGadget(order[i]), i) << order[i];
    EXPECT_EQ(theStaticPool.getGadget(theStaticPool.findGadget("theGame"))->getType()->name, std::string("eLevelList"));

    // A second call registers nothing twice (the pool would stop on it).
    EXPECT_EQ(engineRegistration(), 0u);
    EXPECT_EQ(theStaticPool.numGadgets(), n);
    // The game's own follow.
    gameRegistration();
    EXPECT_EQ(theStaticPool.findGadget("theSlowMotionCtrl"), n);
    EXPECT_EQ(theStaticPool.findGadget("theObjectThrowerPool"), n + 1);
    // The level changer is the AI package's to register.
    EXPECT_EQ(theStaticPool.findGadget("theLevelChanger"), -1);
    EXPECT_EQ(theStaticPool.numGadgets(), n + 2);
    EXPECT_EQ(gameRegistration(), 0u);
    theStaticPool.clearGadgets();
}

TEST(Registration, NodeActionsDetachArraysAndSwitchUpdates)
{
    eRef<eGroup> parent(new eGroup(eString("parent"), nullptr));
    eNode* a = new eNode(eString("a"), parent);
    eNode* b = new eNode(eString("b"), parent);
    eRef<TRefArray> list(new TRefArray(3));
    list->set(0, a);
    list->set(2, b);
    theNodeActions.detach(list);
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_EQ(list->length(), 0);
    // Anything but a reference array is left alone.
    eRef<eNode> c(new eNode(eString("c"), parent));
    theNodeActions.detach(c);
    EXPECT_EQ(parent->numChildren(), 1);

    theNodeActions.setUpdatable(c, true);
    EXPECT_TRUE(c->flags & eNode::UPDATABLE);
    theNodeActions.setUpdatable(c, false);
    EXPECT_FALSE(c->flags & eNode::UPDATABLE);
    theNodeActions.setUpdatable(nullptr, true);
}

TEST(Registration, ThrowerPoolKeepsEachActorOnce)
{
    eRef<Actor> a(new Actor()), b(new Actor()), c(new Actor());
    c->setName("c");
    eObjectThrowerPool& pool = theObjectThrowerPool;
    eRefMsg reg("register", a);
    EXPECT_EQ(pool.vhandler(&reg), 1);
    pool.registerActor(a);
    pool.registerActor(b);
    pool.registerActor(c);
    ASSERT_EQ(pool.objects.length(), 3);
    // The last entry takes the place of a removed one.
    eRefMsg unreg("unregister", a);
    EXPECT_EQ(pool.vhandler(&unreg), 1);
    ASSERT_EQ(pool.objects.length(), 2);
    EXPECT_EQ(pool.objects[0], c.get());
    EXPECT_EQ(pool.objects[1], b.get());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pool.unregisterActor(a);
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("unregister: object '' not found in pool."), std::string::npos) << said;
    pool.restart();
    EXPECT_EQ(pool.objects.length(), 0);
}
