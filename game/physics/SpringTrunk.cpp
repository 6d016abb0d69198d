/*
 * Throws a character from a spring trunk to a landing point. A touch or a step makes the trunk
 * offer itself by message; the character's holder gadget keeps it and raises "springTrunk2". The
 * later message "startFlyUp" makes eSpringPhysics2 take the held trunk as master, and padResponse
 * then flies the path step by step until reachedEnd. "startFlyDown" drops the master and gives
 * movement and collision back to the jump physics. On a network client the flight does not start
 * from messages but from the state that packBytes writes and unpackBytes reads.
 */
#include "game/physics/SpringTrunk.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/script/classes/Property.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>

E_TYPE_IMPL(eExactRotCtrl, eCtrl<eQuat>, 0x9010AFFB, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eSpringTrunk2, Gadget, 0x25402, TYPE_CLASS, eSpringTrunk2::handler, nullptr, 0)
E_TYPE_IMPL(eSpringPhysics2, eJumpPhysics, 0x25403, TYPE_CLASS, eSpringPhysics2::handler, nullptr, 0)
E_TYPE_IMPL(eSpringTrunkHolder, Gadget, 0x6061219, TYPE_CLASS, eSpringTrunkHolder::handler, nullptr, 0)

namespace
{
eSpringTrunk2* asTrunk(eObject* self)
{
    return static_cast<eSpringTrunk2*>(static_cast<Gadget*>(self));
}

// A zero vector stays zero, so a trunk with no destination gets a zero direction and no division
// by zero.
ePoint3 unitOf(const ePoint3& v)
{
    const float n = v.length();
    return n > 0.0f ? v / n : ePoint3(0.0f);
}

bool isNetworkClient()
{
    return theMPGame.isMPClient();
}

// The packet's numbers are big-endian, as the console stores them.
void putU16(unsigned char*& p, uint16_t v)
{
    putBE16(p, v);
    p += 2;
}
void putF(unsigned char*& p, float f)
{
    putBEFloat(p, f);
    p += 4;
}
void putP3(unsigned char*& p, const ePoint3& v)
{
    putF(p, v.x);
    putF(p, v.y);
    putF(p, v.z);
}
float getF(const unsigned char*& p)
{
    const float f = getBEFloat(p);
    p += 4;
    return f;
}
ePoint3 getP3(const unsigned char*& p)
{
    // Read into locals one by one, because C++ leaves the evaluation order of constructor
    // arguments open and the coordinates could otherwise come out swapped.
    const float x = getF(p);
    const float y = getF(p);
    const float z = getF(p);
    return ePoint3(x, y, z);
}

// The trunk of an actor named by its index in the actor list, or null.
eSpringTrunk2* trunkOfActor(int index)
{
    // The index can come from a packet, so it is checked against the list. It names the intended
    // actor only where Actor::theActors has the same order as on the sender.
    if (index < 0 || index >= Actor::theActors.length())
        return nullptr;
    Actor* a = Actor::theActors[index];
    return a ? static_cast<eSpringTrunk2*>(a->findGadget(&eSpringTrunk2::_TypeInfo)) : nullptr;
}

int actorIndex(Actor* a)
{
    // A null actor skips the loop and gives -1, which packBytes sends as "no trunk".
    for (int i = 0; a && i < Actor::theActors.length(); ++i)
        if (Actor::theActors[i] == a)
            return i;
    return -1;
}

// "touch": the toucher is the message's object.
int onTouch(eObject* self, eMsg* msg)
{
    eSpringTrunk2* t = asTrunk(self);
    // notByTouch blocks this route only; stepping onto the trunk still activates it.
    if (!t->notByTouch && msg->instanceOf(&eRefMsg::_TypeInfo))
        if (eRefCounter* o = static_cast<eRefMsg*>(msg)->getParam(); o && o->instanceOf(&eObject::_TypeInfo))
            t->activateIfEnabled(static_cast<eObject*>(o));
    return -1;
}

// "tavik_stepped_onto": the character that stepped on sends it (with its
// vertical speed).
int onSteppedOnto(eObject* self, eMsg* msg)
{
    if (msg->sender)
        asTrunk(self)->activateIfEnabled(msg->sender);
    return -1;
}

int onSpringTrunk(eObject* self, eMsg* msg)
{
    eRefCounter* o = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    if (!o || !o->instanceOf(&eSpringTrunk2::_TypeInfo))
        return -1;
    static_cast<eSpringTrunkHolder*>(static_cast<Gadget*>(self))->takeTrunk(static_cast<eSpringTrunk2*>(o));
    // Any answer other than -1 tells activateIfEnabled that the trunk was taken, and the trunk
    // then raises "tavikOnMe".
    return 1;
}
} // namespace

