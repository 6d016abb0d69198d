/*
 * Answers named script questions about where another node stands relative to the actor. begin
 * caches the eZunKiller of the state, getStatus matches the question's name and picks the other
 * node, and checkSide projects both positions on the actor's axes. checkSide returns a bit mask
 * and leaves signed distances in frontDist and topDist, which getStatus reads straight after the
 * call, so these fields hold the latest query and not a lasting state. The distance, height and
 * view tests skip checkSide and measure from target() or a player slot.
 */
#include "game/combat/melee/DirectionCtrl.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "game/ai/enemies/BaseCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/combat/melee/ZunKiller.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eDirectionCtrl, Gadget, 0xFEBE, TYPE_CLASS, &eDirectionCtrl::handler, nullptr, 0)

namespace
{
const ePoint3 kForward(0.0f, -1.0f, 0.0f);

// The value starts at 0, so an argument from which eGetNumber writes nothing is treated as
// distance 0.
float numberOf(eObject* o)
{
    float a = 0.0f;
    eGetNumber(o, a);
    return a;
}

// Null for a slot outside 0..numViewports-1; callers test the pointer before using it.
Actor* slotActor(int i)
{
    return i >= 0 && i < theMPGame.numViewports ? theMPGame.getPlayer(i) : nullptr;
}

// The order is tied to the SIDE_ values: entry k belongs to bit 1 << k, so isFront at index 2
// tests 4, SIDE_FRONT. Both tables must keep this order, since getStatus walks them with one
// index.
const char* const kSides[] = {"isLeft", "isRight", "isFront", "isBack", "isTop", "isBottom"};
const char* const kCameraSides[] = {"isCameraOnLeft",  "isCameraOnRight", "isCameraOnFront",
                                    "isCameraOnBack",  "isCameraOnTop",   "isCameraOnBottom"};
} // namespace

eDirectionCtrl::eDirectionCtrl()
    : frontDist(0.0f), topDist(0.0f), useLocalSRP(false), killer(nullptr), useLastAttackerInsteadOfHero(false)
{
}

eDirectionCtrl::~eDirectionCtrl() = default;

int eDirectionCtrl::handler(eObject* self, eMsg* msg)
{
    // The type is checked as well as the name, because the cast below is valid only for a real
    // eEnumMsg. The base handler still runs afterwards for every message.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        for (const char* s : kSides)
            e->enumStatus(s, nullptr);
        for (const char* s : {"isLeftOverDistant", "isRightOverDistant", "isInDistant", "isOrvaldInDistant",
                              "isFrontOverDistant", "isTopOverDistant", "heroUnder", "isBackOverDistant",
                              "heroInsight", "meInsight"})
            e->enumStatus(s, &eFloat::_TypeInfo);
        e->enumAutoBProp3("useLocalSRP", E_OFFSETOF(eDirectionCtrl, useLocalSRP), true);
        e->enumAutoBProp3("useLastAttackerInsteadOfHero", E_OFFSETOF(eDirectionCtrl, useLastAttackerInsteadOfHero),
                          false);
        for (const char* s : {"heroInside", "trackerInside", "heroAtHeight"})
            e->enumStatus(s, &eFloat::_TypeInfo);
        for (const char* s : kCameraSides)
            e->enumStatus(s, nullptr);
        e->enumStatus("isCameraOnLeftOverDistant", &eFloat::_TypeInfo);
        e->enumStatus("isCameraOnRightOverDistant", &eFloat::_TypeInfo);
        e->enumStatus("isPlayerMyEnemyAndIsInAttackRange", &Actor::_TypeInfo);
        e->enumStatus("trackerIsLastAttacker", nullptr);
        enumMethod<&eDirectionCtrl::isLeaderInDistant>(e, "isLeaderInDistant", &_TypeInfo);
    }
    return eObject::handler(self, msg);
}

void eDirectionCtrl::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Looked up after Gadget::begin, as it reads the member actor and not the argument. Null when
    // the state has no eZunKiller; the code below then falls back to the hero.
    killer = actor ? static_cast<eZunKiller*>(findGadget(s, &eZunKiller::_TypeInfo)) : nullptr;
}

