// The fire-position aiming: the eased blend of the arm's bones into the
// fire pose and back, the gadget's own deactivation, the aim towards the
// cheapest target in the actor's cone, and the end of its post-update
// callback at end and at destruction.
#include "AimWorld.h"

#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/FirePosMaster.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A bone's animation that stands still.
struct StillSRP : eCtrl<eSRP>
{
    explicit StillSRP(const ePoint3& p) : value(eQuat::identityQuat, p, 1.0f) {}
    eSRP getValue(float) override { return value; }
    using eCtrl<eSRP>::getValue;
    eSRP value;
};

// The actor's arm: three bones, each animated per track: at its own place
// in the idle track (0) and 100 further along x in the fire pose (1).
struct ArmWorld : AimWorld
{
    eFirePosMaster* fire = nullptr;
    eTransform* bones[3] = {};

    // without: a bone left out (null: all three); withPose: the actor has
    // the track "fire_pos".
    explicit ArmWorld(const char* without = nullptr, bool withPose = true)
        : AimWorld("  gadget eFirePosMaster fire\n", false)
    {
        if (!actor)
            return;
        eAnimate* clock = actor->getAnimate();
        clock->tracks.empty();
        clock->tracks.add(eRef<eTrack>(new eTrack(eString("idle"), 0.0f, 30.0f, ANIM_REPEAT)));
        if (withPose)
            clock->tracks.add(eRef<eTrack>(new eTrack(eString("fire_pos"), 0.0f, 30.0f, ANIM_REPEAT)));
        clock->play(0, 0.0f, 0.0f, 0.0f);
        const char* names[3] = {"RightArm", "RightForeArm", "RightHand"};
        eGroup* parent = actor;
        for (int i = 0; i < 3; ++i)
        {
            if (without && std::string(without) == names[i])
                continue;
            eTransform* bone = new eTransform(eString(names[i]), parent);
            eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
            tracks->addTrack(new StillSRP(ePoint3(0.0f, 0.0f, 10.0f)));
            tracks->addTrack(new StillSRP(ePoint3(100.0f, 0.0f, 10.0f)));
            bone->setSRPCtrl(tracks);
            bones[i] = bone;
            parent = bone;
        }
        fire = gadget<eFirePosMaster>();
    }
    // Where the hand's animation puts it along x: 100 x the pose weight.
    float handX() const { return bones[2]->localSRP.position.x; }
};

// The aiming actor, a player at the origin facing -y seen by a camera
// looking the same way, and egg targets round it at eye height.
struct AimYard : ArmWorld
{
    eRef<eObserver> camera = new eObserver();
    std::vector<eRef<Actor>> owners;
    std::vector<eRef<eEggTarget>> targets;

    AimYard()
    {
        camera->dir = ePoint3(0.0f, -1.0f, 0.0f);
        theMPGame.detachAllPlayers();
        if (actor)
            theMPGame.attachPlayer(actor, camera.get());
    }
    ~AimYard()
    {
        for (size_t i = 0; i < targets.size(); ++i)
            targets[i]->end(owners[i].get(), nullptr);
        for (eRef<Actor>& a : owners)
            scene->detachChild(a.get());
        theMPGame.detachAllPlayers();
    }
    // A target `degrees` to the actor's side (positive: towards +x) at
    // distance d from it, z above its feet.
    Actor* target(float degrees, float d, float z = 128.0f)
    {
        const float r = degrees * 3.14159265f / 180.0f;
        eRef<Actor> a = new Actor();
        scene->attachChild(a.get(), -1);
        a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, ePoint3(d * std::sin(r), -d * std::cos(r), z), 1.0f);
        eRef<eEggTarget> t = new eEggTarget();
        a->gadgets.add(t.get());
        t->begin(a.get(), nullptr);
        t->enableTarget(true);
        owners.push_back(a);
        targets.push_back(t);
        return a.get();
    }
    // The aim after one frame of an active gadget from aim 0.
    float firstAim()
    {
        fire->aimAngle = 0.0f;
        send(fire, "activate");
        frames(1);
        return fire->aimAngle;
    }
};
} // namespace

