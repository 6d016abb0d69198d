/*
 * Gathers wall pushes as bits during a controller's collision response, then compares them with
 * the previous step's bits to find contacts that began or ended. A step runs beginContact, then
 * addWallContact for the pushes, then endContact, with contacts and lastContacts carrying the
 * state between them. The second gadget runs a collision query at its actor's position on update
 * and computes no response from it.
 */
#include "game/physics/ContactNotifier.h"

#include "engine/collision/ALBox.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Property.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eContactNotifier, Gadget, 0x20F00, TYPE_CLASS, eContactNotifier::handler, nullptr, 0)
E_TYPE_IMPL(eHeroContactCheck, eBasePhysics, 0x6072818, TYPE_CLASS, eHeroContactCheck::handler, nullptr, 0)

namespace
{
// The Hamilton product a * b. It does not commute, so swapping the operands changes the result
// unless both turn about the same axis.
eQuat ham(const eQuat& a, const eQuat& b)
{
    return eQuat(a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y, a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
                 a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

struct Edge
{
    unsigned int bit;
    const char* on;
    const char* off;
};
// Events of one step go out in this order. The on name doubles as the status name.
const Edge kEdges[] = {{eContactNotifier::CONTACT_LEFT, "leftContact", "leftContactOff"},
                       {eContactNotifier::CONTACT_RIGHT, "rightContact", "rightContactOff"},
                       {eContactNotifier::CONTACT_FRONT, "frontContact", "frontContactOff"}};
} // namespace

eContactNotifier* eContactNotifier::of(Gadget* g)
{
    return g && g->instanceOf(&eContactNotifier::_TypeInfo) ? static_cast<eContactNotifier*>(g) : nullptr;
}

eContactNotifier::eContactNotifier()
    : contacts(0), lastContacts(0), frontAngleThreshold(30.0f), allowRotationModification(false), rotationStep(3.0f)
{
}

eContactNotifier::~eContactNotifier() = default;

int eContactNotifier::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        for (const char* s : {"leftContact", "rightContact", "frontContact"})
            e->enumStatus(s, nullptr);
        for (const Edge& edge : kEdges)
        {
            e->enumEvent(edge.on, nullptr);
            e->enumEvent(edge.off, nullptr);
        }
        e->enumAutoFProp3("frontAngleThreshold", E_OFFSETOF(eContactNotifier, frontAngleThreshold), 30.0f);
        e->enumAutoFProp3("rotationStep", E_OFFSETOF(eContactNotifier, rotationStep), 3.0f);
        e->enumAutoBProp3("allowRotationModification", E_OFFSETOF(eContactNotifier, allowRotationModification),
                          false);
    }
    return Gadget::handler(self, msg);
}

int eContactNotifier::getStatus(const eString& name, eObject* argument)
{
    // Only the on names are statuses here; other names go to the base class. A status read during
    // the response shows just the pushes reported so far.
    for (const Edge& edge : kEdges)
        if (name == edge.on)
            return (contacts & edge.bit) != 0;
    return Gadget::getStatus(name, argument);
}

void eContactNotifier::restart()
{
    // With both sets cleared, a contact held at the restart raises no off event, and a wall
    // touched afterwards raises its on event anew.
    contacts = lastContacts = 0;
}

void eContactNotifier::beginContact()
{
    lastContacts = contacts;
    contacts = 0;
}

unsigned int eContactNotifier::classify(const ePoint3& push, const eQuat& facing, float frontAngle)
{
    // The push in the character's frame, flat.
    ePoint3 p = facing.inverse() * push;
    p.z = 0.0f;
    const float len = eSqrt(p.x * p.x + p.y * p.y);
    // A vertical or tiny push has no usable flat direction. The negated test also rejects a NaN
    // length.
    if (!(len > 1e-4f))
        return 0;
    // Straight back (+y) is a wall straight ahead.
    const float c = p.y / len;
    // At 30 degrees the limit is about 0.866: a flat push of (0.3, 0.9) has a cosine of 0.949 and
    // is front, while (0.5, 0.8) has 0.848 and goes on to the side tests, giving right.
    if (c >= std::cos(frontAngle * (E_PI / 180.0f)))
        return CONTACT_FRONT;
    if (p.x < 0.0f)
        return CONTACT_LEFT;
    if (p.x > 0.0f)
        return CONTACT_RIGHT;
    return 0;
}

void eContactNotifier::addWallContact(const ePoint3& push, const eQuat& facing)
{
    contacts |= classify(push, facing, frontAngleThreshold);
}

eQuat eContactNotifier::turnOf(float degrees)
{
    const int units = int(degrees * 65536.0f / 360.0f);
    // Brings negative angles into 0 to 65535: -3 degrees is -546 units and becomes 64990.
    const int wrapped = ((units % 65536) + 65536) % 65536;
    // A quaternion takes half the angle: 546 units become 273, about 1.5 degrees. An odd unit is
    // dropped.
    const float h = float(wrapped / 2) * 2.0f * E_PI / 65536.0f;
    return eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
}

void eContactNotifier::endContact(eQuat& rotation)
{
    for (const Edge& edge : kEdges)
        if ((contacts & edge.bit) && !(lastContacts & edge.bit))
        {
            if (actor)
                sendv(actor, edge.on);
            dprintf("%s\n", edge.on);
        }
    // Off events follow the on events, so a push that changes from left to front sends
    // frontContact before leftContactOff.
    for (const Edge& edge : kEdges)
        if (!(contacts & edge.bit) && (lastContacts & edge.bit))
        {
            if (actor)
                sendv(actor, edge.off);
            dprintf("%s\n", edge.off);
        }
    if (!allowRotationModification)
        return;
    const eScene* scene = eScene::current();
    const float a = rotationStep * (scene ? scene->anim.getDelta() : 0.0f);
    float angle = 0.0f;
    // Left wins when both sides are touched, and a front contact alone leaves the rotation
    // unchanged.
    if (contacts & CONTACT_LEFT)
        angle = a;
    else if (contacts & CONTACT_RIGHT)
        angle = -a;
    else
        return;
    rotation = ham(turnOf(angle), rotation);
}

eHeroContactCheck::eHeroContactCheck() : isectAlways(true), queryRuns(0) {}

eHeroContactCheck::~eHeroContactCheck() = default;

int eHeroContactCheck::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoBProp3("isectAlways", E_OFFSETOF(eHeroContactCheck, isectAlways), true);
    return eBasePhysics::handler(self, msg);
}

void eHeroContactCheck::update(eAnimate*)
{
    if (!isectAlways || !actor)
        return;
    eALBox* box = actor->getALBox();
    if (!box)
        return;
    query.setPosition(actor->localSRP.position);
    query.visitAll = 1;
    query.beginIsect();
    query.iterateColliders(box);
    query.closeIsect(0);
    ++queryRuns;
}
