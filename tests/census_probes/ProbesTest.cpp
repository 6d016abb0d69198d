// The census refuses boundaries installed by static initialisers: each of
// the four probes of Probes.cpp, however it is written, is named as set
// before the start-up root ran.
#include "root/Census.h"
#include "root/Services.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

bool probesLinked();

namespace
{
bool named(const char* slot)
{
    const std::string want = std::string(slot) + " (";
    for (const std::string& p : checkBoundaryCensus())
        if (p.rfind(want, 0) == 0 && p.find("set before registerEngineServices() ran, by a static initialiser") !=
                                         std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(CensusProbes, PointerTypedVariable)
{
    ASSERT_TRUE(probesLinked());
    EXPECT_TRUE(named("Actor::_IsLocalPlayerActor"));
}

TEST(CensusProbes, LongConstant)
{
    EXPECT_TRUE(named("_IsWiiOrSim"));
}

TEST(CensusProbes, BraceInitialisation)
{
    EXPECT_TRUE(named("_ConvertNoMaterialToDiffuseTexture"));
}

TEST(CensusProbes, OneLineStructConstructor)
{
    EXPECT_TRUE(named("eTavikIA::_Hooks.isAttacking"));
}

// Nothing else is named: the record is of these four only.
TEST(CensusProbes, OnlyTheProbesAreNamed)
{
    int count = 0;
    for (const std::string& p : checkBoundaryCensus())
        if (p.find("by a static initialiser") != std::string::npos)
            ++count;
    EXPECT_EQ(count, 4);
}
