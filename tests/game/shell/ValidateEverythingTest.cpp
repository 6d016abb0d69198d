// The post-load walk on a scene written by the project's archive writer and
// read back: which nodes stay updatable, controllers baked or kept, zone
// camera commands turned toward the observer, boxes placed, and the reports
// for unknown classes and inverted box bounds.
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/SimpleCtrl.h"
#include "engine/collision/ALBox.h"
#include "engine/core/EventSys.h"
#include "game/camera/Camera.h"
#include "game/shell/ValidateEverything.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/Light.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Zone.h"
#include "support/ArchiveSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
eSRPCombineCtrl* positionCtrl(const ePoint3& a, const ePoint3& b)
{
    // Two samples 10 apart cover the range 0 to 10: a at its start, b at its end. Equal points
    // make a controller that never moves anything.
    eSimplePoint3Ctrl* p = new eSimplePoint3Ctrl();
    p->range = eInterval(0.0f, 10.0f);
    p->step = 10;
    p->samples.add(a);
    p->samples.add(b);
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    // Only the position part is set; the test scenes animate neither rotation nor scale.
    c->positionCtrl = p;
    return c;
}

void mesh(const char* name, eGroup* parent)
{
    // The pointer is not kept, because the constructor attaches the mesh to its parent, which
    // holds it from then on.
    new eTriMesh(name, parent, nullptr, eBox3(ePoint3(0, 0, 0), ePoint3(1, 1, 1)));
}

bool updatable(eNode* n)
{
    return (n->flags & eNode::UPDATABLE) != 0;
}

eNode* find(eScene* s, const char* name)
{
    // Asking for the base type eNode finds a node of any class by its name alone.
    eNode* n = findNodeByNameAndType(s, name, &eNode::_TypeInfo);
    // A miss is recorded as a failure but null is still returned, so a caller that goes on has to
    // allow for it.
    EXPECT_NE(n, nullptr) << name;
    return n;
}

// The fixture scene, written and read back.
eRef<eScene> fixture()
{
    // The scene returned at the end is a second one, built by the loader. The pointers used here
    // do not lead into it, so the tests look its nodes up by name.
    eRef<eScene> scene(new eScene());
    // Neither transform in this branch has a controller, so the whole branch should come out
    // static, the nested one included.
    eTransform* still = new eTransform("still", scene.get());
    mesh("still_geo", still);
    eTransform* inner = new eTransform("still_inner", still);
    mesh("inner_geo", inner);

    eTransform* baked = new eTransform("baked", scene.get());
    // Both samples are (1, 2, 3), so the controller can be replaced by that fixed position.
    baked->setSRPCtrl(positionCtrl(ePoint3(1, 2, 3), ePoint3(1, 2, 3)));
    mesh("baked_geo", baked);

    eTransform* moving = new eTransform("moving", scene.get());
    // The stored position, x = 10, differs on purpose from the controller's path of 0 to 5, so a
    // test can tell which of the two the walk used.
    moving->setPos(ePoint3(10, 0, 0));
    moving->setSRPCtrl(positionCtrl(ePoint3(0, 0, 0), ePoint3(5, 0, 0)));
    eTransform* below = new eTransform("below", moving);
    mesh("below_geo", below);

    ePivot* pivot = new ePivot();
    pivot->setName("pivot");
    pivot->attachTo(scene.get(), -1);

    eCamera* cam = new eCamera();
    cam->setName("cam");
    cam->attachTo(scene.get(), -1);
    // Without the zone action that names it below, this empty transform would be as static as
    // "still".
    eTransform* plain = new eTransform("plain_target", scene.get());

    eBoxZone* zone = new eBoxZone();
    zone->setName("zone");
    // Centred on the zone's own origin; below "moving" at x = 10 it has to reach from 9 to 11 in
    // world space.
    zone->box = eBox3(ePoint3(-1, -1, -1), ePoint3(1, 1, 1));
    zone->attachTo(moving, -1);
    // The four actions cover the choices: a camera command to a camera, the same command to a node
    // that is no camera, another message to a camera, and a camera command among the leave
    // actions.
    zone->addEnterAction(cam, "cut_to_camera");
    zone->addEnterAction(plain, "cut_to_camera");
    zone->addEnterAction(cam, "open_door");
    zone->addLeaveAction(cam, "look_at");

    eBezierSplineNode* spline = new eBezierSplineNode();
    spline->setName("spline");
    spline->attachTo(scene.get(), -1);
    // A bare eNode is of no class the walk knows. It should be reported and left updatable.
    eNode* odd = new eNode("odd", scene.get());
    (void)odd;
    new eOmniLight("lamp", scene.get());
    return loadRootAs<eScene>(saveRoot(scene.get(), eScene::AR_VERSION_CURRENT), eScene::AR_VERSION_MINIMAL,
                              eScene::AR_VERSION_CURRENT);
}
} // namespace