// ---------------------------------------------------------------------------
// eExactRotCtrl

eExactRotCtrl::eExactRotCtrl() : fixedRot(0.0f, 0.0f, 0.0f, 1.0f) {}
eExactRotCtrl::eExactRotCtrl(const eQuat& q) : fixedRot(q) {}
eExactRotCtrl::~eExactRotCtrl() = default;

eQuat eExactRotCtrl::getValue(float)
{
    return fixedRot;
}

// ---------------------------------------------------------------------------
// eSpringTrunk2

eSpringTrunk2::eSpringTrunk2()
    : destination(0.0f), initialVelocity(100.0f), endVelocity(0.9f), gravity(1.0f), enabled(true), notByTouch(false),
      extendedRange(false), jumpAttackRangeScale(1.0f)
{
}

eSpringTrunk2::~eSpringTrunk2() = default;

int eSpringTrunk2::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumEvent("tavikOnMe", nullptr);
            e->enumMsg("setSpringEnabled", nullptr);
            e->enumMsg("setSpringDisabled", nullptr);
            // The defaults given here repeat those of the constructor, so a change to one needs
            // the same change in the other.
            e->enumAutoFProp3("jumpAttackRangeScale", E_OFFSETOF(eSpringTrunk2, jumpAttackRangeScale), 1.0f);
            e->enumAutoFProp3("endVelocity", E_OFFSETOF(eSpringTrunk2, endVelocity), 0.9f);
            e->enumAutoFProp3("gravity", E_OFFSETOF(eSpringTrunk2, gravity), 1.0f);
            e->enumAutoFProp3("initialVelocity", E_OFFSETOF(eSpringTrunk2, initialVelocity), 100.0f);
            e->enumAutoFProp3("destinationX", E_OFFSETOF(eSpringTrunk2, destination.x), 0.0f);
            e->enumAutoFProp3("destinationY", E_OFFSETOF(eSpringTrunk2, destination.y), 0.0f);
            e->enumAutoFProp3("destinationZ", E_OFFSETOF(eSpringTrunk2, destination.z), 0.0f);
            e->enumAutoBProp3("notByTouch", E_OFFSETOF(eSpringTrunk2, notByTouch), false);
            e->enumListener3("touch", &onTouch, &Actor::_TypeInfo);
            e->enumListener3("tavik_stepped_onto", &onSteppedOnto, &eFloat::_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    // Without an instance there is nothing to switch on or off, so the message goes straight to
    // the base class.
    if (!self)
        return Gadget::handler(self, msg);
    if (msg->equals("setSpringEnabled"))
    {
        asTrunk(self)->enabled = true;
        return 1;
    }
    if (msg->equals("setSpringDisabled"))
    {
        asTrunk(self)->enabled = false;
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eSpringTrunk2::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // A trunk switched off by "setSpringDisabled" stays off only until the next begin or restart.
    enabled = true;
    extendedRange = false;
}

void eSpringTrunk2::restart()
{
    Gadget::restart();
    enabled = true;
    extendedRange = false;
}

// destination is an offset from the trunk's position along the world axes; the trunk's rotation
// plays no part. A trunk at (10,0,0) with destination (0,5,20) lands at (10,5,20), or at
// (10,7.5,30) when the range is extended with a scale of 1.5.
ePoint3 eSpringTrunk2::landingPoint() const
{
    const float scale = extendedRange ? jumpAttackRangeScale : 1.0f;
    const ePoint3 c = actor ? actor->worldSRP.position : ePoint3(0.0f);
    return c + destination * scale;
}

void eSpringTrunk2::activateIfEnabled(eObject* to)
{
    if (!enabled || !to || !actor)
        return;
    // The trunk reports a character on it only if the other side accepted; an object that does not
    // take the offer leaves it silent.
    if (sendr(to, "on_spring_trunk_2", this) != -1)
        sendv(actor, "tavikOnMe");
}

// ---------------------------------------------------------------------------
// eSpringTrunkHolder

eSpringTrunkHolder::eSpringTrunkHolder() = default;
eSpringTrunkHolder::~eSpringTrunkHolder() = default;

int eSpringTrunkHolder::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumEvent("springTrunk2", nullptr);
        e->enumListener3("on_spring_trunk_2", &onSpringTrunk, &eSpringTrunk2::_TypeInfo);
    }
    return Gadget::handler(self, msg);
}

void eSpringTrunkHolder::end(Actor* a, State* s)
{
    trunk = nullptr;
    Gadget::end(a, s);
}

