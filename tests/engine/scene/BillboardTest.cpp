// Billboards turning towards the camera, and the animated billboards'
// proxies, targets and manager.
#include "engine/core/Cloner.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Observer.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>

namespace
{
// Lies outside the fixture because the lambda handed to _GetObserver captures nothing and so
// cannot reach a member. It does not own the camera; the fixture's eRef does.
eObserver* g_camera = nullptr;

// Gives each test a camera at the origin through the global observer hook. The hook and the
// billboard manager outlive a test, so both are reset afterwards; targets left in the manager
// would upset the exact list counts expected below.
struct BillboardFixture : ::testing::Test
{
    eRef<eObserver> camera = new eObserver(eString("cam"), ePoint3(0, 0, 0), 0.0f, 40.0f);
    void SetUp() override
    {
        g_camera = camera;
        eBillboard::_GetObserver = []() { return g_camera; };
    }
    void TearDown() override
    {
        eBillboard::_GetObserver = nullptr;
        theAnimBillboardMgr.purge();
    }
};

// Compares unit quaternions by their dot product. The absolute value is needed because q and -q
// are the same rotation.
bool sameRot(const eQuat& a, const eQuat& b)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return std::fabs(std::fabs(d) - 1.0f) < 1e-5f;
}
} // namespace

TEST_F(BillboardFixture, TurnsAboutZOnlyUnderARotatedParentAndChildrenFollow)
{
    eRef<eTransform> parent = new eTransform(eString("parent"), nullptr);
    parent->localSRP = eSRP(eQuat(0.38268343f, 0, 0, 0.92387953f), ePoint3(5, 0, 0), 1.0f); // 45 degrees about x
    auto* bb = new eBillboard(eString("bb"), parent);
    // A quarter turn about y that the update has to overwrite; if it stayed, the comparisons below
    // would fail.
    bb->localSRP.rotation = eQuat(0, 0.70710678f, 0, 0.70710678f);
    auto* child = new eTransform(eString("child"), bb);
    child->localSRP.position = ePoint3(1, 0, 0);
    parent->update(nullptr, 0, 0, nullptr, false);

    const eQuat& z = camera->getZBindBillboardRot();
    EXPECT_NEAR(z.x, 0.0f, 1e-6f);
    EXPECT_NEAR(z.y, 0.0f, 1e-6f);
    // The parent's 45 degrees must not show in the result, so the update has to work the inverse
    // of the parent's rotation into the billboard's local one. The child has no rotation of its
    // own and ends up with the same.
    EXPECT_TRUE(sameRot(bb->getRot(), z));
    EXPECT_TRUE(sameRot(child->getRot(), z));
    // Parent and local together give the billboard rotation.
    EXPECT_TRUE(sameRot(parent->getRot() * bb->localSRP.rotation, z));

    // Fully facing turns with the camera's pitch as well.
    bb->fullFacing = 1;
    // The new facing mode takes effect only when the tree is updated again.
    parent->update(nullptr, 0, 0, nullptr, false);
    EXPECT_TRUE(sameRot(bb->getRot(), camera->getFullBillboard()));

    // Without a camera (the debug toggle) the archived rotation stays.
    eBillboard::_GetObserver = nullptr;
    // A new billboard is needed here, as the updates above have already replaced the local
    // rotation of bb.
    auto* frozen = new eBillboard(eString("frozen"), nullptr);
    frozen->localSRP.rotation = eQuat(0, 0.70710678f, 0, 0.70710678f);
    frozen->update(nullptr, 0, 0, nullptr, false);
    EXPECT_TRUE(sameRot(frozen->getRot(), eQuat(0, 0.70710678f, 0, 0.70710678f)));
    // No parent holds this billboard, so the reference taken here is what frees it.
    eRef<eNode> keep = frozen;
}

TEST_F(BillboardFixture, FullFacingModelviewMapsTheAxesToTheEye)
{
    eMatrixStack stack;
    stack.loadIdentity();
    stack.rotate(eQuat(0.38268343f, 0, 0, 0.92387953f));
    stack.scale(2.0f);
    eRef<eBillboard> bb = new eBillboard();
    bb->fullFacing = 1;
    bb->localSRP = eSRP(eQuat(0, 0, 0, 1), ePoint3(0, 0, 1), 1.5f);
    // A copy that gets the translation alone, as the reference for the exact comparison at the
    // end. It must be taken before the call below changes the stack.
    eMatrixStack before = stack;
    before.translate(bb->localSRP.position);
    bb->applyTransformToModelviewStack(stack);
    const eMatrix4& m = stack.getTop();
    // 2 from the stack times 1.5 from the billboard gives 3. The stack's rotation is dropped: the
    // local y axis runs along the eye's -z and the local z axis along its +y.
    EXPECT_NEAR(m.m[0], 3.0f, 1e-5f);
    EXPECT_NEAR(m.m[6], -3.0f, 1e-5f);
    EXPECT_NEAR(m.m[9], 3.0f, 1e-5f);
    EXPECT_EQ(m.m[15], 0.9999f);
    // The translation keeps the rotation above: (0, 0, 1) turned a quarter about x, times 2.
    EXPECT_NEAR(std::fabs(m.m[13]), 2.0f * 0.70710678f, 1e-5f);
    // The check above ignores the sign; this one settles it, exactly, because both stacks made the
    // same translation.
    EXPECT_EQ(m.m[13], before.getTop().m[13]);
    EXPECT_EQ(m.m[14], before.getTop().m[14]);
}