TEST(ValidateEverything, StaticSubtreesStopUpdatingAndLiveOnesKeepIt)
{
    eRef<eScene> scene = fixture();
    ASSERT_TRUE(scene);
    testing::internal::CaptureStdout();
    // Run under the capture because its reports go to stdout, where the check for "odd" reads
    // them.
    validateEverything(scene.get());
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(updatable(scene.get()));
    struct Case
    {
        const char* name;
        // Whether the node must still carry UPDATABLE after the walk.
        bool live;
    };
    const Case cases[] = {
        {"still", false},      {"still_geo", false},   {"still_inner", false}, {"inner_geo", false},
        {"baked", false},      {"baked_geo", false},   {"moving", true},       {"below", true},
        {"below_geo", true},   {"zone", true},         {"pivot", true},        {"cam", true},
        {"spline", false},     {"odd", true},          {"lamp", false},
        // below_geo: a mesh with its collision box below a moving transform.
        // plain_target: named by a zone's action, an extra reference.
        {"plain_target", true},
    };
    for (const Case& c : cases)
    {
        // find has already reported a missing node, so the loop just passes over it and goes on to
        // the other names.
        if (eNode* n = find(scene.get(), c.name))
        {
            EXPECT_EQ(updatable(n), c.live) << c.name;
        }
    }
    // The static meshes have collision boxes too.
    EXPECT_NE(find(scene.get(), "still_geo")->getALBox(), nullptr);
    EXPECT_NE(out.find("unrecognized node[eNode]: odd\n"), std::string::npos) << out;
}

TEST(ValidateEverything, StillControllerIsBakedAndAnimatedOneKept)
{
    eRef<eScene> scene = fixture();
    ASSERT_TRUE(scene);
    testing::internal::CaptureStdout();
    validateEverything(scene.get());
    // The text is not needed, but the capture has to be ended: GoogleTest allows one stdout
    // capture at a time.
    testing::internal::GetCapturedStdout();
    eTransform* baked = static_cast<eTransform*>(find(scene.get(), "baked"));
    // Baking removes the controller and leaves its constant value in the local transform, from
    // which the world transform is then made.
    EXPECT_EQ(baked->getSRPCtrl(), nullptr);
    EXPECT_EQ(baked->localSRP.position.x, 1.0f);
    EXPECT_EQ(baked->localSRP.position.z, 3.0f);
    EXPECT_EQ(baked->worldSRP.position.y, 2.0f);
    eTransform* moving = static_cast<eTransform*>(find(scene.get(), "moving"));
    EXPECT_NE(moving->getSRPCtrl(), nullptr);
    // World transforms composed from the local ones.
    eTransform* below = static_cast<eTransform*>(find(scene.get(), "below"));
    // "below" has no offset of its own, so its 10 is the stored position of "moving". A sampled
    // controller would have given 0 to 5.
    EXPECT_EQ(below->worldSRP.position.x, 10.0f);
    // The previous world transform is set along with the current one, so the difference between
    // them starts at zero.
    EXPECT_EQ(below->prevWorldSRP.position.x, 10.0f);
}

