// The census refuses boundaries installed before the start-up root ran:
// each of the four probes of Probes.cpp that a static initialiser sets,
// however it is written, and the two set before every initialiser (by a
// pre-initialiser and an ifunc resolver).
#include "root/Census.h"
#include "root/Services.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

bool probesLinked();

namespace
{
const char kByStaticInitialiser[] = "set before registerEngineServices() ran, by a static initialiser";
const char kBeforeInitialisers[] = "set before the program's initialisers ran";

bool named(const char* slot, const char* how = kByStaticInitialiser)
{
    const std::string want = std::string(slot) + " (";
    for (const std::string& p : checkBoundaryCensus())
        if (p.rfind(want, 0) == 0 && p.find(how) != std::string::npos)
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

TEST(CensusProbes, PreInitialiserEntry)
{
    EXPECT_TRUE(named("eSimpleRotationCtrl::_IsAnimLowQuality", kBeforeInitialisers));
}

TEST(CensusProbes, IfuncResolver)
{
    EXPECT_TRUE(named("_IsPS2OrSim", kBeforeInitialisers));
}

// Nothing else is named: the record is of these six only.
TEST(CensusProbes, OnlyTheProbesAreNamed)
{
    int byInitialiser = 0, before = 0;
    for (const std::string& p : checkBoundaryCensus())
    {
        byInitialiser += p.find(kByStaticInitialiser) != std::string::npos;
        before += p.find(kBeforeInitialisers) != std::string::npos;
    }
    EXPECT_EQ(byInitialiser, 4);
    EXPECT_EQ(before, 2);
}
