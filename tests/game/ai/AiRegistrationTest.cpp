// The AI package's registration at start-up: the sum of the class ids of the
// package's 46 classes, every one of them in the program, once; its two
// global gadgets in the static pool in order, reachable by name from a
// compiled script.
#include "game/ai/AiPackage.h"
#include "game/ai/groups/GroupManager.h"
#include "engine/app/Registration.h"
#include "engine/core/Object.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/script/support/CompileSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(AiRegistration, SumsOnceAndRegistersTheGroupManagerThenTheLevelChanger)
{
    ASSERT_NE(thePackageHooks.levelChanger, nullptr);
    theStaticPool.clearGadgets();
    // Every class of the package is in the program, each named once: a
    // class dropped from the build, or a name misspelt, fails here.
    uint32_t expected = 0;
    std::set<std::string> names;
    for (const char* n : kAiClassNames)
    {
        ASSERT_NE(n, nullptr) << "a name left out of the list";
        EXPECT_TRUE(names.insert(n).second) << n << " is named twice";
        const eTypeInfo* t = eTypeInfo::getTypeInfoByName(n);
        EXPECT_NE(t, nullptr) << n << " is not in the program";
        if (t)
            expected += t->UID;
    }
    EXPECT_EQ(names.size(), 46u);
    EXPECT_EQ(aiRegistration(), expected);
    ASSERT_EQ(theStaticPool.numGadgets(), 2);
    EXPECT_EQ(theStaticPool.findGadget("theGroupManager"), 0);
    EXPECT_EQ(theStaticPool.findGadget("theLevelChanger"), 1);
    EXPECT_EQ(theStaticPool.getGadget(0), &theGroupManager);
    EXPECT_EQ(theStaticPool.getGadget(1), thePackageHooks.levelChanger);

    // A second call adds nothing (the pool would stop on a name twice).
    EXPECT_EQ(aiRegistration(), 0u);
    EXPECT_EQ(aiPackageRegistration(), 0u);
    EXPECT_EQ(theStaticPool.numGadgets(), 2);

    // Scripts reach both by name.
    ScriptActorWorld world;
    ASSERT_TRUE(world.compileActor("actor Gate {\n  int _attacking\n  int _level\n"
                                   "  default state S {\n    enter {\n"
                                   "      _attacking = theGroupManager.getNowAttackingNum() + 7\n"
                                   "      _level = theLevelChanger.getCurrentLevel() + 100\n"
                                   "    }\n  }\n}\n"));
    world.begin();
    EXPECT_EQ(world.actor->fields[world.compiled->field("_attacking")].i, theGroupManager.getNowAttackingNum() + 7);
    EXPECT_GE(world.actor->fields[world.compiled->field("_level")].i, 99);
    theStaticPool.clearGadgets();
}