void eSpringTrunkHolder::restart()
{
    Gadget::restart();
    trunk = nullptr;
}

void eSpringTrunkHolder::takeTrunk(eSpringTrunk2* t)
{
    // Stored before the event goes out, because whoever answers it with "startFlyUp" makes the
    // physics read holder->trunk. A client stores the trunk too but raises no event.
    trunk = t;
    if (!isNetworkClient() && actor)
        sendv(actor, "springTrunk2");
}

// ---------------------------------------------------------------------------
// eSpringPhysics2

eSpringPhysics2::eSpringPhysics2()
    : reachedEnd(true), startPos(0.0f), aligning(false), trunkDir(0.0f), flightDir(0.0f), flightDist(0.0f),
      flightPos(0.0f), elapsed(0.0f), duration(0.0f), verticalTrajectory(false), holder(nullptr)
{
}

eSpringPhysics2::~eSpringPhysics2() = default;

int eSpringPhysics2::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumEvent("reachedEnd", nullptr);
            e->enumMsg("endAligning", nullptr);
            e->enumMsg("startFlyUp", nullptr);
            e->enumMsg("startFlyDown", nullptr);
            e->enumMsg("extendMasterRange", nullptr);
            e->enumStatus("hasVerticalSpringTrajectory", nullptr);
            e->enumAutoSProp3("alignBoneName", Property::OFFSET_QUERIED, "root-move");
        }
        return eJumpPhysics::handler(self, msg);
    }
    if (!self)
        return eJumpPhysics::handler(self, msg);
    eSpringPhysics2* p = static_cast<eSpringPhysics2*>(static_cast<Gadget*>(self));
    if (msg->equals("startFlyUp"))
    {
        // With no holder or no held trunk, setMaster gets null and marks the flight as ended.
        if (!isNetworkClient()) // a client's flight arrives by replication
            p->setMaster(p->holder ? p->holder->trunk.get() : nullptr);
        return 1;
    }
    if (msg->equals("startFlyDown"))
    {
        if (p->master)
        {
            // The extended range is kept on the trunk and not on the flyer, so it is cleared
            // before the trunk is let go; otherwise the next flight from it would still be
            // extended.
            p->master->extendedRange = false;
            p->master = nullptr;
        }
        return 1;
    }
    if (msg->equals("extendMasterRange"))
    {
        if (p->master)
            p->master->extendedRange = true;
        return 1;
    }
    if (msg->equals("endAligning"))
    {
        p->aligning = false;
        return 1;
    }
    return eJumpPhysics::handler(self, msg);
}

void eSpringPhysics2::begin(Actor* a, State* s)
{
    eJumpPhysics::begin(a, s);
    exactRot = new eExactRotCtrl(eQuat(0.0f, 0.0f, 0.0f, 1.0f));
    master = nullptr;
    // False without a master starts no flight, as padResponse needs both, but it lets the first
    // enter switch aligning on. restart sets it to true instead.
    reachedEnd = false;
    aligning = false;
    alignBoneName = s ? s->getStringProp(this, "alignBoneName", eString("root-move")) : eString("root-move");
    holder = a ? static_cast<eSpringTrunkHolder*>(a->findGadget(&eSpringTrunkHolder::_TypeInfo)) : nullptr;
    if (!holder)
        error("eSpringTrunkHolder gadget is needed to use eSpringPhysics2");
    startPos = trunkDir = flightDir = flightPos = ePoint3(0.0f);
    flightDist = elapsed = duration = 0.0f;
    if (history)
    {
        history->detachRplClient(this);
        history->attachRplClient(this);
    }
}

void eSpringPhysics2::end(Actor* a, State* s)
{
    if (history)
        history->detachRplClient(this);
    master = nullptr;
    holder = nullptr;
    exactRot = nullptr;
    eJumpPhysics::end(a, s);
}

int eSpringPhysics2::getStatus(const eString& name, eObject* argument)
{
    if (name == "hasVerticalSpringTrajectory")
        return verticalTrajectory;
    return eJumpPhysics::getStatus(name, argument);
}

void eSpringPhysics2::enter(State* s)
{
    eJumpPhysics::enter(s);
    if (!reachedEnd && !aligning)
        aligning = true;
}

void eSpringPhysics2::restart()
{
    eJumpPhysics::restart();
    aligning = false;
    master = nullptr;
    reachedEnd = true;
    verticalTrajectory = false;
}

