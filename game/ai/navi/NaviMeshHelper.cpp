/*
 * Keeps an enemy placed on the navigation meshes and follows the hero it is after. begin builds
 * the direction history and looks up the group controller; restart snaps the actor onto the mesh
 * and resets the running state. Each update then takes the hero index from the group controller,
 * writes that hero's place to the static eFlockEx::_HeroNaviInfo, and measures from there how far
 * the hero is from the boundary. That write has to come before the measurement, which reads the
 * hero's triangle from the shared static. The script timer runs at the end of the same update.
 */
#include "game/ai/navi/NaviMeshHelper.h"

#include "game/ai/enemies/BaseCtrl.h"
#include "game/ai/flock/FlockEx.h"
#include "game/ai/groups/GroupCtrl.h"
#include "game/ai/groups/GroupManager.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Property.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eNaviMeshHelper, Gadget, 0x06042820, TYPE_CLASS, &eNaviMeshHelper::handler, nullptr, 0)

namespace
{
// Code page 1250, as the level designers' console shows it.
const char kNoMeshes[] =
    "U\xBF" "ycie eNaviMeshHelper/eFlockEx wymaga\n    zbudowania w planszy naviMesh'a.\n\nNaviMesh'e tworz\xB9"
    " si\xEA" " z mesh'\xF3" "w o nazwie zaczynaj\xB9" "cej si\xEA" " od \"naviMesh\".\n\nGra nie mo\xBF" "e by\xE6"
    " kontynuawana. Musisz to poprawi\xE6" ".\n";
} // namespace

// ---------------------------------------------------------------------------
// The direction history

void eDirHistory::add(const ePoint3& d)
{
    // The cursor wraps on the next add, not right after a write. With size 3 the fourth direction
    // finds cursor 3, goes back to 0 and replaces the oldest entry.
    if (cursor >= size)
        cursor = 0;
    if (int(entries.size()) < size)
        entries.push_back(d);
    else
        entries[size_t(cursor)] = d;
    ++cursor;
}

void eDirHistory::clear()
{
    cursor = 0;
    // Zeroed entries still count in the mean: in a full history of 4, one new (1, 0, 0) after a
    // clear averages to (0.25, 0, 0), so directions build up gradually.
    for (ePoint3& e : entries)
        e = ePoint3(0.0f, 0.0f, 0.0f);
}

ePoint3 eDirHistory::mean() const
{
    ePoint3 m(0.0f, 0.0f, 0.0f);
    if (entries.empty())
        return m;
    for (const ePoint3& e : entries)
        m += e;
    // The mean is not normalised, so opposite directions cancel out and its length tells how
    // steady the walking was.
    return m / float(entries.size());
}

// ---------------------------------------------------------------------------

eNaviMeshHelper::eNaviMeshHelper()
    : posClampedToGizmo(false), boundary(0), surroundZone(0.0f), distFromCamera(0.0f), historySize(0),
      dirHistory(nullptr), onNavi(false), lastTargetForce(0.0f), currentHero(nullptr), lastHero(nullptr),
      useLastNonNullHeroWhenCurrentIsNull(false), groupCtrl(nullptr), canChooseHero(false), heroOnNavi(false),
      heroBoundaryDist(0.0f), timer(0.0f), time(0.0f), naviPoint(nullptr)
{
}

eNaviMeshHelper::~eNaviMeshHelper()
{
    delete dirHistory;
}

