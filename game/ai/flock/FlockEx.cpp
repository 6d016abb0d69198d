/*
 * Gives a flock-driven character its start direction, its speed towards a target, its free
 * destination point and its orientation relative to a goal. On begin the gadget finds its helper
 * gadgets and may fill a table of destination points that all instances share and count their use
 * of; end or the destructor gives that use back. Each enter may choose a new direction through
 * activate, and entering the gadget's own state also resets the spline and may start a jump. The
 * static camera and angle functions need no gadget and work from the current hero and observer.
 */
#include "game/ai/flock/FlockEx.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "game/ai/enemies/BaseCtrl.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

E_TYPE_IMPL(eFlockEx, eBaseCtrl, 0xf001a030, TYPE_CLASS, &eFlockEx::handler, nullptr, 0)

std::vector<eRef<eNaviProperties>> eFlockEx::_naviTable;
// Counts the instances that hold the shared table. _naviUser records whether an instance is in
// this count, so begin, end and the destructor must change the two together.
int eFlockEx::_naviTableUsers = 0;
eFlockTraceHooks theFlockTraceHooks;

eNaviProperties::eNaviProperties() = default;
eNaviProperties::~eNaviProperties() = default;

eNaviInfo eFlockEx::_HeroNaviInfo;

namespace
{
constexpr float kPi = 3.1415927f;

ePoint3 planar(const ePoint3& v)
{
    const ePoint3 p(v.x, v.y, 0.0f);
    const float l = p.length();
    return l != 0.0f ? p / l : p;
}

} // namespace

// Without an observer the result is the x axis. An observer looking straight up or down gives a
// zero vector, because planar leaves a zero length undivided.
ePoint3 eFlockEx::calculateCameraDir2D()
{
    eObserver* o = getObserverFromActor(eCurrentHero());
    return o ? planar(o->dir) : ePoint3(1.0f, 0.0f, 0.0f);
}

// The eye is put 470 units behind the hero at the hero's own height, so the real camera's distance
// and height play no part while there is a hero. The observer's position is used only without one.
ePoint3 eFlockEx::calculateFakeCameraEye()
{
    if (Actor* hero = eCurrentHero())
        return hero->getPos() - calculateCameraDir2D() * 470.0f;
    eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    return o ? o->getLocalPos() : ePoint3(0.0f, 0.0f, 0.0f);
}

// angle is in degrees and counts to each side of the view direction: 60 gives a cosine of 0.5, so
// points up to 60 degrees left or right pass. Height is ignored, since both vectors are flattened
// first.
bool eFlockEx::posInsideCameraViewCone(const ePoint3& p, float angle)
{
    const ePoint3 c = calculateCameraDir2D();
    const ePoint3 v = planar(p - calculateFakeCameraEye());
    return c % v >= std::cos(normalizeAngle(angle * 0.0174533f));
}

// Measures theta from a ray 45 degrees to one side of the facing, round the full circle from 0 to
// two pi. Straight ahead therefore gives pi/4, not 0, and the callers' limits depend on that
// shift. A null actor gives 0.
void eFlockEx::checkAngle2DestPos(Actor* a, const ePoint3& p, float& theta)
{
    theta = 0.0f;
    if (!a)
        return;
    const ePoint3 pos = a->getPos();
    const ePoint3 f = (a->getRot() * ePoint3(0.0f, -1.0f, 0.0f)).normalize();
    const ePoint3 moved = pos - a->prevWorldSRP.position;
    // Once the actor has moved more than 0.1 from its previous position, its direction of movement
    // is measured and p is ignored; p counts only for an actor that is nearly still.
    const ePoint3 x = moved.length() > 0.1f ? moved.normalize() : (p - pos).normalize();
    const ePoint3 r1 = rotateZ(f, -0.785398f);
    const ePoint3 r2 = rotateZ(r1, 1.5708f);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN, hence the clamp. acos covers only half a circle; the sign against r2 tells which half,
    // so a quarter turn away from r2 becomes 3/2 pi instead of pi/2.
    theta = std::acos(std::clamp(r1 % x, -1.0f, 1.0f));
    if (r2 % x < 0.0f)
        theta = 2.0f * kPi - theta;
}

