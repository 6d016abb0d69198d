/*
 * Finds, step by step, which actors have entered or left a zone's shape and runs the matching
 * action table. The sensor gathers candidates through its overlap callbacks. eZone::update then
 * clears the marks in insideList, marks or adds the candidates whose raised position passes
 * pointInside, and runs the leave actions of entries still unmarked, so the three steps must keep
 * that order. Actions may change the lists while a loop walks them, so both loops check their
 * index again. Script messages can also run the tables, empty the inside list or change the
 * tracked class.
 */
#include "engine/scene/Zone.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Matrix.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/scene/Group.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Transform.h"

E_TYPE_IMPL(eALZoneSensor, eALBox, 0xFE10, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eZone, eNode, 0xFE01, TYPE_ABSTRACT, &eZone::handler, nullptr, 0)
E_TYPE_IMPL(eBoxZone, eZone, 0xFE02, TYPE_CLASS, &eZone::handler, nullptr, 0)

eALZoneSensor::Hooks eALZoneSensor::_Hooks;
int eZone::_InstanceCount = 0;

namespace {

// Test points lie this far above an actor's position.
const float kActorMiddle = 50.0f;

void appendAction(eActionTable& table, eRefCounter* target, const eString& message)
{
    eAction a(target, message, nullptr, 0.0f, false);
    table.add(a);
}

} // namespace

// ---------------------------------------------------------------------------
// eALZoneSensor

eALZoneSensor::eALZoneSensor() : actorClass("Hero") {}

eALZoneSensor::eALZoneSensor(eALZoneSensor& source, eCloner& cloner)
    : eALBox(source, cloner), actorClass(source.actorClass)
{
}

eALZoneSensor::~eALZoneSensor() = default;

eObject* eALZoneSensor::clone(eCloner& cloner)
{
    return finishClone(new eALZoneSensor(*this, cloner), cloner);
}

// Records the other box's owner only if the installed hook accepts its class. With no hook
// installed the list stays empty, and so no actor can enter the zone.
void eALZoneSensor::beginOverlap(eALBox* other)
{
    eNode* n = other ? other->owner : nullptr;
    if (!n || !_Hooks.isActorOfClass || !_Hooks.isActorOfClass(n, actorClass))
        return;
    colliders.add(n);
}

void eALZoneSensor::endOverlap(eALBox* other)
{
    eNode* n = other ? other->owner : nullptr;
    if (!n)
        return;
    // A recorded node leaves the list without being asked its class: a box
    // that goes with its owner's destruction ends its overlaps when the
    // owner is no longer whole.
    int i = colliders.find(n);
    if (i >= 0)
    {
        // The last entry fills the gap, so the list's order is not kept: removing A from A, B, C
        // leaves C, B.
        colliders[i] = colliders[colliders.count - 1];
        colliders.pop();
        return;
    }
    if (_Hooks.isActorOfClass && _Hooks.isActorOfClass(n, actorClass))
        dprintf("collider not found: %s in %s \n", n->name.c_str(), owner ? owner->name.c_str() : "");
}

void eALZoneSensor::serialize(eArchive& ar)
{
    eALBox::serialize(ar);
    // The class of the tracked objects, always the actors' on writing.
    const eTypeInfo* type = eTypeInfo::getTypeInfoByName("Actor");
    ar << type;
    // The stream carries a collider count of 0 and no nodes. The pointers describe current
    // overlaps, so a loaded sensor starts with an empty list.
    int n = 0;
    ar << n;
    if (ar.isLoading() && n != 0)
        errorfAt("Zone", 87, "eALZoneSensor: nonzero number of colliders in stream.");
    if (ar.getVersion() >= 117)
        ar << actorClass;
    else if (ar.isLoading())
        actorClass = "Hero";
    if (ar.isLoading())
        colliders.empty();
}

// ---------------------------------------------------------------------------
// eZone

eZone::eZone()
{
    ++_InstanceCount;
}

// The inside list and the last invoker are not taken from the source: a copy starts with nobody
// inside, and an actor already standing in it runs the copy's own enter actions.
eZone::eZone(eZone& source, eCloner& cloner) : eNode(source, cloner), enterActions(source.enterActions, cloner),
                                               leaveActions(source.leaveActions, cloner)
{
    ++_InstanceCount;
}

eZone::~eZone()
{
    --_InstanceCount;
}

// Gives null both when the zone has no box and when its box is of another type, so callers must
// check the result before using it.
eALZoneSensor* eZone::sensor() const
{
    eALBox* b = alBox;
    return b && b->instanceOf(&eALZoneSensor::_TypeInfo) ? static_cast<eALZoneSensor*>(b) : nullptr;
}

ePivot* eZone::scriptGetLastActionInvoker()
{
    eNode* n = lastActionInvoker;
    return n && n->instanceOf(&ePivot::_TypeInfo) ? static_cast<ePivot*>(n) : nullptr;
}

