// The autonomous agents over the walkable ground the AI module installs: a
// target off the ground is refused with its distances, a locked or unknown
// kind gives no walk, an unreachable place gives none either, the arrival
// is told once, the choice follows the seed, and a target dropped by the
// manager is let go by the agent.
#include "engine/script/support/CompileSupport.h"

#include "game/ai/navi/NaviWorld.h"
#include "game/ai/Services.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/riding/AutonomusAgent.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> theAgentMessages;

int logAgentMessage(eObject*, eMsg* msg)
{
    std::string s = msg->name.c_str();
    if (msg->instanceOf(&eRefMsg::_TypeInfo))
        if (eRefCounter* r = static_cast<eRefMsg*>(msg)->getParam(); r && r->instanceOf(&eNode::_TypeInfo))
            s += " " + std::string(static_cast<eNode*>(r)->getName().c_str());
    if (msg->sender && msg->sender->instanceOf(&Gadget::_TypeInfo))
        theAgentMessages.push_back(s);
    return -1;
}

std::string messages()
{
    std::string s;
    for (const std::string& m : theAgentMessages)
        s += (s.empty() ? "" : "; ") + m;
    theAgentMessages.clear();
    return s;
}

// Two walkable squares in the scene's navigation source, each two
// triangles: the field from (-1060, -1060) to (1060, 1060) at height 0 and
// an island from (2940, -60) to (4060, 1060) at height 100, with no way
// between them. Generation shrinks them by 60: the walkable field ends at
// 1000, the island spans (3000, 0) to (4000, 1000).
void addGround(eScene* scene)
{
    std::vector<ePoint3> corners;
    auto square = [&](float x0, float y0, float x1, float y1, float z) {
        for (const ePoint3& p : {ePoint3(x0, y0, z), ePoint3(x1, y0, z), ePoint3(x1, y1, z), ePoint3(x0, y0, z),
                                 ePoint3(x1, y1, z), ePoint3(x0, y1, z)})
            corners.push_back(p);
    };
    square(-1060.0f, -1060.0f, 1060.0f, 1060.0f, 0.0f);
    square(2940.0f, -60.0f, 4060.0f, 1060.0f, 100.0f);
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(int(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i)
        g->pointArray->items[i] = corners[i];
    eTriMesh* m = new eTriMesh(eString("naviMeshMeadow"), scene, nullptr, eBox3(ePoint3(-1000.0f), ePoint3(4000.0f)));
    m->setGeoSet(g);
}

struct Yard : ScriptActorWorld
{
    eAutonomusAgentManager::Hooks saved = eAutonomusAgentManager::_Hooks;

    Yard()
    {
        registerAiServices();
        theAAManager.empty();
        theAgentMessages.clear();
        addGround(scene.get());
        testing::internal::CaptureStdout();
        theNaviWorld.genData(false, false, eString("levels\\yard"));
        testing::internal::GetCapturedStdout();
        if (!compileActor("actor Groom {\n  gadget eAutonomusAgent agent\n}\n"))
            return;
        actor->setInitialPos(ePoint3(0.0f, 0.0f, 0.0f));
        actor->worldSRP.position = ePoint3(0.0f);
        actor->addListener(nullptr, logAgentMessage, nullptr, nullptr);
        begin();
    }
    ~Yard()
    {
        theAAManager.empty();
        theNaviWorld.clearData();
        eAutonomusAgentManager::_Hooks = saved;
    }
    eAutonomusAgent* agent() const { return gadget<eAutonomusAgent>(); }
    eTransform* place(const char* name, const ePoint3& at)
    {
        eTransform* t = new eTransform();
        t->setName(eString(name));
        t->worldSRP.position = at;
        scene->attachChild(t, -1);
        return t;
    }
    // Registers a place; the report lines it gave.
    std::string add(const char* kind, const char* name, const ePoint3& at)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        theAAManager.addTarget(eString(kind), place(name, at));
        std::string out = testing::internal::GetCapturedStdout();
        return out + testing::internal::GetCapturedStderr();
    }
};
} // namespace

