// Scripts reach theNaviWorld by name: passages and the bits of clamping and
// waypoint queries are set from a compiled script, and the start-up option
// "-n2c" is taken by the world's class.
#include "game/ai/NaviFixtures.h"

#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/script/support/CompileSupport.h"

// Compiles an actor whose enter block calls theNaviWorld, then checks both the printed lines and
// the fields those calls leave behind; the second test hands option strings straight to the
// class's message handler. Both write to state that outlives their locals: theNaviWorld and a
// static flag.
TEST_F(NaviWorldTest, ScriptsSetPassagesAndBits)
{
    // An earlier registration in the same process may still stand, so register only when the
    // lookup gives a negative index.
    if (theStaticPool.findGadget(&theNaviWorld) < 0)
        navimeshRegistration();
    ASSERT_GE(theStaticPool.findGadget(&theNaviWorld), 0);
    EXPECT_EQ(navimeshRegistration(), 0u);
    theNaviWorld._numNaviTables = 4;
    ScriptActorWorld world;
    ASSERT_TRUE(world.compileActor("actor Lever {\n  default state S {\n    enter {\n"
                                   "      theNaviWorld.setPassage(1, true)\n"
                                   "      theNaviWorld.setMoveToBoundaryBitsBC(2)\n"
                                   "      theNaviWorld.setGenWaypointBitsBC(4)\n"
                                   "    }\n  }\n}\n"));
    // Capture must start before begin(), which runs the enter block and so prints the lines.
    testing::internal::CaptureStdout();
    world.begin();
    const std::string out = testing::internal::GetCapturedStdout();
    // One joined string, so the three lines must be adjacent and in call order; the script's true
    // prints as 1.
    EXPECT_NE(out.find("theNaviWorld.setPassage(1, 1), _currentNaviTable=2\n"
                       "setMoveToBoundaryBitsBC( 2 )\n"
                       "setGenWaypointBitsBC( 4 )\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(theNaviWorld._currentNaviTable, 2);
    EXPECT_EQ(theNaviWorld._moveToBoundaryBits, 2);
    EXPECT_EQ(theNaviWorld._genWaypointBits, 4);
}

TEST(NaviWorld, TakesTheDistanceCheckOption)
{
    auto offer = [](const char* option) {
        eRef<eString2> value = new eString2(eString(option));
        eRefMsg msg(eString("parseOption"), value.get());
        // The null object shows that the option needs no instance.
        return eNaviWorld::_TypeInfo.handler(nullptr, &msg);
    };
    eNaviWorld::_CheckDistToCollision = false;
    // Shares the whole prefix "-n2c", so a mere prefix match would fail here.
    EXPECT_NE(offer("-n2cx"), 1);
    EXPECT_FALSE(eNaviWorld::_CheckDistToCollision);
    EXPECT_EQ(offer("-n2c"), 1);
    EXPECT_TRUE(eNaviWorld::_CheckDistToCollision);
    eNaviWorld::_CheckDistToCollision = false;
}
