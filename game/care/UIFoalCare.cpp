/*
 * Runs the foal-care panel as a small per-frame simulation. begin clones one heart node and its
 * effect into a pool, and update turns the pointer into an "on the foal" flag by a ray test before
 * handing it to step. step moves the hearts in flight, books their arrivals and then decides
 * whether one more may start. The variable clock ties these together: a heart stores its start and
 * arrival as readings of it. need and pending share the bookkeeping, since need falls on arrival
 * while pending holds the care already on its way.
 */
#include "game/care/UIFoalCare.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/CRand.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "game/care/UIGroomingActivities.h"
#include "game/physics/ExtraAlbox.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UINode.h"

#include <cmath>
#include <cstdio>

E_TYPE_IMPL(eUIFoalCare, eUIRoot, 0xA28AEF88, TYPE_CLASS, &eUIFoalCare::handler, nullptr, 0)

namespace
{
// Keeps the divisor of the rand() % n draws in step at 1 or more, so a speedBase or spread below 1
// cannot cause a division by zero.
int atLeastOne(float v)
{
    const int i = eFloatToInt(v);
    return i < 1 ? 1 : i;
}

// The nearest hit of the foal's box and whose geometry it was.
class eFoalTracer : public eClosestDistanceTracer
{
public:
    eFoalTracer() : eClosestDistanceTracer(0) {}
    int hitAccepted(const ePoint3&, eGeometry* geo, int, ePlane&) override
    {
        hit = true;
        for (eNode* n = geo; n; n = n->getParent())
            if (n->instanceOf(&Actor::_TypeInfo))
            {
                hitActor = static_cast<Actor*>(n);
                break;
            }
        return 0;
    }
    bool hit = false;
    Actor* hitActor = nullptr;
};

// The node whose blend mod tells whether a heart counts: the first cell of an array area,
// otherwise the node itself. Null comes back as null, so callers test the result.
eUINode* markOf(eUINode* heart)
{
    if (heart && heart->instanceOf(&eUIArrayArea::_TypeInfo) && static_cast<eUIArrayArea*>(heart)->getNumCells() > 0)
        return static_cast<eUIArrayArea*>(heart)->getCell(0);
    return heart;
}

// Walks nested multi effects and swaps the node only where a simple effect drives exactly from.
// Effects on other nodes keep their target, and a null effect is skipped.
void retarget(eUIEffect* e, eUINode* from, eUINode* to)
{
    if (!e)
        return;
    if (e->instanceOf(&eUISimpleEffect::_TypeInfo))
    {
        eUISimpleEffect* s = static_cast<eUISimpleEffect*>(e);
        if (s->getNode() == from)
            s->setNode(to);
    }
    else if (e->instanceOf(&eUIMultiEffect::_TypeInfo))
    {
        eUIMultiEffect* m = static_cast<eUIMultiEffect*>(e);
        for (int i = 0; i < m->getNumEffects(); ++i)
            retarget(m->getEffect(i), from, to);
    }
}
} // namespace

eUIFoalCare::eUIFoalCare()
    : shown(false), need(100.0f), pending(0.0f), spawnClock(0.0f), clock(0.0f), speedBase(10.0f), spread(50.0f),
      spawnInterval(20.0f)
{
    curve[0] = ePoint2(-10, 100);
    curve[1] = ePoint2(-150, 50);
    curve[2] = ePoint2(-200, -50);
    curve[3] = ePoint2(-50, -60);
}

eUIFoalCare::~eUIFoalCare() = default;

int eUIFoalCare::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoGProp3("extraAlbox", int(offsetof(eUIFoalCare, extraAlbox)), &eExtraAlbox::_TypeInfo);
        enumMethod<&eUIFoalCare::show>(e, "show", &_TypeInfo);
        enumMethod<&eUIFoalCare::getState>(e, "getState", &_TypeInfo);
        e->enumEvent("heartBonus", nullptr);
    }
    return eUIRoot::handler(self, msg);
}