void eZone::addEnterAction(eRefCounter* target, eString message)
{
    appendAction(enterActions, target, message);
}

void eZone::addLeaveAction(eRefCounter* target, eString message)
{
    appendAction(leaveActions, target, message);
}

// From here until the removal step, a mark of 0 means that the actor has not been found inside
// during this step.
void eZone::clearMarksInInsideList()
{
    for (InsideEntry& e : insideList)
        e.marked = 0;
}

void eZone::iterateCollidersAndMarkIfInside(const eSRP& zoneWorld)
{
    eALZoneSensor* s = sensor();
    if (!s)
        return;
    // The inverse brings actors into the zone's frame, where the shape can be tested without
    // regard to the zone's rotation. For an unrotated, unscaled zone at height 120, an actor at
    // height 100 is tested at 100 + 50 - 120 = 30.
    const eMatrix4 toZone = zoneWorld.toInverseMatrix4();
    // Enter actions may change the sensor's list (a script moving an actor
    // out of the box): the index is checked on every round.
    for (int i = 0; i < s->colliders.count; ++i)
    {
        eNode* actor = s->colliders[i];
        if (!actor->instanceOf(&eTransform::_TypeInfo))
            continue;
        const ePoint3 world = static_cast<eTransform*>(actor)->worldSRP.position;
        ePoint3 p;
        toZone.xform43(p, ePoint3(world.x + 0.0f, world.y + 0.0f, world.z + kActorMiddle));
        if (!pointInside(p))
            continue;
        bool known = false;
        for (InsideEntry& e : insideList)
            if (e.actor.get() == actor)
            {
                e.marked = 1;
                known = true;
                break;
            }
        if (known)
            continue;
        // The sensor's list does not count its nodes, and an action may empty the inside list, so
        // this reference keeps the actor valid until exec returns.
        eRef<eNode> keep(actor);
        lastActionInvoker = actor;
        InsideEntry entry;
        entry.actor = actor;
        // A new entry goes in already marked and before its actions run; unmarked, it would get
        // its leave actions later in the same step.
        entry.marked = 1;
        insideList.add(entry);
        enterActions.exec(this, actor);
    }
}

// Runs the leave actions while the entry is still in the list, then moves the last entry into its
// slot. The index stays put after a removal so that the moved entry is examined too. With A
// marked, B unmarked and C marked, B leaves at index 1, C takes slot 1 and is checked there next.
void eZone::removeFromInsideListIfNotMarked()
{
    for (int i = 0; i < insideList.count;)
    {
        if (insideList[i].marked)
        {
            ++i;
            continue;
        }
        // A counted copy, since the entry itself may be gone once the actions have run. It also
        // serves to tell whether slot i still holds the same actor.
        eRef<eNode> actor = insideList[i].actor;
        lastActionInvoker = actor;
        leaveActions.exec(this, actor);
        // The actions may have emptied the list.
        if (i >= insideList.count || insideList[i].actor != actor)
            continue;
        insideList[i] = insideList[insideList.count - 1];
        insideList.pop();
    }
}

void eZone::update(eAnimate*, float, float, const eSRP* parentWorld, bool parentMoved)
{
    const eSRP identity(eCtorIDENTITY);
    const eSRP& world = parentWorld ? *parentWorld : identity;
    // The sensor is placed only when the parent moved or a load asked for it. This comes before
    // the early return below, so an empty zone's sensor follows its parent as well.
    if (parentMoved || (flags & PLACE_SENSOR))
    {
        updateALBox(world);
        flags &= ~unsigned(PLACE_SENSOR);
    }
    // An empty sensor alone is no reason to stop: actors still in the inside list have to go
    // through the steps to get their leave actions.
    eALZoneSensor* s = sensor();
    if ((!s || s->colliders.count == 0) && insideList.count == 0)
        return;
    clearMarksInInsideList();
    iterateCollidersAndMarkIfInside(world);
    removeFromInsideListIfNotMarked();
}

void eZone::restart(eAnimate* clock)
{
    // The inside list is emptied without leave actions. An actor still in the shape therefore
    // counts as new at the next step and runs the enter actions again.
    lastActionInvoker = nullptr;
    insideList.empty();
    eNode::restart(clock);
    leaveActions.restart();
    enterActions.restart();
    if (eTransform* t = getParentTransform())
        updateALBox(t->worldSRP);
}

void eZone::end()
{
    enterActions.clear();
    leaveActions.clear();
    eNode::end();
}