// Because straight ahead is pi/4, the first quarter from 0 to pi/2 is the 45 degrees on either
// side of the facing, and the other quarters follow in turn. A null actor counts as front.
void eFlockEx::checkOrientation(Actor* a, const ePoint3& p, int& code)
{
    float t = 0.0f;
    checkAngle2DestPos(a, p, t);
    if (t >= 0.0f && t <= kPi * 0.5f)
        code = ORIENT_FRONT;
    else if (t > kPi * 0.5f && t <= kPi)
        code = ORIENT_RIGHT;
    else if (t > kPi && t <= kPi * 1.5f)
        code = ORIENT_BACK;
    else
        code = ORIENT_LEFT;
}

void eFlockEx::checkOrientation2LR(Actor* a, const ePoint3& p, int& code)
{
    float t = 0.0f;
    checkAngle2DestPos(a, p, t);
    // pi/4 is straight ahead and 5/4 pi straight behind, so this range is one whole side of the
    // actor. The angle 0 from a null actor falls outside it and gives left.
    code = t >= kPi * 0.25f && t <= kPi * 1.25f ? ORIENT_RIGHT : ORIENT_LEFT;
}

// ---------------------------------------------------------------------------
// The gadget

namespace
{
const ePoint3 kForward(0.0f, -1.0f, 0.0f);

// Code page 1250, as the level designers' console shows it.
const char kIntermediateTransform[] =
    "Aktor o nazwie '%s' jest pod\xB3" "\xB9" "czona do PO\x8C" "REDNIEJ TRANSFORMACJI o nazwie '%s'.\nTa posta\xE6"
    " nie mo\xBF" "e by\xE6" " pod\xB3" "\xB9" "czona do niczego, aby zapewni\xE6" " jej prawid\xB3" "owe dzia\xB3"
    "anie.\n\nMUSISZ j\xB9" " od\xB3" "\xB9" "czy\xE6" " (Unlink).\n\nGra nie mo\xBF" "e by\xE6"
    " kontynuawana. Musisz to poprawi\xE6" ".\n";

// Leaves a zero vector as it is instead of dividing by zero, so a direction built from two equal
// points stays zero and does not turn into NaN.
ePoint3 unitOrSame(const ePoint3& v)
{
    const float l = v.length();
    return l != 0.0f ? v / l : v;
}
} // namespace

// The defaults of the script properties are written again in handler's enum branch, so a changed
// default has to be changed in both places to stay the same.
eFlockEx::eFlockEx()
    : forceSpeed(-1.0f), gotoInitialPos(false), targetPoint(0.0f, 0.0f, 0.0f), locator(nullptr),
      useVerticalTrace(false), onGround(false), useZOffsetInterpolation(true), zOffsetInterpolation(1.0f),
      zOffset(0.0f), subtractFromAnimLength(0.0f), gotoCameraViewCone(false), offsetToPosInCVC(700.0f),
      enableRotation(true), useETargetingFuncionality(false), inverseETargeting(false), gotoNaviPoint(false),
      useNaviPtFromNmh(true), currentNavi(nullptr), naviHelper(nullptr), killer(nullptr), setupRotFromInitial(false),
      useLastAttackerInsteadOfHero(false), treatHeroAsObstacle(false), ownSide(0), desolatedSide(0),
      jumpToHero(false), initSpeed(20.0f), fall(false), preserveDir(false), jumpH(100.0f), jumpSc(1.0f),
      gotoAllocatedPos(false), gotoHeroAttackPos(false), useGravity(false), freeFall(false), freeFall2Hero(false),
      splineParam(0.0f), jumpVelocity(0.0f, 0.0f, 0.0f), dir(0.0f, 0.0f, 0.0f), separation(1.0f), forceField(1.0f),
      targetForce(1.0f), forcesInterpolation(-1.0f), fallH(50.0f), eyeReach(0.0f), rotationInterpolation(0.3f),
      disableDummyScaling(true), invertDir(false), setupDirFromRot(true), setupDirFromHeroYaw(false),
      setupDirPerpendicularToInitHeroVec(false), setupDirFromActorToHeroVec(false), useOldSeparation(false),
      ownState(nullptr), enableEnterExecuteInSubstates(false), lastPos(0.0f, 0.0f, 0.0f), travelUp(false),
      traceHeroSpeed(false), traceGadgetIndex(0), nodeName(""), nodeAxis("-x"), _naviUser(false), _warned(0)
{
}

