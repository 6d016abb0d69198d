// Bones turned by a script over time, toward another player, and leaning
// into the actor's turns.
#include "GadgetWorld.h"

#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Msg.h"
#include "game/gadgets/look/RollCtrl.h"
#include "game/gadgets/look/SetRotation.h"
#include "game/input/PadGadget.h"

#include <gtest/gtest.h>

namespace
{
const char* const kVane = "  gadget eSetRotation vane\n"
                          "  prop vane.boneName = \"head\"\n"
                          "  prop vane.enabled = true\n"
                          "  prop vane.pitchAxis = 2\n";

// The turn about z of q in degrees, 0 to 360.
float turnDegrees(const eQuat& q)
{
    float d = 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f;
    return d < -1e-3f ? d + 360.0f : d;
}
} // namespace

// The first update after begin, with no turn asked for, turns a full turn
// at once (the identity).
TEST(SetRotation, FirstUpdateIsAFullTurn)
{
    GadgetWorld w(kVane);
    eSetRotation* g = w.gadget<eSetRotation>();
    eAnimate clock;
    clock.setDelta(1.0f);
    g->update(&clock);
    EXPECT_EQ(g->_currentAngle, 360.0f);
    EXPECT_NEAR(turnDegrees(g->getRotCtrl()->extraRot), 0.0f, 1e-3f);
}

// 90 over 10 frames stands at 45 after 5 and at 90 from 10 on; asking for
// 90 again makes one full turn over the next 10.
TEST(SetRotation, TurnsOverTime)
{
    GadgetWorld w(kVane);
    eSetRotation* g = w.gadget<eSetRotation>();
    eAnimate clock;
    clock.setDelta(1.0f);
    g->sendf(g, "setRotation", 90.0f);
    struct Row
    {
        bool askAgain;
        int frames;
        float angle;
    };
    const Row rows[] = {{false, 5, 45.0f}, {false, 5, 90.0f}, {false, 7, 90.0f},
                        {true, 5, 270.0f}, {false, 5, 450.0f}, {false, 3, 450.0f}};
    for (const Row& r : rows)
    {
        if (r.askAgain)
            g->sendf(g, "setRotation", 90.0f);
        for (int i = 0; i < r.frames; ++i)
            g->update(&clock);
        EXPECT_FLOAT_EQ(g->_currentAngle, r.angle) << r.frames;
        EXPECT_NEAR(turnDegrees(g->getRotCtrl()->extraRot), std::fmod(r.angle, 360.0f), 0.01f) << r.angle;
    }
}

// Turning needs a bone the gadget can drive.
TEST(SetRotation, NeedsABoneNode)
{
    GadgetWorld w("  gadget eSetRotation vane\n  prop vane.boneName = \"nowhere\"\n", false);
    const std::string text = FATAL_TEXT(w.begin());
    EXPECT_EQ(text.substr(0, text.find('\n')), "no bone named: 'nowhere'");
}

// Alone in the game the bone turns back to 0; an opponent straight behind
// is followed only as far as 160 degrees. The bone is turned in the world.
TEST(BoneMPAutoTargeting, FollowsTheOtherPlayer)
{
    GadgetWorld w("  gadget eBoneMPAutoTargeting aim\n  prop aim.boneName = \"head\"\n");
    eBoneMPAutoTargeting* g = w.gadget<eBoneMPAutoTargeting>();
    EXPECT_TRUE(g->getRotCtrl()->applyInWorld);
    EXPECT_EQ(g->getRotCtrl()->parent, w.neck);
    eRef<eObserver> eye = new eObserver();
    theMPGame.attachPlayer(w.actor, eye.get());
    g->getRotCtrl()->setRot(about(ePoint3(1.0f, 0.0f, 0.0f), 30.0f));
    g->update(nullptr);
    EXPECT_TRUE(same(g->getRotCtrl()->extraRot, eQuat::identityQuat));
    EXPECT_FALSE(g->_targetActor);

    eRef<Actor> other = new Actor();
    other->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, 400.0f, 0.0f), 1.0f);
    theMPGame.attachPlayer(other.get(), eye.get());
    g->update(nullptr);
    EXPECT_EQ(g->_targetActor, other.get());
    const eQuat q = g->getRotCtrl()->extraRot;
    float degrees = 2.0f * std::atan2(q.x, q.w) * 180.0f / 3.14159265f;
    degrees = degrees > 180.0f ? degrees - 360.0f : (degrees < -180.0f ? degrees + 360.0f : degrees);
    EXPECT_NEAR(std::fabs(degrees), 160.0f, 0.01f);
}