void eDirectionCtrl::enter(State* s)
{
    Gadget::enter(s);
    // Only a warning: without a killer both target() and checkSide go on with the current hero.
    if (useLastAttackerInsteadOfHero && !killer)
        warn("eDirectionCtrl::useLastAttackerInsteadOfHero = true needs eZunKiller gadget!");
}

Actor* eDirectionCtrl::target() const
{
    if (useLastAttackerInsteadOfHero && killer)
        return killer->lastAttacker;
    return eCurrentHero();
}

// Each component is the offset of x from the actor along one rotated axis. With an unrotated actor
// at (100, 0, 0) and x at (130, -40, 0), s is (30, -40, 0): dist is 30, frontDist -40, topDist 0,
// and the mask is LEFT + FRONT + BOTTOM = 1 + 4 + 32 = 37.
int eDirectionCtrl::checkSide(float& dist, eTransform* x)
{
    if (!x && useLastAttackerInsteadOfHero && killer)
        x = killer->lastAttacker;
    // A null lastAttacker also ends here, so the side tests fall back to the hero where target()
    // would return null.
    if (!x)
        x = eCurrentHero();
    // On this exit dist, frontDist and topDist keep their old values. Callers must test the mask
    // before they read a distance, as getStatus does by putting the bit test left of &&.
    if (!x || !actor)
        return 0;
    // Rotation and both positions must come from the same space. The local variant ignores
    // parents, so it compares like with like when the actor and x share a parent.
    const eQuat r = useLocalSRP ? actor->getLocalRot() : actor->getRot();
    const ePoint3 o = useLocalSRP ? actor->getLocalPos() : actor->getPos();
    const ePoint3 p = useLocalSRP ? x->getLocalPos() : x->getPos();
    float s[3];
    const ePoint3 axes[3] = {ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f, 1.0f, 0.0f), ePoint3(0.0f, 0.0f, 1.0f)};
    for (int k = 0; k < 3; ++k)
    {
        const ePoint3 n = r * axes[k];
        s[k] = (n % p) - (n % o);
    }
    // Only the x distance loses its sign here; frontDist and topDist stay signed and getStatus
    // applies fabs itself.
    dist = std::fabs(s[0]);
    frontDist = s[1];
    topDist = s[2];
    // One bit of each pair is set, so a found target gives exactly three bits and never 0. An
    // offset of exactly 0 counts as left, back and bottom.
    return (s[0] >= 0.0f ? SIDE_LEFT : SIDE_RIGHT) | (s[1] < 0.0f ? SIDE_FRONT : SIDE_BACK) |
           (s[2] > 0.0f ? SIDE_TOP : SIDE_BOTTOM);
}

bool eDirectionCtrl::isLeaderInDistant(float a)
{
    Actor* h0 = eCurrentHero();
    if (!h0 || !actor)
        return false;
    return (actor->getPos() - h0->getLocalPos()).norm() < a * a;
}