// Covers an instance destroyed without end. Since end clears _naviUser, the use is never given
// back twice.
eFlockEx::~eFlockEx()
{
    if (_naviUser && --_naviTableUsers == 0)
        _naviTable.clear();
}

// The property name is the member's own name turned into text, so renaming a member also renames
// the property that scripts see.
#define FLOCK_F(name, def) e->enumAutoFProp3(#name, E_OFFSETOF(eFlockEx, name), def)
#define FLOCK_B(name, def) e->enumAutoBProp3(#name, E_OFFSETOF(eFlockEx, name), def)

// Lists this class's statuses, events, messages and properties, then hands the same enum message
// to the base so that its entries are added too. The two commands are answered here with 1 and do
// not reach the base.
int eFlockEx::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        // The name alone does not prove the message's class, so the type is checked before the
        // cast; an "enum" message of another type still goes on to the base.
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            static const char* const floatStatuses[] = {"initialPosInside", "heroIsInDistFromBoundary",
                                                        "heroIsInDistFromBoundary2"};
            for (const char* n : floatStatuses)
                e->enumStatus(n, &eFloat::_TypeInfo);
            e->enumStatus("isOnNavi", nullptr);
            e->enumStatus("heroReachableNM", nullptr);
            e->enumStatus("isOnGround", nullptr);
            e->enumStatus("meInsideCameraViewCone", &eFloat::_TypeInfo);
            e->enumStatus("insideCVC", nullptr);
            e->enumStatus("isInDistFromCamera", &eFloat::_TypeInfo);
            e->enumStatus("isHeroInsideMyBox", nullptr);
            e->enumStatus("isMyPosClampedToGizmo", nullptr);
            e->enumStatus("isInInitialPosSight", &eFloat::_TypeInfo);
            static const char* const plain[] = {"isBetweenInitialAndHero", "trackerIsLastAttacker",
                                                "goingToCameraViewConeIsSafe", "isOnCorrectSideAgainstCamera",
                                                "allocatedPosReached", "isLeftOrientation", "isRightOrientation",
                                                "isForwardOrientation", "isBackOrientation", "isLeftOrientation2LR",
                                                "isRightOrientation2LR"};
            for (const char* n : plain)
                e->enumStatus(n, nullptr);
            e->enumStatus("targetPtInZone", &eFloat::_TypeInfo);
            e->enumStatus("isMakingProgress", nullptr);
            e->enumStatus("checkProperOrientation", nullptr);
            e->enumStatus("atHeight", &eFloat::_TypeInfo);
            e->enumStatus("splFinished", nullptr);
            e->enumStatus("atHeightVsNM", &eFloat::_TypeInfo);
            e->enumStatus("heroAtHeightVsNM", &eFloat::_TypeInfo);
            e->enumStatus("canJumpBeMade", nullptr);
            e->enumStatus("heroInsideNM", nullptr);
            e->enumStatus("heroAtHeightVsNMAve", &eFloat::_TypeInfo);

            FLOCK_F(forceSpeed, -1.0f);
            FLOCK_B(useZOffsetInterpolation, true);
            FLOCK_F(zOffsetInterpolation, 1.0f);
            FLOCK_F(zOffset, 0.0f);
            FLOCK_F(subtractFromAnimLength, 0.0f);
            FLOCK_F(offsetToPosInCVC, 700.0f);
            FLOCK_B(gotoInitialPos, false);
            FLOCK_B(gotoHeroAttackPos, false);
            FLOCK_B(gotoAllocatedPos, false);
            FLOCK_B(useVerticalTrace, false);
            FLOCK_B(gotoCameraViewCone, false);
            FLOCK_B(enableRotation, true);
            FLOCK_B(useETargetingFuncionality, false);
            FLOCK_B(inverseETargeting, false);
            FLOCK_B(gotoNaviPoint, false);
            FLOCK_B(useNaviPtFromNmh, true);
            FLOCK_B(setupRotFromInitial, false);
            FLOCK_B(useLastAttackerInsteadOfHero, false);
            FLOCK_B(treatHeroAsObstacle, false);
            FLOCK_B(useGravity, false);
            FLOCK_B(freeFall, false);
            FLOCK_B(freeFall2Hero, false);
            FLOCK_B(travelUp, false);
            FLOCK_B(useOldSeparation, false);
            FLOCK_B(jumpToHero, false);
            FLOCK_F(initSpeed, 20.0f);
            FLOCK_B(fall, false);
            FLOCK_B(preserveDir, false);
            FLOCK_B(traceHeroSpeed, false);
            FLOCK_F(jumpH, 100.0f);
            FLOCK_F(jumpSc, 1.0f);
            e->enumEvent("initialPosReached", nullptr);
            e->enumEvent("naviPointReached", nullptr);
            e->enumEvent("cantFindFreeNavi", nullptr);
            e->enumMsg("recalcSpeedToHeroFromAnim", nullptr);
            e->enumMsg("freeCurrentNavi", nullptr);
            FLOCK_F(fallH, 50.0f);
            FLOCK_F(separation, 1.0f);
            FLOCK_F(forceField, 1.0f);
            FLOCK_F(targetForce, 1.0f);
            FLOCK_F(forcesInterpolation, -1.0f);
            FLOCK_F(rotationInterpolation, 0.3f);
            FLOCK_B(disableDummyScaling, true);
            FLOCK_F(eyeReach, 0.0f);
            FLOCK_B(invertDir, false);
            FLOCK_B(setupDirFromRot, true);
            FLOCK_B(setupDirFromHeroYaw, false);
            FLOCK_B(setupDirPerpendicularToInitHeroVec, false);
            FLOCK_B(setupDirFromActorToHeroVec, false);
            FLOCK_B(enableEnterExecuteInSubstates, false);
            e->enumAutoSProp3("nodeName", E_OFFSETOF(eFlockEx, nodeName), "");
            e->enumAutoSProp3("nodeAxis", E_OFFSETOF(eFlockEx, nodeAxis), "-x");
        }
        return eBaseCtrl::handler(self, msg);
    }
    eFlockEx* g = self ? static_cast<eFlockEx*>(static_cast<Gadget*>(self)) : nullptr;
    if (g && msg->equals("recalcSpeedToHeroFromAnim"))
    {
        g->recalcSpeedToHeroFromAnim();
        return 1;
    }
    if (g && msg->equals("freeCurrentNavi"))
    {
        g->freeCurrentNavi();
        return 1;
    }
    return eBaseCtrl::handler(self, msg);
}

