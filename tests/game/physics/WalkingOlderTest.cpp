// The walking controller's older input model, which a script selects with
// "testResponse" false: the walk along the stick's direction and its
// braking, walk-to-stand, the braking biped, the attack toward the best
// enemy in front and the block that turns to the attacker; and, for both
// models, the swimmer's stroke and the biped's attack restart.
#include "ControllerWorld.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/MathFuncs.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ExtType.h"
#include "game/combat/melee/EnemyKiller.h"
#include "game/powerup/PowerUpManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A walker of the older model; `more` adds properties of its gadgets.
std::string olderWalker(const std::string& more = "", const std::string& gadgets = "")
{
    return "actor Walker {\n"
           "  gadget eHistory hist\n"
           "  gadget ePadGadget pad\n" +
           gadgets +
           "  gadget eWalkingPhysics phys\n"
           "  prop phys.testResponse = false\n" +
           more + "}\n";
}

float xy(const ePoint3& v)
{
    return std::hypot(v.x, v.y);
}

// The heading of a rotation's front (its -y axis), flattened.
ePoint3 frontOf(const eQuat& q)
{
    ePoint3 f = q * ePoint3(0.0f, -1.0f, 0.0f);
    f.z = 0.0f;
    return f.normalize();
}

// The angle in degrees between the fronts of two rotations.
float turnBetween(const eQuat& a, const eQuat& b)
{
    const float c = frontOf(a) % frontOf(b);
    return std::acos(c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c)) * 180.0f / 3.14159265f;
}

// Plays a track of `length` frames on the actor and puts its clock at t.
void playAt(Actor* a, float length, float t)
{
    eAnimate* anim = a->getAnimate();
    if (anim->getAnimByName("move") < 0)
        anim->tracks.add(eRef<eTrack>(new eTrack(eString("move"), 0.0f, length, ANIM_REPEAT)));
    anim->play(anim->getAnimByName("move"), 0.0f, 0.0f, 0.0f);
    anim->newest().time = t;
}

// An actor of the enemy list's kind: its sixth field (script field word 5)
// is what tells an enemy that may be aimed at from one that may not (a
// restart sets the fields back to 0).
eRef<Actor> foeAt(const ePoint3& at, int aimable)
{
    eRef<Script> s = new Script();
    s->name = "Foe";
    for (const char* name : {"a", "b", "c", "d", "e", "aimable"})
        s->addField(name, stdExtType(T_INT), 0, 0);
    eRef<Actor> a = new Actor();
    a->setName("foe");
    a->setScript(s.get());
    a->setupFields(true);
    a->fields[5].i = aimable;
    const eSRP placement(eQuat::identityQuat, at, 1.0f);
    a->localSRP = a->worldSRP = placement;
    a->setInitialSRP(placement); // where a restart puts it
    return a;
}
} // namespace

// Walking along the stick's direction: the step goes the way the stick
// points (the move direction m), even before the body has turned there;
// the velocity kept is the step over h. Released, the older model brakes
// gradually (by 0.45 of the speed a frame, a biped by 1 a frame) where the
// default one stops at once.
TEST(WalkingOlder, WalksAlongTheStickAndBrakesGradually)
{
    struct Row
    {
        const char* what;
        std::string source;
        bool biped, older;
    };
    const Row rows[] = {
        {"older", olderWalker("  prop phys.easeMaxTime = 0.0\n"), false, true},
        {"older biped", olderWalker("  prop phys.easeMaxTime = 0.0\n  prop phys.isBiPed = true\n"), true, true},
        {"default", kWalker, false, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        ControllerWorld w(r.source.c_str(), ePoint3(0.0f), false);
        w.floor(ePoint3(0.0f), 3000.0f);
        w.begin();
        eWalkingPhysics* p = w.walking();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->testResponse, !r.older);
        // Forward for a while, then the stick to the right: the first step
        // already goes right, while the body still faces forward.
        ControllerWorld::stick(0.0f, 1.0f);
        w.frames(20);
        EXPECT_TRUE(p->getStatus(eString("velocityRangeFast"), nullptr));
        if (r.older)
        {
            // The pad gadget smooths the stick over five frames; from then
            // on the move direction is the stick's.
            ControllerWorld::stick(1.0f, 0.0f);
            w.frames(6);
            const ePoint3 before = w.position();
            w.frames(1);
            const ePoint3 step = w.position() - before;
            const ePoint3 body = frontOf(w.actor->localSRP.rotation);
            EXPECT_NEAR(xy(p->velocity()), xy(step) / w.scene->anim.getDelta(), 1e-3f);
            w.frames(60);
            const ePoint3 settled = w.position();
            w.frames(1);
            const ePoint3 way = ePoint3(w.position().x - settled.x, w.position().y - settled.y, 0.0f).normalize();
            EXPECT_GT(ePoint3(step.x, step.y, 0.0f).normalize() % way, 0.999f) << "the step follows the stick";
            EXPECT_LT(body % way, 0.95f) << "while the body has not turned there yet";
            EXPECT_GT(frontOf(w.actor->localSRP.rotation) % way, 0.999f) << "it turns there later";
        }
        // Released: how the speed falls in one frame.
        ControllerWorld::stick(0.0f, 0.0f);
        const float moving = r.older ? p->speed : xy(p->velocity());
        ASSERT_GT(moving, 1.0f);
        w.frames(1);
        EXPECT_TRUE(p->getStatus(eString("velocityRangeStand"), nullptr));
        const float h = w.scene->anim.getDelta();
        if (!r.older)
            EXPECT_EQ(xy(p->velocity()), 0.0f);
        else if (r.biped)
            EXPECT_NEAR(p->speed, moving - 1.0f * h, 1e-3f);
        else
            EXPECT_NEAR(p->speed, moving * (1.0f - 0.45f * h), 1e-3f);
        ControllerWorld::stick(0.0f, 0.0f);
    }
}

