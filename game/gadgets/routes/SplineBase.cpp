/*
 * Ties an actor to a spline node and turns a route parameter into the actor's position and
 * heading. begin picks the node, and scripts can swap it or jump along it by message; those jumps
 * end in setActorPosAndRot. The pair prevTime and time describes the stretch covered in the
 * current update, which getStatus uses to tell which named keys were passed. Code that jumps sets
 * both to the same value, so no stretch is counted as walked.
 */
#include "game/gadgets/routes/SplineBase.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/SRP.h"
#include "engine/core/String2.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>

E_TYPE_IMPL(eSplineBase, Gadget, 0x3BB4FDE7, TYPE_CLASS, eSplineBase::handler, nullptr, 0)

// Fatal set-up errors name this source, as the level tools expect.
#define splineFatal(...) errorfAt("splineBase", __LINE__, __VA_ARGS__)

eQuat splineHeadingRotation(float a)
{
    // The factor is 65536 / (2 pi), so one turn is 65536 units and the mask below wraps negative
    // angles: -90 degrees is -16384, which becomes 49152, or 270 degrees.
    const int32_t i = eFloatToInt(a * 10430.378f);
    // A quaternion needs the half angle, hence the shift by one. For a = pi, i is about 32768, the
    // shifted value about 16384 and h about pi / 2, giving roughly (0, 0, 1, 0).
    const float h = float((uint32_t(i) & 0xFFFFu) >> 1) * 9.5873799e-05f;
    return eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
}

eBezierSplineNode* splineFromMessage(eMsg* msg)
{
    if (!msg || !msg->instanceOf(&eRefMsg::_TypeInfo))
        return nullptr;
    eRefCounter* o = static_cast<eRefMsg*>(msg)->getParam();
    return o && o->instanceOf(&eBezierSplineNode::_TypeInfo) ? static_cast<eBezierSplineNode*>(o) : nullptr;
}

// Unlike splineFromMessage, this needs a non-null message.
eString splineMessageString(eMsg* msg)
{
    if (msg->instanceOf(&eStringMsg::_TypeInfo))
        return static_cast<eStringMsg*>(msg)->value;
    if (msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* o = static_cast<eRefMsg*>(msg)->getParam();
        if (o && o->instanceOf(&eString2::_TypeInfo))
            return static_cast<eString2*>(o)->value;
    }
    return eString();
}

eSplineBase::eSplineBase()
    : initialSpline(nullptr), initialSplineIndex(eRefCounter::INDEX_MASK), time(0.0f), prevTime(0.0f),
      useDefaultSpline(true), takeSplineFromCtrl(false)
{
}

eSplineBase::~eSplineBase() = default;

ePivot* eSplineBase::pivot() const
{
    return actor;
}

eBezierSplineNode* eSplineBase::getInitialSpline() const
{
    if (!initialSpline)
        return nullptr;
    const int i = int(initialSplineIndex);
    // The remembered pointer is only compared, not followed, so a node already freed does no harm
    // here. An emptied slot, a slot now held by another object and an index past the table's end
    // all read as null.
    return i < theObjects.length() && theObjects[i] == initialSpline ? initialSpline : nullptr;
}

void eSplineBase::setInitialSpline(eBezierSplineNode* node)
{
    initialSpline = node;
    initialSplineIndex = eRefCounter::INDEX_MASK;
    if (node)
    {
        // A node in the table leaves it when it is destroyed, so the slot
        // tells whether the node still lives.
        registerObjectInTheObjects(node);
        // Read only after registration, which is what puts the node in the table.
        initialSplineIndex = node->getObjectIndex();
    }
}

