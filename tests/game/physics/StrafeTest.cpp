// Strafing: the stick read in the character's frame (sideways wins, the
// rest drifts), the speed of the velocity mode, the fluent mode's restart
// of its ease, the target's bounded short-way turn, and the jump's facing
// taken from an active target.
#include "ControllerWorld.h"

#include "game/physics/JumpPhysics.h"
#include "game/physics/StrafePhysics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const char* const kStrafer = "actor Strafer {\n"
                             "  gadget eHistory hist\n"
                             "  gadget ePadGadget pad\n"
                             "  gadget eStrafeTarget target\n"
                             "  gadget eStrafePhysics phys\n"
                             "}\n";
const char* const kNoTarget = "actor Lost {\n"
                              "  gadget eHistory hist\n"
                              "  gadget ePadGadget pad\n"
                              "  gadget eStrafePhysics phys\n"
                              "}\n";
const char* const kNoTargetJump = "actor LostJumper {\n"
                                  "  gadget eHistory hist\n"
                                  "  gadget ePadGadget pad\n"
                                  "  gadget eStrafeJumpPhysics phys\n"
                                  "}\n";
const char* const kTargetJumper = "actor TargetJumper {\n"
                                  "  gadget eHistory hist\n"
                                  "  gadget ePadGadget pad\n"
                                  "  gadget eStrafeTarget target\n"
                                  "  gadget eJumpPhysics phys\n"
                                  "}\n";
const char* const kStrafeJumper = "actor StrafeJumper {\n"
                                  "  gadget eHistory hist\n"
                                  "  gadget ePadGadget pad\n"
                                  "  gadget eStrafeTarget target\n"
                                  "  gadget eStrafeJumpPhysics phys\n"
                                  "}\n";

// A strafer high above an empty world: nothing collides, gravity off.
struct StrafeWorld : ControllerWorld
{
    explicit StrafeWorld(const char* source = kStrafer) : ControllerWorld(source, ePoint3(0.0f, 0.0f, 1000.0f))
    {
        if (physics())
        {
            physics()->gravity = 0.0f;
            // Seen from behind: the stick's frame is the character's.
            pad()->cameraDir = ePoint3(0.0f, -1.0f, 0.0f);
        }
    }
    eStrafePhysics* strafe() const { return gadget<eStrafePhysics>(); }
    eStrafeTarget* target() const { return gadget<eStrafeTarget>(); }
    // One frame with the character's stick (right +x, forward -y).
    ePoint3 move(float x, float y)
    {
        stick(x, -y);
        const ePoint3 before = position();
        frames(1);
        return position() - before;
    }
};

bool status(Gadget* g, const char* name)
{
    return g->getStatus(eString(name), nullptr) != 0;
}

float yawOf(const eQuat& q)
{
    const ePoint3 f = q * ePoint3(0.0f, -1.0f, 0.0f);
    return std::atan2(f.x, f.y) * 57.29578f + 180.0f;
}
} // namespace

// The stick's directions become the statuses; a diagonal reports only the
// sideways part and the rest drifts at floatVelocity.
TEST(Strafe, SidewaysWinsAndTheRestDrifts)
{
    StrafeWorld w;
    eStrafePhysics* p = w.strafe();
    ASSERT_TRUE(p);
    const ePoint3 still = w.move(0.0f, 0.0f);
    EXPECT_TRUE(status(p, "moveStandby"));
    EXPECT_NEAR(still.length(), 0.0f, 1e-4f);

    struct Row
    {
        float x, y;
        const char* only;
    };
    const Row rows[] = {{0.0f, -0.9f, "moveForward"}, {0.0f, 0.9f, "moveBackward"}, {-0.9f, 0.0f, "moveLeft"},
                        {0.9f, 0.0f, "moveRight"},    {0.7f, -0.7f, "moveRight"},   {-0.7f, 0.7f, "moveLeft"}};
    for (const Row& r : rows)
    {
        w.move(r.x, r.y);
        for (const char* s : {"moveForward", "moveBackward", "moveLeft", "moveRight", "moveStandby"})
            EXPECT_EQ(status(p, s), std::string(s) == r.only) << r.x << "," << r.y << " " << s;
    }

    // Root motion is zero here: a diagonal only drifts, along the facing
    // axis, by the stick's forward part times floatVelocity.
    const ePoint3 d = w.move(0.7f, -0.7f);
    EXPECT_NEAR(d.x, 0.0f, 1e-3f);
    EXPECT_NEAR(d.y, -0.7f * p->floatVelocity, 2e-2f);
    // Straight forward does not drift.
    EXPECT_NEAR(w.move(0.0f, -0.9f).length(), 0.0f, 1e-3f);
}

// The velocity mode moves at velocity whatever the stick's direction: not
// sqrt(2) times faster on a diagonal.
TEST(Strafe, VelocityModeKeepsItsSpeedOnDiagonals)
{
    StrafeWorld w;
    eStrafePhysics* p = w.strafe();
    ASSERT_TRUE(p);
    p->useDummy = false;
    p->floatVelocity = 0.0f;
    for (const ePoint2& s : {ePoint2(0.0f, -0.5f), ePoint2(0.8f, 0.0f), ePoint2(0.6f, -0.6f), ePoint2(-0.3f, 0.9f)})
        EXPECT_NEAR(w.move(s.x, s.y).length(), p->velocity, 1e-2f) << s.x << "," << s.y;
}