// Walk-to-stand: the character walks on along its facing whatever the
// stick does, its speed rising toward maxVelocityXY and staying there.
TEST(WalkingOlder, WalkToStandRunsAlongTheFacing)
{
    for (float stickY : {0.0f, 1.0f})
    {
        SCOPED_TRACE(stickY);
        ControllerWorld w(olderWalker("  prop phys.walkToStand = true\n").c_str(), ePoint3(0.0f), false);
        w.floor(ePoint3(0.0f), 30000.0f);
        w.begin();
        eWalkingPhysics* p = w.walking();
        ControllerWorld::stick(0.0f, stickY);
        float last = 0.0f;
        for (int i = 0; i < 10; ++i)
        {
            w.frames(1);
            const float v = xy(p->velocity());
            EXPECT_GE(v, last) << "frame " << i;
            last = v;
        }
        w.frames(200);
        const ePoint3 v = p->velocity();
        EXPECT_NEAR(xy(v), p->maxVelocityXY, 0.02f * p->maxVelocityXY);
        EXPECT_GT(v.normalize() % frontOf(w.actor->localSRP.rotation), 0.999f) << "along the facing";
        EXPECT_NEAR(p->speed, xy(v), 1e-3f);
        ControllerWorld::stick(0.0f, 0.0f);
    }
}

// A braking biped coasts: its velocity loses 0.05 x h of itself each frame
// whatever the stick does, and its range reads fast.
TEST(WalkingOlder, ABrakingBipedCoasts)
{
    const ePoint2 sticks[] = {ePoint2(0.0f, 0.0f), ePoint2(0.0f, 1.0f), ePoint2(1.0f, 0.0f)};
    for (const ePoint2& s : sticks)
    {
        SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
        ControllerWorld w(olderWalker("  prop phys.isBiPed = true\n  prop phys.isBraking = true\n").c_str(),
                          ePoint3(0.0f), false);
        w.floor(ePoint3(0.0f), 3000.0f);
        w.begin();
        eWalkingPhysics* p = w.walking();
        w.frames(1);
        p->setActorVelocity(ePoint3(6.0f, -8.0f, 0.0f));
        ControllerWorld::stick(s.x, s.y);
        float v = 10.0f;
        for (int i = 0; i < 3; ++i)
        {
            w.frames(1);
            v *= 1.0f - 0.05f * w.scene->anim.getDelta();
            EXPECT_NEAR(xy(p->velocity()), v, 1e-3f) << "frame " << i;
            EXPECT_TRUE(p->getStatus(eString("velocityRangeFast"), nullptr));
        }
        const ePoint3 d = p->velocity().normalize();
        EXPECT_NEAR(d.x, 0.6f, 1e-3f);
        EXPECT_NEAR(d.y, -0.8f, 1e-3f);
        ControllerWorld::stick(0.0f, 0.0f);
    }
}