#undef FLOCK_F
#undef FLOCK_B

// Each bit, 0 to 31, stands for one warning of this instance: bit 0 sets mask 1, and a second call
// with bit 0 returns early. The text is passed as an argument to "%s", so a percent sign in it is
// not read as a format.
void eFlockEx::warnOnce(int bit, const char* text)
{
    if (_warned & (1u << bit))
        return;
    _warned |= 1u << bit;
    warn("%s", text);
}

Actor* eFlockEx::helperHero() const
{
    return naviHelper ? naviHelper->getHero() : nullptr;
}

// The last attacker is used only when the flag, the killer gadget and the hook are all present.
// Its result is returned as it is, with no second try for the hero, so callers must expect null.
Actor* eFlockEx::trackedActor() const
{
    if (useLastAttackerInsteadOfHero && killer && theActorCombatHooks.lastAttackerOf)
        return theActorCombatHooks.lastAttackerOf(actor);
    return helperHero();
}

eNaviMesh* eFlockEx::currentMesh() const
{
    return locator ? locator->getMesh() : nullptr;
}

// The helper must be found before anything else here, because the locator is a part of it: the
// pointer is borrowed and is good only as long as the helper lives.
void eFlockEx::begin(Actor* a, State* s)
{
    eBaseCtrl::begin(a, s);
    ownState = s;
    naviHelper = static_cast<eNaviMeshHelper*>(findGadget(s, &eNaviMeshHelper::_TypeInfo));
    if (!naviHelper)
        error("eNaviMeshHelper not found.");
    // The type is looked up by name at run time, so a program without that type simply leaves
    // killer null.
    const eTypeInfo* zun = eTypeInfo::getTypeInfoByName("eZunKiller");
    killer = zun ? findGadget(s, zun) : nullptr;
    locator = &naviHelper->locator;
    if (actor)
    {
        eGroup* parent = actor->getParent();
        // Only a transform other than the scene itself is refused as a parent; a plain group above
        // the actor is accepted.
        if (parent && parent != eScene::current() && parent->instanceOf(&eTransform::_TypeInfo))
            errorf(kIntermediateTransform, actor->name.c_str(), parent->name.c_str());
    }
    if (gotoNaviPoint)
    {
        // A second begin without an end between them must not count this instance twice, or the
        // table would never be let go.
        if (!_naviUser)
        {
            _naviUser = true;
            ++_naviTableUsers;
        }
        eScene* scene = eScene::current();
        // The first user fills the table and later ones find it ready. Numbering starts at
        // DestPoint01 and stops at the first name that is missing or is no transform: with 01, 02
        // and 04 in the scene, the table gets two entries.
        if (_naviTable.empty() && scene)
            for (int i = 1;; ++i)
            {
                char name[32];
                std::snprintf(name, sizeof name, "DestPoint%02i", i);
                eNode* n = scene->findNode(eString(name));
                if (!n || !n->instanceOf(&eTransform::_TypeInfo))
                    break;
                eNaviProperties* p = new eNaviProperties();
                p->node = static_cast<eTransform*>(n);
                _naviTable.push_back(eRef<eNaviProperties>(p));
            }
    }
}