int eNaviMeshHelper::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            enumMethod<&eNaviMeshHelper::naviLocatorInit>(e, "naviLocatorInit", &_TypeInfo);
            // Listed by name without a bound method: the handler answers this message itself
            // below, so both strings must stay the same.
            e->enumMsg("setCurrentSRPAsInitial", nullptr);
            enumMethod<&eNaviMeshHelper::startTimer>(e, "startTimer", &_TypeInfo);
            enumMethod<&eNaviMeshHelper::stopTimer>(e, "stopTimer", &_TypeInfo);
            enumMethod<&eNaviMeshHelper::getElapsedTime>(e, "getElapsedTime", &_TypeInfo);
            enumMethod<&eNaviMeshHelper::rotateX>(e, "rotateX", &_TypeInfo);
            enumMethod<&eNaviMeshHelper::rotateY>(e, "rotateY", &_TypeInfo);
            enumMethod<&eNaviMeshHelper::rotateZ>(e, "rotateZ", &_TypeInfo);
            e->enumAutoFProp3("surroundZone", E_OFFSETOF(eNaviMeshHelper, surroundZone), 400.0f);
            e->enumAutoFProp3("distFromCamera", E_OFFSETOF(eNaviMeshHelper, distFromCamera), 1000.0f);
            e->enumAutoFProp3("time", E_OFFSETOF(eNaviMeshHelper, time), -1.0f);
            e->enumAutoIProp3("historySize", E_OFFSETOF(eNaviMeshHelper, historySize), 1);
            e->enumAutoBProp3("canChooseHero", E_OFFSETOF(eNaviMeshHelper, canChooseHero), true);
            e->enumAutoBProp3("useLastNonNullHeroWhenCurrentIsNull",
                              E_OFFSETOF(eNaviMeshHelper, useLastNonNullHeroWhenCurrentIsNull), false);
            e->enumStatus("isTimerEnabled", nullptr);
            e->enumEvent("timeElapsed", nullptr);
            e->enumEvent("gotoNaviPtFromNmh", nullptr);
        }
        return eObject::handler(self, msg);
    }
    eNaviMeshHelper* g = self ? static_cast<eNaviMeshHelper*>(static_cast<Gadget*>(self)) : nullptr;
    if (g && msg->equals("setCurrentSRPAsInitial"))
    {
        g->setCurrentSRPAsInitial();
        return 1;
    }
    return eObject::handler(self, msg);
}

void eNaviMeshHelper::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // A begin without an end before it would otherwise leak the previous history.
    delete dirHistory;
    // A history needs room for one direction at least.
    dirHistory = new eDirHistory(historySize < 1 ? 1 : historySize);
    groupCtrl = static_cast<eGroupCtrl*>(findGadget(s, &eGroupCtrl::_TypeInfo));
    if (!groupCtrl)
        error("eGroupCtrl not found.");
    if (theNaviWorld._meshes.count == 0)
        error("%s", kNoMeshes);
}

void eNaviMeshHelper::end(Actor* a, State* s)
{
    delete dirHistory;
    // The destructor deletes this pointer too, so it must be null once freed.
    dirHistory = nullptr;
    Gadget::end(a, s);
}

void eNaviMeshHelper::restart()
{
    Gadget::restart();
    if (actor)
    {
        actor->setNoCollisionFlags(actor->noCollisionFlags | 0x40u);
        locator.init(actor->getPos());
        // The actor takes over the position the locator settled on, so that both start from the
        // same point; the bounding sphere is marked stale because the position was written
        // directly.
        actor->localSRP.position = locator._oldPos;
        actor->dirtySphBound();
    }
    boundary = -1;
    posClampedToGizmo = false;
    if (dirHistory)
        dirHistory->clear();
    onNavi = true;
    lastTargetForce = 1.0f;
    currentHero = lastHero = eCurrentHero();
    heroOnNavi = true;
    heroBoundaryDist = 0.0f;
    // A negative timer means stopped; update and isTimerEnabled both test for that.
    timer = -1.0f;
    naviPoint = nullptr;
}

