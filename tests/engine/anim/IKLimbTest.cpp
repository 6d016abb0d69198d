// Two-bone limb IK: the law-of-cosines solve, the limb's controllers with
// their flags, twist and pole, the archive record and the tree ordering.
#include "engine/anim/IKLimb.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>

namespace
{
const float kPi = 3.14159265f;

bool same(const eQuat& a, const eQuat& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// A limb of bones 1 and 1 under root, its target and optional pole beside it.
struct Limb
{
    eRef<eGroup> root;
    eTransform *upper, *lower, *end, *target, *pole;
    eRef<eIKLimbChainProxy> chain;
    eIKLimbSlaveCtrl* slave[3];

    explicit Limb(bool withPole = false)
    {
        root = new eGroup(eString("root"), nullptr);
        target = new eTransform(eString("target"), root);
        upper = new eTransform(eString("upper"), root);
        lower = new eTransform(eString("lower"), upper);
        end = new eTransform(eString("end"), lower);
        pole = withPole ? new eTransform(eString("pole"), root) : nullptr;
        chain = new eIKLimbChainProxy();
        chain->solver.upperLength = 1.0f;
        chain->solver.lowerLength = 1.0f;
        chain->twistCtrl = constant(0.0f);
        eTransform* nodes[3] = {upper, lower, end};
        for (int i = 0; i < 3; ++i)
        {
            slave[i] = new eIKLimbSlaveCtrl();
            slave[i]->chain = chain;
            slave[i]->slaveIndex = i;
            slave[i]->targetNode = target;
            slave[i]->poleNode = pole;
            slave[i]->rootNode = upper;
            nodes[i]->setSRPCtrl(slave[i]);
        }
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                slave[i]->slaves[k] = slave[k];
    }

    void setTarget(const ePoint3& p) { target->worldSRP.position = p; }

    // Where the end of the limb lands, the upper joint at the origin.
    ePoint3 endPoint()
    {
        const eSRP u = slave[0]->getValue(0.0f);
        const eSRP l = slave[1]->getValue(0.0f);
        const eSRP e = slave[2]->getValue(0.0f);
        return u * (l * e.position);
    }
};
} // namespace

TEST(IKLimb, LawOfCosines)
{
    const float r2 = std::sqrt(2.0f);
    const struct
    {
        float l1, l2, d;
        float root, joint;
    } cases[] = {
        {1.0f, 1.0f, 2.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 5.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 0.0f, 0.0f, kPi},
        {1.0f, 1.0f, r2, kPi / 4.0f, kPi / 2.0f},
        // A lower bone longer than the upper one cannot come closer than
        // their difference: folded, not an angle of no number.
        {1.0f, 2.0f, 0.5f, 0.0f, kPi},
        {0.0f, 1.0f, 0.5f, 0.0f, kPi},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.l1 << " " << k.l2 << " " << k.d);
        eIKLimbSolver s{};
        s.upperLength = k.l1;
        s.lowerLength = k.l2;
        s.axisX = ePoint3(1.0f, 0.0f, 0.0f);
        s.axisY = ePoint3(0.0f, 1.0f, 0.0f);
        s.axisZ = ePoint3(0.0f, 0.0f, 1.0f);
        s.target = ePoint3(k.d, 0.0f, 0.0f);
        s.solve(1.0f, 1.0f);
        EXPECT_NEAR(s.rootAngle, k.root, 1e-5f);
        EXPECT_NEAR(s.jointAngle, k.joint, 1e-5f);
        EXPECT_EQ(s.yaw, 0.0f);
        EXPECT_EQ(s.pitch, 0.0f);
    }
    // The straight flag keeps the limb straight at any distance; pitch and
    // yaw still aim at the target.
    eIKLimbSolver s{};
    s.upperLength = s.lowerLength = 1.0f;
    s.axisX = ePoint3(1.0f, 0.0f, 0.0f);
    s.axisY = ePoint3(0.0f, 1.0f, 0.0f);
    s.axisZ = ePoint3(0.0f, 0.0f, 1.0f);
    s.flags = eIKLimbSolver::STRAIGHT_TWO_NODES;
    s.target = ePoint3(0.0f, 0.5f, 0.5f);
    s.solve(1.0f, 1.0f);
    EXPECT_EQ(s.jointAngle, 0.0f);
    EXPECT_NEAR(s.yaw, kPi / 2.0f, 1e-6f);
    EXPECT_NEAR(s.pitch, kPi / 4.0f, 1e-6f);
}

TEST(IKLimb, TheEndReachesTheTarget)
{
    Limb limb;
    for (const ePoint3& t : {ePoint3(std::sqrt(2.0f), 0.0f, 0.0f), ePoint3(1.0f, 1.0f, 0.0f), ePoint3(0.3f, -0.8f, 0.9f)})
    {
        limb.setTarget(t);
        const ePoint3 e = limb.endPoint();
        EXPECT_NEAR(e.x, t.x, 1e-4f) << t;
        EXPECT_NEAR(e.y, t.y, 1e-4f) << t;
        EXPECT_NEAR(e.z, t.z, 1e-4f) << t;
    }
    // The stored frame is put back after every solve.
    EXPECT_EQ(limb.chain->solver.axisX.x, 1.0f);
    EXPECT_EQ(limb.chain->solver.frame.w, 1.0f);
}