void eZone::serialize(eArchive& ar)
{
    eNode::serialize(ar);
    // A byte that is written as 1 and read back without being used; it must stay, or everything
    // after it would be read from the wrong position.
    unsigned char one = 1;
    ar << one;
    int n = insideList.count;
    ar << n;
    if (ar.isLoading())
    {
        // An entry is a reference record and a mark byte.
        ar.checkCount(n, 5);
        insideList.empty();
        insideList.grow(n);
        for (int i = 0; i < n; ++i)
        {
            eNode* actor = nullptr;
            ar.serializeObject(actor);
            InsideEntry e;
            e.actor = actor;
            ar << e.marked;
            insideList.add(e);
        }
    }
    else
    {
        for (InsideEntry& e : insideList)
        {
            eNode* actor = e.actor;
            ar.serializeObject(actor);
            ar << e.marked;
        }
    }
    enterActions.serialize(ar);
    leaveActions.serialize(ar);
    // The sensor's placement depends on the parent's world placement, so it is put off to the next
    // update, even if the parent does not move.
    if (ar.isLoading())
        flags |= PLACE_SENSOR;
}

static void declareZone(eEnumMsg* em)
{
    em->enumMsg("execEnterActions", nullptr);
    em->enumMsg("execLeaveActions", nullptr);
    em->enumMsg("emptyInsideInfo", nullptr);
    em->enumMsg("setActorClass", &eString2::_TypeInfo);
    enumMethod<&eZone::addEnterAction>(em, "addEnterAction", &eZone::_TypeInfo);
    enumMethod<&eZone::addLeaveAction>(em, "addLeaveAction", &eZone::_TypeInfo);
    enumMethod<&eZone::scriptGetLastActionInvoker>(em, "getLastActionInvoker", &eZone::_TypeInfo);
}

int eZone::handler(eObject* self, eMsg* msg)
{
    // Answered before the check for a null self, because listing the messages needs no zone
    // object.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            declareZone(static_cast<eEnumMsg*>(msg));
        return eNode::handler(self, msg);
    }
    if (!self)
        return eNode::handler(self, msg);
    eZone* zone = static_cast<eZone*>(self);
    // Run by message, the table has no invoker and the inside list is left alone, so actors inside
    // remain recorded.
    if (msg->equals("execEnterActions"))
    {
        zone->lastActionInvoker = nullptr;
        zone->enterActions.exec(zone, nullptr);
        return 1;
    }
    if (msg->equals("execLeaveActions"))
    {
        zone->lastActionInvoker = nullptr;
        zone->leaveActions.exec(zone, nullptr);
        return 1;
    }
    if (msg->equals("emptyInsideInfo"))
    {
        zone->insideList.empty();
        return 1;
    }
    if (msg->equals("setActorClass"))
    {
        eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        if (!v || !v->instanceOf(&eString2::_TypeInfo))
            return eNode::handler(self, msg);
        // Detaching may drop the parent's reference to the zone, so this one holds it until it is
        // attached again. The saved index puts it back at its old place among the children.
        eRef<eZone> keep(zone);
        eGroup* parent = zone->parent;
        int index = parent ? parent->indexOfChild(zone) : -1;
        // Leaving and joining the lists again finds the overlaps anew under
        // the new class.
        if (parent)
            parent->detachChild(zone);
        if (eALZoneSensor* s = zone->sensor())
            s->actorClass = static_cast<eString2*>(v)->value;
        if (parent)
            parent->attachChild(zone, index);
        return 1;
    }
    return eNode::handler(self, msg);
}

// ---------------------------------------------------------------------------
// eBoxZone

eBoxZone::eBoxZone() : box(ePoint3(0.0f), ePoint3(0.0f))
{
    name = "Zone";
    flags |= D3;
    eALZoneSensor* s = new eALZoneSensor();
    // The unit box is only a start value; updateALBox replaces it with the placed shape.
    s->init(this, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
}

eBoxZone::eBoxZone(eBoxZone& source, eCloner& cloner) : eZone(source, cloner), box(source.box) {}

eBoxZone::~eBoxZone() = default;

eObject* eBoxZone::clone(eCloner& cloner)
{
    return new eBoxZone(*this, cloner);
}

void eBoxZone::serialize(eArchive& ar)
{
    eZone::serialize(ar);
    ar << box.min.x << box.min.y << box.min.z << box.max.x << box.max.y << box.max.z;
}

// The sensor gets a min/max box around the placed shape, which for a turned zone reaches beyond
// it. A square of half width 10 turned by 45 degrees needs a half width of about 14.1; pointInside
// rejects actors in the extra corners.
void eBoxZone::updateALBox(const eSRP& zoneWorld)
{
    eALBox* s = alBox;
    if (!s)
        return;
    eBox3 placed;
    zoneWorld.toMatrix4().xform43(placed, box);
    s->set(placed);
}

// The bounds belong to the box, so the zero box of a new zone contains just its own origin.
bool eBoxZone::pointInside(ePoint3& p)
{
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
           p.z <= box.max.z;
}