// The fluent mode eases its speed in from 0 and starts over when the stick
// turns back or starts from rest.
TEST(Strafe, FluentModeRestartsItsEase)
{
    StrafeWorld w;
    eStrafePhysics* p = w.strafe();
    ASSERT_TRUE(p);
    p->useFluentMode = true;
    float last = w.move(0.0f, -0.9f).length();
    EXPECT_TRUE(p->dirChanged) << "from rest";
    EXPECT_NEAR(last, 0.0f, 1e-4f);
    for (int i = 0; i < 5; ++i)
    {
        const float now = w.move(0.0f, -0.9f).length();
        EXPECT_FALSE(p->dirChanged);
        EXPECT_GT(now, last);
        last = now;
    }
    const float reversed = w.move(0.0f, 0.9f).length();
    EXPECT_TRUE(p->dirChanged);
    EXPECT_NEAR(reversed, 0.0f, 1e-4f);
    EXPECT_GT(w.move(0.0f, 0.9f).length(), 0.0f);
    // Full speed after dirChangedMaxTime.
    for (int i = 0; i < 12; ++i)
        last = w.move(0.0f, 0.9f).length();
    EXPECT_NEAR(last, p->velocity, 1e-3f);
}

// The target turns at most actorYawStep per unit of time, the short way
// round; constrained, it keeps the initial heading; without a centre it
// keeps the last heading given out.
TEST(Strafe, TargetTurnsTheShortWayAndAtMostItsStep)
{
    StrafeWorld w;
    eStrafeTarget* t = w.target();
    ASSERT_TRUE(t);
    eRef<Actor> other(new Actor());
    eRef<Gadget> centre(new Gadget());
    centre->actor = other.get();
    // The goal lies 190 degrees round from the facing (yaw 0).
    const float along = 10.0f * 3.14159265f / 180.0f;
    other->worldSRP.position = w.actor->worldSRP.position + ePoint3(std::sin(along), std::cos(along), 0.0f) * 500.0f;
    t->constrain = false;
    t->setCenter(centre.get());
    struct Row
    {
        float step, dt, turn;
    };
    for (const Row& r : {Row{1000.0f, 1.0f, -170.0f}, Row{90.0f, 1.0f, -90.0f}, Row{90.0f, 0.5f, -45.0f}})
    {
        t->actorYawStep = r.step;
        w.actor->worldSRP.rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
        const float turned = std::remainder(yawOf(t->getStrafeRotation(r.dt)) - 360.0f, 360.0f);
        EXPECT_NEAR(turned, r.turn, 0.05f) << r.step << " " << r.dt;
    }
    const eQuat kept = t->rotation;
    t->setCenter(nullptr);
    const eQuat again = t->getStrafeRotation(1.0f);
    EXPECT_EQ(again.z, kept.z);
    EXPECT_EQ(again.w, kept.w);
    t->constrain = true;
    w.actor->setInitialRot(strafeYawQuat(30.0f));
    EXPECT_NEAR(yawOf(t->getStrafeRotation(1.0f)), 30.0f, 0.05f);
    // A restart forgets the centre and the activation.
    t->setCenter(centre.get());
    t->active = true;
    t->restart();
    EXPECT_FALSE(t->center);
    EXPECT_FALSE(t->isActive());
}

TEST(Strafe, WithoutATargetStops)
{
    for (const char* source : {kNoTarget, kNoTargetJump})
    {
        ControllerWorld w(source, ePoint3(0.0f), false);
        const std::string text = FATAL_TEXT(w.begin());
        EXPECT_NE(text.find("no eStrafeTarget found."), std::string::npos) << text;
    }
}

// While its target is active the plain jump faces the target's heading,
// even with its rotation disabled; the strafe jump always does.
TEST(Strafe, JumpsFaceTheTarget)
{
    const eQuat initial = strafeYawQuat(40.0f);
    for (const char* source : {kTargetJumper, kStrafeJumper})
    {
        StrafeWorld w(source);
        eJumpPhysics* p = static_cast<eJumpPhysics*>(w.physics());
        eStrafeTarget* t = w.target();
        ASSERT_TRUE(p && t);
        w.actor->setInitialRot(initial);
        const bool strafeJump = source == kStrafeJumper;
        w.move(0.9f, 0.0f); // steers toward the stick
        const float steered = yawOf(w.actor->localSRP.rotation);
        if (strafeJump)
            EXPECT_NEAR(steered, yawOf(initial), 0.05f);
        else
            EXPECT_GT(std::fabs(std::remainder(steered - yawOf(initial), 360.0f)), 1.0f);
        eMsg on{eString("activate")};
        EXPECT_EQ(eStrafeTarget::handler(t, &on), 1);
        EXPECT_TRUE(status(t, "isActive"));
        eMsg off{eString("disableRotation")};
        eJumpPhysics::handler(p, &off);
        w.move(-0.9f, 0.0f);
        EXPECT_NEAR(yawOf(w.actor->localSRP.rotation), yawOf(initial), 0.05f);
    }
}