TEST(IKLimb, SlavesTwistPoleAndStraightChains)
{
    Limb limb;
    limb.setTarget(ePoint3(std::sqrt(2.0f), 0.0f, 0.0f));
    const eSRP master = limb.slave[0]->getValue(0.0f);
    // The lower bone returns exactly what the master wrote this frame.
    const eSRP lower = limb.slave[1]->getValue(123.0f);
    EXPECT_EQ(lower.position.x, 1.0f);
    EXPECT_NEAR(lower.rotation.z, std::sin(kPi / 4.0f), 1e-6f);
    // Evaluated before the master it keeps last frame's value.
    limb.setTarget(ePoint3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(limb.slave[1]->getValue(0.0f), lower);
    limb.slave[0]->getValue(0.0f);
    EXPECT_NEAR(limb.slave[1]->getValue(0.0f).rotation.z, 0.0f, 1e-6f);

    // A twist rolls the bend plane; with a pole the twist is ignored.
    limb.setTarget(ePoint3(std::sqrt(2.0f), 0.0f, 0.0f));
    limb.chain->twistCtrl = constant(0.7f);
    EXPECT_FALSE(same(limb.slave[0]->getValue(0.0f).rotation, master.rotation));

    Limb poled(true);
    poled.setTarget(ePoint3(std::sqrt(2.0f), 0.0f, 0.0f));
    poled.pole->worldSRP.position = ePoint3(0.0f, 1.0f, 0.0f);
    const eQuat plain = poled.slave[0]->getValue(0.0f).rotation;
    poled.chain->twistCtrl = constant(0.7f);
    EXPECT_TRUE(same(poled.slave[0]->getValue(0.0f).rotation, plain));

    // The straight flag: two nodes, the second at the lower length, no twist.
    Limb straight;
    straight.chain->solver.flags = eIKLimbSolver::STRAIGHT_TWO_NODES;
    straight.chain->solver.lowerLength = 3.0f;
    straight.chain->twistCtrl = constant(0.7f);
    straight.setTarget(ePoint3(0.5f, 0.0f, 0.0f));
    const eSRP s0 = straight.slave[0]->getValue(0.0f);
    EXPECT_NEAR(s0.rotation.x, 0.0f, 1e-6f);
    EXPECT_EQ(straight.slave[1]->getValue(0.0f).position.x, 3.0f);
}

TEST(IKLimb, ArchiveRecordsAndPoleVersion)
{
    eRef<eIKLimbChainProxy> chain = new eIKLimbChainProxy();
    chain->solver.upperLength = 2.0f;
    chain->solver.lowerLength = 1.5f;
    chain->setAxes(ePoint3(0.0f, 0.0f, 1.0f), ePoint3(0.0f, 1.0f, 0.0f));
    chain->solver.flags = 1;
    chain->twistCtrl = constant(0.25f);
    eRef<eIKLimbSlaveCtrl> slave = new eIKLimbSlaveCtrl();
    slave->chain = chain;
    slave->slaveIndex = 2;
    slave->result = eSRP(eQuat(0.0f, 0.0f, 0.6f, 0.8f), ePoint3(1.0f, 2.0f, 3.0f), 0.5f);
    slave->fkCtrl = new eIKLimbSlaveCtrl();

    const std::vector<unsigned char> v174 = saveRoot(slave, 174), v173 = saveRoot(slave, 173);
    EXPECT_EQ(v174.size(), v173.size() + 8); // a pole reference in each of the two slave records
    for (const auto* bytes : {&v173, &v174})
    {
        eRef<eIKLimbSlaveCtrl> back = loadRootAs<eIKLimbSlaveCtrl>(*bytes, 139, 177, "ik.ar");
        EXPECT_EQ(back->slaveIndex, 2);
        EXPECT_EQ(back->result, slave->result);
        EXPECT_EQ(back->poleNode, nullptr);
        ASSERT_TRUE(back->chain);
        const eIKLimbSolver& s = back->chain->solver;
        EXPECT_EQ(s.upperLength, 2.0f);
        EXPECT_EQ(s.flags, 1);
        EXPECT_FLOAT_EQ(s.axisY.x, -1.0f); // z x x
        EXPECT_EQ(back->chain->getValue(5.0f), 1.0f);
        EXPECT_EQ(back->chain->twistCtrl->getValue(0.0f), 0.25f);
        EXPECT_TRUE(back->fkCtrl && back->fkCtrl->instanceOf(&eIKLimbSlaveCtrl::_TypeInfo));
    }
}

TEST(IKLimb, TargetsAreUpdatedBeforeTheirBones)
{
    Limb limb;
    // The target after the bone: its branch moves in front.
    eGroup* branch = new eGroup(eString("branch"), limb.root);
    branch->attachChild(limb.target, -1);
    ASSERT_EQ(limb.root->indexOfChild(branch), 1);
    sortIKChains(limb.root);
    EXPECT_EQ(limb.root->indexOfChild(branch), 0);
    EXPECT_EQ(limb.root->indexOfChild(limb.upper), 1);
    EXPECT_EQ(branch->indexOfChild(limb.target), 0);
    // Already in order: nothing moves.
    sortIKChains(limb.root);
    EXPECT_EQ(limb.root->indexOfChild(branch), 0);
    EXPECT_EQ(limb.root->numChildren(), 2);
}
