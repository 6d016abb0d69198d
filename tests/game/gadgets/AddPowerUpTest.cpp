// Power-ups placed on an actor's node: following the node, re-parented
// beside the actor in the node's place, or under the shared scene-root
// group; the messages a script sends them; the errors.
#include "GadgetWorld.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/collision/ALBox.h"
#include "FactoryArchives.h"
#include "engine/core/Msg.h"
#include "game/gadgets/spawn/AddPowerUp.h"
#include "engine/scene/XRef.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string firstLine(const std::string& s)
{
    return s.substr(0, s.find('\n'));
}

// A power-up archive stood in for by the factory's cache, under a name of
// its own (the factory hands out the cached actor itself first).
std::string starArchive(bool withBox = true)
{
    static int n = 0;
    const std::string name = "powerup_star_" + std::to_string(n++);
    Actor* star = new Actor();
    star->setName("star");
    if (withBox)
        new eALBox(star, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    theFactory.addExternal(eString(name.c_str()), star, &loadPowerUpActor);
    return name;
}

std::string powerUp(const std::string& archive, const std::string& more)
{
    return "  gadget eAddPowerUp pu\n  prop pu.powerUpName = \"" + archive + "\"\n" + more;
}

bool near(const ePoint3& a, const ePoint3& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}
} // namespace

// Without a power-up name the gadget says so on one line and places nothing.
TEST(AddPowerUp, EmptyNameAttachesNothing)
{
    ForgetArchives forget("powerup_star_");
    GadgetWorld w("  gadget eAddPowerUp pu\n", false);
    const int before = w.actor->numChildren();
    testing::internal::CaptureStdout();
    w.begin();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "b: nodeName or powerUpName not initialized correctlyActor: tester\n");
    eAddPowerUp* g = w.gadget<eAddPowerUp>();
    EXPECT_EQ(g->getTarget(), nullptr);
    EXPECT_FALSE(g->getStatus(eString("isTargetVisible"), nullptr));
    EXPECT_EQ(w.actor->numChildren(), before);
    EXPECT_EQ(g->sendv(g, "forward"), 0);
}

// By default the power-up sits at the node's origin with world scale 1 and
// follows it; "detach" frees it where it stands, at scale 1.
TEST(AddPowerUp, FollowsTheNodeUntilDetached)
{
    ForgetArchives forget("powerup_star_");
    GadgetWorld w(powerUp(starArchive(), "  prop pu.nodeName = \"neck\"\n"), false);
    w.neck->worldSRP = eSRP(eQuat::identityQuat, ePoint3(5.0f, 0.0f, 10.0f), 4.0f);
    w.begin();
    eAddPowerUp* g = w.gadget<eAddPowerUp>();
    Actor* star = static_cast<Actor*>(g->getTarget());
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getParent(), w.neck);
    EXPECT_EQ(star->name, "targetPowerUp");
    EXPECT_EQ(star->localSRP.scale, 0.25f);
    EXPECT_TRUE(g->getStatus(eString("isTargetVisible"), nullptr));

    star->worldSRP = eSRP(eQuat::identityQuat, ePoint3(1.0f, 2.0f, 3.0f), 0.5f);
    EXPECT_EQ(g->sendv(g, "detach"), 1);
    EXPECT_EQ(star->localSRP, eSRP(eQuat::identityQuat, ePoint3(1.0f, 2.0f, 3.0f), 1.0f));
    EXPECT_EQ(star->flags & 0x1000u, 0u);
    EXPECT_EQ(star->getParent(), w.neck);

    g->end(w.actor, nullptr);
    EXPECT_EQ(g->getTarget(), nullptr);
    EXPECT_EQ(w.neck->numChildren(), 1); // the head only
}

