// Actors riding along with other transforms: the eased link-in and link-out
// of eLinkToObject, its rotation rules and inheritance switch, and the world
// placement eCopyXform copies, both run by the application after the scene
// update.
#include "GadgetWorld.h"

#include "engine/core/Msg.h"
#include "game/gadgets/attach/CopyXform.h"
#include "game/gadgets/attach/LinkToObject.h"
#include "engine/scene/Pivot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct LinkWorld : GadgetWorld
{
    eRef<eTransform> perch = new eTransform(eString("perch"), nullptr);
    eLinkToObject* link = nullptr;
    float now = 0.0f;

    explicit LinkWorld(const std::string& props)
        : GadgetWorld("  gadget eLinkToObject follow\n" + props)
    {
        // The application made a scene of its own: this one runs.
        scene->setAsCurrent();
        app->scene = scene.get();
        scene->attachChild(perch.get(), -1);
        perch->localSRP = eSRP(about(ePoint3(0, 0, 1), 90.0f), ePoint3(100.0f, 0.0f, 50.0f), 1.0f);
        actor->localSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, 0.0f, 0.0f), 1.0f);
        link = gadget<eLinkToObject>();
        frames(1); // world placements from the local ones
    }
    // Application sub-steps of one animation frame: the scene update, then
    // the post-update callbacks.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            now += 1.0f / 30.0f;
            app->update(1.0f / 30.0f, now);
        }
    }
    ePoint3 pos() const { return actor->localSRP.position; }
    void linkByMessage(eTransform* t)
    {
        eRefMsg m("linkTo", t);
        EXPECT_EQ(actor->vhandler(&m), 1);
    }
};

void expectAt(const ePoint3& p, const ePoint3& q, const char* what)
{
    EXPECT_NEAR(p.x, q.x, 1e-3f) << what;
    EXPECT_NEAR(p.y, q.y, 1e-3f) << what;
    EXPECT_NEAR(p.z, q.z, 1e-3f) << what;
}

float ease(float k, float T)
{
    const float u = 1.0f - k / T;
    return 1.0f - u * u;
}
} // namespace

// Time 0: the link snaps at the next step, the offset added in world axes;
// the release is at once and leaves the actor where it is.
TEST(LinkToObject, ZeroTimeSnapsAndReleasesAtOnce)
{
    LinkWorld w("  prop follow.posOffset.z = 5.0\n");
    ASSERT_NE(w.link, nullptr);
    w.linkByMessage(w.perch.get());
    EXPECT_EQ(w.link->getTarget(), w.perch.get());
    EXPECT_EQ(w.actor->flags & ePivot::SRP_INHERITANCE, 0u);
    w.frames(1);
    expectAt(w.pos(), ePoint3(100.0f, 0.0f, 55.0f), "snapped");
    EXPECT_LT(degreesBetween(w.actor->localSRP.rotation, w.perch->worldSRP.rotation), 0.1f);
    w.link->interpolateToAndUnlink(ePoint3(0.0f, 0.0f, 0.0f), eQuat::identityQuat);
    EXPECT_EQ(w.link->getTarget(), nullptr);
    EXPECT_NE(w.actor->flags & ePivot::SRP_INHERITANCE, 0u);
    w.frames(2);
    expectAt(w.actor->worldSRP.position, ePoint3(100.0f, 0.0f, 55.0f), "released where it was");
}

// Time 10: the ease-out reaches the target at frame 10. A release asked for
// at frame 4 waits for the link-in and then glides to its placement over 10
// frames before letting go.
TEST(LinkToObject, EasedLinkInThenLinkOut)
{
    LinkWorld w("  prop follow.interpolationTime = 10.0\n");
    const ePoint3 start = w.pos(), goal = w.perch->worldSRP.position, dest(-50.0f, 0.0f, 0.0f);
    w.link->link(w.perch.get());
    for (int k = 1; k <= 10; ++k)
    {
        w.frames(1);
        expectAt(w.pos(), start + (goal - start) * ease(float(k), 10.0f), "link-in");
        if (k == 4)
            w.link->interpolateToAndUnlink(dest, eQuat::identityQuat);
    }
    expectAt(w.pos(), goal, "arrived at frame 10");
    for (int k = 1; k <= 10; ++k)
    {
        w.frames(1);
        expectAt(w.pos(), goal + (dest - goal) * ease(float(k), 10.0f), "link-out");
        EXPECT_EQ(w.link->getTarget(), w.perch.get()) << k;
    }
    w.frames(1); // past the blend: the last placement, then the release
    expectAt(w.pos(), dest, "at the destination");
    EXPECT_EQ(w.link->getTarget(), nullptr);
    w.frames(3);
    expectAt(w.actor->worldSRP.position, dest, "left there");
}