// Fixes the values of one flight: start, directions, length and duration. padResponse reads them
// each step, so this must run before a flight can move. A null trunk ends any flight.
void eSpringPhysics2::setMaster(eSpringTrunk2* t)
{
    master = t;
    if (!t || !actor)
    {
        reachedEnd = true;
        return;
    }
    reachedEnd = false;
    startPos = flightPos = actor->worldSRP.position;
    elapsed = 0.0f;
    const ePoint3 c = t->actor ? t->actor->worldSRP.position : ePoint3(0.0f);
    const ePoint3 L = t->landingPoint();
    trunkDir = unitOf(L - c);
    const ePoint3 d = L - startPos;
    flightDir = unitOf(d);
    flightDist = d.length();
    const float speeds = t->initialVelocity + t->endVelocity;
    // The speed changes evenly from initialVelocity to endVelocity, so the time is the distance
    // over their mean. At the default 100 and 0.9, a distance of 100.9 takes 2. Speeds that cancel
    // out give 0, which padResponse treats as already over.
    duration = speeds != 0.0f ? 2.0f * flightDist / speeds : 0.0f;
    // Vertical means the climb or drop is more than ten times the sideways distance: 1 across and
    // 20 up qualifies (10 < 20), 3 across and 20 up does not (30 > 20).
    verticalTrajectory = 10.0f * std::sqrt(d.x * d.x + d.y * d.y) < std::fabs(d.z);
}

ePoint3 eSpringPhysics2::padResponse()
{
    eSpringTrunk2* t = master.get();
    if (reachedEnd || !t)
        return eJumpPhysics::padResponse();
    const ePoint3 prev = startSRP.position;
    const float ds = sceneStep();
    float dt = step();
    // Limits one step to between 0 and 3, so a long pause cannot carry the flight far in a single
    // move.
    dt = dt < 0.0f ? 0.0f : (dt > 3.0f ? 3.0f : dt);

    // Air steering.
    float dx = 0.0f, dy = 0.0f;
    if (pad)
    {
        const eQuat o = pad->isOutSideDeadZone() ? pad->getOrientation(pad->getLeftStick()) : startSRP.rotation;
        const float len = pad->getLeftLength();
        const ePoint3 s = o * (ePoint3(0.0f, -2.0f, 0.0f) * (useAnalog ? len : 1.0f));
        // Below this stick length dx and dy stay 0, so sideways drift stops at once. They are
        // added to the path only in a vertical flight; on a slanted one the velocity set here is
        // replaced further down and steering has no effect.
        if (len > 0.3f)
        {
            ePoint3 v = velocity();
            v.x += s.x * ds;
            v.y += s.y * ds;
            setActorVelocity(v);
            dx = v.x;
            dy = v.y;
        }
    }

    const ePoint3 c = t->actor ? t->actor->worldSRP.position : ePoint3(0.0f);
    // Read afresh each step, so a moving trunk or a range extended in flight shifts the target,
    // while flightDist and duration stay as setMaster fixed them.
    const ePoint3 L = t->landingPoint();
    // A flight of no length or no speed is over at once.
    const bool degenerate = !(duration > 0.0f) || !(flightDist > 0.0f);
    // A value above 1 leads straight to the ending branch, so a flight without length or duration
    // never reaches the divisions below.
    float p = 2.0f;
    if (!degenerate)
    {
        // Falls or rises in a straight line with elapsed: at the default speeds it is 100 at the
        // start and 50.45 halfway through duration.
        const float v = t->initialVelocity + (t->endVelocity - t->initialVelocity) * elapsed / duration;
        if (verticalTrajectory)
            flightPos += ePoint3(dx * ds, dy * ds, flightDir.z * v * dt);
        else
            flightPos += flightDir * (v * dt);
        // Progress is the share of flightDist covered so far, not the share of time.
        p = (flightPos - startPos).length() / flightDist;
    }

    ePoint3 pos = prev;
    if (p <= 1.0f)
    {
        const float e = ease(p, 0.5f, 0.5f);
        // One line runs from where the character stood, the other from the trunk, and e shifts the
        // weight from the first to the second. Both end at L, so the character drifts onto the
        // trunk's own line without missing the target. With start x 2, trunk and target x 0 and p
        // 0.5, the lines give x 1 and 0.
        const ePoint3 p1 = startPos + (L - startPos) * p;
        const ePoint3 p2 = c + (L - c) * p;
        const ePoint3 blend = p1 + (p2 - p1) * e;
        // A vertical flight takes x and y from flightPos, which holds the steering, and only the
        // height from the blend.
        pos = verticalTrajectory ? ePoint3(flightPos.x, flightPos.y, blend.z) : blend;
        setActorVelocity(dt > 0.0f ? (pos - prev) / dt : ePoint3(0.0f));
    }
    else
    {
        // The step that would pass the end finishes the flight. A slanted one is set exactly on
        // the target; a vertical one keeps its last position, so the steered x and y are not lost.
        reachedEnd = true;
        if (!verticalTrajectory)
            pos = L;
        setActorVelocity(trunkDir * t->endVelocity);
    }
    newSRP.position = pos;

    // The heading: away from the trunk's throw.
    const ePoint3 back = -trunkDir;
    // A throw that is nearly straight up or down has no usable heading, so the rotation is left as
    // it was.
    if (std::sqrt(back.x * back.x + back.y * back.y) > 0.01f)
    {
        const int32_t a = eFloatToInt(std::atan2(back.x, back.y) * 10430.378f);
        // The shift halves the angle, since the quaternion needs the sine and cosine of half the
        // turn, and the mask wraps negative angles into range: -16384 becomes 0x6000.
        const unsigned int units = (uint32_t(a) >> 1) & 0x7FFFu;
        const float half = float(units) * E_ANGLE_TO_RAD;
        newSRP.rotation = eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
    }
    // Advanced only after use, so the first step flies at exactly initialVelocity.
    elapsed += dt;
    return pos - prev;
}

