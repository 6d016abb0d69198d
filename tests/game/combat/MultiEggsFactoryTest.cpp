// The factory of factories: the selection by index (restart selects the
// first member, indices outside the members change nothing, a fraction is
// cut), the forwarding of the next egg, the free slot and the freeing, the
// union of the members' boxes, and its own empty pool.
#include "game/gadgets/GadgetWorld.h"
#include "support/TestSupport.h"

#include "engine/core/Box.h"
#include "engine/core/Msg.h"
#include "game/combat/projectiles/MultiEggsFactory.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// An actor with a multi-factory over the pools given: "member i eggs box"
// lines, each pool of eggs with a box of half size box.
std::string cannon(const std::vector<std::pair<int, int>>& members, int eggs = 2)
{
    std::string s;
    for (size_t i = 0; i < members.size(); ++i)
    {
        const std::string n = "pool" + std::to_string(i);
        const int box = members[i].second;
        s += "  gadget eEggsFactory " + n + "\n  prop " + n + ".maxEggs = " + std::to_string(eggs) + "\n  prop " + n +
             ".meshName = \"?actor egg" + std::to_string(i) + " { prop misc.box.x = " + std::to_string(box) +
             " prop misc.box.y = " + std::to_string(box) + " prop misc.box.z = " + std::to_string(box) + " }\"\n";
    }
    s += "  gadget eMultiEggsFactory multi\n";
    for (size_t i = 0; i < members.size(); ++i)
    {
        char slot[32];
        std::snprintf(slot, sizeof slot, "factory%02d", members[i].first);
        s += std::string("  prop multi.") + slot + " = pool" + std::to_string(i) + "\n";
    }
    return s;
}

void expectNearBox(const eBox3& a, const eBox3& b)
{
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(a.min[k], b.min[k]);
        EXPECT_FLOAT_EQ(a.max[k], b.max[k]);
    }
}

struct CannonWorld : GadgetWorld
{
    explicit CannonWorld(const std::string& lines) : GadgetWorld(lines, false) {}
    eMultiEggsFactory* multi() const { return gadget<eMultiEggsFactory>(); }
    eEggsFactory* pool(const char* name) const { return named<eEggsFactory>(name); }
    int status(const char* name, float n = 0.0f)
    {
        eRef<eFloat> arg = new eFloat(n);
        return multi()->getStatus(eString(name), arg.get());
    }
    void setIndex(float v)
    {
        eRefMsg m(eString("setIndex"), new eFloat(v));
        multi()->vhandler(&m);
    }
};
} // namespace

// Before any index nothing is selected; restart selects the first member;
// "setIndex" cuts 2.9 to 2 and ignores -1, 11 and NaN; the next egg and the
// free slot are the selected member's, freeing asks every member.
TEST(MultiEggsFactory, SelectsByIndex)
{
    CannonWorld w(cannon({{1, 10}, {3, 20}}));
    eMultiEggsFactory* m = w.multi();
    ASSERT_NE(m, nullptr);
    m->begin(w.actor, nullptr);
    EXPECT_EQ(m->getNextEgg(), nullptr);
    EXPECT_EQ(w.status("isFreeEgg"), 0);

    w.begin();
    eEggsFactory* first = w.pool("pool0");
    eEggsFactory* third = w.pool("pool1");
    ASSERT_TRUE(first && third);
    EXPECT_EQ(m->_factories[0], first);
    EXPECT_EQ(m->_factories[2], third);
    EXPECT_EQ(m->getCurrent(), first) << "restart selects factory01";
    EXPECT_EQ(w.status("isFreeEgg"), 1);
    Actor* egg = m->getNextEgg();
    EXPECT_EQ(egg, first->getIthEgg(0));

    w.setIndex(2.9f);
    EXPECT_EQ(m->_index, 2);
    EXPECT_EQ(m->getCurrent(), third);
    for (float bad : {-1.0f, 11.0f, 1.0e10f, std::nanf("")})
    {
        w.setIndex(bad);
        EXPECT_EQ(m->_index, 2) << bad;
        EXPECT_EQ(m->getCurrent(), third) << bad;
    }
    EXPECT_EQ(m->getNextEgg(), third->getIthEgg(0));
    EXPECT_EQ(m->getNextEgg(), third->getIthEgg(1));
    EXPECT_FALSE(m->hasFreeSlot());
    EXPECT_EQ(w.status("isFreeEgg"), 0);

    // Freeing finds the member that knows the egg; an unknown egg is nobody's.
    EXPECT_TRUE(m->markEggAsFree(egg, true));
    EXPECT_TRUE(first->hasFreeSlot() && first->getFreeSlot() == 0);
    eRef<Actor> stranger = new Actor();
    EXPECT_FALSE(m->markEggAsFree(stranger.get(), true));

    // An empty member selected: nothing to give.
    w.setIndex(1.0f);
    EXPECT_EQ(m->getCurrent(), nullptr);
    EXPECT_EQ(m->getNextEgg(), nullptr);
    EXPECT_EQ(w.status("isFreeEgg"), 0);

    // Its own pool is empty: only "none or fewer" are free.
    EXPECT_EQ(m->maxEggs, 0);
    EXPECT_EQ(w.status("isNumEggsFree", 0.0f), 1);
    EXPECT_EQ(w.status("isNumEggsFree", -1.0f), 1);
    EXPECT_EQ(w.status("isNumEggsFree", 1.0f), 0);
}

// The box is the union of the members' boxes; with none, false.
TEST(MultiEggsFactory, BoxOfTheMembers)
{
    {
        CannonWorld w(cannon({{3, 20}}));
        w.begin();
        eBox3 own, box;
        ASSERT_TRUE(w.pool("pool0")->getEggALBoxBoxTo(own));
        ASSERT_TRUE(w.multi()->getEggALBoxBoxTo(box));
        expectNearBox(box, own);
    }
    {
        CannonWorld w(cannon({{1, 10}, {11, 30}}));
        w.begin();
        eBox3 a, b, box;
        ASSERT_TRUE(w.pool("pool0")->getEggALBoxBoxTo(a));
        ASSERT_TRUE(w.pool("pool1")->getEggALBoxBoxTo(b));
        ASSERT_TRUE(w.multi()->getEggALBoxBoxTo(box));
        a.extendBy(b);
        expectNearBox(box, a);
    }
    CannonWorld w("  gadget eMultiEggsFactory multi\n");
    w.begin();
    eBox3 box;
    EXPECT_FALSE(w.multi()->getEggALBoxBoxTo(box));
}