TEST(ValidateEverything, ZoneCameraCommandsGoToTheObserverAndTheSensorIsPlaced)
{
    eRef<eScene> scene = fixture();
    ASSERT_TRUE(scene);
    testing::internal::CaptureStdout();
    validateEverything(scene.get());
    testing::internal::GetCapturedStdout();
    eBoxZone* zone = static_cast<eBoxZone*>(find(scene.get(), "zone"));
    eNode* cam = find(scene.get(), "cam");
    eNode* plain = find(scene.get(), "plain_target");
    // An ASSERT, since the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(zone->enterActions.actions.count, 3);
    const eAction& toCamera = zone->enterActions.actions[0];
    // The command now goes to the observer by name, with no direct target, and the camera moves
    // into the argument, so that the observer learns which camera is meant.
    EXPECT_EQ(toCamera.targetName, "$observer");
    EXPECT_EQ(toCamera.target.get(), nullptr);
    EXPECT_EQ(toCamera.argument.get(), cam);
    const eAction& toPlain = zone->enterActions.actions[1];
    // The target's class decides, not the message alone: a plain transform keeps its command and
    // gets no target name.
    EXPECT_EQ(toPlain.target.get(), plain);
    EXPECT_TRUE(toPlain.targetName.isEmpty());
    // Another message to the camera stays as it is.
    EXPECT_EQ(zone->enterActions.actions[2].target.get(), cam);
    ASSERT_EQ(zone->leaveActions.actions.count, 1);
    EXPECT_EQ(zone->leaveActions.actions[0].targetName, "$observer");

    // The zone's box in world space: under "moving" at x = 10.
    ASSERT_NE(zone->getSensor(), nullptr);
    // Comparing floats exactly is fine here: 10 - 1 and 10 + 1 have no rounding.
    const eBox3 b = zone->getSensor()->getBox();
    EXPECT_EQ(b.min.x, 9.0f);
    EXPECT_EQ(b.max.x, 11.0f);
}

TEST(ValidateEverything, BoxedGeometryIsPlacedAndAnInvertedBoundIsReported)
{
    // This scene is not written and read back, so the pointers made here stay good after the walk.
    eRef<eScene> scene(new eScene());
    eTransform* t = new eTransform("t", scene.get());
    t->setPos(ePoint3(0, 5, 0));
    eGeometry* good = new eGeometry("good", t, nullptr);
    // Marks the bound as fixed, so that the box set next is kept and not recomputed as it is for
    // "bad".
    good->setBoxBoundStatic(true);
    good->setBoxBound(eBox3(ePoint3(0, 0, 0), ePoint3(1, 1, 1)));
    // Starts with no extent at the origin, so the 5 to 6 checked below can come only from the
    // walk.
    eRef<eALBox> goodBox(new eALBox(good, eBox3(ePoint3(0, 0, 0), ePoint3(0, 0, 0))));
    // A plain geometry's bound recomputes empty: min x above max x.
    eGeometry* bad = new eGeometry("bad", t, nullptr);
    eRef<eALBox> badBox(new eALBox(bad, eBox3(ePoint3(7, 7, 7), ePoint3(8, 8, 8))));
    // Makes the walk recompute the bound, which comes out empty for a geometry with no mesh.
    bad->dirtyBoxBound();

    testing::internal::CaptureStdout();
    validateEverything(scene.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: invalid box bound for [eGeometry]: bad\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("good"), std::string::npos) << out;
    // The bound's 0 to 1 in y, moved up by the parent's 5.
    EXPECT_EQ(goodBox->getBox().min.y, 5.0f);
    EXPECT_EQ(goodBox->getBox().max.y, 6.0f);
    // The inverted one keeps its extent.
    EXPECT_EQ(badBox->getBox().min.x, 7.0f);
    // A boxed geometry below static transforms stays static.
    EXPECT_FALSE(updatable(good));
}

TEST(ValidateEverything, TooDeepANestingIsReportedNotFollowed)
{
    eRef<eScene> scene(new eScene());
    eGroup* g = scene.get();
    // Each transform becomes the parent of the next, giving a single chain 50 levels past the
    // limit. All share one name, so the expected warning does not depend on the level at which the
    // walk stops.
    for (int i = 0; i < eValidateEverything::MAX_DEPTH + 50; ++i)
        g = new eTransform("deep", g);
    testing::internal::CaptureStdout();
    validateEverything(scene.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: scene nested too deep at [eTransform]: deep"), std::string::npos);
}