TEST_F(BillboardFixture, ProxiesTargetsAndTheManager)
{
    eRef<eAnimBillboardTarget> opaque = new eAnimBillboardTarget(), blended = new eAnimBillboardTarget();
    opaque->transparency = 0;
    blended->width = 3;
    blended->height = 4;
    blended->offset = ePoint3(0, 0, 2);

    eRef<eAnimBillboardProxy> a = new eAnimBillboardProxy();
    EXPECT_TRUE(a->flags & eNode::D1);
    a->recomputeSphBound();
    EXPECT_LT(a->getSphBound().radius, 0.0f); // no target, no bound
    a->target = blended;
    a->recomputeSphBound();
    // The radius is the diagonal of width and height, the root of 3 x 3 + 4 x 4, around the
    // target's offset.
    EXPECT_EQ(a->getSphBound().radius, 5.0f);
    EXPECT_EQ(a->getSphBound().centre.z, 2.0f);

    a->begin();
    a->begin(); // once only
    eCloner cloner;
    // Cloned after a has registered, on purpose: if the copy took over the registered flag, its
    // own begin would do nothing and the target would count one proxy too few.
    eRef<eAnimBillboardProxy> b = static_cast<eAnimBillboardProxy*>(cloner.cloneObject(a));
    EXPECT_FALSE(b->flags & eAnimBillboardProxy::PROXY_REGISTERED);
    b->begin();
    EXPECT_EQ(blended->registeredCount, 2);
    eRef<eAnimBillboardProxy> c = new eAnimBillboardProxy();
    c->target = opaque;
    c->begin();
    // List 0 takes targets with transparency 0, list 1 the blended ones. Proxies a and b share a
    // target, which is listed once however many proxies register.
    ASSERT_EQ(theAnimBillboardMgr.lists[0].count, 1);
    ASSERT_EQ(theAnimBillboardMgr.lists[1].count, 1);
    EXPECT_EQ(theAnimBillboardMgr.lists[1][0].get(), blended.get());

    // Records of eye-space positions; a third draw before the reset finds
    // no record and writes nothing.
    eDrawContext dc;
    dc.modelview.loadIdentity();
    dc.modelview.translate(ePoint3(1, 0, 0));
    // Comes after the begin calls and before the first innerDraw, since the room for records
    // follows the number of registered proxies, two for the blended target.
    theAnimBillboardMgr.compile();
    a->innerDraw(&dc);
    b->innerDraw(&dc);
    a->innerDraw(&dc);
    EXPECT_EQ(blended->drawnCount, 2);
    // The modelview's step of 1 in x and the target's offset of 2 in z add up to the recorded
    // position.
    EXPECT_EQ(blended->instances[1].x, 1.0f);
    EXPECT_EQ(blended->instances[1].z, 2.0f);
    EXPECT_EQ(blended->instances[1].scale, 1.0f);
    c->innerDraw(&dc);
    eRef<eAnimBillboardProxy> orphan = new eAnimBillboardProxy();
    orphan->innerDraw(&dc); // no target: nothing

    // The transparent pass draws and resets list 1 only; the opaque target keeps its one record.
    dc.passMask = DC_PASS_TRANSPARENT;
    theAnimBillboardMgr.draw(&dc);
    EXPECT_EQ(blended->drawnCount, 0);
    EXPECT_EQ(opaque->drawnCount, 1);
}

TEST(BillboardArchive, FieldsRoundTrip)
{
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    auto* bb = new eBillboard(eString("bb"), root);
    bb->fullFacing = 1;
    eRef<eAnimBillboardTarget> t = new eAnimBillboardTarget();
    t->name = "fx/smoke.ifl";
    t->width = 2;
    t->offset = ePoint3(1, 2, 3);
    // Differs from the default, which counts as blended, so a field lost in the archive would
    // show.
    t->transparency = 0;
    auto* p = new eAnimBillboardProxy();
    p->target = t;
    p->attachTo(root, -1);
    eRef<eGroup> back = loadRootAs<eGroup>(saveRoot(root, 177), 0, 177);
    ASSERT_TRUE(back);
    auto* bb2 = static_cast<eBillboard*>(back->getChild(eString("bb")));
    // Stops the test before fullFacing is read from a node of another type, which the static_cast
    // would not notice.
    ASSERT_EQ(bb2->getType(), &eBillboard::_TypeInfo);
    EXPECT_EQ(bb2->fullFacing, 1);
    // The proxy was given no name, so it is fetched by position: it was attached after the
    // billboard.
    auto* p2 = static_cast<eAnimBillboardProxy*>(back->getIthChild(1));
    ASSERT_TRUE(p2->target);
    EXPECT_EQ(p2->target->name, eString("fx/smoke.ifl"));
    EXPECT_EQ(p2->target->offset.y, 2.0f);
    EXPECT_EQ(p2->target->transparency, 0);
    EXPECT_EQ(p2->target->width, 2.0f);
}