// The attack: the first frame lunges forward by the horizontal speed, the
// best enemy in front becomes the target (near, within 75 degrees of the
// facing, and one the enemy list marks aimable in its sixth field) and the
// body turns to it; the later frames move by the animation's own motion
// (none here).
TEST(WalkingOlder, AnAttackLungesAndTurnsToTheBestEnemy)
{
    ControllerWorld w(olderWalker("  prop phys.isAttack = true\n"
                                  "  prop phys.targetingToLastEnemy = true\n",
                                  "  gadget ePowerUpManager power\n  gadget eEnemyKiller kill\n")
                          .c_str(),
                      ePoint3(0.0f), false);
    w.floor(ePoint3(0.0f), 3000.0f);
    // Enemies round the walker (which faces -y): in front to the right,
    // straight in front but not aimable, behind, and far in front.
    struct Place
    {
        ePoint3 at;
        int aimable;
    };
    const Place places[] = {{ePoint3(100.0f, -100.0f, 0.0f), 1},
                            {ePoint3(0.0f, -80.0f, 0.0f), 0},
                            {ePoint3(0.0f, 150.0f, 0.0f), 1},
                            {ePoint3(0.0f, -450.0f, 0.0f), 1}};
    std::vector<eRef<Actor>> foes;
    for (const Place& pl : places)
    {
        eRef<Actor> f = foeAt(pl.at, pl.aimable);
        w.scene->attachChild(f.get(), -1);
        eALBox* box = new eALBox(f.get(), eBox3(pl.at - ePoint3(40.0f), pl.at + ePoint3(40.0f, 40.0f, 200.0f)));
        box->kind = eALBox::KIND_INTERACTIVE;
        f->setNoCollisionFlags(eNode::COLLIDE_ALL);
        foes.push_back(f);
    }
    w.begin();
    for (size_t i = 0; i < foes.size(); ++i)
        foes[i]->fields[5].i = places[i].aimable;
    eWalkingPhysics* p = w.walking();
    eEnemyKiller* kill = w.gadget<eEnemyKiller>();
    ASSERT_TRUE(p && kill);
    w.frames(1);
    ASSERT_EQ(kill->enemies.count, 4) << "the shape query lists the enemies near it";

    p->setActorVelocity(ePoint3(0.0f, -6.0f, 0.0f));
    p->enterAttacking();
    EXPECT_TRUE(p->attackStarted);
    EXPECT_EQ(p->target.get(), nullptr);
    const ePoint3 before = w.position();
    w.frames(1);
    EXPECT_FALSE(p->attackStarted);
    EXPECT_EQ(p->target.get(), foes[0].get());
    const ePoint3 lunge = w.position() - before;
    EXPECT_NEAR(xy(lunge), 6.0f * w.scene->anim.getDelta(), 1e-2f);
    // The later frames stand (no root motion) while the body turns toward
    // the target, which lies 45 degrees to the walker's right.
    const ePoint3 toTarget = foes[0]->worldSRP.position - w.position();
    const float start =
        std::acos(frontOf(w.actor->localSRP.rotation) % ePoint3(toTarget.x, toTarget.y, 0.0f).normalize());
    const ePoint3 standing = w.position();
    w.frames(40);
    EXPECT_LT(xy(w.position() - standing), 1e-2f);
    const ePoint3 nowTo = foes[0]->worldSRP.position - w.position();
    const float now = std::acos(frontOf(w.actor->localSRP.rotation) % ePoint3(nowTo.x, nowTo.y, 0.0f).normalize());
    EXPECT_LT(now, start * 0.5f) << start << " then " << now;

    // No aimable enemy in front: none is chosen.
    foes[0]->fields[5].i = 0;
    foes[3]->fields[5].i = 0;
    p->enterAttacking();
    w.frames(1);
    EXPECT_EQ(p->target.get(), nullptr);
    w.actor->end();
    w.begun = false;
    for (eRef<Actor>& f : foes)
        w.scene->detachChild(f.get());
}

// The block turns to the last attacker the power-up manager recorded; with
// "isAlignInBlock" it turns again when the attacker has gone round it by
// more than 70 degrees, but only once the animation is past half its
// length.
TEST(WalkingOlder, TheBlockRealignsToTheAttacker)
{
    ControllerWorld w(olderWalker("  prop phys.isBlock = true\n"
                                  "  prop phys.isAlignInBlock = true\n"
                                  "  prop phys.targetingToLastEnemy = true\n",
                                  "  gadget ePowerUpManager power\n")
                          .c_str(),
                      ePoint3(0.0f), false);
    w.floor(ePoint3(0.0f), 3000.0f);
    w.begin();
    eWalkingPhysics* p = w.walking();
    ePowerUpManager* power = w.gadget<ePowerUpManager>();
    ASSERT_TRUE(p && power);
    playAt(w.actor, 40.0f, 5.0f);
    eRef<Actor> attacker = new Actor();
    w.scene->attachChild(attacker.get(), -1);
    attacker->localSRP.position = attacker->worldSRP.position = ePoint3(200.0f, 0.0f, 0.0f);
    attacker->send3f(w.actor, "decrease_energy_position", attacker->worldSRP.position);
    ASSERT_EQ(power->attacker.get(), attacker.get());
    p->isUnderAttackInBlock();
    const eQuat toEast = p->attackRotation;
    w.frames(60);
    EXPECT_LT(turnBetween(w.actor->localSRP.rotation, toEast), 5.0f) << "faces the attacker";
    EXPECT_GT(frontOf(w.actor->localSRP.rotation).x, 0.99f);

    // The attacker goes round to the west: early in the animation the block
    // keeps its side, past half of it the block turns.
    attacker->localSRP.position = attacker->worldSRP.position = ePoint3(-200.0f, 10.0f, 0.0f);
    playAt(w.actor, 40.0f, 10.0f);
    w.frames(1);
    EXPECT_LT(turnBetween(p->attackRotation, toEast), 1e-3f);
    playAt(w.actor, 40.0f, 30.0f);
    w.frames(1);
    EXPECT_GT(turnBetween(p->attackRotation, toEast), 150.0f);
    EXPECT_LT(frontOf(p->attackRotation).x, -0.99f);
    power->attacker = nullptr;
    w.scene->detachChild(attacker.get());
}