// Linking again blends from where the actor stands now.
TEST(LinkToObject, RelinkRestartsFromTheCurrentPlacement)
{
    LinkWorld w("  prop follow.interpolationTime = 10.0\n");
    w.link->link(w.perch.get());
    w.frames(5);
    const ePoint3 mid = w.pos();
    eRef<eTransform> other = new eTransform(eString("other"), w.scene.get());
    other->localSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, 300.0f, 0.0f), 1.0f);
    w.frames(1);
    w.link->link(other.get());
    const ePoint3 mid2 = w.pos();
    EXPECT_NE(mid2.x, mid.x); // the sixth frame moved it on
    w.frames(1);
    expectAt(w.pos(), mid2 + (other->worldSRP.position - mid2) * ease(1.0f, 10.0f), "from the current placement");
}

// The rotation rules: held at link time, turned with the target, or blended
// from the start over rotationMaxInterpTime.
TEST(LinkToObject, RotationRules)
{
    const eQuat own = about(ePoint3(0, 0, 1), 30.0f);
    struct Case
    {
        const char* props;
        float turn;     // the target's extra turn after linking, about z
        float expected; // the actor's heading then, degrees
    } cases[] = {
        {"  prop follow.ignoreRotation = true\n", 45.0f, 30.0f},
        {"", 45.0f, 135.0f},
        // Relative to the target: its 90 undone, its 45 more followed.
        {"  prop follow.keepStartRotation = true\n", 45.0f, 75.0f},
    };
    for (const Case& c : cases)
    {
        LinkWorld w(c.props);
        w.actor->localSRP.rotation = own;
        w.frames(1);
        w.link->link(w.perch.get());
        w.frames(1);
        w.perch->localSRP.rotation = about(ePoint3(0, 0, 1), 90.0f + c.turn);
        w.frames(2);
        EXPECT_LT(degreesBetween(w.actor->worldSRP.rotation, about(ePoint3(0, 0, 1), c.expected)), 0.1f) << c.props;
        expectAt(w.actor->worldSRP.position, w.perch->worldSRP.position, c.props);
    }
    // Blended: a third of the way at a third of the time.
    LinkWorld w("  prop follow.rotationMaxInterpTime = 9.0\n");
    w.link->link(w.perch.get());
    w.frames(3);
    EXPECT_LT(degreesBetween(w.actor->localSRP.rotation, about(ePoint3(0, 0, 1), 30.0f)), 0.1f);
}

// While linked the parent's transform is not inherited (the local placement
// holds world values); unlinked it is again, unless disableSRPInheritance
// keeps it off for good, from begin on, with the actor left where it stood.
TEST(LinkToObject, ParentTransformWhileLinked)
{
    for (bool disable : {false, true})
    {
        LinkWorld w(disable ? "  prop follow.disableSRPInheritance = true\n" : "");
        const bool inherits = (w.actor->flags & ePivot::SRP_INHERITANCE) != 0;
        EXPECT_EQ(inherits, !disable);
        w.link->link(w.perch.get());
        EXPECT_EQ(w.actor->flags & ePivot::SRP_INHERITANCE, 0u);
        w.frames(1);
        expectAt(w.pos(), w.perch->worldSRP.position, "linked: world values");
        w.link->unlink();
        EXPECT_EQ((w.actor->flags & ePivot::SRP_INHERITANCE) != 0, !disable) << disable;
        w.link->link(w.perch.get());
        w.link->restart();
        EXPECT_EQ(w.link->getTarget(), nullptr);
        EXPECT_EQ((w.actor->flags & ePivot::SRP_INHERITANCE) != 0, !disable) << disable;
    }
}

// The target freed while linked: the link reads as gone and the actor stays.
TEST(LinkToObject, FreedTargetIsLetGo)
{
    LinkWorld w("");
    eTransform* t = new eTransform(eString("doomed"), w.scene.get());
    t->localSRP = eSRP(eQuat::identityQuat, ePoint3(7.0f, 8.0f, 9.0f), 1.0f);
    w.frames(1);
    w.link->link(t);
    w.frames(1);
    w.scene->detachChild(t); // the last reference
    EXPECT_EQ(w.link->getTarget(), nullptr);
    w.frames(2);
    expectAt(w.pos(), ePoint3(7.0f, 8.0f, 9.0f), "stays");
}