// The shared scene-root group goes just before the sub-scene environment's
// place, or last when it is first or missing.
TEST(AddPowerUp, SceneRootGroupNextToTheEnvironment)
{
    ForgetArchives forget("powerup_star_");
    struct Case
    {
        int envAt; // -1: no environment node
        int groupAt;
    } cases[] = {{-1, -1}, {0, -1}, {3, 2}};
    for (const Case& c : cases)
    {
        GadgetWorld w(powerUp(starArchive(), "  prop pu.attachToSceneRoot = true\n"), false);
        w.scene->setAsCurrent();
        // Four groups first (one of them the environment when asked), then
        // what the scene held.
        eArray<eRef<eNode>> held;
        while (w.scene->numChildren() > 0)
        {
            held.add(eRef<eNode>(w.scene->getIthChild(0)));
            w.scene->detachChild(w.scene->getIthChild(0));
        }
        for (int i = 0; i < 4; ++i)
        {
            const std::string n = i == c.envAt ? eXRefManager::XREF_ENV_NAME : "g" + std::to_string(i);
            w.scene->attachChild(new eGroup(eString(n.c_str()), nullptr), -1);
        }
        for (int i = 0; i < held.length(); ++i)
            w.scene->attachChild(held[i].get(), -1);
        w.begin();
        eAddPowerUp* g = w.gadget<eAddPowerUp>();
        ASSERT_NE(g->_group, nullptr);
        const int at = w.scene->indexOfChild(g->_group);
        EXPECT_EQ(at, c.groupAt < 0 ? w.scene->numChildren() - 1 : c.groupAt) << c.envAt;
        EXPECT_EQ(g->getTarget()->getParent(), g->_group);
        EXPECT_EQ(static_cast<Actor*>(g->getTarget())->localSRP, eSRP(eCtorIDENTITY));
    }
}

// Re-parent mode: the power-up takes the node's place beside the actor at
// its world position, without rotation, at scale 1 (or the node's scale),
// and one broad-phase box then holds the actor and the power-up.
TEST(AddPowerUp, ReparentReplacesTheNode)
{
    ForgetArchives forget("powerup_star_");
    for (bool xformScale : {false, true})
    {
        GadgetWorld w(powerUp(starArchive(), std::string("  prop pu.nodeName = \"neck\"\n"
                                                         "  prop pu.reattachToParentSpace = true\n") +
                                                 (xformScale ? "  prop pu.useXformScale = true\n" : "")),
                      false);
        w.scene->setAsCurrent();
        w.neck->worldSRP = eSRP(about(ePoint3(0.0f, 0.0f, 1.0f), 30.0f), ePoint3(5.0f, 6.0f, 7.0f), 3.0f);
        eRef<eTransform> neck(w.neck);
        w.begin();
        eAddPowerUp* g = w.gadget<eAddPowerUp>();
        Actor* star = static_cast<Actor*>(g->getTarget());
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(neck->getParent(), nullptr) << "the node is gone";
        EXPECT_TRUE(near(star->localSRP.position, ePoint3(5.0f, 6.0f, 7.0f)));
        EXPECT_TRUE(same(star->localSRP.rotation, eQuat::identityQuat));
        EXPECT_EQ(star->localSRP.scale, xformScale ? 3.0f : 1.0f);
        EXPECT_EQ(star->name, "targetPowerUp");
        // The box group, in the actor's place: the power-up first, without
        // a box of its own, then the actor.
        eGroup* box = star->getParent();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->name, "#albox of tester");
        EXPECT_EQ(box->getParent(), w.scene.get());
        ASSERT_EQ(box->numChildren(), 2);
        EXPECT_EQ(box->getIthChild(0), star);
        EXPECT_EQ(box->getIthChild(1), w.actor);
        EXPECT_EQ(star->getALBox(), nullptr);
        ASSERT_NE(box->getALBox(), nullptr);
    }
}