// The swimmer's stroke: buoyancy gets a share of itself weighted by where
// the animation is in its stroke (a cosine bump over its first and last
// five frames), 0.3 of it with the stick pushed, 0.1 without.
TEST(WalkingOlder, TheStrokeWeightsBuoyancy)
{
    struct Row
    {
        float time, stick;
        float share; // of the buoyancy, added to it
    };
    const Row rows[] = {
        {0.0f, 0.5f, 0.0f},         {2.5f, 0.5f, 0.3f * 0.5f}, {2.5f, 0.0f, 0.1f * 0.5f},
        {20.0f, 0.5f, 0.0f},        {37.5f, 0.5f, 0.3f * 0.5f}, {38.75f, 0.0f, 0.1f * 0.8535534f},
        {1.25f, 0.5f, 0.3f * 0.8535534f},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.time << " " << r.stick);
        ControllerWorld w(olderWalker().c_str(), ePoint3(0.0f), false);
        w.floor(ePoint3(0.0f, 0.0f, 300.0f), 400.0f, 0x1000000A);
        w.begin();
        eWalkingPhysics* p = w.walking();
        w.history()->skipWater = false;
        w.history()->groundType = -1;
        ASSERT_LT(w.history()->actorHeight, 300.0f);
        ControllerWorld::stick(0.0f, r.stick);
        w.frames(1);
        playAt(w.actor, 40.0f, r.time);
        p->setActorVelocity(ePoint3(0.0f));
        ePoint3 at(0.0f);
        p->swimming(at);
        // Deep under the surface: gravity -3, buoyancy 4.5, no drag at rest.
        const float h = w.scene->anim.getDelta();
        EXPECT_NEAR(p->velocity().z, (-3.0f + 4.5f + 4.5f * r.share) * h, 1e-4f);
        ControllerWorld::stick(0.0f, 0.0f);
    }
}

// A biped that starts an attack starts its animation over; others keep it.
TEST(WalkingOlder, ABipedsAttackRestartsItsAnimation)
{
    for (bool biped : {false, true})
    {
        ControllerWorld w(olderWalker(biped ? "  prop phys.isBiPed = true\n" : "").c_str(), ePoint3(0.0f), false);
        w.floor(ePoint3(0.0f), 3000.0f);
        w.begin();
        playAt(w.actor, 40.0f, 12.0f);
        w.walking()->enterAttacking();
        EXPECT_EQ(w.actor->getAnimate()->newest().time, biped ? 0.0f : 12.0f) << biped;
    }
}

// With the debug key 0x5c at 2 of its 13 counts the older model plots the
// walk on the debug graph: the speed, the frame's distance over the frame
// and the eased stick, each against 20.
TEST(WalkingOlder, TheDebugGraphPlotsTheWalk)
{
    ControllerWorld w(olderWalker("  prop phys.easeMaxTime = 0.0\n").c_str(), ePoint3(0.0f), false);
    w.floor(ePoint3(0.0f), 3000.0f);
    w.begin();
    eWalkingPhysics* p = w.walking();
    esetKeyToggleCount(0x5C, 15);
    ControllerWorld::stick(0.0f, 1.0f);
    w.frames(10);
    eresetKeyToggleCount(0x5C);
    const float stick = applyDeadZone(w.pad()->getLeftLength(), w.pad()->getDeadZone());
    ControllerWorld::stick(0.0f, 0.0f);
    ASSERT_NE(g_application.userPName, nullptr);
    EXPECT_STREQ(g_application.userPName, "20.f*_velocityXY/_maxVelocityXY");
    EXPECT_STREQ(g_application.userYName, "20.f*distance/(dt*_maxVelocityXY)");
    EXPECT_STREQ(g_application.userWName, "20.f*stickScale");
    EXPECT_NEAR(g_application.userPData, 20.0f * p->speed / p->maxVelocityXY, 1e-3f);
    EXPECT_NEAR(g_application.userYData, g_application.userPData, 1e-3f) << "unscaled by the ease";
    EXPECT_NEAR(g_application.userWData, 20.0f * stick, 1e-3f);
    EXPECT_GT(stick, 0.5f);
}