namespace
{
const char* const kCart = "  gadget eHistory hist\n"
                          "  gadget ePadGadget pad\n"
                          "  gadget eRollCtrl roll\n"
                          "  prop roll.axsis = 2\n"
                          "  prop roll.interpolation = 1.0\n";

// The contact history wants a box about the actor.
void withBox(GadgetWorld& w)
{
    new eALBox(w.actor, eBox3(ePoint3(-300.0f), ePoint3(300.0f)));
    w.begin();
}

// The roll the cart's body was given (about -z), in radians.
float rollOf(const eQuat& q)
{
    const float r = -2.0f * std::atan2(q.z, q.w);
    return r > 3.14159265f ? r - 6.2831853f : (r < -3.14159265f ? r + 6.2831853f : r);
}
} // namespace

// Turning a quarter in one update banks by 10 x rollFactor, up to maxRoll
// degrees (with pi taken as 3.14); a centred stick, a factor or limit of 0
// or "deactivate" give none.
TEST(RollCtrl, BanksIntoTurns)
{
    struct Row
    {
        const char* props;
        bool withPad;
        float roll;
    };
    const Row rows[] = {
        {"  prop roll.rollFactor = 0.01\n  prop roll.maxRoll = 45.0\n", false, 0.1f},
        {"  prop roll.rollFactor = 0.5\n  prop roll.maxRoll = 10.0\n", false, 0.174444f},
        {"  prop roll.rollFactor = 0.5\n  prop roll.maxRoll = 10.0\n", true, 0.0f},
        {"  prop roll.rollFactor = 0.5\n", false, 0.0f},
    };
    for (const Row& r : rows)
    {
        GadgetWorld w(std::string(kCart) + r.props, false);
        withBox(w);
        eRollCtrl* g = w.gadget<eRollCtrl>();
        eRefMsg body("setTransform", w.head);
        eRollCtrl::handler(g, &body);
        ASSERT_EQ(w.head->getSRPCtrl(), g->_rotCtrl.get());
        if (r.withPad)
        {
            eRefMsg pad("setPadGadget", w.gadget<ePadGadget>());
            eRollCtrl::handler(g, &pad);
        }
        w.actor->worldSRP.rotation = about(ePoint3(0.0f, 0.0f, 1.0f), 90.0f);
        g->update(nullptr);
        EXPECT_NEAR(std::fabs(rollOf(g->_rotCtrl->extraRot)), r.roll, 2e-4f) << r.props << r.withPad;
        // No further turn: no roll.
        g->update(nullptr);
        EXPECT_NEAR(rollOf(g->_rotCtrl->extraRot), 0.0f, 1e-6f);
    }
}

// The spring of the acceleration mode: a zero step leaves it still (no
// acceleration can be taken from it); a real step sways the body, by a
// finite amount.
TEST(RollCtrl, SpringSkipsAZeroStep)
{
    GadgetWorld w(std::string(kCart) + "  prop roll.useVelocityInCalcul = true\n", false);
    withBox(w);
    eRollCtrl* g = w.gadget<eRollCtrl>();
    eRefMsg body("setTransform", w.head);
    eRollCtrl::handler(g, &body);
    w.actor->velocity[0] = 300.0f;
    w.scene->getAnimate()->setDelta(0.0f);
    g->update(nullptr);
    EXPECT_TRUE(same(g->_rotCtrl->extraRot, eQuat::identityQuat));
    EXPECT_EQ(g->_rollVel, 0.0f);
    w.scene->getAnimate()->setDelta(1.0f);
    for (int i = 0; i < 3; ++i)
    {
        w.actor->velocity[1] += 100.0f;
        g->update(nullptr);
    }
    EXPECT_TRUE(std::isfinite(g->_roll) && std::isfinite(g->_pitch));
    EXPECT_NE(g->_roll, 0.0f);
    EXPECT_FALSE(same(g->_rotCtrl->extraRot, eQuat::identityQuat));
}

