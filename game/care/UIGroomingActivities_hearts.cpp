// The stroking activity of the grooming screen: hearts that fly out of the
// pointer along a curve while the actor's stroking animation plays, and the
// stroking meter they lower.
#include "game/care/UIGroomingActivities.h"

#include "engine/anim/Animate.h"
#include "engine/app/InputManager.h"
#include "engine/core/CRand.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/render/Ortho.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UINode.h"

#include <cmath>
#include <cstdio>

namespace
{
// The whole part of a script-set curve value, never below 1: it is a
// divisor of the generator's draws.
int atLeastOne(float v)
{
    const int i = eFloatToInt(v);
    return i < 1 ? 1 : i;
}

// Points the copy of an effect at the copy of its node: every simple effect
// on from (or inside it) moves to the matching node under to.
eUINode* matchingNode(eUINode* n, eUINode* from, eUINode* to)
{
    // The root of the copied subtree maps straight to its copy; the walk below deals with nodes
    // inside it.
    if (n == from)
        return to;
    // Climbs from n until it meets from, then pairs cells by index, so both arrays must hold their
    // cells in the same order. Only direct cells are paired: a node nested deeper finds no match.
    for (eUINode* p = n ? n->getParent() : nullptr; p; p = p->getParent())
        if (p == from && from->instanceOf(&eUIArrayArea::_TypeInfo) && to->instanceOf(&eUIArrayArea::_TypeInfo))
        {
            eUIArrayArea* a = static_cast<eUIArrayArea*>(from);
            eUIArrayArea* b = static_cast<eUIArrayArea*>(to);
            for (int i = 0; i < a->getNumCells() && i < b->getNumCells(); ++i)
                if (a->getCell(i) == n)
                    return b->getCell(i);
        }
    // A node outside from, or one without a counterpart, is handed back unchanged, so its effect
    // goes on driving the node it already had.
    return n;
}

// Recurses through multi effects down to the simple ones, which alone hold a node to swap. Effects
// of other kinds are left as they are.
void retarget(eUIEffect* e, eUINode* from, eUINode* to)
{
    if (!e)
        return;
    if (e->instanceOf(&eUISimpleEffect::_TypeInfo))
    {
        eUISimpleEffect* s = static_cast<eUISimpleEffect*>(e);
        s->setNode(matchingNode(s->getNode(), from, to));
    }
    else if (e->instanceOf(&eUIMultiEffect::_TypeInfo))
    {
        eUIMultiEffect* m = static_cast<eUIMultiEffect*>(e);
        for (int i = 0; i < m->getNumEffects(); ++i)
            retarget(m->getEffect(i), from, to);
    }
}

// Cubic Bezier point; the weights sum to 1, for example 0.125, 0.375, 0.375, 0.125 at t = 0.5. t
// is not clamped, so beyond 1 the curve runs on past p3, which updateHearts relies on to notice an
// arrival.
ePoint2 bezier(const ePoint2& p0, const ePoint2& p1, const ePoint2& p2, const ePoint2& p3, float t)
{
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
    return ePoint2(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}
} // namespace

// Horizontal scale for the curve points, relative to a 16:9 screen: 4:3 is 0.75 of that width and
// 16:10 is 0.9. Other shapes, and a height not yet set, use the points unscaled.
float eUIGroomingActivities::aspectFactor()
{
    if (ORTHO_H <= 0.0f)
        return 1.0f;
    const float aspect = ORTHO_W / ORTHO_H;
    if (std::fabs(aspect - 4.0f / 3.0f) < 0.01f)
        return 0.75f;
    if (std::fabs(aspect - 16.0f / 10.0f) < 0.01f)
        return 0.9f;
    return 1.0f;
}

// Fills the heart pool by cloning the layout's small_heart0, which must exist, and its show
// effect. The numbered names matter: spawnHeart and updateHearts find a heart's effect by building
// "show_small_heart" plus its index.
void eUIGroomingActivities::createHearts()
{
    eUINode* first = findNode(eString("small_heart0"));
    hearts[0] = SmallHeart();
    hearts[0].node = first;
    eUIEffect* templateEffect = _rootAsset ? _rootAsset->getEffect(eString("show_small_heart0"), true) : nullptr;
    eUINode* parent = first->getParent();
    for (int k = 1; k < NUM_HEARTS; ++k)
    {
        char name[32];
        eCloner cloner;
        eUINode* copy = static_cast<eUINode*>(cloner.cloneObject(first));
        std::snprintf(name, sizeof name, "small_heart%d", k);
        copy->setName(eString(name));
        if (parent && parent->instanceOf(&eUIArrayArea::_TypeInfo))
            static_cast<eUIArrayArea*>(parent)->addCell(copy);
        hearts[k] = SmallHeart();
        hearts[k].node = copy;
        if (templateEffect)
        {
            eCloner effects;
            eUIEffect* e = static_cast<eUIEffect*>(effects.cloneObject(templateEffect));
            std::snprintf(name, sizeof name, "show_small_heart%d", k);
            e->setName(eString(name));
            retarget(e, first, copy);
            _rootAsset->addEffect(e);
        }
    }
}

bool eUIGroomingActivities::anyHeartBusy() const
{
    for (const SmallHeart& h : hearts)
        if (!h.idle)
            return true;
    return false;
}

// Stays true after the animation has ended for as long as a heart is still out, so a caller waits
// for the last ones too.
bool eUIGroomingActivities::isStroking()
{
    return stroking || anyHeartBusy();
}

void eUIGroomingActivities::startStroking()
{
    stroking = true;
    heartSpawnClock = 0.0f;
    // The meter is read once here. Arriving hearts then write this base minus the summed bonus, so
    // a change made to the meter by other code during the stroke is overwritten at the next
    // counted arrival.
    strokingBase = meter(pfStroking);
    accumulatedBonus = 0.0f;
}

void eUIGroomingActivities::setUpCurves(float speed, float spread, ePoint2 p0, ePoint2 p1, ePoint2 p2, ePoint2 p3)
{
    heartSpeedBase = speed;
    heartSpread = spread;
    curve[0] = p0;
    curve[1] = p1;
    curve[2] = p2;
    curve[3] = p3;
}

// The offset pushes the two middle points in opposite directions, so hearts take different paths
// between the same ends. The result is relative to the curve's start with y flipped: t = 0 gives
// the origin, where spawnHeart puts the node.
ePoint2 eUIGroomingActivities::heartPosition(const SmallHeart& h, float t) const
{
    const float k = aspectFactor();
    const ePoint2 p0(k * curve[0].x, curve[0].y), p1(k * curve[1].x + h.offset, curve[1].y),
        p2(k * curve[2].x - h.offset, curve[2].y), p3(k * curve[3].x, curve[3].y);
    const ePoint2 b = bezier(p0, p1, p2, p3, t);
    return ePoint2(b.x - p0.x, -(b.y - p0.y));
}

void eUIGroomingActivities::spawnHeart()
{
    const ePoint2 cursor = eInputManager::getCursorPos();
    // One pointer sample is taken per heart, so the speed below is averaged over the last few
    // spawns, not over frames.
    pointerHistory.add(ePoint2(cursor.x * ORTHO_W, cursor.y * ORTHO_H));
    while (pointerHistory.count > MAX_POINTER_HISTORY)
        pointerHistory.cutByIndex(0);
    bool good = true;
    const int m = pointerHistory.count;
    if (m >= 2)
    {
        float length = 0.0f;
        for (int i = 1; i < m; ++i)
        {
            const float dx = pointerHistory[i].x - pointerHistory[i - 1].x;
            const float dy = pointerHistory[i].y - pointerHistory[i - 1].y;
            length += std::sqrt(dx * dx + dy * dy);
        }
        // For example, 6 samples with a path of 12 units and an interval of 0.5 give 12 / (0.5 *
        // 6) = 4, inside the accepted range of 2 to 8. A pointer at rest gives 0 and fails; a
        // single sample passes.
        const float speed = length / (heartSpawnInterval * float(m));
        good = !(speed > 8.0f || speed < 2.0f);
    }
    // With no idle heart left, index stays 0 and heart 0 is taken back in mid-flight.
    int index = 0;
    for (int i = 0; i < NUM_HEARTS; ++i)
        if (hearts[i].idle)
        {
            index = i;
            break;
        }
    SmallHeart& h = hearts[index];
    if (h.node)
    {
        h.node->setLocalPosition(ePoint2(0.0f, 0.0f));
        eArray<eUINode*> children;
        // The blend modifier doubles as the verdict on the stroke: updateHearts reads it from this
        // same node on arrival and lowers the meter only if it is 1. Both places must pick the
        // node the same way.
        if (h.node->instanceOf(&eUIArrayArea::_TypeInfo) && static_cast<eUIArrayArea*>(h.node)->getNumCells() > 0)
            static_cast<eUIArrayArea*>(h.node)->getCell(0)->setBlendMod(good ? 1.0f : 0.0f);
        else
            h.node->setBlendMod(good ? 1.0f : 0.0f);
    }
    char name[32];
    std::snprintf(name, sizeof name, "show_small_heart%d", index);
    playEffect(name, true, true);
    h.idle = false;
    h.arrived = false;
    h.startTime = screenClock;
    // Curve parameter per unit of screenClock. A base of 400 gives 0.001 * (200 + 0..399), so 0.2
    // to 0.599, and a heart needs roughly 1.7 to 5 units to reach t = 1.
    h.speed = 0.001f * (0.5f * heartSpeedBase + float(eCRand::rand() % atLeastOne(heartSpeedBase)));
    // Centred on zero: a spread of 100 gives -50 to 49.
    h.offset = float(eCRand::rand() % atLeastOne(heartSpread)) - 0.5f * heartSpread;
    heartSpawnClock = 0.0f;
}

void eUIGroomingActivities::updateHearts(float dt)
{
    screenClock += dt;
    eUINode* layer = findNode(eString("small_hearts"));
    // Flight goes on for one spawn interval after the stroke so that the remaining hearts can
    // finish. While the layer is hidden positions stand still but screenClock runs on, so hearts
    // jump ahead when it shows again.
    const bool moving = (stroking || screenClock < strokingEndTime + heartSpawnInterval) && layer->getBlend() != 0.0f;
    if (moving)
    {
        const float p3x = aspectFactor() * curve[3].x;
        for (int i = 0; i < NUM_HEARTS; ++i)
        {
            SmallHeart& h = hearts[i];
            if (h.idle)
                continue;
            float t = (screenClock - h.startTime) * h.speed;
            // Once the stroke is over, hearts in flight are hurried far along the curve: t = 0.3
            // becomes 30.
            if (!stroking)
                t *= 100.0f;
            const ePoint2 p = heartPosition(h, t);
            if (h.node)
                h.node->setLocalPosition(p);
            // The limits on both sides catch hearts that the unclamped curve has carried far out,
            // whichever way it bends.
            if (!h.arrived && (p.x > p3x || p.x < -1000.0f || p.x > 1000.0f))
            {
                char name[32];
                std::snprintf(name, sizeof name, "show_small_heart%d", i);
                playEffect(name, false);
                h.arrived = true;
                h.arrivalTime = stroking ? screenClock : screenClock - 10.0f;
                if (!stroking)
                    h.idle = true;
                dcolorGreen();
                dprintf("bonusTotal = %f _strokingBase %f strokingMax %f\n", double(strokingBase - strokingMinimum),
                        double(strokingBase), double(strokingMinimum));
                dcolorNormal();
                eUINode* mark = h.node;
                if (mark && mark->instanceOf(&eUIArrayArea::_TypeInfo) &&
                    static_cast<eUIArrayArea*>(mark)->getNumCells() > 0)
                    mark = static_cast<eUIArrayArea*>(mark)->getCell(0);
                if (mark && mark->getBlendMod() == 1.0f)
                {
                    const eAnimState* playing = actor ? &static_cast<ePivot*>(static_cast<ScriptInstance*>(actor))
                                                              ->getAnimate()
                                                              ->newest()
                                                      : nullptr;
                    const float length = playing ? playing->interval.max - playing->interval.min : 0.0f;
                    // A track of no length gives no share.
                    if (length != 0.0f)
                        accumulatedBonus += heartSpawnInterval * (strokingBase - strokingMinimum) / length * 1.1f;
                    const float v = strokingBase - accumulatedBonus;
                    setMeter(pfStroking, v < 0.0f ? 0.0f : v > 100.0f ? 100.0f : v);
                    showHeart("heart1.fill", v);
                    if (!currentListName.isEmpty())
                        playEffect("heart_bonus", true, true);
                }
            }
            else if (h.arrived)
            {
                // During a stroke an arrived heart stays out of the idle pool for more than 10
                // clock units; once the stroke is over it is freed at once.
                const float since = screenClock - h.arrivalTime;
                if ((since > 10.0f && since < 20.0f) || !stroking)
                    h.idle = true;
            }
        }
    }
    if (stroking)
    {
        heartSpawnClock += dt;
        // The wait varies from 2/3 to 1.3 of the interval: 0.4 to 0.78 for 0.6. It is drawn anew
        // on each update, so spawns tend towards the short end.
        const float due = heartSpawnInterval + heartSpawnInterval * float((eCRand::rand() % 20) - 10) / 30.0f;
        if (heartSpawnClock >= due)
            spawnHeart();
        eAnimate* anim = actor ? static_cast<ePivot*>(static_cast<ScriptInstance*>(actor))->getAnimate() : nullptr;
        if (anim && anim->isAtEndOfTrack())
        {
            // Cleared before the script is told, so a new stroke begun in answer to strokingDone
            // is not cancelled here.
            stroking = false;
            playEffect("show_menu", true);
            strokingEndTime = screenClock;
            if (actor)
                sendv(actor, "strokingDone");
        }
    }
}
