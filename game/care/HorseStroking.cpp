/*
 * Pins a constraint controller to a point on a spline hung under a scene transform, with the
 * cursor's height choosing the point. begin resolves the named transforms and attaches the
 * controller, and restart resets the switches, the offset and the spline's parent. The script then
 * supplies the rest, and update turns that state into one world position. The parent has to be set
 * before setSpline, because that call builds the node under it.
 */
#include "game/care/HorseStroking.h"

#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "game/camera/ConstrainCtrl.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eHorseStroking, Gadget, 0xc734654, TYPE_CLASS, &eHorseStroking::handler, nullptr, 0)

eHorseStroking::eHorseStroking()
    : offset(0.0f), horseSplineParentName("<unspecified>"), ikTargetName("<unspecified>"),
      ikGoalParentName("<unspecified>"), isInitialActive(true), constraint(nullptr), invert(false)
{
}

eHorseStroking::~eHorseStroking()
{
    // The node sits under a transform of the scene, so it is taken out of that parent before the
    // reference goes.
    if (splineNode)
        splineNode->detach();
}

int eHorseStroking::handler(eObject* self, eMsg* msg)
{
    typedef eHorseStroking H;
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&H::setSpline>(e, "setSpline", &_TypeInfo);
        enumMethod<&H::activate>(e, "activate", &_TypeInfo);
        enumMethod<&H::deactivate>(e, "deactivate", &_TypeInfo);
        enumMethod<&H::setOffset>(e, "setOffset", &_TypeInfo);
        enumMethod<&H::setSplineParent>(e, "setSplineParent", &_TypeInfo);
        enumMethod<&H::setInvertParameter>(e, "setInvertParameter", &_TypeInfo);
        e->enumAutoSProp3("horseSplineParentName", int(offsetof(H, horseSplineParentName)), "<unspecified>");
        e->enumAutoSProp3("ikTargetName", int(offsetof(H, ikTargetName)), "<unspecified>");
        e->enumAutoSProp3("ikGoalParentName", int(offsetof(H, ikGoalParentName)), "<unspecified>");
        e->enumAutoBProp3("isInitialActive", int(offsetof(H, isInitialActive)), true);
    }
    return Gadget::handler(self, msg);
}

eTransform* eHorseStroking::findTransform(const char* property, const eString& name, bool onOwner, bool optional)
{
    eNode* root = nullptr;
    if (onOwner)
        root = actor;
    else
    {
        eGameApplication* app = dynamic_cast<eGameApplication*>(eApplication::_Current);
        Actor* hero = app ? app->getHero() : nullptr;
        root = hero && hero != actor ? hero : nullptr;
        if (!root)
            return nullptr;
    }
    eNode* found = root ? findNodeByNameAndType(root, name, &eTransform::_TypeInfo) : nullptr;
    // A search that has no hero to look in has already returned, so it reports nothing even for a
    // required name.
    if (!found && !optional)
        cerror("Transform %s.%s = \"%s\" not found in '%s'.", getName().c_str(), property, name.c_str(),
               onOwner ? "avator" : "horse");
    return static_cast<eTransform*>(found);
}

void eHorseStroking::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Optional, because the script can supply a parent later through setSplineParent.
    horseSplineParent = findTransform("_horseSplineParentName", horseSplineParentName, false, true);
    ikTarget = findTransform("_ikTargetName", ikTargetName, true, false);
    ikGoalParent = findTransform("_ikGoalParentName", ikGoalParentName, true, false);
    // Stays null without a goal parent. The methods that use it test for that, so the gadget then
    // moves nothing.
    constraint = ikGoalParent ? attachConstrainCtrl(ikGoalParent.get(), false, false, true) : nullptr;
}

void eHorseStroking::restart()
{
    invert = false;
    // Drops a parent set by the script. A spline node already built stays where it hangs until the
    // next setSpline.
    splineParent = horseSplineParent;
    offset = ePoint3(0.0f);
    if (constraint)
        constraint->_constrainPosition = isInitialActive;
}

void eHorseStroking::activate()
{
    if (constraint)
        constraint->_constrainPosition = true;
}

void eHorseStroking::deactivate()
{
    if (constraint)
        constraint->_constrainPosition = false;
}

void eHorseStroking::setSplineParent(eTransform* t)
{
    // Only stored here; it takes effect at the next setSpline.
    splineParent = t;
}

void eHorseStroking::setSpline(eSpline3D* s)
{
    spline = s;
    if (!spline || !splineParent)
        return;
    // The old node leaves the scene first, otherwise two stroke splines would hang there at once.
    if (splineNode)
        splineNode->detach();
    splineNode = new eBezierSplineNode();
    splineNode->setName(eString("stroke_mocap_spline"));
    splineNode->addSpline(spline.get());
    splineParent->attachChild(splineNode.get(), -1);
}

float eHorseStroking::getSplineParameter() const
{
    // The height is flipped, so a cursor y of 0 feeds 1 into ease. Inverting then turns a result
    // of 0.25 into 0.75.
    const float t = ease(1.0f - eInputManager::getCursorPos().y, 0.5f, 0.0f);
    return invert ? 1.0f - t : t;
}

void eHorseStroking::update(eAnimate*)
{
    if (!splineNode || !constraint || !constraint->_constrainPosition)
        return;
    ePoint3 p = splineNode->getWSPoint(getSplineParameter());
    eNode* parent = splineNode->getParent();
    // The offset is turned by the parent's rotation, so it keeps its side of the spline as the
    // parent turns.
    if (parent && parent->instanceOf(&eTransform::_TypeInfo))
        p = p + static_cast<eTransform*>(parent)->getRot() * offset;
    else
        p = p + offset;
    constraint->_worldSRP.position = p;
}
