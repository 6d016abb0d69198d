// Cannon mode (targets picked with a screen cursor, shown by up to ten
// frames on the ortho plane) and the sight over the current target.
#include "game/combat/throwers/MultiTargetThrower.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "game/camera/Camera.h"
#include "game/combat/thrown/EggTarget.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

namespace
{
const float kPickRadius = 64.0f;
const float kMargin = 0.95f;

// Where t's owner, raised by 120, lands on the ortho plane; false off
// screen.
bool projectTarget(eEggTarget* t, ePoint3& out)
{
    Actor* owner = t ? t->getActor() : nullptr;
    if (!owner)
        return false;
    // The point is converted in place: out holds a world position first and an ortho position
    // after the call, so callers may use it only when true is returned.
    out = owner->worldSRP.position;
    out.z += 120.0f;
    return convert3DPointInto2DScreenSpace(out, kMargin);
}
} // namespace

eEggTarget* eMultiTargetThrower::findTargetUnderCursor()
{
    for (int i = 0; i < _Targets.length(); ++i)
    {
        eEggTarget* t = _Targets[i];
        if (!isCandidate(t, false))
            continue;
        ePoint3 p;
        if (!projectTarget(t, p))
            continue;
        const float dx = p.x - cursor.x, dy = p.y - cursor.y;
        // The first match in list order wins, even if a later target is nearer. Offsets of 40 and
        // 40 give about 56.6 and hit; 64 and 0 give exactly 64 and miss.
        if (std::sqrt(dx * dx + dy * dy) < kPickRadius)
            return t;
    }
    return nullptr;
}

void eMultiTargetThrower::tryToAcquireCannontarget()
{
    if (acquired.length() >= MAX_ACQUIRED)
        return;
    eEggTarget* t = findTargetUnderCursor();
    // A target already picked is not added again, so repeated messages over it do not use up the
    // ten places.
    if (t && acquired.find(t) < 0)
        acquired.add(t);
}

void eMultiTargetThrower::updateMultiTargetDisplay()
{
    for (int i = 0; i < cursorFrames.length(); ++i)
        if (cursorFrames[i])
            cursorFrames[i]->setEnable(false);
    int i = 0;
    while (i < acquired.length())
    {
        ePoint3 p;
        if (!projectTarget(acquired[i], p))
        {
            // A target that leaves the screen is dropped and has to be picked again. The index
            // stays put, because another entry may now stand in this place and needs its own
            // check.
            acquired.cutByIndex(i);
            continue;
        }
        if (i < cursorFrames.length() && cursorFrames[i])
        {
            cursorFrames[i]->setEnable(true);
            cursorFrames[i]->localSRP.position = ePoint3(p.x, p.y, 0.0f);
            cursorFrames[i]->dirtySphBound();
        }
        ++i;
    }
}

void eMultiTargetThrower::hideSight()
{
    if (!sight || !sightEnabled)
        return;
    sight->setVisible(false);
    sight->flags &= ~unsigned(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
}

void eMultiTargetThrower::updateSight()
{
    eEggTarget* t = getCurrentTarget();
    if (!t)
    {
        // The index left the list: no target any more.
        discardTarget();
        return;
    }
    const ePoint3 pos = t->getTargetPos();
    // Distance and visibility are tested for a lone player in this viewport mode; in other cases
    // the sight shows for whatever target is current.
    const bool single = theMPGame.numPlayers <= 1 && theMPGame.activeViewport == eMPGame::SPLIT_SCREEN;
    bool show = true;
    if (single && actor)
    {
        const ePoint3 d = pos - actor->worldSRP.position;
        const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The limit itself still counts: with 2000, an offset of 1200, 1600, 0 is shown.
        show = dist <= maxTargetingDist && isTargetVisible(t->getActor());
    }
    if (show)
    {
        sight->flags |= eNode::ENABLED;
        sight->setVisible(true);
    }
    else
    {
        sight->setVisible(false);
        sight->flags &= ~unsigned(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
    }
    // Set even while hidden. A world position fits here because makeSight hangs the sight from a
    // switch in the scene, not from the actor.
    sight->localSRP.position = pos;
    sight->dirtySphBound();
}
