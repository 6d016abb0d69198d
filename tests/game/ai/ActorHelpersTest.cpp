// Partners, the view cone, the observer of a player and whether an actor
// is really shown.
#include "engine/script/support/CompileSupport.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Sets bare actors at known poses and asks the helpers who is a partner, who stands in view, which
// camera follows a player and who is shown. No scene updates these actors, so the local and world
// transforms are written together. The observer test works on the global match and network hooks,
// and puts the hooks and active viewport back before it goes on to visibility.
eRef<Actor> placed(const ePoint3& p, const eQuat& q = eQuat::identityQuat)
{
    eRef<Actor> a = new Actor();
    a->localSRP = a->worldSRP = eSRP(q, p, 1.0f);
    return a;
}

// dist is measured in the ground plane and up is added on top: ahead(30, 100) is about (50, -86.6,
// 0), and ahead(0, 100, 50) is seen at atan(50 / 100) = 26.6 degrees.
ePoint3 ahead(float degrees, float dist, float up = 0.0f)
{
    // Straight ahead is -y; positive angles turn towards +x.
    const float r = degrees * 3.14159265f / 180.0f;
    return ePoint3(dist * std::sin(r), -dist * std::cos(r), up);
}
} // namespace

TEST(ActorHelpers, PartnersByClass)
{
    // The two Orvalds are compiled separately, giving distinct actors of one class, to show that
    // sharing a class does not make a pair.
    CompiledScript orvald1("actor Orvald {\n}\n"), orvald2("actor Orvald {\n}\n"), obrunt("actor Obrunt {\n}\n");
    CompiledScript squire("actor Squire {\n}\n"), groom("actor Groom {\n}\n");
    Actor* o1 = orvald1.actor.get();
    EXPECT_TRUE(isActorPair(o1, obrunt.actor.get()));
    EXPECT_TRUE(isActorPair(obrunt.actor.get(), o1));
    EXPECT_FALSE(isActorPair(o1, orvald2.actor.get()));
    EXPECT_FALSE(isActorPair(o1, squire.actor.get()));
    EXPECT_FALSE(isActorPair(squire.actor.get(), groom.actor.get())) << "partners of different pairs";
    EXPECT_FALSE(isActorPair(o1, nullptr));
}

TEST(ActorHelpers, ViewCone)
{
    eRef<Actor> a = placed(ePoint3(0.0f));
    struct Row
    {
        ePoint3 b;
        // Degrees. maxYaw applies to either side and includes its limit, so 30 passes at 30 while
        // -30.5 fails. A maxPitch of 0 or less turns the pitch test off.
        float maxYaw, maxPitch;
        bool inside;
        // The unsigned angle expected back, 30.5 for a target at -30.5; it is reported for targets
        // outside the cone too.
        float yaw;
    };
    const Row rows[] = {
        {ahead(0.0f, 100.0f), 0.0f, 0.0f, true, 0.0f},
        {ahead(180.0f, 100.0f), 179.0f, 0.0f, false, 180.0f},
        {ahead(30.0f, 100.0f), 30.0f, 0.0f, true, 30.0f},
        {ahead(-30.5f, 100.0f), 30.0f, 0.0f, false, 30.5f},
        {ahead(0.0f, 100.0f, 5000.0f), 10.0f, -1.0f, true, 0.0f}, // pitch test off
        {ahead(0.0f, 100.0f, 50.0f), 10.0f, 20.0f, false, 0.0f},  // 26.6 degrees up
        {ahead(0.0f, 100.0f, 30.0f), 10.0f, 20.0f, true, 0.0f},   // 16.7 degrees up
        // On a's position: the direction counts as angle 0, 90 degrees from
        // a's -y, and that yaw stands in for the pitch.
        {ePoint3(0.0f), 91.0f, 0.0f, true, 90.0f},
        {ePoint3(0.0f), 91.0f, 45.0f, false, 90.0f},
    };
    for (const Row& r : rows)
    {
        eRef<Actor> b = placed(r.b);
        // No row expects -1, so a yaw left unwritten fails even where 0 is expected.
        float yaw = -1.0f;
        EXPECT_EQ(checkIfActorInCone(a.get(), b.get(), r.maxYaw, &yaw, r.maxPitch), r.inside) << r.b;
        EXPECT_NEAR(yaw, r.yaw, 1e-3f) << r.b;
    }
    eRef<Actor> b = placed(ahead(10.0f, 100.0f));
    // The yaw output is optional: null is accepted.
    EXPECT_TRUE(checkIfActorInCone(a.get(), b.get(), 30.0f, nullptr, 0.0f));
}

TEST(ActorHelpers, ObserverAndVisibility)
{
    // Both stand on the same spot, so only being attached to the match tells them apart.
    eRef<Actor> player = placed(ePoint3(0.0f)), other = placed(ePoint3(0.0f));
    eRef<eObserver> camera = new eObserver();
    theMPGame.detachAllPlayers();
    theMPGame.attachPlayer(player.get(), camera.get());
    // Kept because setActiveViewport below changes it for the whole program.
    const int keptViewport = theMPGame.activeViewport;
    EXPECT_EQ(getObserverFromActor(player.get()), camera.get());
    EXPECT_EQ(getObserverFromActor(other.get()), nullptr);

    // In a network match the avatar is converted first; no player: none.
    const eActorHelperNetHooks kept = theActorHelperNetHooks;
    theActorHelperNetHooks.isMatchRunning = [] { return true; };
    // -1 means no player, so the lookup gives null although the player is still attached.
    theActorHelperNetHooks.convertAvatarToPlayer = [](unsigned char) { return -1; };
    theMPGame.setActiveViewport(0);
    EXPECT_EQ(getObserverFromActor(player.get()), nullptr);
    theActorHelperNetHooks.convertAvatarToPlayer = [](unsigned char a) { return int(a); };
    EXPECT_EQ(getObserverFromActor(player.get()), camera.get());
    // The checks above are EXPECTs, which let the test go on after a failure, so the globals are
    // still restored.
    theActorHelperNetHooks = kept;
    theMPGame.activeViewport = keptViewport;
    theMPGame.detachAllPlayers();

    // Hidden or disabled anywhere above: not shown.
    eRef<eGroup> outer = new eGroup(), inner = new eGroup();
    outer->attachChild(inner.get(), -1);
    inner->attachChild(player.get(), -1);
    EXPECT_TRUE(isTargetVisible(player.get()));
    outer->flags &= ~eNode::VISIBLE;
    EXPECT_FALSE(isTargetVisible(player.get())) << "under a hidden group";
    // Shown again first, so that the next false can come only from the disabled inner group.
    outer->flags |= eNode::VISIBLE;
    inner->flags &= ~eNode::ENABLED;
    EXPECT_FALSE(isTargetVisible(player.get()));
    EXPECT_FALSE(isTargetVisible(nullptr));
    inner->detachChild(player.get());
}
