// The constrain controller pins chosen parts of a node's placement to a world
// value through its parent's motion, and attaches once per node.
#include "engine/anim/CombineCtrl.h"
#include "engine/core/MathFuncs.h"
#include "game/camera/ConstrainCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// An inner animation whose value the test sets.
struct SetCtrl : eCtrl<eSRP>
{
    eSRP v{eCtorIDENTITY};
    eSRP getValue(float) override { return v; }
};

struct PinnedNode : ::testing::Test
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    eTransform* parent = nullptr;
    eTransform* node = nullptr;
    eRef<SetCtrl> anim = new SetCtrl();
    float t = 0.0f;

    PinnedNode()
    {
        scene->setAsCurrent();
        parent = new eTransform(eString("parent"), scene.get());
        parent->localSRP = eSRP(buildQuat(0.0f, 0.0f, 1.0f, 1.2f), ePoint3(100.0f, -40.0f, 10.0f), 2.0f);
        node = new eTransform(eString("hand"), parent);
        node->setSRPCtrl(anim.get());
    }
    ~PinnedNode() override { eScene::currentScene = previous; }
    void frame() { scene->update(1.0f, t += 1.0f); }
};

float qdot(const eQuat& a, const eQuat& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

void expectNear(const ePoint3& a, const ePoint3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}
} // namespace

TEST_F(PinnedNode, PositionOnlyHoldsTheWorldPointWhileRotationAnimates)
{
    eConstrainCtrl* c = attachConstrainCtrl(node, false, false, true);
    ASSERT_TRUE(c);
    EXPECT_EQ(node->getSRPCtrl(), c);
    EXPECT_EQ(c->_inner.get(), anim.get());
    EXPECT_EQ(c->_parentTransform, parent);
    c->_worldSRP.position = ePoint3(5.0f, 6.0f, 7.0f);
    for (int i = 0; i < 4; ++i)
    {
        // The parent and the node's own animation both move on.
        parent->localSRP.position.x += 30.0f;
        parent->localSRP.rotation = buildQuat(0.0f, 0.0f, 1.0f, 0.3f * float(i));
        anim->v = eSRP(buildQuat(1.0f, 0.0f, 0.0f, 0.5f * float(i)), ePoint3(1.0f, 2.0f, 3.0f), 1.5f);
        frame();
        expectNear(node->getPos(), ePoint3(5.0f, 6.0f, 7.0f));
        EXPECT_EQ(qdot(node->localSRP.rotation, anim->v.rotation), qdot(anim->v.rotation, anim->v.rotation));
        EXPECT_EQ(node->localSRP.scale, 1.5f);
    }
    // The offset is composed in the node's own frame, after the constraint.
    c->_offsetSRP.position = ePoint3(0.0f, 0.0f, 10.0f);
    frame();
    const ePoint3 up = node->getSRP().rotation * ePoint3(0.0f, 0.0f, 10.0f * node->getScl());
    expectNear(node->getPos(), ePoint3(5.0f, 6.0f, 7.0f) + up);

    // Everything pinned: the world placement is the given one.
    attachConstrainCtrl(node, true, true, true);
    c->_offsetSRP = eSRP(eCtorIDENTITY);
    c->_worldSRP = eSRP(buildQuat(0.0f, 1.0f, 0.0f, 0.7f), ePoint3(-3.0f, 8.0f, 1.0f), 0.5f);
    frame();
    expectNear(node->getPos(), c->_worldSRP.position);
    EXPECT_NEAR(node->getScl(), 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(qdot(node->getRot(), c->_worldSRP.rotation)), 1.0f, 1e-5f);
}

TEST_F(PinnedNode, SwitchesOffGiveTheInnerValueWithoutTheOffset)
{
    eConstrainCtrl* c = attachConstrainCtrl(node, false, false, false);
    c->_offsetSRP.position = ePoint3(50.0f, 0.0f, 0.0f);
    c->_worldSRP.position = ePoint3(9.0f, 9.0f, 9.0f);
    anim->v = eSRP(buildQuat(1.0f, 0.0f, 0.0f, 0.5f), ePoint3(1.0f, 2.0f, 3.0f), 1.5f);
    EXPECT_EQ(c->getValue(&scene->anim), anim->v);
    EXPECT_EQ(c->getValue(4.0f), anim->v);
}

TEST_F(PinnedNode, AttachingTwiceReusesTheControllerAndBareNodesKeepTheirPlacement)
{
    eConstrainCtrl* first = attachConstrainCtrl(node, true, false, false);
    eConstrainCtrl* second = attachConstrainCtrl(node, false, true, false);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(second->_constrainScale);
    EXPECT_TRUE(second->_constrainRotation);
    EXPECT_EQ(second->_inner.get(), anim.get());
    EXPECT_EQ(attachConstrainCtrl(nullptr, true, true, true), nullptr);

    // A node without a controller keeps its placement under the new one.
    eTransform* bare = new eTransform(eString("bare"), parent);
    bare->localSRP = eSRP(buildQuat(0.0f, 0.0f, 1.0f, 0.25f), ePoint3(4.0f, 5.0f, 6.0f), 3.0f);
    const eSRP before = bare->localSRP;
    eConstrainCtrl* c = attachConstrainCtrl(bare, false, false, false);
    ASSERT_TRUE(c && c->_inner);
    EXPECT_TRUE(c->_inner->instanceOf(&eSRPCombineCtrl::_TypeInfo));
    frame();
    expectNear(bare->localSRP.position, before.position);
    EXPECT_EQ(bare->localSRP.scale, 3.0f);
    // Rotation keys keep 16-bit components.
    EXPECT_NEAR(std::fabs(qdot(bare->localSRP.rotation, before.rotation)), 1.0f, 1e-4f);
}

// Made by the factory there is nothing to constrain, and a node with no
// enclosing transform has no frame: neither is a crash.
TEST(ConstrainCtrl, NoInnerControllerOrNoParentFrame)
{
    eRef<eConstrainCtrl> c = static_cast<eConstrainCtrl*>(eConstrainCtrl::newObject());
    ASSERT_TRUE(c->instanceOf(&eConstrainCtrl::_TypeInfo));
    EXPECT_EQ(c->getValue(nullptr), eSRP(eCtorIDENTITY));
    EXPECT_EQ(c->getValue(3.0f), eSRP(eCtorIDENTITY));
    c->_constrainPosition = true;
    c->_worldSRP.position = ePoint3(1.0f, 2.0f, 3.0f);
    c->_offsetSRP.position = ePoint3(0.0f, 0.0f, 7.0f);
    const eSRP v = c->getValue(nullptr);
    expectNear(v.position, ePoint3(0.0f, 0.0f, 7.0f)); // the offset only
    EXPECT_EQ(v.scale, 1.0f);
    EXPECT_TRUE(c->isAnimated());
}
