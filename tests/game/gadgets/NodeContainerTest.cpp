// Scene nodes collected by prefix and kind, and the messages sent to them;
// copies of an actor's child actors.
#include "GadgetWorld.h"

#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/gadgets/spawn/CloneChild.h"
#include "game/gadgets/spawn/NodeContainer.h"
#include "engine/scene/TriMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A transform that remembers the messages it is sent.
struct Listener : eTransform
{
    Listener(const char* n, eGroup* parent, std::vector<std::string>* log) : eTransform(eString(n), parent), log(log) {}
    int vhandler(eMsg* m) override
    {
        if (log)
            log->push_back(std::string(name.c_str()) + ":" + m->name.c_str());
        return eTransform::vhandler(m);
    }
    std::vector<std::string>* log;
};

std::vector<std::string> names(eNodeContainer* g)
{
    std::vector<std::string> out;
    for (int i = 0; i < g->length(); ++i)
        out.push_back(g->at(i) ? g->at(i)->name.c_str() : "<null>");
    return out;
}

std::string firstLine(const std::string& s)
{
    return s.substr(0, s.find('\n'));
}

const char* const kLamps = "  gadget eNodeContainer lamps\n"
                           "  prop lamps.prefix = \"Lamp\"\n";
} // namespace

// The script's properties reach the gadget; the prefix matches in any case,
// and the names sort byte-wise (capitals first). A node of no kind bit is
// left out unless the kinds are 0, which also takes the root.
TEST(NodeContainer, CollectsByPrefixAndKindSorted)
{
    GadgetWorld w(kLamps, false);
    std::vector<std::string> log;
    new Listener("lamp_02", w.actor, &log);
    new Listener("LAMP_01", w.actor, &log);
    new Listener("post", w.actor, &log);
    new eNode(eString("lampshade"), w.actor); // a plain node: no kind bit
    w.makeHero(ePoint3(0.0f)); // an actor elsewhere in the scene
    w.begin();
    w.scene->setAsCurrent(); // the application made a scene of its own
    eNodeContainer* g = w.gadget<eNodeContainer>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(names(g), (std::vector<std::string>{"LAMP_01", "lamp_02"}));

    struct Case
    {
        int flags;
        const char* prefix;
        bool local;
        std::vector<std::string> expected;
    } cases[] = {
        // Kind 0 takes every node, the root itself when its name matches.
        {0, "", true, {"LAMP_01", "lamp_02", "lampshade", "neck", "post", "tester"}},
        {0, "TES", true, {"tester"}},
        {eNodeContainer::FLAG_ACTOR, "", true, {"tester"}},
        {eNodeContainer::FLAG_ACTOR, "", false, {"hero", "tester"}},
        {eNodeContainer::FLAG_TRANSFORM | eNodeContainer::FLAG_TRIMESH, "", true,
         {"LAMP_01", "lamp_02", "neck", "post", "tester"}},
    };
    for (const Case& c : cases)
    {
        eNodeContainer probe;
        probe.flags = c.flags;
        probe.prefix = c.prefix;
        probe.localSearch = c.local;
        probe.allowEmpty = true;
        probe.begin(w.actor, nullptr);
        std::vector<std::string> got = names(&probe);
        // The world's head bone (under the neck) is of no interest here.
        std::erase(got, std::string("head"));
        EXPECT_EQ(got, c.expected) << c.flags << " '" << c.prefix << "'";
    }

    // Messages: to all in list order; to one chosen; to named ones.
    g->forwardMsgToAll(eString("on"));
    EXPECT_EQ(log, (std::vector<std::string>{"LAMP_01:on", "lamp_02:on"}));
    log.clear();
    g->setObjectIndex(1);
    g->forwardMsg(eString("off"));
    g->forwardMsgToActor(eString("blink"), eString("LAMP_01"));
    g->forwardMsgToActor(eString("blink"), eString("lamp_0"));
    EXPECT_EQ(log, (std::vector<std::string>{"lamp_02:off", "LAMP_01:blink"}));
}

