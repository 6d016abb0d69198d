// The static pool's registration checks, lookups and the global gadgets'
// session, on pools of the test's own.
#include "engine/core/Gadget.h"
#include "engine/core/Object.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/StaticPool.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_calls;

// A gadget whose class record the test chooses, so that many classes can be
// had; it records its session calls.
class Probe : public Gadget
{
public:
    Probe(const char* n, const eTypeInfo* t) : type(t) { setName(eString(n)); }
    const eTypeInfo* getType() const override { return type; }
    void begin(Actor* a, State* s) override { g_calls.push_back(name.c_str() + std::string(a || s ? ".begin!" : ".begin")); }
    void restart() override { g_calls.push_back(name.c_str() + std::string(".restart")); }
    void end(Actor* a, State* s) override { g_calls.push_back(name.c_str() + std::string(a || s ? ".end!" : ".end")); }
    const eTypeInfo* type;
};

eTypeInfo makeType(const char* name, eTypeInfo* parent = &Gadget::_TypeInfo)
{
    return eTypeInfo(name, 0xFFFFFFFFu, parent, nullptr, nullptr, 0, nullptr, 0);
}
} // namespace

TEST(StaticPool, GadgetRegistrationChecksInOrder)
{
    eTypeInfo a = makeType("eA"), b = makeType("eB");
    Probe first("first", &a), again("first", &b), sameClass("other", &a);
    StaticPool pool;
    pool.registerGadget(&first);
    // The same object reports itself as such even though its name clashes too.
    EXPECT_FATAL(pool.registerGadget(&first),
                 "StaticPool: gadget first [eA] already registered (object duplication).");
    EXPECT_FATAL(pool.registerGadget(&again), "StaticPool: gadget first [eB] already registered (name duplication).");
    EXPECT_FATAL(pool.registerGadget(&sameClass),
                 "StaticPool: gadget other [eA] already registered (type duplication).");
    EXPECT_EQ(pool.numGadgets(), 1);
    // The package form names the gadget.
    Probe unnamed("", &b);
    EXPECT_EQ(pool.registerGadget("second", &unnamed), 1);
    EXPECT_EQ(unnamed.getName(), eString("second"));
}

TEST(StaticPool, CapacitiesAndNodeSlots)
{
    std::vector<std::string> names(33);
    std::vector<eTypeInfo> types;
    types.reserve(33);
    std::vector<Probe> gadgets;
    gadgets.reserve(33);
    for (int i = 0; i < 33; ++i)
    {
        names[size_t(i)] = "g" + std::to_string(i);
        types.push_back(makeType(names[size_t(i)].c_str()));
        gadgets.emplace_back(names[size_t(i)].c_str(), &types.back());
    }
    StaticPool pool;
    for (int i = 0; i < 32; ++i)
        pool.registerGadget(&gadgets[size_t(i)]);
    EXPECT_FATAL(pool.registerGadget(&gadgets[32]),
                 "StaticPool: too many gadgets in pool [increase MAX_GADGETS(32)]; gadget: g32 [g32]");

    eNode* held = nullptr;
    EXPECT_FATAL(pool.registerNode("g5", &Actor::_TypeInfo, "scripts/hero", &held),
                 "StaticPool: node g5 [Actor] already registered (name duplication).");
    // Node names are not compared with each other.
    for (int i = 0; i < 16; ++i)
        pool.registerNode("hero", &Actor::_TypeInfo, "scripts/hero", &held);
    EXPECT_EQ(pool.numNodes(), 16);
    EXPECT_EQ(pool.getNodeSlot(15).resolvedType, nullptr);
    EXPECT_FATAL(pool.registerNode("late", &Actor::_TypeInfo, "scripts/hero", &held),
                 "StaticPool: too many gadgets in pool [increase MAX_NODES(16)]; node: late [Actor]");
    // A slot gives what its place holds now.
    Actor actor;
    EXPECT_EQ(pool.getNode(0), nullptr);
    held = &actor;
    EXPECT_EQ(pool.getNode(pool.findNode("hero")), &actor);
    EXPECT_EQ(pool.getNode(16), nullptr);
}

TEST(StaticPool, LookupsAndTheSession)
{
    eTypeInfo base = makeType("eBase"), derived = makeType("eDerived", &base);
    Probe a("a", &derived), b("b", &base);
    StaticPool pool;
    pool.registerGadget(&a);
    EXPECT_EQ(pool.findGadget(&derived), 0);
    EXPECT_EQ(pool.findGadget(&base), -1); // a derived class does not match
    pool.registerGadget(&b);
    EXPECT_EQ(pool.findGadget(&base), 1);
    EXPECT_EQ(pool.findGadget(&b), 1);
    EXPECT_EQ(pool.findGadget(eString("a")), 0);
    EXPECT_EQ(pool.findGadget(eString("ab")), -1);
    EXPECT_EQ(pool.findGadget(eString("")), -1);

    g_calls.clear();
    pool.begin();
    pool.restart();
    pool.end();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.begin", "b.begin", "a.restart", "b.restart", "a.end", "b.end"}));
}