// The acceleration mode's spring, step by step at a step of one frame: the
// actor moves forward at 10, then takes a sideways push of 2 and keeps its
// new velocity. The push splits into a part along the velocity (T, which
// pitches the body) and the rest (N, which rolls it), both read in the
// actor's own axes; the spring pulls back toward the wanted rotation of the
// previous step. Hand-computed (h = 1):
//   step 1: a = (0, -10, 0) = T, N = 0, lon = -|T| sign(Tl.y) = 10 -> 1:
//           pitchVel = 0.015 x 1 = 0.015.
//   step 2: a = (2, 0, 0), T = (8, -40, 0) / 104, N = (200 - 8, 40, 0) / 104,
//           lon = |T| = 4 / sqrt(104); rollVel = 0.5 x 0.0015 x N.x,
//           pitchVel += 0.015 lon - pitch / 10 - 0.4 pitchVel.
//   step 3: a = 0: only the pull back toward the wanted rotation.
// Turned a quarter (x to -y), the forward run lies along the actor's x: it
// neither pitches nor rolls the body at first, and the push reads as one
// from behind that rolls it the other way.
TEST(RollCtrl, SpringStepsByHand)
{
    struct Step
    {
        float rollVel, roll, pitchVel, pitch;
    };
    struct Run
    {
        const char* what;
        float turn; // degrees about z
        Step steps[3];
    };
    const Run runs[] = {
        {"unturned",
         0.0f,
         {{0.0f, 0.0f, 0.015f, 0.015f},
          {0.00144231f, 0.00144231f, 0.01338348f, 0.02838348f},
          {0.00108173f, 0.00252404f, 0.00519174f, 0.03357523f}}},
        {"quarter turn",
         90.0f,
         {{0.0f, 0.0f, 0.0f, 0.0f},
          {-0.00028846f, -0.00028846f, -0.00588348f, -0.00588348f},
          {-0.00021635f, -0.00050481f, -0.00294174f, -0.00882523f}}},
    };
    const ePoint3 velocities[3] = {ePoint3(0.0f, -10.0f, 0.0f), ePoint3(2.0f, -10.0f, 0.0f),
                                   ePoint3(2.0f, -10.0f, 0.0f)};
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.what);
        GadgetWorld w(std::string(kCart) + "  prop roll.useVelocityInCalcul = true\n", false);
        withBox(w);
        eRollCtrl* g = w.gadget<eRollCtrl>();
        eRefMsg body("setTransform", w.head);
        eRollCtrl::handler(g, &body);
        w.actor->worldSRP.rotation = about(ePoint3(0.0f, 0.0f, 1.0f), run.turn);
        w.scene->getAnimate()->setDelta(1.0f);
        for (int i = 0; i < 3; ++i)
        {
            w.actor->velocity[0] = velocities[i].x;
            w.actor->velocity[1] = velocities[i].y;
            w.actor->velocity[2] = velocities[i].z;
            g->update(nullptr);
            const Step& s = run.steps[i];
            EXPECT_NEAR(g->_rollVel, s.rollVel, 1e-7f) << "step " << i + 1;
            EXPECT_NEAR(g->_roll, s.roll, 1e-7f) << "step " << i + 1;
            EXPECT_NEAR(g->_pitchVel, s.pitchVel, 1e-7f) << "step " << i + 1;
            EXPECT_NEAR(g->_pitch, s.pitch, 1e-7f) << "step " << i + 1;
            // The body is set straight to the spring's pose, not blended.
            EXPECT_EQ(g->_rotCtrl->interpolationFactor, 1.0f);
            const eQuat want = eQuat(0.0f, -std::sin(s.roll / 2.0f), 0.0f, std::cos(s.roll / 2.0f)) *
                               eQuat(-std::sin(s.pitch / 2.0f), 0.0f, 0.0f, std::cos(s.pitch / 2.0f));
            EXPECT_LT(degreesBetween(g->_rotCtrl->extraRot, want), 1e-3f) << g->_rotCtrl->extraRot << " vs " << want;
        }
    }
}

// The roll gadget needs the actor's contact history.
TEST(RollCtrl, NeedsHistory)
{
    GadgetWorld w("  gadget eRollCtrl roll\n", false);
    const std::string text = FATAL_TEXT(w.begin());
    EXPECT_EQ(text.substr(0, text.find('\n')), "Need eHistory...");
}