TEST(Agents, TargetsOffTheGroundAreRefusedWithTheirDistances)
{
    Yard y;
    struct Case
    {
        const char* name;
        ePoint3 at;
        const char* report; // empty: accepted
    };
    const Case cases[] = {
        {"stall", ePoint3(500.0f, 500.0f, 30.0f), ""},
        {"trough", ePoint3(3500.0f, 500.0f, 600.0f), ""},         // 436 above the island's lifted point
        // The clamp keeps a point just inside the shrunk edge at x = 1000.
        {"ditch", ePoint3(1500.0f, 0.0f, 0.0f), " Navi point ditch is out of boundaty ! R = 500.4, H = 64.0"},
        {"cellar", ePoint3(0.0f, 0.0f, -448.0f), " Navi point cellar is out of boundaty ! R = 0.0, H = 512.0"},
        {"loft", ePoint3(0.0f, 0.0f, 576.0f), " Navi point loft is out of boundaty ! R = 0.0, H = 512.0"},
    };
    for (const Case& c : cases)
    {
        const std::string out = y.add("stall", c.name, c.at);
        if (*c.report)
            EXPECT_NE(out.find(c.report), std::string::npos) << c.name << ": " << out;
        else
            EXPECT_EQ(out.find("out of boundaty"), std::string::npos) << c.name << ": " << out;
    }
    ASSERT_EQ(theAAManager.targets.length(), 2);
    EXPECT_EQ(theAAManager.targets[0]->node->getName(), eString("stall"));
    EXPECT_EQ(theAAManager.targets[1]->node->getName(), eString("trough"));
}

TEST(Agents, WalkOnlyToAFreeReachablePlaceAndReportTheArrivalOnce)
{
    Yard y;
    y.add("stall", "stall1", ePoint3(500.0f, 500.0f, 0.0f));
    y.add("island", "rock", ePoint3(3500.0f, 500.0f, 100.0f));
    eAutonomusAgent* a = y.agent();
    ASSERT_NE(a, nullptr);

    EXPECT_FALSE(a->goToTarget(eString("barn")));  // no such kind
    EXPECT_FALSE(a->goToTarget(eString("Stall"))); // names compare exactly
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a->goToTarget(eString("island"))); // no way there
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE((out + testing::internal::GetCapturedStderr()).find(" Cant reach target rock"), std::string::npos);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(a->target.get(), nullptr);

    ASSERT_TRUE(a->goToTarget(eString("stall")));
    EXPECT_EQ(messages(), "trackerGoto stall1");
    EXPECT_TRUE(a->moving);
    a->lockTarget();
    EXPECT_TRUE(theAAManager.targets[0]->locked);
    // The only stall is taken: a second walk there is refused, silently.
    EXPECT_FALSE(a->goToTarget(eString("stall")));
    EXPECT_EQ(messages(), "");

    a->destinationReached();
    a->destinationReached();
    EXPECT_EQ(messages(), "targetReached");
    a->unlockTarget();
    EXPECT_FALSE(theAAManager.targets[0]->locked);
    EXPECT_EQ(a->target.get(), nullptr);
}

TEST(Agents, TheChoiceFollowsTheSeed)
{
    Yard y;
    const char* names[] = {"p0", "p1", "p2", "p3", "p4"};
    for (int i = 0; i < 5; ++i)
        y.add("post", names[i], ePoint3(100.0f * float(i), 0.0f, 0.0f));
    theAAManager.lockTarget(theAAManager.targets[1].get());
    auto picks = [] {
        std::string s;
        for (int i = 0; i < 12; ++i)
            s += theAAManager.getFreeTarget(eString("post"))->node->getName().c_str() + std::string(" ");
        return s;
    };
    eRnd::randomSeed = 4711;
    const std::string first = picks();
    eRnd::randomSeed = 4711;
    EXPECT_EQ(picks(), first);
    EXPECT_EQ(first.find("p1"), std::string::npos); // the locked one never
    // The first pick: the integer part of 99999 r, modulo the four free ones.
    eRnd::randomSeed = 4711;
    const float r = eRnd::ranf();
    const char* free[] = {"p0", "p2", "p3", "p4"};
    EXPECT_EQ(first.substr(0, 2), free[int(99999.0f * r) % 4]);
}

TEST(Agents, AgentLetsGoOfATargetTheManagerDropped)
{
    Yard y;
    y.add("stall", "stall1", ePoint3(500.0f, 500.0f, 0.0f));
    eAutonomusAgent* a = y.agent();
    ASSERT_TRUE(a->goToTarget(eString("stall")));
    eRef<eAATarget> held = a->target;
    theAAManager.restart();
    EXPECT_EQ(theAAManager.targets.length(), 0);
    a->lockTarget();
    EXPECT_FALSE(held->locked);
    messages();
    a->destinationReached();
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(a->target.get(), nullptr);
}