// The index rules: one choice serves one message; indexes out of range.
TEST(NodeContainer, IndexErrors)
{
    GadgetWorld w(kLamps, false);
    new Listener("lamp_a", w.actor, nullptr);
    new Listener("lamp_b", w.actor, nullptr);
    w.begin();
    eNodeContainer* g = w.gadget<eNodeContainer>();
    ASSERT_EQ(g->length(), 2);
    EXPECT_EQ(g->at(-1), nullptr);
    EXPECT_EQ(g->at(g->length()), nullptr);
    EXPECT_NE(g->at(1), nullptr);
    const std::string forgot = "Invalid child index (did you forget to call setChildIndex()...?)";
    g->setObjectIndex(0);
    g->forwardMsg(eString("on"));
    EXPECT_EQ(firstLine(FATAL_TEXT(g->forwardMsg(eString("on")))), forgot);
    EXPECT_EQ(firstLine(FATAL_TEXT(g->setObjectIndex(2))), "Invalid child index specified");
    EXPECT_EQ(firstLine(FATAL_TEXT(g->setObjectIndex(-1))), "Invalid child index specified");
    // restart clears the choice.
    g->setObjectIndex(1);
    g->restart();
    EXPECT_EQ(firstLine(FATAL_TEXT(g->forwardMsg(eString("on")))), forgot);
}

// The dump prints the flags as an unsigned 32-bit value in 16 digits; an
// empty result warns unless it is expected.
TEST(NodeContainer, DumpAndEmptyWarning)
{
    GadgetWorld w(kLamps, false);
    new Listener("lamp_a", w.actor, nullptr);
    w.begin();
    struct Case
    {
        int flags;
        const char* prefix;
        bool dump, allowEmpty;
        std::string expected;
    } cases[] = {
        {-1, "Lamp", true, false,
         "DUMP RESULTS (flags=0x00000000ffffffff, prefix=\"lamp\")\n0. lamp_a\teTransform\n"},
        {31, "zz", false, false, "WARNING: no nodes found (prefix='zz', name=probe, script=Looker )\n"},
        {31, "zz", false, true, ""},
    };
    for (const Case& c : cases)
    {
        eNodeContainer probe;
        probe.setName(eString("probe"));
        probe.flags = c.flags;
        probe.prefix = c.prefix;
        probe.dumpEnabled = c.dump;
        probe.allowEmpty = c.allowEmpty;
        // The dump goes to the debug console, the warning to the log.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        probe.begin(w.actor, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err + testing::internal::GetCapturedStdout(), c.expected);
    }
}

// The random half: one draw of the shared generator per node, the node
// taken when the new seed is below 2^31; the same seed, the same subset.
TEST(NodeContainer, RandomSubsetRepeatsWithTheSeed)
{
    GadgetWorld w(kLamps, false);
    std::vector<std::string> log;
    for (int i = 0; i < 10; ++i)
        new Listener(("lamp_" + std::to_string(i)).c_str(), w.actor, &log);
    w.begin();
    eNodeContainer* g = w.gadget<eNodeContainer>();
    ASSERT_EQ(g->length(), 10);
    const uint32_t saved = eRnd::randomSeed;
    eRnd::randomSeed = 12345;
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i)
        if (eRnd::next() < 0x80000000u)
            expected.push_back("lamp_" + std::to_string(i) + ":pick");
    const uint32_t after = eRnd::randomSeed;
    for (int run = 0; run < 2; ++run)
    {
        eRnd::randomSeed = 12345;
        log.clear();
        g->forwardMsgToRnd(eString("pick"));
        EXPECT_EQ(log, expected) << run;
        EXPECT_EQ(eRnd::randomSeed, after);
    }
    EXPECT_GT(expected.size(), 0u);
    EXPECT_LT(expected.size(), 10u);
    eRnd::randomSeed = saved;
}