// Builds the pool from the layout's "small_heart0", which has to exist because first is
// dereferenced below. Copy i and its effect get the names "small_heart<i>" and
// "show_small_heart<i>"; step rebuilds the effect name from the heart's index, so pool order and
// names must agree.
void eUIFoalCare::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    hearts.empty();
    eUINode* first = findNode(eString("small_heart0"));
    SmallHeart h0;
    h0.node = first;
    hearts.add(h0);
    eUIEffect* templateEffect = _rootAsset ? _rootAsset->getEffect(eString("show_small_heart0"), true) : nullptr;
    eUINode* parent = first->getParent();
    for (int i = 1; i < NUM_HEARTS; ++i)
    {
        char name[32];
        eCloner cloner;
        eUINode* copy = static_cast<eUINode*>(cloner.cloneObject(first));
        std::snprintf(name, sizeof name, "small_heart%d", i);
        copy->setName(eString(name));
        if (parent && parent->instanceOf(&eUIArrayArea::_TypeInfo))
            static_cast<eUIArrayArea*>(parent)->addCell(copy);
        SmallHeart h;
        h.node = copy;
        hearts.add(h);
        if (templateEffect)
        {
            eCloner effects;
            eUIEffect* e = static_cast<eUIEffect*>(effects.cloneObject(templateEffect));
            std::snprintf(name, sizeof name, "show_small_heart%d", i);
            e->setName(eString(name));
            // Without this the copied effect would go on driving the first heart's node instead of
            // its own.
            retarget(e, first, copy);
            _rootAsset->addEffect(e);
        }
    }
    // Comes last, when the copies already carry their new names and the added effects are in the
    // asset.
    collectAssetsAndNamedNodes();
}

// Repeats the constructor's starting values for the tuning fields and the curve; a default changed
// in one place has to be changed in the other.
void eUIFoalCare::restart()
{
    eUIRoot::restart();
    need = 100.0f;
    spawnClock = 0.0f;
    clock = 0.0f;
    speedBase = 10.0f;
    spread = 50.0f;
    curve[0] = ePoint2(-10, 100);
    curve[1] = ePoint2(-150, 50);
    curve[2] = ePoint2(-200, -50);
    curve[3] = ePoint2(-50, -60);
    spawnInterval = 20.0f;
}

// Crops the fill image and shifts it by the same fraction: a need of 75 gives a fill of 0.75 and a
// y of 67.5, a need of 0 gives 0 for both.
void eUIFoalCare::showFill()
{
    eUINode* n = findNode(eString("heart.fill"));
    const float fill = eUIGroomingActivities::heartFill(need);
    if (n->instanceOf(&eUIImage::_TypeInfo))
        static_cast<eUIImage*>(n)->setCropMod(ePoint4(0.0f, 0.0f, fill, 0.0f));
    n->setLocalPosition(ePoint2(0.0f, 90.0f * fill));
}

void eUIFoalCare::show(bool on)
{
    if (_rootAsset)
        for (const char* e : {"show_heart", "loop_arrow", "show_arrow"})
            _rootAsset->playEffectByName(eString(e), on, false);
    shown = on;
    if (on)
    {
        // Showing the panel starts a new round; hiding it leaves need as it stands, so getState
        // can still be read afterwards.
        trail.empty();
        need = 100.0f;
        pending = 0.0f;
        showFill();
    }
}

// Prefers the observer that belongs to the actor and falls back to the application's. With no
// camera or no box the answer is false, which stops new hearts but not those in flight.
bool eUIFoalCare::pointerOnFoal()
{
    eObserver* cam = actor ? theMPGame.getObserverByActor(actor) : nullptr;
    if (!cam && eApplication::_Current)
        cam = eApplication::_Current->getObserver();
    eALBox* box = extraAlbox ? extraAlbox->getBox() : nullptr;
    if (!cam || !box)
        return false;
    // Distance of an image plane of height 1: a vertical field of view of 90 degrees gives 0.5.
    // dir is not normalised, so a ray through the screen centre is then 500 units long.
    const float f = 0.5f / std::tan(0.5f * cam->fovY * 3.14159265f / 180.0f);
    const float a = eMPGame::getAspect() * (ORTHO_H > 0.0f ? ORTHO_W / ORTHO_H : 4.0f / 3.0f);
    const ePoint2 p = eInputManager::getCursorPos();
    const ePoint3 dir = cam->right * (a * (p.x - 0.5f)) - cam->up * (p.y - 0.5f) + cam->dir * f;
    const ePoint3 shift =
        actor ? ePoint3(actor->velocity[0], actor->velocity[1], actor->velocity[2]) * 10.0f : ePoint3(0.0f);
    eFoalTracer t;
    t.perform(box, cam->getPos() + shift, cam->getPos() + dir * 1000.0f + shift);
    return t.hit;
}