int eDirectionCtrl::getStatus(const eString& name, eObject* argument)
{
    float d = 0.0f;
    for (int k = 0; k < 6; ++k)
    {
        if (name == kSides[k])
            return (checkSide(d, nullptr) & (1 << k)) ? 1 : 0;
        if (name == kCameraSides[k])
        {
            eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
            // The observer must be tested first: a null passed to checkSide means the hero, and
            // the camera question would be answered for the wrong node.
            return o && (checkSide(d, o) & (1 << k)) ? 1 : 0;
        }
    }
    const float a = numberOf(argument);
    if (name == "isLeftOverDistant" || name == "isRightOverDistant" || name == "isCameraOnLeftOverDistant" ||
        name == "isCameraOnRightOverDistant")
    {
        const bool camera = name == "isCameraOnLeftOverDistant" || name == "isCameraOnRightOverDistant";
        eTransform* x = nullptr;
        if (camera)
        {
            x = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
            // Same reason as for the plain camera sides: x may stay null only when the hero is
            // meant.
            if (!x)
                return 0;
        }
        const int bit = (name == "isLeftOverDistant" || name == "isCameraOnLeftOverDistant") ? SIDE_LEFT : SIDE_RIGHT;
        // Left and right hold beyond the limit: with a = 40, a target 50 to the left answers 1 for
        // the left question, and one 30 to the left answers 0.
        return (checkSide(d, x) & bit) && d > a ? 1 : 0;
    }
    if (name == "isFrontOverDistant" || name == "isBackOverDistant")
    {
        const int bit = name == "isFrontOverDistant" ? SIDE_FRONT : SIDE_BACK;
        // Here the comparison runs the other way than for left and right: the answer is 1 while
        // the target is on that side and nearer than a along the y axis. The top test below works
        // alike on topDist.
        return (checkSide(d, nullptr) & bit) && std::fabs(frontDist) < a ? 1 : 0;
    }
    if (name == "isTopOverDistant")
        return (checkSide(d, nullptr) & SIDE_TOP) && std::fabs(topDist) < a ? 1 : 0;
    if (name == "isInDistant")
    {
        if (!actor)
            return 0;
        // One enabled player within range is enough. The loop ends at numViewports or at 8 slots,
        // whichever is less.
        for (int i = 0; i < theMPGame.numViewports && i < 8; ++i)
            if (Actor* p = slotActor(i); p && p->isEnabled() && dist(p->getPos(), actor->getPos()) < a)
                return 1;
        return 0;
    }
    if (name == "isOrvaldInDistant")
    {
        Actor* p = slotActor(0);
        return p && actor && p->isEnabled() && dist(p->getPos(), actor->getPos()) < a ? 1 : 0;
    }
    if (name == "trackerInside")
    {
        // Persistent float 10 selects the slot: 0 gives slot 1, any other value slot 0. With a
        // single viewport slot 1 is null and the answer is 0.
        Actor* t = slotActor(theGame.getPersistentFloat(10) == 0.0f ? 1 : 0);
        return t && actor && dist(t->getPos(), actor->getPos()) <= a ? 1 : 0;
    }
    if (name == "isPlayerMyEnemyAndIsInAttackRange")
    {
        if (!actor || !argument || !argument->instanceOf(&Actor::_TypeInfo))
            return 0;
        Actor* x = static_cast<Actor*>(argument);
        // The height limit is inclusive and the distance limit is not: a height difference of 128
        // passes, a distance of 800 fails. Both apply, so an actor 300 away but 129 higher is
        // refused.
        return x->isEnabled() && !isActorPair(x, actor) && std::fabs(x->getPos().z - actor->getPos().z) <= 128.0f &&
                       dist(x->getPos(), actor->getPos()) < 800.0f
                   ? 1
                   : 0;
    }
    if (name == "trackerIsLastAttacker")
        return killer && killer->lastAttacker != eCurrentHero() ? 1 : 0;
    const bool under = name == "heroUnder", sight = name == "heroInsight", me = name == "meInsight",
               inside = name == "heroInside", height = name == "heroAtHeight";
    if (under || sight || me || inside || height)
    {
        // These five share one target, which may be null when the last attacker is asked for and
        // there is none; the answer is then 0.
        Actor* t = target();
        if (!t || !actor)
            return 0;
        // The difference is signed, so there is no lower bound: with a = 50, a target 30 above the
        // actor passes, and so does one 200 below.
        if (under)
            return t->getPos().z - actor->getPos().z < a ? 1 : 0;
        if (inside)
            return dist(t->getPos(), actor->getPos()) <= a ? 1 : 0;
        if (height)
            return std::fabs(actor->getPos().z - t->getPos().z) < a ? 1 : 0;
        // Looks from the target along its own forward axis towards the actor. The last return
        // swaps the roles and looks from the actor towards the target; it is reached only for
        // meInsight.
        if (sight)
            return eBaseCtrl::angleTest(t->getLocalRot() * kForward, actor->getLocalPos() - t->getLocalPos(), a) ? 1 : 0;
        return eBaseCtrl::angleTest(actor->getLocalRot() * kForward, t->getLocalPos() - actor->getLocalPos(), a) ? 1 : 0;
    }
    return Gadget::getStatus(name, argument);
}
