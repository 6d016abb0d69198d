// The class records of the pointer, link, copy, sub-actor, wind, notifier
// and ticker gadgets: found by name with their ids and parent, made by their
// factories, and the game package's list now names built classes.
#include "engine/app/Registration.h"
#include "engine/core/Gadget.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PointerClasses, RecordsAndFactories)
{
    struct Row
    {
        const char* name;
        unsigned int id;
    };
    const Row rows[] = {{"eMouseInteraction", 0xbd4266c}, {"eLinkToObject", 0x3ba2cfff}, {"eCopyXform", 0x7cc6f18},
                        {"eSubActor", 0x1234124a},        {"eWindEffect", 0x26c01c4},   {"eAnimNotyfier", 0x3B272876},
                        {"eTicker", 0x7BB3CDE4}};
    for (const Row& r : rows)
    {
        const eTypeInfo* t = eTypeInfo::getTypeInfoByName(r.name);
        ASSERT_TRUE(t) << r.name;
        EXPECT_EQ(t->UID, r.id) << r.name;
        EXPECT_STREQ(t->parent->getName(), "Gadget") << r.name;
        eObject* made = t->factory ? t->factory() : nullptr;
        ASSERT_TRUE(made && made->getType() == t) << r.name;
        eRef<Gadget> keep(static_cast<Gadget*>(made));
    }
    // The four the game package lists are counted in its sum now.
    int found = 0;
    for (const char* n : kGameClassNames)
        for (const char* mine : {"eMouseInteraction", "eCopyXform", "eTicker", "eSubActor"})
            if (std::strcmp(n, mine) == 0 && eTypeInfo::getTypeInfoByName(n))
                ++found;
    EXPECT_EQ(found, 4);
}