// The link is one of the application's post-update callbacks while it runs
// (unless it runs in the gadget's own update).
TEST(LinkToObject, RunsAfterTheSceneUpdate)
{
    for (bool own : {false, true})
    {
        LinkWorld w(own ? "  prop follow.useUpdate = true\n" : "");
        const bool listed = w.app->postUpdateCallbacks.find(static_cast<ePostUpdateCallback*>(w.link)) >= 0;
        EXPECT_EQ(listed, !own);
        w.link->link(w.perch.get());
        w.frames(1);
        expectAt(w.pos(), w.perch->worldSRP.position, own ? "in update" : "after update");
        w.actor->end();
        w.begun = false;
        EXPECT_LT(w.app->postUpdateCallbacks.find(static_cast<ePostUpdateCallback*>(w.link)), 0);
    }
}

namespace
{
struct CopyWorld : GadgetWorld
{
    eRef<eTransform> bird = new eTransform(eString("bird"), nullptr);
    eRef<eTransform> vane = new eTransform(eString("vane"), nullptr);
    eCopyXform* copy = nullptr;
    float now = 0.0f;

    explicit CopyWorld(const std::string& props) : GadgetWorld("  gadget eCopyXform copy\n" + props, false)
    {
        scene->setAsCurrent();
        app->scene = scene.get();
        scene->attachChild(bird.get(), -1);
        scene->attachChild(vane.get(), -1);
        bird->localSRP = eSRP(about(ePoint3(1, 0, 0), 40.0f), ePoint3(1.0f, 2.0f, 3.0f), 2.0f);
        vane->localSRP = eSRP(eQuat::identityQuat, ePoint3(-5.0f, 0.0f, 0.0f), 0.5f);
        begin();
        copy = gadget<eCopyXform>();
    }
    void frame()
    {
        now += 1.0f / 30.0f;
        app->update(1.0f / 30.0f, now);
    }
};
} // namespace

// After each update the target's world placement is the source's, the scale
// apart; its local placement is untouched, so after stop() its own update
// takes it back.
TEST(CopyXform, CopiesWorldPlacementUntilStopped)
{
    CopyWorld w("  prop copy.sourceName = \"/bird\"\n  prop copy.targetName = \"/vane\"\n");
    ASSERT_EQ(w.copy->source.get(), w.bird.get());
    ASSERT_EQ(w.copy->target.get(), w.vane.get());
    w.frame();
    expectAt(w.vane->worldSRP.position, w.bird->worldSRP.position, "vane");
    EXPECT_TRUE(same(w.vane->worldSRP.rotation, w.bird->worldSRP.rotation));
    EXPECT_EQ(w.vane->worldSRP.scale, 0.5f);
    expectAt(w.vane->localSRP.position, ePoint3(-5.0f, 0.0f, 0.0f), "vane");
    w.copy->stop();
    w.frame();
    expectAt(w.vane->worldSRP.position, ePoint3(-5.0f, 0.0f, 0.0f), "vane");
    w.copy->start();
    w.frame();
    expectAt(w.vane->worldSRP.position, w.bird->worldSRP.position, "vane");
}

// Names that are empty or find nothing leave the gadget idle; a source freed
// later is not read.
TEST(CopyXform, UnresolvedOrFreedCopiesNothing)
{
    const char* const cases[] = {
        "",
        "  prop copy.sourceName = \"/bird\"\n",
        "  prop copy.sourceName = \"/bird\"\n  prop copy.targetName = \"silent:nothing\"\n",
        "  prop copy.sourceName = \"silent:/nobody\"\n  prop copy.targetName = \"/vane\"\n",
    };
    for (const char* props : cases)
    {
        CopyWorld w(props);
        w.frame();
        expectAt(w.vane->worldSRP.position, ePoint3(-5.0f, 0.0f, 0.0f), props);
    }
    CopyWorld w("  prop copy.sourceName = \"/bird\"\n  prop copy.targetName = \"/vane\"\n");
    w.scene->detachChild(w.bird.get());
    w.bird = nullptr;
    EXPECT_EQ(w.copy->source.get(), nullptr);
    w.frame();
    expectAt(w.vane->worldSRP.position, ePoint3(-5.0f, 0.0f, 0.0f), "vane");
}