void eSpringPhysics2::collisionResponse()
{
    // The test is for the master and not for reachedEnd, so pushing back stays off after landing
    // until "startFlyDown" clears the master.
    if (!master)
    {
        eJumpPhysics::collisionResponse();
        return;
    }
    // In flight the shape only records what it meets; nothing pushes back.
    query.setPosition(newSRP.position);
    query.visitAll = 1;
    query.ignoreNode = nullptr;
    query.beginIsect();
    if (eALBox* box = actor ? actor->getALBox() : nullptr)
        query.iterateColliders(box);
    query.closeIsect(0);
    if (history)
    {
        // Wipes the ground records, so that nothing met in flight is taken for ground underfoot.
        history->acuteEdgeFlag = false;
        history->setGroundType(-1);
    }
}

void eSpringPhysics2::sendEvents()
{
    eJumpPhysics::sendEvents();
    // Nothing here resets the condition: the event goes out on every call until the master is
    // dropped.
    if (master && reachedEnd && actor)
        sendv(actor, "reachedEnd");
}

// Writes the trunk's actor index (2 bytes), the ended flag (1 byte) and, only in flight, two
// scalars and four vectors around them. A flight record takes 3 + 4 + 48 + 8 = 63 bytes, which out
// must have room for. unpackBytes reads the fields in the same order, so change both together.
int eSpringPhysics2::packBytes(unsigned char* out)
{
    unsigned char* p = out;
    const int index = master ? actorIndex(master->actor) : -1;
    putU16(p, uint16_t(int16_t(index)));
    *p++ = reachedEnd ? 1 : 0;
    if (reachedEnd)
        return PACKET_END;
    putF(p, elapsed);
    putP3(p, flightPos);
    putP3(p, startPos);
    putP3(p, flightDir);
    putP3(p, trunkDir);
    putF(p, flightDist);
    putF(p, duration);
    return int(p - out);
}

void eSpringPhysics2::unpackBytes(const unsigned char* in, int size)
{
    // Both size checks come before the first assignment, so a record that is too short changes
    // nothing.
    if (!in || size < PACKET_END)
        return;
    const bool ended = in[2] != 0;
    if (!ended && size < PACKET_FLIGHT)
        return; // a flight record cut short: keep what we have
    const uint16_t raw = getBE16(in);
    // An index that matches no actor, or an actor without a trunk, also gives null, and
    // padResponse then falls back to the jump physics.
    master = raw == 0xFFFF ? nullptr : trunkOfActor(int16_t(raw));
    reachedEnd = ended;
    if (ended)
        return;
    // Skips the two index bytes and the flag, which were read above.
    const unsigned char* p = in + 3;
    elapsed = getF(p);
    flightPos = getP3(p);
    startPos = getP3(p);
    flightDir = getP3(p);
    trunkDir = getP3(p);
    flightDist = getF(p);
    duration = getF(p);
}

// Prints only the trunk and the ended flag, decoded the same way as in unpackBytes, and changes no
// state.
void eSpringPhysics2::dumpBytes(std::ostream& out, const unsigned char* in, int size)
{
    if (!in || size < PACKET_END)
        return;
    const uint16_t raw = getBE16(in);
    eSpringTrunk2* t = raw == 0xFFFF ? nullptr : trunkOfActor(int16_t(raw));
    out << "springP.master           = " << (t && t->actor ? t->actor->getName().c_str() : "<null>") << "\n";
    out << "springP.reachedEnd       = " << (in[2] ? "T" : "F") << "\n";
}