int eSplineBase::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumStatus("isAtNavi", &eString2::_TypeInfo);
            e->enumStatus("isAtNaviStartsWith", &eString2::_TypeInfo);
            e->enumStatus("isAtNaviContaining", &eString2::_TypeInfo);
            e->enumStatus("isAtEnd", nullptr);
            e->enumAutoBProp3("takeSplineFromCtrl", E_OFFSETOF(eSplineBase, takeSplineFromCtrl), false);
            e->enumMsg("setSpline", &eBezierSplineNode::_TypeInfo);
            e->enumMsg("setAtTime", &eFloat::_TypeInfo);
            e->enumMsg("setAtBegin", nullptr);
            e->enumMsg("setAtEnd", nullptr);
            e->enumMsg("setAtNavi", &eString2::_TypeInfo);
            e->enumAutoBProp3("useDefaultSpline", E_OFFSETOF(eSplineBase, useDefaultSpline), true);
        }
        return Gadget::handler(self, msg);
    }
    // The remaining messages act on an instance, so without one they go to the base handler.
    if (!self)
        return Gadget::handler(self, msg);
    eSplineBase* g = static_cast<eSplineBase*>(static_cast<Gadget*>(self));
    if (msg->equals("setSpline"))
    {
        g->setSpline(splineFromMessage(msg));
        return 1;
    }
    if (msg->equals("setAtTime"))
    {
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        g->setAtTime(v);
        return 1;
    }
    if (msg->equals("setAtBegin"))
    {
        g->setAtTime(0.0f);
        return 1;
    }
    if (msg->equals("setAtEnd"))
    {
        g->setAtTime(1.0f);
        return 1;
    }
    if (msg->equals("setAtNavi"))
    {
        g->setAtNavi(splineMessageString(msg));
        return 1;
    }
    return Gadget::handler(self, msg);
}

// A null node is allowed: it clears the route, and the placement then does nothing. Passing the
// current node again still sends the actor back to time 0.
void eSplineBase::setSpline(eBezierSplineNode* node)
{
    if (node != spline.get())
        spline = node;
    setAtTime(0.0f);
}

void eSplineBase::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    spline = nullptr;
    // With useDefaultSpline off, the spline stays null and null is also what restart returns to; a
    // route then has to come through setSpline.
    if (useDefaultSpline)
    {
        eNode* found = nullptr;
        if (!takeSplineFromCtrl)
        {
            eNode* n = actor->getParent();
            // The loop below uses n unchecked, so splineFatal must not return.
            if (!n)
                splineFatal("Cannot find spline that is a parent of actor '%s'", actor->getName().c_str());
            // For an actor under "#a" under "#b" under "road", n climbs to "road", and the search
            // then takes a spline node whose name starts with "road". If even the topmost node
            // starts with "#", the climb stops there.
            while (n->getName().startsWith("#") && n->getParent())
                n = n->getParent();
            found = findNodeByNameStartsWith(n, n->getName(), &eBezierSplineNode::_TypeInfo);
            if (!found)
                splineFatal("Cannot find spline attached to actor '%s'", actor->getName().c_str());
        }
        else
        {
            // Each link from the actor's controller to its path may be missing or of another type;
            // any such break leaves found null and ends in the error below.
            eCtrl<eSRP>* c = actor->getSRPCtrl();
            eSRPCombineCtrl* combine =
                c && c->instanceOf(&eSRPCombineCtrl::_TypeInfo) ? static_cast<eSRPCombineCtrl*>(c) : nullptr;
            eCtrl<ePoint3>* pc = combine ? combine->positionCtrl.get() : nullptr;
            ePathConstrainCtrl* path =
                pc && pc->instanceOf(&ePathConstrainCtrl::_TypeInfo) ? static_cast<ePathConstrainCtrl*>(pc) : nullptr;
            found = path ? path->getPath() : nullptr;
            if (!found)
                splineFatal("Cannot find pathConstrainCtrl attached to actor '%s'", actor->getName().c_str());
        }
        // The cast below relies on this test, since the path taken from a controller is known only
        // as a node.
        if (!found->instanceOf(&eBezierSplineNode::_TypeInfo))
            splineFatal("eSplineBase::begin splineNode is not eBezierSplineNode. Referenced from actor '%s'",
                        actor->getName().c_str());
        spline = static_cast<eBezierSplineNode*>(found);
    }
    setInitialSpline(spline.get());
    setAtTime(0.0f);
}