void eFlockEx::end(Actor* a, State* s)
{
    if (_naviUser)
    {
        _naviUser = false;
        // Dropped before the table may be cleared, as it refers to one of the table's entries.
        currentNavi = nullptr;
        // Only the last controller that walks the table lets it go.
        if (--_naviTableUsers == 0)
            _naviTable.clear();
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<float>().swap(progressWindow);
    eBaseCtrl::end(a, s);
}

void eFlockEx::restart()
{
    eBaseCtrl::restart();
    onGround = true;
    currentNavi = nullptr;
    ownSide = desolatedSide = 0;
    // The table is shared, so one instance's restart makes the places available for all its users.
    for (eRef<eNaviProperties>& p : _naviTable)
        p->available = true;
    std::vector<float>().swap(progressWindow);
}

// Picks one source for dir by a fixed order, in which setupDirFromRot, on by default, wins over
// all others. The hero is required only when one of the hero-based choices is really in force.
// With no choice set, dir is zero.
void eFlockEx::activate()
{
    if (!actor)
        return;
    Actor* hero = eCurrentHero();
    const bool needsHero = !setupDirFromRot && (setupDirFromHeroYaw || setupDirPerpendicularToInitHeroVec ||
                                                setupDirFromActorToHeroVec);
    if (setupDirFromRot)
        dir = unitOrSame(actor->getLocalRot() * kForward);
    else if (needsHero && !hero)
    {
        warnOnce(0, "eFlockEx: no hero to take the start direction from.");
        dir = ePoint3(0.0f, 0.0f, 0.0f);
    }
    else if (setupDirFromHeroYaw)
        dir = hero->getRot() * kForward;
    else if (setupDirPerpendicularToInitHeroVec)
    {
        const ePoint3 init = actor->getInitialPos();
        const ePoint3 v = unitOrSame(hero->getPos() - init);
        const ePoint3 w = unitOrSame(init - actor->getLocalPos());
        const ePoint3 p(-v.y, v.x, v.z);
        // p is the direction from the start position to the hero, turned a quarter in the plane;
        // the sign is chosen so that dir leads back towards the start position's side. With the
        // start at the origin, the hero at (0, 100, 0) and the actor at (50, 0, 0), p and w are
        // both (-1, 0, 0), so p is kept. An actor still at its start has a zero w and gets -p.
        dir = p % w > 0.0f ? p : -p;
    }
    else if (setupDirFromActorToHeroVec)
        dir = unitOrSame(hero->getPos() - actor->getPos());
    else
        dir = ePoint3(0.0f, 0.0f, 0.0f);
    // Applies to whichever source was chosen.
    if (invertDir)
        dir = -dir;
}

void eFlockEx::enter(State* s)
{
    eBaseCtrl::enter(s);
    // Substates also call enter, so by default only the gadget's own state sets a new direction,
    // and a change of substate keeps the current one.
    if (s == ownState || enableEnterExecuteInSubstates)
        activate();
    if (useLastAttackerInsteadOfHero && !killer)
        warn("eFlockEx::useLastAttackerInsteadOfHero = true needs eZunKiller gadget!");
    if (naviHelper)
    {
        // A product of zero or less means that the force changed sign or that one of the two is
        // zero; the direction history then no longer fits and is emptied. From 1 to 0.5 it is
        // kept, from 1 to -1 it is cleared. The last force is kept in the helper, so it outlasts
        // this gadget's own states.
        if (targetForce * naviHelper->lastTargetForce <= 0.0f && naviHelper->dirHistory)
            naviHelper->dirHistory->clear();
        naviHelper->lastTargetForce = targetForce;
    }
    if (actor)
        lastPos = actor->getPos();
    if (s == ownState)
    {
        spline = nullptr;
        splineParam = 0.0f;
        if (jumpToHero)
            calcInitVelocity();
    }
    // -1 stands for no index, when there is no hook or no actor.
    traceGadgetIndex = theFlockTraceHooks.traceGadgetIndex && actor ? theFlockTraceHooks.traceGadgetIndex(actor) : -1;
}

void eFlockEx::leave(State* s)
{
    ownSide = 0;
    eBaseCtrl::leave(s);
}

void eFlockEx::recalcSpeedToHeroFromAnim()
{
    Actor* t = trackedActor();
    if (!t || !actor)
    {
        forceSpeed = 0.0f;
        return;
    }
    const eAnimate* anim = actor->getAnimate();
    const float len = anim->newest().interval.max - anim->newest().interval.min;
    const float denom = len - subtractFromAnimLength;
    // An animation with no time left to cover the distance keeps the speed.
    if (denom == 0.0f || !std::isfinite(denom))
        return;
    const float v = (t->getPos() - actor->getPos()).length() / denom;
    if (std::isfinite(v))
        forceSpeed = v;
}

// The entry is marked available before the pointer is dropped; without a current entry the call
// does nothing, so it may be repeated.
void eFlockEx::freeCurrentNavi()
{
    if (currentNavi)
    {
        currentNavi->available = true;
        currentNavi = nullptr;
    }
}

// Searches the shared table for the best available entry by norm(). On failure currentNavi keeps
// its former value, so callers must go by the result. The search does not change the entry's
// available flag.
bool eFlockEx::findFreeNavi()
{
    if (!actor)
        return false;
    const ePoint3 me = actor->getPos();
    float best = 3.37e38f;
    eNaviProperties* found = nullptr;
    for (eRef<eNaviProperties>& p : _naviTable)
    {
        if (!p->available || !p->node)
            continue;
        const float d = (p->node->getPos() - me).norm();
        // The strict comparison lets the earlier table entry win a tie, which means the lower
        // DestPoint number.
        if (d < best)
        {
            best = d;
            found = p.get();
        }
    }
    if (found)
        currentNavi = found;
    return found != nullptr;
}