// A node freed after begin keeps its place in the list but reads as null and
// is skipped by every send.
TEST(NodeContainer, FreedNodeIsSkipped)
{
    GadgetWorld w(kLamps, false);
    std::vector<std::string> log;
    new Listener("lamp_a", w.actor, &log);
    eNode* gone = new Listener("lamp_b", w.actor, &log);
    new Listener("lamp_c", w.actor, &log);
    w.begin();
    eNodeContainer* g = w.gadget<eNodeContainer>();
    ASSERT_EQ(g->length(), 3);
    w.actor->detachChild(gone); // the last reference: the node is freed
    EXPECT_EQ(g->length(), 3);
    EXPECT_EQ(g->at(1), nullptr);
    g->forwardMsgToAll(eString("on"));
    g->setObjectIndex(1);
    g->forwardMsg(eString("on"));
    g->forwardMsgToActor(eString("on"), eString("lamp_b"));
    g->forwardMsgToRnd(eString("on"));
    for (const std::string& s : log)
        EXPECT_NE(s.substr(0, 6), "lamp_b") << s;
    EXPECT_GE(log.size(), 2u);
}

// Actor children A and B copied twice each, after the existing children;
// meshes stay alone; a second begin adds nothing; 0 or less makes none.
TEST(CloneChild, CopiesActorChildrenOnce)
{
    struct Case
    {
        const char* count;
        std::vector<std::string> expected;
    } cases[] = {
        {"2", {"neck", "A", "mesh", "B", "A_clone_0", "A_clone_1", "B_clone_0", "B_clone_1"}},
        {"0", {"neck", "A", "mesh", "B"}},
        {"-3", {"neck", "A", "mesh", "B"}},
    };
    for (const Case& c : cases)
    {
        GadgetWorld w(std::string("  gadget eCloneChild chicks\n  prop chicks.numClones = ") + c.count + "\n", false);
        eRef<Actor> a = new Actor();
        a->setName("A");
        w.actor->attachChild(a.get(), -1);
        eTriMesh* mesh = new eTriMesh();
        mesh->setName("mesh");
        w.actor->attachChild(mesh, -1);
        eRef<Actor> b = new Actor();
        b->setName("B");
        w.actor->attachChild(b.get(), -1);
        w.begin();
        eCloneChild* g = w.gadget<eCloneChild>();
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->done);
        g->begin(w.actor, nullptr);
        std::vector<std::string> got;
        for (int i = 0; i < w.actor->numChildren(); ++i)
            got.push_back(w.actor->getIthChild(i)->name.c_str());
        EXPECT_EQ(got, c.expected) << c.count;
        for (int i = 4; i < w.actor->numChildren(); ++i)
            EXPECT_TRUE(w.actor->getIthChild(i)->instanceOf(&Actor::_TypeInfo));
    }
}

// A script drives the container through its declared interface.
TEST(NodeContainer, DrivenByAScript)
{
    GadgetWorld w(std::string(kLamps) + "  int _n\n  int _none\n"
                                        "  void go() {\n"
                                        "    lamps.forwardMsgToAll(\"on\")\n"
                                        "    _n = lamps.length()\n"
                                        "    lamps.setObjectIndex(1)\n"
                                        "    lamps.forwardMsg(\"off\")\n"
                                        "    lamps.forwardMsgToActor(\"blink\", \"LAMP_01\")\n"
                                        "    if (lamps.at(5) == null) { _none = 1 }\n"
                                        "  }\n",
                  false);
    std::vector<std::string> log;
    new Listener("lamp_02", w.actor, &log);
    new Listener("LAMP_01", w.actor, &log);
    w.begin();
    ASSERT_TRUE(w.compiled->ok()) << w.compiled->fatal;
    EXPECT_EQ(w.compiled->run("go"), EXEC_DONE);
    EXPECT_EQ(w.compiled->intField("_n"), 2);
    EXPECT_EQ(w.compiled->intField("_none"), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"LAMP_01:on", "lamp_02:on", "lamp_02:off", "LAMP_01:blink"}));
}