int eNaviMeshHelper::getStatus(const eString& name, eObject* argument)
{
    if (name == "isTimerEnabled")
        return timer >= 0.0f ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

void eNaviMeshHelper::update(eAnimate* clock)
{
    Actor* previous = currentHero;
    const int h = groupCtrl ? groupCtrl->chooseHero(locator.getMesh()) : -1;
    if (h == -1)
        currentHero = nullptr;
    else
    {
        currentHero = eGroupManager::heroActor(h);
        eFlockEx::_HeroNaviInfo = theGroupManager.getHeroNaviInfo(h);
    }
    if (currentHero)
    {
        // lastHero is only overwritten by a real hero, so getHero can still return one after
        // currentHero has become null.
        lastHero = currentHero;
        const bool on = checkHeroOnNavi();
        // The group controller is told only when the hero changes or steps on or off the mesh.
        // groupCtrl needs no null test here, since without it h is -1 and there is no current
        // hero.
        if (on != heroOnNavi || currentHero != previous)
        {
            heroOnNavi = on;
            groupCtrl->updateAttackersAmountAndSemaState(on);
            groupCtrl->checkEnemyIsRedundantAttacker();
        }
    }
    if (timer >= 0.0f)
    {
        timer += std::fabs(clock ? clock->getDelta() : 0.0f);
        // A negative time never elapses. The timer is not stopped here, so the event repeats on
        // later updates while timer stays at or past time.
        if (time >= 0.0f && timer >= time && actor)
            sendv(actor, "timeElapsed");
    }
}

bool eNaviMeshHelper::getHeroDistFromBoundary(float& d)
{
    const eNaviInfo& hero = eFlockEx::_HeroNaviInfo;
    const int t = hero._triId;
    eNaviMesh* mesh = locator.getMesh();
    // The hero must be on the same mesh as this enemy, and the index is checked before it reaches
    // _tris. On false, d is left as it was.
    if (t < 0 || !mesh || mesh != hero._mesh || t >= mesh->_numTris || !currentHero)
        return false;
    const eNaviTri& tri = mesh->_tris[t];
    const ePoint3 h = currentHero->getPos();
    bool negative = false;
    float result = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        if (tri.at[k] != t)
            continue;
        const ePoint3& a = mesh->vertex(tri.ia[k]);
        const ePoint3& b = mesh->vertex(tri.ia[(k + 1) % 3]);
        // The normal points to the left of a-b. For a (0, 0) and b (10, 0) it is (0, 1), so a hero
        // at (5, 3) gets +3 and one at (5, -3) gets -3; height plays no part.
        float nx = a.y - b.y, ny = b.x - a.x;
        const float len = std::sqrt(nx * nx + ny * ny);
        if (len > 0.001f)
        {
            nx /= len;
            ny /= len;
        }
        else
            nx = ny = 0.0f;
        const float e = nx * (h.x - a.x) + ny * (h.y - a.y);
        // Once one edge gives a negative distance, only a lower one replaces it: -3 followed by -8
        // yields -8. A triangle without boundary edges leaves the result at 0.
        if (e < 0.0f)
        {
            if (!negative || e < result)
                result = e;
            negative = true;
        }
        else if (!negative)
            result = e;
    }
    d = result;
    return true;
}

bool eNaviMeshHelper::checkHeroOnNavi()
{
    // Zero counts as on the mesh. When the distance cannot be measured the answer is false and
    // heroBoundaryDist keeps its earlier value.
    return getHeroDistFromBoundary(heroBoundaryDist) && heroBoundaryDist >= 0.0f;
}

void eNaviMeshHelper::gotoNaviPt(eTransform* node)
{
    // Stored before the event goes out, so a script reacting to it already finds the new point.
    naviPoint = node;
    if (actor)
        sendv(actor, "gotoNaviPtFromNmh");
}

float eNaviMeshHelper::naviLocatorInit()
{
    if (!actor)
        return 0.0f;
    locator.init(actor->getLocalPos());
    boundary = -1;
    // The actor itself is not moved, unlike in restart; the result is the gap between it and the
    // locator's point.
    return dist(locator._oldPos, actor->getLocalPos());
}

void eNaviMeshHelper::setCurrentSRPAsInitial()
{
    if (!actor)
        return;
    actor->setInitialSRP(actor->localSRP);
    // The place on the mesh is saved together with the transform so that the two describe the same
    // spot.
    initialNaviInfo = locator._naviInfo;
}

void eNaviMeshHelper::rotateAbout(const ePoint3& axis, float degrees)
{
    if (!actor)
        return;
    // The rotation is rebuilt from the yaw alone, so tilt is not carried over: a yaw of 30 degrees
    // with rotateZ(90) gives 120 degrees about z.
    actor->localSRP.rotation = buildQuat(axis, computeYaw(actor->localSRP.rotation) + degrees * 0.0174533f);
    actor->dirtySphBound();
}
