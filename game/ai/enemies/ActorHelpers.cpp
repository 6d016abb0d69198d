/*
 * Answers questions about actors from their script classes, poses, flags and player slots, keeping
 * nothing between calls. The two hook tables defined here hold callbacks of higher layers and
 * start unset; getObserverFromActor reads the network one, while installActorHelpers hands
 * isActorPair to the shaft effect.
 */
#include "game/ai/enemies/ActorHelpers.h"

#include "engine/core/Quat.h"
#include "game/fx/Shaft.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

eActorHelperNetHooks theActorHelperNetHooks;
eActorCombatHooks theActorCombatHooks;

namespace
{
// Tried in this order. The middle pair is the one the levels' scripts use;
// the other two name the project's own partner characters.
const char* const kPairs[3][2] = {{"Knight", "Squire"}, {"Orvald", "Obrunt"}, {"Rider", "Groom"}};

constexpr float kDegrees = 180.0f / 3.14159265358979f;
} // namespace

bool isActorPair(Actor* a, Actor* b)
{
    if (!a || !b)
        return false;
    for (const auto& pair : kPairs)
    {
        if (a->isKindOf(pair[0]))
            return b->isKindOf(pair[1]);
        if (a->isKindOf(pair[1]))
            return b->isKindOf(pair[0]);
    }
    return false;
}

bool checkIfActorInCone(Actor* a, Actor* b, float maxYaw, float* yawOut, float maxPitch)
{
    if (!a || !b)
        return false;
    const ePoint3 f = a->getRot() * ePoint3(0.0f, -1.0f, 0.0f);
    ePoint3 d = b->getPos() - a->getPos();
    // Both headings lie in -180..180, so their difference can reach 360: 170 and -170 differ by
    // 340, which the next step folds to 20.
    float yaw = std::fabs(std::atan2(d.y, d.x) * kDegrees - std::atan2(f.y, f.x) * kDegrees);
    if (yaw > 180.0f)
        yaw = 360.0f - yaw;
    if (yawOut)
        *yawOut = yaw;
    if (yaw > maxYaw)
        return false;
    const float len = d.length();
    if (len > 0.0f)
        d = d / len;
    const float h = std::sqrt(d.x * d.x + d.y * d.y);
    // d has unit length here unless the actors share a position, so the threshold is relative to
    // the distance. For a target almost straight above or below, the yaw stands in for the pitch.
    const float pitch = h > 0.0001f ? std::atan2(d.z, h) * kDegrees : yaw;
    return !(maxPitch > 0.0f && std::fabs(pitch) > maxPitch);
}

eObserver* getObserverFromActor(Actor* a)
{
    if (!a)
        return nullptr;
    int slot = theMPGame.findPlayer(a);
    if (slot < 0)
        return nullptr;
    const eActorHelperNetHooks& h = theActorHelperNetHooks;
    // With no converter set, the avatar's slot is used as it is.
    if (theMPGame.activeViewport >= 0 && h.isMatchRunning && h.isMatchRunning())
        slot = h.convertAvatarToPlayer ? h.convertAvatarToPlayer((unsigned char)slot) : slot;
    if (slot < 0 || slot >= theMPGame.numViewports)
        return nullptr;
    return theMPGame.getObserver(slot);
}

bool isTargetVisible(Actor* a)
{
    const unsigned int both = eNode::VISIBLE | eNode::ENABLED;
    for (const eNode* n = a; n; n = n->getParent())
        if ((n->flags & both) != both)
            return false;
    // A null actor skips the loop and counts as not visible.
    return a != nullptr;
}

void installActorHelpers()
{
    // The shaft spares its owner's partner.
    eShaft::_Hooks.isActorPair = &isActorPair;
}
