#include "support/TestSupport.h"

#include "app/Crc.h"
#include "app/Registration.h"
#include "core/Object.h"
#include "script/runtime/StaticPool.h"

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
    EXPECT_EQ(crctab[1], 0xB71DC104u); // the checksum table is built
    // The engine's own, then the script package's global gadgets.
    const char* const order[] = {"theMPGame", "theGlobalSettings", "theLang", "math", "key", "rnd"};
    ASSERT_EQ(theStaticPool.numGadgets(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(theStaticPool.findGadget(order[i]), i) << order[i];

    // A second call registers nothing twice (the pool would stop on it).
    EXPECT_EQ(engineRegistration(), 0u);
    EXPECT_EQ(theStaticPool.numGadgets(), 6);
    gameRegistration();
    EXPECT_EQ(gameRegistration(), 0u);
    theStaticPool.clearGadgets();
}