void eSplineBase::update(eAnimate*)
{
    // A derived update should call this before it moves time, so that prevTime holds where the
    // update began.
    prevTime = time;
}

void eSplineBase::restart()
{
    // Undoes any later setSpline. If the first node has been freed meanwhile, the spline becomes
    // null and the actor is left where it is.
    eBezierSplineNode* first = getInitialSpline();
    if (first != spline.get())
        spline = first;
    setAtTime(0.0f);
}

// The caller must make sure that spline is set.
void eSplineBase::computeActorPos(ePoint3& position, eQuat& rotation)
{
    position = spline->getValue(time);
    const ePoint3 d = spline->derivative(time);
    // Only the horizontal part of the tangent counts, so the actor does not pitch on slopes. A
    // tangent along -Y gives atan2 = pi and a total of one whole turn, which leaves the actor
    // unrotated.
    rotation = splineHeadingRotation(3.14159265f + std::atan2(d.x, d.y));
}

void eSplineBase::setActorPosAndRot()
{
    if (!spline || !actor)
        return;
    ePoint3 p;
    eQuat q;
    computeActorPos(p, q);
    actor->setPos(p);
    actor->dirtySphBound();
    actor->setRot(q);
    actor->dirtySphBound();
}

void eSplineBase::setAtTime(float t)
{
    time = prevTime = t;
    setActorPosAndRot();
}

void eSplineBase::setAtNavi(const eString& name)
{
    eSpline3D* curve = spline ? spline->getSpline() : nullptr;
    if (!curve)
        splineFatal("No spline defined !");
    const int n = curve->numKnots();
    // Keys are evenly spaced in time, whatever their distance apart: key 2 of 5 stands at 2 / 4 =
    // 0.5. When names repeat, the first one is taken.
    for (int i = 0; i < n; ++i)
        if (curve->knots[i].name == name)
        {
            // One key has no span to divide: it stands at time 0.
            time = prevTime = n > 1 ? float(i) / float(n - 1) : 0.0f;
            setActorPosAndRot();
            return;
        }
    splineFatal("No navi point with name (%s) !", name.c_str());
}

eSRP eSplineBase::getRelativeCtrlDelta()
{
    return actor->getSRPCtrlDelta();
}

int eSplineBase::getStatus(const eString& name, eObject* argument)
{
    // The comparison is exact, so a walk counts as ended only when its time is set to 1 itself;
    // 0.9999 does not count.
    if (name == "isAtEnd")
        return time == 1.0f;
    const bool exact = name == "isAtNavi", starts = name == "isAtNaviStartsWith",
               containing = name == "isAtNaviContaining";
    if (exact || starts || containing)
    {
        eString arg;
        if (argument && argument->instanceOf(&eString2::_TypeInfo))
            arg = static_cast<eString2*>(argument)->value;
        eString passed;
        // A walk may run backwards, so the bounds are sorted: going from 0.6 to 0.4 asks for the
        // stretch 0.4 to 0.6.
        if (spline)
            passed = spline->getNaviPoint(std::min(prevTime, time), std::max(prevTime, time));
        if (exact)
            return passed == arg;
        if (starts)
            return passed.startsWith(arg);
        const int at = passed.findSubString(arg.c_str());
        dprintf("prevTime: %f ct: %f\n", double(prevTime), double(time));
        dprintf("str: %s s: %s\n", arg.c_str(), passed.c_str());
        dprintf("result : %d\n", at);
        // A match at the very start of the name gives index 0, so only a negative result means
        // absent.
        return at >= 0;
    }
    return Gadget::getStatus(name, argument);
}