// The node's animation: a combined controller is shared with the power-up,
// which it then moves relative to its placement; others are not taken.
// Billboarding turns the power-up to the camera every frame.
TEST(AddPowerUp, ReparentTakesTheNodesController)
{
    ForgetArchives forget("powerup_star_");
    for (bool combined : {true, false})
    {
        GadgetWorld w(powerUp(starArchive(), "  prop pu.nodeName = \"neck\"\n"
                                             "  prop pu.reattachToParentSpace = true\n"),
                      false);
        w.scene->setAsCurrent();
        eSRPCombineCtrl* c = new eSRPCombineCtrl();
        c->positionCtrl = new eXYZPoint3Ctrl();
        if (combined)
            w.neck->setSRPCtrl(c);
        else
        {
            eRef<eSRPCombineCtrl> drop(c);
            w.neck->setSRPCtrl(new FixedSRP(eSRP(eCtorIDENTITY)));
        }
        testing::internal::CaptureStdout();
        w.begin();
        const std::string out = testing::internal::GetCapturedStdout();
        eAddPowerUp* g = w.gadget<eAddPowerUp>();
        Actor* star = static_cast<Actor*>(g->getTarget());
        ASSERT_NE(star, nullptr);
        if (combined)
        {
            ASSERT_TRUE(star->getSRPCtrl() && star->getSRPCtrl()->instanceOf(&eSRPCombineCtrl::_TypeInfo));
            EXPECT_NE(star->getSRPCtrl(), c);
            EXPECT_EQ(static_cast<eSRPCombineCtrl*>(star->getSRPCtrl())->positionCtrl.get(), c->positionCtrl.get());
            EXPECT_NE(star->flags & 0x20000u, 0u);
            EXPECT_EQ(g->_positionCtrl.get(), c);
        }
        else
        {
            EXPECT_EQ(g->_positionCtrl.get(), nullptr);
            EXPECT_NE(out.find("reattachToParentSpace : unsupported controler : '"), std::string::npos) << out;
        }
        w.camera->worldSRP = eSRP(about(ePoint3(0.0f, 0.0f, 1.0f), 75.0f), ePoint3(0.0f, -500.0f, 100.0f), 1.0f);
        g->sendv(g, "enableBillboarding");
        g->update(nullptr);
        EXPECT_TRUE(same(star->worldSRP.rotation, w.camera->getZBindBillboardRot()));
    }
}

// Messages passed on to the power-up; starting it at a transform.
TEST(AddPowerUp, ForwardAndEnableAtXform)
{
    ForgetArchives forget("powerup_star_");
    GadgetWorld w(powerUp(starArchive(), ""));
    eAddPowerUp* g = w.gadget<eAddPowerUp>();
    Actor* star = static_cast<Actor*>(g->getTarget());
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getParent(), w.actor);
    w.neck->worldSRP = eSRP(about(ePoint3(1.0f, 0.0f, 0.0f), 40.0f), ePoint3(1.0f, 2.0f, 3.0f), 2.0f);
    EXPECT_EQ(g->sendr(g, "enableAtXform", w.neck), 1);
    EXPECT_EQ(star->localSRP, eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(1.0f, 2.0f, 3.0f), 1.0f));
    EXPECT_EQ(star->worldSRP, star->localSRP);
    EXPECT_EQ(g->sendv(g, "enableBillboarding"), 1);
    EXPECT_TRUE(g->_billboarding);
    g->restart();
    EXPECT_FALSE(g->_billboarding);
}

// The errors, with nothing placed.
TEST(AddPowerUp, Errors)
{
    ForgetArchives forget("powerup_star_");
    struct Case
    {
        std::string props;
        const char* text;
    } cases[] = {
        {powerUp(starArchive(), "  prop pu.nodeName = \"x\"\n"), "Not such node 'x'"},
        {powerUp(starArchive(), "  prop pu.nodeName = \"plain\"\n  prop pu.reattachToParentSpace = true\n"),
         "node : 'plain' is not transform."},
        {powerUp(starArchive(false), "  prop pu.nodeName = \"neck\"\n  prop pu.reattachToParentSpace = true\n"),
         "target[]\"$/targetPowerUp\" has no ALBox."},
    };
    for (const Case& c : cases)
    {
        GadgetWorld w(c.props, false);
        w.scene->setAsCurrent();
        new eGroup(eString("plain"), w.actor);
        testing::internal::CaptureStdout();
        const std::string text = FATAL_TEXT(w.begin());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(firstLine(text), c.text) << c.props;
    }
}