TEST(FirePos, BlendWeightIsEasedAtBothEnds)
{
    struct Case
    {
        float b;
        bool active;
        float w;
    };
    const Case cases[] = {{0.0f, true, 0.0f},   {0.5f, true, 0.70711f},  {1.0f, true, 1.0f},
                          {0.0f, false, 0.0f},  {0.5f, false, 0.29289f}, {1.0f, false, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(eFirePosCtrl::blendWeight(c.b, c.active), c.w, 1e-4f) << c.b << " " << c.active;
}

TEST(FirePos, PoseBlendsInOverTwoFramesAndOutOverTwelve)
{
    ArmWorld w;
    ASSERT_TRUE(w.fire);
    w.begin();
    w.frames(2);
    EXPECT_FLOAT_EQ(w.handX(), 0.0f);

    EXPECT_EQ(w.send(w.fire, "activate"), 1);
    w.frames(1); // weight 0, then b = 0.5
    EXPECT_NEAR(w.handX(), 0.0f, 1e-3f);
    w.frames(1); // b = 0.5 while activating
    EXPECT_NEAR(w.handX(), 70.711f, 0.01f);
    w.frames(1);
    EXPECT_NEAR(w.handX(), 100.0f, 1e-3f);

    EXPECT_EQ(w.send(w.fire, "deactivate"), 1);
    w.frames(6); // b falls 1/12 a frame: 0.5 after six
    w.frames(1);
    EXPECT_NEAR(w.handX(), 29.289f, 0.01f);
    w.frames(6);
    EXPECT_NEAR(w.handX(), 0.0f, 1e-3f);
}

TEST(FirePos, DeactivatesItselfAfterItsTime)
{
    ArmWorld w;
    ASSERT_TRUE(w.fire);
    w.begin();
    w.send(w.fire, "activate");
    w.frames(29);
    EXPECT_TRUE(w.fire->active);
    w.frames(1); // 30 frames of the scene's step
    EXPECT_FALSE(w.fire->active);

    // Activating again starts the count again.
    w.send(w.fire, "activate");
    w.frames(20);
    w.send(w.fire, "activate");
    w.frames(20);
    EXPECT_TRUE(w.fire->active);
    w.frames(10);
    EXPECT_FALSE(w.fire->active);

    // The pose's time runs while active; "restartAnim" rewinds it and still
    // answers as an unknown message does.
    EXPECT_GT(w.fire->firePoseTime, 0.0f);
    EXPECT_EQ(w.send(w.fire, "restartAnim"), -1);
    EXPECT_FLOAT_EQ(w.fire->firePoseTime, 0.0f);

    w.send(w.fire, "activate");
    w.fire->aimAngle = 12.0f;
    w.fire->restart();
    EXPECT_FALSE(w.fire->active);
    EXPECT_FLOAT_EQ(w.fire->aimAngle, 0.0f);
}

TEST(FirePos, MissingBoneStopsAndMissingPoseKeepsTheAnimation)
{
    for (const char* bone : {"RightArm", "RightForeArm", "RightHand"})
    {
        ArmWorld w(bone);
        ASSERT_TRUE(w.fire);
        EXPECT_EQ(FATAL_TEXT(w.fire->begin(w.actor, nullptr)),
                  std::string("Cannot find xform ") + bone + " in eFirePosMaster ! \n");
    }
    // No "fire_pos": the hand keeps its own animation while active.
    ArmWorld w(nullptr, false);
    ASSERT_TRUE(w.fire);
    w.begin();
    EXPECT_EQ(w.fire->firePoseAnim, -1);
    w.send(w.fire, "activate");
    w.frames(5);
    EXPECT_FLOAT_EQ(w.handX(), 0.0f);
}

TEST(FirePos, PostUpdateEndsWithTheGadget)
{
    // Ended: the application no longer calls it, and the bones keep their
    // own animation.
    {
        ArmWorld w;
        ASSERT_TRUE(w.fire);
        w.begin();
        EXPECT_TRUE(w.listensAfterUpdate(w.fire));
        w.send(w.fire, "activate");
        w.frames(3);
        w.actor->end();
        w.begun = false;
        EXPECT_FALSE(w.listensAfterUpdate(w.fire));
        w.frames(2);
        EXPECT_FLOAT_EQ(w.handX(), 0.0f);
    }
    // Destroyed without an end: the list and the bones forget it (the
    // frames after read no freed gadget).
    {
        ArmWorld w;
        ASSERT_TRUE(w.actor);
        eRef<eFirePosMaster> loose = new eFirePosMaster();
        loose->setName(eString("loose"));
        // The bones' own animation, so that this gadget wraps them.
        loose->begin(w.actor, nullptr);
        eFirePosMaster* seen = loose.get();
        EXPECT_TRUE(w.listensAfterUpdate(seen));
        loose->active = true;
        w.frames(2);
        loose = nullptr;
        EXPECT_FALSE(w.listensAfterUpdate(seen));
        w.frames(2);
        EXPECT_FLOAT_EQ(w.handX(), 0.0f);
    }
}

TEST(FirePos, AimsFivePercentOfTheWayToTheCheapestTargetInItsCone)
{
    {
        AimYard w;
        ASSERT_TRUE(w.fire);
        w.begin();
        Actor* aside = w.target(20.0f, 500.0f);
        EXPECT_EQ(w.fire->findTarget(), aside);
        w.fire->timeToDeactivate = 0.0f; // active until told otherwise
        EXPECT_NEAR(std::fabs(w.firstAim()), 1.0f, 0.01f);
        w.frames(200);
        EXPECT_NEAR(std::fabs(w.fire->aimAngle), 20.0f, 0.05f);
        // However far it has gone, the aim stays within 30 degrees.
        w.fire->aimAngle = 50.0f;
        w.frames(1);
        EXPECT_FLOAT_EQ(w.fire->aimAngle, 30.0f);
    }
    // Not aimed at: outside the 30-degree cone, too steep for the camera's
    // search (a negative cost), beyond 2100; the aim then fades by 1 %.
    struct Case
    {
        const char* what;
        float degrees, distance, z;
    };
    const Case cases[] = {{"outside the cone", 40.0f, 500.0f, 128.0f},
                          {"negative cost", 0.0f, 500.0f, 700.0f},
                          {"beyond reach", 0.0f, 2150.0f, 128.0f}};
    for (const Case& c : cases)
    {
        AimYard w;
        ASSERT_TRUE(w.fire);
        w.begin();
        w.target(c.degrees, c.distance, c.z);
        EXPECT_EQ(w.fire->findTarget(), nullptr) << c.what;
        w.send(w.fire, "activate");
        w.fire->aimAngle = 10.0f;
        w.frames(1);
        EXPECT_FLOAT_EQ(w.fire->aimAngle, 9.9f) << c.what;
    }
}

TEST(FirePos, OfEqualCostsTheFirstStaysAndDisabledTargetsAreSkipped)
{
    AimYard w;
    ASSERT_TRUE(w.fire);
    w.begin();
    Actor* first = w.target(10.0f, 600.0f);
    Actor* twin = w.target(10.0f, 600.0f);
    EXPECT_EQ(w.fire->findTarget(), first);
    w.targets[0]->enableTarget(false);
    EXPECT_EQ(w.fire->findTarget(), twin);
    // Without the player's camera every cost is negative.
    theMPGame.detachAllPlayers();
    EXPECT_EQ(w.fire->findTarget(), nullptr);
}

TEST(FirePos, ArmTurnsTowardsTheTargetWhileActive)
{
    AimYard w;
    ASSERT_TRUE(w.fire);
    w.begin();
    w.target(20.0f, 500.0f);
    w.fire->timeToDeactivate = 0.0f;
    w.send(w.fire, "activate");
    w.frames(60);
    eExtraRotMultiCtrl* turn = w.fire->armRotCtrl;
    ASSERT_NE(turn, nullptr);
    EXPECT_FLOAT_EQ(turn->interpolationFactor, 1.0f);
    // The arm's parent is the actor itself: no elevation, and a turn about
    // z by the aim angle.
    EXPECT_NEAR(std::fabs(headingOf(turn->extraRot)), std::fabs(w.fire->aimAngle), 0.05f);
    EXPECT_GT(std::fabs(w.fire->aimAngle), 15.0f);
    w.send(w.fire, "deactivate");
    w.frames(1);
    EXPECT_FLOAT_EQ(turn->interpolationFactor, 0.1f);
    EXPECT_FLOAT_EQ(turn->extraRot.w, 1.0f);
}