// A cubic Bezier curve given relative to its start, so t = 0 yields (0, 0). The offset is added to
// one inner control point and taken from the other, which varies the path but keeps both ends. t
// is not clamped: beyond 1 the heart flies on along the extended curve.
ePoint2 eUIFoalCare::heartPosition(const SmallHeart& h, float t) const
{
    const float k = eUIGroomingActivities::aspectFactor();
    const ePoint2 p0(k * curve[0].x, curve[0].y), p1(k * curve[1].x + h.offset, curve[1].y),
        p2(k * curve[2].x - h.offset, curve[2].y), p3(k * curve[3].x, curve[3].y);
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
    const ePoint2 at(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
    return ePoint2(at.x - p0.x, at.y - p0.y);
}

void eUIFoalCare::update(eAnimate* animate)
{
    eUIRoot::update(animate);
    // The ray is traced only while the panel is shown.
    const bool on = shown && pointerOnFoal();
    const float dt = animate ? animate->getDelta() : 0.0f;
    step(dt, eInputManager::getCursorPos(), on);
}

void eUIFoalCare::step(float dt, const ePoint2& pointer, bool onFoal)
{
    if (shown && _rootAsset)
        _rootAsset->playEffectByName(eString("show_arrow"), onFoal, false);
    const ePoint2 at(pointer.x * ORTHO_W, pointer.y * ORTHO_H);
    // Advances even while hidden, so a heart caught in flight is further along when the panel
    // returns.
    clock += dt;
    if (!shown)
        return;
    const float k = eUIGroomingActivities::aspectFactor();
    const ePoint2 p3(k * curve[3].x, curve[3].y);
    for (int i = 0; i < hearts.count; ++i)
    {
        SmallHeart& h = hearts[i];
        if (h.idle)
            continue;
        const ePoint2 p = heartPosition(h, (clock - h.startTime) * h.speed);
        if (h.node)
            h.node->setLocalPosition(p);
        // Both tests are needed. With an aspect factor of 1 and no offset, t = 0.5 gives about
        // (-129, -95): high enough, but still out on the bulge. Only near the end, at (-40, -160),
        // does x pass -50 as well.
        if (p.x > p3.x && p.y < curve[3].y)
        {
            if (!h.arrived)
            {
                char name[32];
                std::snprintf(name, sizeof name, "show_small_heart%d", i);
                if (_rootAsset)
                    _rootAsset->playEffectByName(eString(name), false, false);
                h.arrived = true;
                h.arrivalTime = clock;
                if (actor)
                    sendv(actor, "heartBonus");
                eUINode* mark = markOf(h.node);
                if (mark && mark->getBlendMod() == 1.0f)
                {
                    // Arrival lowers need and pending together, so their difference, which limits
                    // new hearts, stays the same.
                    need -= 5.0f;
                    pending -= 5.0f;
                    showFill();
                }
            }
            else if (clock - h.arrivalTime > 10.0f && clock - h.arrivalTime < 20.0f)
                h.idle = true;
        }
    }
    if (trail.count > MAX_TRAIL - 1)
        trail.cutByIndex(0);
    trail.add(at);
    spawnClock += dt;
    const int r = (eCRand::rand() % 20) - 10;
    // The threshold is drawn anew on each step: for r from -10 to 9 an interval of 20 becomes 13.3
    // to 26 frames. spawnClock is reset only when a heart starts, so a refused attempt is repeated
    // on the next step that passes.
    if (spawnClock < spawnInterval * (1.0f + float(r) / 30.0f))
        return;
    bool accepted = true;
    const int m = trail.count;
    if (m >= 2)
    {
        float length = 0.0f;
        for (int i = 1; i < m; ++i)
        {
            const float dx = trail[i].x - trail[i - 1].x, dy = trail[i].y - trail[i - 1].y;
            length += std::sqrt(dx * dx + dy * dy);
        }
        // Mean pace of the pointer in screen units. With a full trail of 6 points and an interval
        // of 20 the divisor is 120, so a path of 12 to 96 units is accepted; resting and hasty
        // pointers are not.
        const float s = length / (spawnInterval * float(m));
        accepted = !(s > 0.8f || s < 0.1f);
    }
    int index = 0;
    for (int i = 0; i < hearts.count; ++i)
        if (hearts[i].idle)
        {
            index = i;
            break;
        }
    if (index >= hearts.count)
        return;
    SmallHeart& h = hearts[index];
    if (h.node)
        h.node->setLocalPosition(curve[0]);
    // Care in flight counts as given: from a need of 100 the difference falls by 5 per start, so
    // 20 hearts use it up.
    if (!accepted || need - pending <= 0.0f || !onFoal)
        return;
    if (eUINode* mark = markOf(h.node))
        mark->setBlendMod(1.0f);
    char name[32];
    std::snprintf(name, sizeof name, "show_small_heart%d", index);
    if (_rootAsset)
        _rootAsset->playEffectByName(eString(name), true, false);
    h.idle = false;
    h.arrived = false;
    h.startTime = clock;
    // With a base of 10 the speed is 0.005 to 0.014 per frame, a flight of about 200 down to 71
    // frames.
    h.speed = 0.001f * (0.5f * speedBase + float(eCRand::rand() % atLeastOne(speedBase)));
    h.offset = float(eCRand::rand() % atLeastOne(spread)) - 0.5f * spread;
    spawnClock = 0.0f;
    pending += 5.0f;
}
