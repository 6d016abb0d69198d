/*
 * Tracks what an actor stands on, what is above it and which environment flags it meets, and turns
 * changes in these into script events, statuses and landing sounds. The current ground, ceiling
 * and environment values are compared with those of the previous step in sendEnviromentEvents,
 * which then copies current to last; getStatus answers from the last values. update runs between
 * those comparisons and wipes the kinds that have to be announced again. begin binds the gadget to
 * its actor, sounds, player slot and pad, and end undoes the shared part. For network play,
 * packBytes writes the motion, surface and edge state plus the data of attached clients, and
 * unpackBytes checks a whole record before it applies any of it.
 */
#include "game/physics/History.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/input/PadGadget.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/State.h"
#include "engine/script/models/ModelCache.h"
#include "platform/os/ByteOrder.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ostream>

E_TYPE_IMPL(eHistory, Gadget, 0x2DFC4, TYPE_CLASS, eHistory::handler, nullptr, 0)

eHistory::Hooks eHistory::_Hooks;
// Counts the histories between begin and end. The first begin fills the shared edge-set list and
// the last end empties it, so the two calls have to stay paired.
int eHistory::_BeginCount = 0;

// Runs parallel to kSurfaceValue: entry i here names the value at entry i there, and the script
// sees it as "ground_" or "ceil_" plus this text. An insertion has to be made in both tables at
// the same place.
const char* const eHistory::kSurfaceSuffix[SURFACE_TYPES] = {
    "normal",         "ice",       "climb",   "ear",       "swampFloor",     "swampWall",  "hurtGround",
    "hurtObject",     "swampRamp", "killWater", "giraffeWater", "iceJump",   "swampSlow",  "hurtLava",
    "killObject",     "destroyable", "hurtNoResponse", "swampSpeed", "precipice", "killLava", "marquise",
    "fat",            "slim",      "nmeshB",  "nmeshC",    "stairs"};
// The low byte equals the entry's index except for "destroyable", whose low byte is 0. The high
// bits sort the surfaces into kinds: update tests 0x20000000 and 0x10000000. "killWater"
// (0x30000009) has both bits, "hurtGround" (0x20000006) only the first and "giraffeWater"
// (0x1000000a) only the second.
const int eHistory::kSurfaceValue[SURFACE_TYPES] = {
    0,          1,          2,          3,          0x40000004, 0x40000005, 0x20000006, 0x20000007, 0x40000008,
    0x30000009, 0x1000000a, 11,         0x4000000c, 0x2000000d, 0x2000000e, int(0x80000000u), 0x20000010,
    0x40000011, 18,         0x20000013, 20,         21,         22,         23,         24,         25};

namespace
{
// Every edge set of the current scene, numbered in traversal order; lives
// from the first history's begin to the last one's end.
eArray<eGeoEdge*> theEdgeSets;

// Walks depth first, a node before its children and children in list order. An edge set's place in
// this walk is the number sent over the network, so sender and receiver must have the same scene
// tree for a number to mean the same edge set.
void collectEdgeSets(eNode* node)
{
    if (!node)
        return;
    if (node->instanceOf(&eGeoEdge::_TypeInfo))
        theEdgeSets.add(static_cast<eGeoEdge*>(node));
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->children.count; ++i)
            collectEdgeSets(g->children[i]);
    }
}

eTransform* firstTransformOfType(eNode* node, const eTypeInfo* type)
{
    if (!node || !type)
        return nullptr;
    if (node->instanceOf(type))
        return static_cast<eTransform*>(node);
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->children.count; ++i)
            if (eTransform* t = firstTransformOfType(g->children[i], type))
                return t;
    }
    return nullptr;
}

// --- Big-endian fields ---
void putU32(unsigned char*& p, uint32_t v)
{
    // The cursor is passed by reference and moved past the bytes written, so a run of put calls
    // lays the fields end to end.
    putBE32(p, v);
    p += 4;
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

// Reads within [p, end); every read reports whether the bytes were there.
struct Reader
{
    const unsigned char* p;
    const unsigned char* end;
    // Once a read fails this stays false, and has() then refuses all later reads, which return
    // zero. A caller may therefore read a batch of fields and test ok once afterwards.
    bool ok = true;

    // Compares the remaining length instead of forming p + n, which could point beyond the buffer.
    bool has(int n) const { return ok && end - p >= n; }
    uint32_t u32()
    {
        if (!has(4))
        {
            ok = false;
            return 0;
        }
        const uint32_t v = getBE32(p);
        p += 4;
        return v;
    }
    unsigned u16()
    {
        if (!has(2))
        {
            ok = false;
            return 0;
        }
        const unsigned v = getBE16(p);
        p += 2;
        return v;
    }
    unsigned u8()
    {
        if (!has(1))
        {
            ok = false;
            return 0;
        }
        return *p++;
    }
    float f()
    {
        return std::bit_cast<float>(u32());
    }
    ePoint3 p3()
    {
        // Declarators are evaluated from left to right, so the bytes are taken as x, y, z. Calling
        // f() three times inside the constructor's argument list would leave that order
        // unspecified.
        const float x = f(), y = f(), z = f();
        return ePoint3(x, y, z);
    }
};

// One record as read, before anything is applied.
struct Record
{
    ePoint3 motionV;
    float yaw, pitch, roll;
    int ceil, ground;
    unsigned int env;
    unsigned edge;
    ePoint3 edgeNormal, edgeNavy, edgeBegin, edgeEnd;
    // These point into the input buffer and copy nothing, so a Record may be used only while that
    // buffer lives. Entries from the attached client count upwards are left unset.
    const unsigned char* client[eHistory::MAX_RPL_CLIENTS];
    int clientLength[eHistory::MAX_RPL_CLIENTS];
};

// Reads and checks a record for `clients` attached clients: the base, the
// edge index (below `edgeCount`), then a length byte and the bytes of each
// client, ending exactly at the record's end. An empty text means good.
const char* readRecord(Record& r, const unsigned char* in, int length, int clients, int edgeCount)
{
    if (!in || length < eHistory::RECORD_SIZE)
        return "short record";
    // The field order must match packBytes exactly. The fields up to the edge index take 12 + 12 +
    // 12 + 2 = 38 bytes, and an edge adds four points of 12 bytes, giving 86.
    Reader rd{in, in + length};
    r.motionV = rd.p3();
    r.yaw = rd.f();
    r.pitch = rd.f();
    r.roll = rd.f();
    r.ceil = int(rd.u32());
    r.ground = int(rd.u32());
    r.env = rd.u32();
    r.edge = rd.u16();
    if (r.edge != unsigned(eHistory::NO_EDGE))
    {
        // Refusing the index here lets unpackBytes look the edge set up without a test of its own.
        if (int(r.edge) >= edgeCount)
            return "edge-set index out of range";
        r.edgeNormal = rd.p3();
        r.edgeNavy = rd.p3();
        r.edgeBegin = rd.p3();
        r.edgeEnd = rd.p3();
        if (!rd.ok)
            return "short record";
    }
    for (int i = 0; i < clients; ++i)
    {
        // The length byte allows 0 to 255 bytes for a client. Both the byte itself and the bytes
        // it announces must lie inside the record before the slice is noted.
        const int n = int(rd.u8());
        if (!rd.ok || !rd.has(n))
            return "short client record";
        r.client[i] = rd.p;
        r.clientLength[i] = n;
        rd.p += n;
    }
    if (!rd.ok)
        return "short record";
    // Leftover bytes mean that the two sides disagree about the attached clients. With one client
    // of 5 bytes the sender writes 38 + 1 + 5 = 44 bytes; a receiver with no client stops at 38
    // and refuses the record.
    if (rd.p != rd.end)
        return "record longer than its clients";
    return "";
}

int setPosListener(eObject* self, eMsg* msg);
int jumpListener(eObject* self, eMsg* msg);

void addListenerOnce(Actor* actor, Gadget* g, int (*cb)(eObject*, eMsg*), const char* name, const eTypeInfo* type)
{
    // begin can run again on the same actor, and a second entry would call the listener twice. The
    // name is not compared: object, callback and type decide, which is why the two jumpToNaviPoint
    // entries, one typed and one with a null type, are both kept.
    for (const ListenerEntry& e : actor->listeners)
        if (e.object == g && e.callback == cb && e.type == type)
            return;
    actor->addListener(g, cb, name, type);
}
} // namespace

// The tunable fields start with the same defaults that handler announces in its "enum" answer, so
// a changed default has to be changed in both places.
eHistory::eHistory()
    : lastEnvState(0), envState(0), groundType(0), lastGroundType(0), ceilType(TYPE_NONE), lastCeilType(TYPE_NONE),
      maxSlopeTime(30.0f), waterTop(nullptr), detectWaterStart(0.0f), detectWaterEnd(110.0f), skipWater(true),
      skipHurtObject(false), isSwimming(false), ceilingHeight(70.0f), actorHeight(100.0f), lowerConeH(25.0f),
      upperConeH(20.0f), cyliderH(55.0f), traceH(15.0f), shapeR(30.0f), lockedFlag(false), acuteEdgeFlag(false),
      geoParent(nullptr), prevGeoParent(nullptr), parentActor(nullptr), prevParentActor(nullptr),
      parentVelocity(0.0f), restartPosition(0.0f), restartRotation(0.0f, 0.0f, 0.0f, 1.0f), currentState(nullptr),
      soundEmitter(nullptr), groundProp(nullptr), landingSoundID(-1), gadgetIndex(-1), putOnTracePointEnabled(true),
      jumpTarget(nullptr), jumpSender(nullptr), waterHeight(0.0f), wideTrace(false), traceFlag(true),
      rplClientsCount(0), permuteActivePlayersOnly(false), safeAreaRadius(1024.0f), yawRate(0.0f), pitchRate(0.0f),
      rollRate(0.0f), edgeNormal(0.0f), edgeNavyPoint(0.0f), edgeLocalBegin(0.0f), edgeLocalEnd(0.0f),
      edgeOwner(nullptr), climbWallPoint(0.0f), climbWallRotation(0.0f, 0.0f, 0.0f, 1.0f)
{
    for (eReplicationClient*& c : rplClients)
        c = nullptr;
}

eHistory::~eHistory() = default;

int eHistory::handler(eObject* self, eMsg* msg)
{
    // Handled before the test of self, because this question is about the type and needs no
    // instance. The message goes on to Gadget::handler afterwards so that the base class can add
    // its own entries.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumEvent("ground_noGround", nullptr);
            for (const char* s : kSurfaceSuffix)
                e->enumEvent((eString("ground_") + s).c_str(), nullptr);
            for (const char* s : kSurfaceSuffix)
                e->enumEvent((eString("ceil_") + s).c_str(), nullptr);
            for (const char* s : kSurfaceSuffix)
                e->enumStatus((eString("ground_") + s).c_str(), nullptr);
            e->enumStatus("ground_noGround", nullptr);
            for (const char* s : kSurfaceSuffix)
                e->enumStatus((eString("ceil_") + s).c_str(), nullptr);
            for (const char* s : {"isUnderKillWater", "isUnderGiraffeWater", "edge", "isLinked"})
                e->enumStatus(s, nullptr);
            for (const char* s : {"intoGiraffeWaterFall", "outofGiraffeWater", "intoKillingWaterFall", "intoWaterFall",
                                  "outofWaterFall", "intoPrecipiceFall", "wall_hurtLava", "wall_hurtObject",
                                  "wall_killObject", "forceStandbyState"})
                e->enumEvent(s, nullptr);
            // The three sound names are not bound to a field offset; begin asks the state for them
            // under these same keys.
            e->enumAutoSProp3("landingSound0", Property::OFFSET_QUERIED, "");
            e->enumAutoSProp3("landingSound1", Property::OFFSET_QUERIED, "");
            e->enumAutoSProp3("intoWaterFallingSound", Property::OFFSET_QUERIED, "");
            e->enumAutoIProp3("landingSoundID", E_OFFSETOF(eHistory, landingSoundID), -1);
            e->enumAutoSProp3("waterPointName", E_OFFSETOF(eHistory, waterPointName), "");
            e->enumAutoFProp3("detectWaterStart", E_OFFSETOF(eHistory, detectWaterStart), 0.0f);
            e->enumAutoFProp3("detectWaterEnd", E_OFFSETOF(eHistory, detectWaterEnd), 110.0f);
            e->enumAutoFProp3("ceilingHeight", E_OFFSETOF(eHistory, ceilingHeight), 70.0f);
            e->enumAutoFProp3("actorHeight", E_OFFSETOF(eHistory, actorHeight), 100.0f);
            e->enumAutoFProp3("maxSlopeTime", E_OFFSETOF(eHistory, maxSlopeTime), 30.0f);
            e->enumAutoBProp3("skipWater", E_OFFSETOF(eHistory, skipWater), true);
            e->enumAutoBProp3("skipHurtObject", E_OFFSETOF(eHistory, skipHurtObject), false);
            e->enumAutoBProp3("putOnTracePointEnabled", E_OFFSETOF(eHistory, putOnTracePointEnabled), true);
            e->enumAutoBProp3("isSwimming", E_OFFSETOF(eHistory, isSwimming), false);
            e->enumAutoBProp3("permuteActivePlayersOnly", E_OFFSETOF(eHistory, permuteActivePlayersOnly), false);
            e->enumAutoFProp3("safeAreaRadius", E_OFFSETOF(eHistory, safeAreaRadius), 1024.0f);
            enumMethod<&eHistory::unlinkFromParent>(e, "unlinkFromParent", &_TypeInfo);
            e->enumAutoFProp3("lowerConeH", E_OFFSETOF(eHistory, lowerConeH), 25.0f);
            e->enumAutoFProp3("cyliderH", E_OFFSETOF(eHistory, cyliderH), 55.0f);
            e->enumAutoFProp3("upperConeH", E_OFFSETOF(eHistory, upperConeH), 20.0f);
            e->enumAutoFProp3("traceH", E_OFFSETOF(eHistory, traceH), 15.0f);
            e->enumAutoFProp3("shapeR", E_OFFSETOF(eHistory, shapeR), 30.0f);
            enumMethod<&eHistory::setVelocity>(e, "setVelocity", &_TypeInfo);
            enumMethod<&eHistory::setYawVel>(e, "setYawVel", &_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    eHistory* h = static_cast<eHistory*>(static_cast<Gadget*>(self));
    if (msg->equals("disablePuttingOnTracePoint"))
    {
        h->putOnTracePointEnabled = false;
        return 1;
    }
    // The same work is done for a message sent to the gadget itself as for one sent to the actor,
    // which arrives through setPosListener.
    if (msg->equals("setPos"))
    {
        h->onSetPos(msg);
        return 1;
    }
    return Gadget::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Life cycle

void eHistory::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (a)
    {
        addListenerOnce(a, this, &setPosListener, "setPos", &eNode::_TypeInfo);
        addListenerOnce(a, this, &jumpListener, "jumpToNaviPoint", &eNode::_TypeInfo);
        addListenerOnce(a, this, &jumpListener, "jumpToNaviPoint", nullptr);
    }
    groundProp = nullptr;
    waterTop = nullptr;
    if (!waterPointName.isEmpty())
    {
        // A name that cannot be found is reported and leaves waterTop null, the same as when no
        // name is given.
        waterTop = a ? a->findNode(waterPointName) : nullptr;
        if (!waterTop)
            error(" no water top xform named: '%s'", waterPointName.c_str());
    }
    // Hooks are optional, so each one is tested before it is called. This has to come before the
    // getSndEmiter call below, which falls back on soundEmitter when the model offers no emitter.
    soundEmitter = a && _Hooks.findEmitter ? _Hooks.findEmitter(a) : nullptr;
    static const char* const keys[LANDING_SOUNDS] = {"landingSound0", "landingSound1", "intoWaterFallingSound"};
    const bool emitter = getSndEmiter() != nullptr;
    for (int i = 0; i < LANDING_SOUNDS; ++i)
    {
        // Without an emitter or a state the names are set to empty, so nothing is loaded and no
        // name from an earlier begin remains.
        landingSounds[i] = emitter && s ? s->getStringProp(this, keys[i], eString("")) : eString("");
        if (!landingSounds[i].isEmpty() && _Hooks.loadSample)
            _Hooks.loadSample(landingSounds[i]);
    }
    parentVelocity = ePoint3(0.0f);
    if (!a || !a->getALBox())
        error("Need eALBox. use 'prop misc.radius = 300'");
    if (eCollisionMgr* mgr = eCollisionMgr::current())
    {
        const eBox3 b = a->getALBox()->getBox();
        eRef<AxisListEntryRequest> request = new AxisListEntryRequest();
        request->requester = this;
        request->node = a;
        request->box = b;
        mgr->createAxisListEntry(request);
    }
    jumpTarget = nullptr;
    jumpSender = nullptr;
    gadgetIndex = -1;
    // Finds this gadget's position in the actor's list; gadgetIndex stays -1 if it is not there.
    for (int i = 0; i < a->gadgets.length(); ++i)
        if (a->gadgets[i].get() == this)
            gadgetIndex = i;
    const int player = theMPGame.findPlayer(a);
    if (player >= 0 && _Hooks.setPlayerHistory)
        _Hooks.setPlayerHistory(player, this);
    // In network play a player's sound keys keep their own record, so that
    // the shared model emitter does not play one stretch twice.
    if (player >= 0 && theMPGame.activeViewport >= 0)
        handSoundCtrlHistory(a, &soundCtrlHistory);
    // The pad's data travels inside this gadget's record. end does not detach clients, so a second
    // begin may find the pad attached already; attaching it twice would write its data twice and
    // change the record's layout.
    if (ePadGadget* pad = static_cast<ePadGadget*>(a->findGadget(&ePadGadget::_TypeInfo)))
    {
        bool attached = false;
        for (int i = 0; i < rplClientsCount; ++i)
            attached = attached || rplClients[i] == pad;
        if (!attached)
            attachRplClient(pad);
    }
    if (_BeginCount++ == 0)
        numberEdgeSets();
}

void eHistory::end(Actor* a, State* s)
{
    const int player = a ? theMPGame.findPlayer(a) : -1;
    if (player >= 0 && _Hooks.setPlayerHistory)
        _Hooks.setPlayerHistory(player, nullptr);
    // Handing over null takes the sound record back, since it is a member of this gadget and the
    // model cache would otherwise go on pointing at it.
    if (player >= 0)
        handSoundCtrlHistory(a, nullptr);
    if (_BeginCount > 0 && --_BeginCount == 0)
        theEdgeSets.empty();
    geoParent = prevGeoParent = nullptr;
    parentActor = prevParentActor = nullptr;
    jumpTarget = nullptr;
    jumpSender = nullptr;
    edgeOwner = nullptr;
    Gadget::end(a, s);
}

void eHistory::numberEdgeSets()
{
    // Emptied first so that numbering starts at 0 again. With no current scene the list stays
    // empty, and packBytes then writes NO_EDGE.
    theEdgeSets.empty();
    if (eScene* scene = eScene::current())
        collectEdgeSets(scene);
}

int eHistory::edgeSetCount()
{
    return theEdgeSets.count;
}

eGeoEdge* eHistory::edgeSet(int i)
{
    return i >= 0 && i < theEdgeSets.count ? theEdgeSets[i] : nullptr;
}

int eHistory::edgeSetIndex(const eGeoEdge* e)
{
    // A linear search, run again for each record packed while an edge is held. The -1 for an edge
    // set outside the list makes packBytes send "no edge".
    for (int i = 0; i < theEdgeSets.count; ++i)
        if (theEdgeSets[i] == e)
            return i;
    return -1;
}

void eHistory::enter(State* s)
{
    currentState = s;
}

void eHistory::handSoundCtrlHistory(Actor* a, eMultiSoundCtrlHistory* history)
{
    if (!a)
        return;
    // The model cache comes first because its emitter is also the one getSndEmiter prefers; the
    // gadget's own emitter is used only for an actor without a cache.
    if (eModelCache* cache = a->modelCache)
    {
        // Taken back only where it is still this gadget's record.
        if (history || cache->soundCtrlHistory == &soundCtrlHistory)
            cache->setMultiSoundCtrlHistory(history);
    }
    else if (soundEmitter && _Hooks.setEmitterHistory)
        _Hooks.setEmitterHistory(soundEmitter, history);
}

void eHistory::restart()
{
    lockedFlag = acuteEdgeFlag = false;
    // Both copies are cleared together, so the next comparison does not take flags from before the
    // restart for changes.
    lastEnvState = envState = 0;
    geoParent = prevGeoParent = nullptr;
    parentActor = prevParentActor = nullptr;
    parentVelocity = ePoint3(0.0f);
    setVelocity(ePoint3(0.0f));
    yawRate = pitchRate = rollRate = 0.0f;
    waterHeight = 0.0f;
    jumpTarget = nullptr;
    jumpSender = nullptr;
    // Ground starts as normal (0), not as TYPE_NONE. An actor that restarts on normal ground
    // therefore sends no "ground_normal" and plays no landing sound.
    groundType = lastGroundType = 0;
    soundCtrlHistory.reset();
    if (actor)
    {
        restartPosition = actor->worldSRP.position;
        restartRotation = actor->worldSRP.rotation;
    }
}

void eHistory::launch()
{
    putActorAtGround();
}

void eHistory::update(eAnimate* clock)
{
    // The speed of the geometry stood on, for jumps off it.
    if (geoParent)
    {
        eTransform* t = geoParent->getParentTransform();
        const eScene* scene = eScene::current();
        const float step = scene ? scene->anim.getDelta() : 0.0f;
        // Distance moved since the previous frame divided by the scene's step: 6 units in a step
        // of 2 give 3. When the step is 0 the earlier velocity is kept, which also avoids dividing
        // by zero.
        if (t && step > 0.0f)
            parentVelocity = (t->worldSRP.position - t->prevWorldSRP.position) / step;
    }
    else
    {
        const float step = clock ? clock->getDelta() : 0.0f;
        // Off the geometry the inherited speed fades out exponentially, so the result does not
        // depend on how time is cut up: one step of 50 and two steps of 25 both leave exp(-1),
        // about 37 percent.
        parentVelocity *= std::exp(-0.02f * step);
    }
    // Walls and harmful ground send their events again in every step they
    // are touched.
    lastEnvState &= ~unsigned(ENV_WALLS);
    envState &= ~unsigned(ENV_WALLS);
    for (int* t : {&lastGroundType, &groundType})
    {
        const unsigned int v = unsigned(*t);
        // TYPE_NONE and TYPE_STEEP are ruled out first, so they are kept whatever bits their
        // values have. Other types without 0x20000000 are left alone as well.
        if (*t == TYPE_NONE || *t == TYPE_STEEP || !(v & 0x20000000u))
            continue;
        // Back to normal ground, so that touching the surface again counts as a change. A
        // lastGroundType of 0x20000006 becomes 0, and if the ground is found to be 0x20000006
        // again, "ground_hurtGround" is sent once more. A type that also has 0x10000000, such as
        // 0x30000009, is reset only while skipWater is set.
        if (!(v & 0x10000000u) || skipWater)
            *t = 0;
    }
}

// ---------------------------------------------------------------------------
// Statuses and events

int eHistory::getStatus(const eString& name, eObject* argument)
{
    const char* n = name.c_str();
    // The prefix is 7 characters long, so n + 7 is the bare surface name: "ground_ice" is looked
    // up as "ice", entry 1, and compared with value 1. An unknown name falls through to
    // Gadget::getStatus.
    if (std::strncmp(n, "ground_", 7) == 0)
    {
        if (std::strcmp(n + 7, "noGround") == 0)
            return lastGroundType == TYPE_NONE;
        // Compares the last type, not the current one, so the answer changes only when
        // sendEnviromentEvents or unpackBytes stores a new value, or when update or restart resets
        // it.
        for (int i = 0; i < SURFACE_TYPES; ++i)
            if (std::strcmp(n + 7, kSurfaceSuffix[i]) == 0)
                return lastGroundType == kSurfaceValue[i];
    }
    if (std::strncmp(n, "ceil_", 5) == 0)
    {
        if (std::strcmp(n + 5, "noGround") == 0)
            return lastCeilType == TYPE_NONE;
        for (int i = 0; i < SURFACE_TYPES; ++i)
            if (std::strcmp(n + 5, kSurfaceSuffix[i]) == 0)
                return lastCeilType == kSurfaceValue[i];
    }
    if (name == "isUnderKillWater")
        return (lastEnvState & ENV_KILL_WATER) != 0;
    if (name == "isUnderGiraffeWater")
        return (lastEnvState & ENV_GIRAFFE_WATER) != 0;
    if (name == "edge")
        return (lastEnvState & ENV_EDGE) != 0;
    if (name == "isLinked")
        return 0;
    return Gadget::getStatus(name, argument);
}

void eHistory::sendEvent(const char* name)
{
    if (actor)
        sendv(actor, name);
}

void eHistory::sendEnviromentEvents()
{
    if (eTransform* e = getSndEmiter(); e && groundType >= 0 && groundProp && _Hooks.setMaterialType)
    {
        unsigned short sound;
        // The material's sound number is the 16 bits at byte 4 of the ground property, in the
        // machine's own byte order. memcpy reads them without relying on alignment. Negative
        // ground types, "destroyable" among them, do not get here.
        std::memcpy(&sound, static_cast<const unsigned char*>(groundProp) + 4, 2);
        _Hooks.setMaterialType(e, sound);
    }
    // A landing is a change from no ground or steep ground to normal ground. Stepping from ice to
    // normal ground is none, and a landingSoundID of -1 turns the sound off.
    if (groundType == 0 && (lastGroundType == TYPE_NONE || lastGroundType == TYPE_STEEP) && landingSoundID >= 0)
        emitLandingSound(landingSoundID);

    char text[64];
    // The additional last turn handles TYPE_NONE under the name "noGround". Only the type newly
    // reached is announced: going from 0 to 11 sends "ground_iceJump" and nothing about leaving
    // normal ground.
    for (int i = 0; i <= SURFACE_TYPES; ++i)
    {
        const int T = i < SURFACE_TYPES ? kSurfaceValue[i] : TYPE_NONE;
        if (groundType == T && lastGroundType != T)
        {
            std::snprintf(text, sizeof text, "ground_%s", i < SURFACE_TYPES ? kSurfaceSuffix[i] : "noGround");
            sendEvent(text);
        }
    }
    for (int i = 0; i <= SURFACE_TYPES; ++i)
    {
        const int T = i < SURFACE_TYPES ? kSurfaceValue[i] : TYPE_NONE;
        if (ceilType == T && lastCeilType != T)
        {
            std::snprintf(text, sizeof text, "ceil_%s", i < SURFACE_TYPES ? kSurfaceSuffix[i] : "noGround");
            sendEvent(text);
        }
    }
    if (wasEnvFlagToggledOn(ENV_KILL_OBJECT))
        sendEvent("wall_killObject");
    if (wasEnvFlagToggledOn(ENV_HURT_LAVA))
        sendEvent("wall_hurtLava");
    if (wasEnvFlagToggledOn(ENV_HURT_OBJECT))
        sendEvent("wall_hurtObject");
    if (wasEnvFlagToggledOn(ENV_GIRAFFE_WATER))
        sendEvent("intoGiraffeWaterFall");
    if (wasEnvFlagToggledOff(ENV_GIRAFFE_WATER))
        sendEvent("outofGiraffeWater");
    if (wasEnvFlagToggledOn(ENV_KILL_WATER))
        sendEvent("intoKillingWaterFall");
    if (wasEnvFlagToggledOn(ENV_PRECIPICE))
        sendEvent("intoPrecipiceFall");
    if (wasEnvFlagToggledOn(ENV_WATER))
    {
        // Entry 2 is intoWaterFallingSound. It does not depend on landingSoundID, but its loudness
        // still follows the falling speed.
        if (!landingSounds[2].isEmpty())
            emitLandingSound(2);
        sendEvent("intoWaterFall");
    }
    if (wasEnvFlagToggledOff(ENV_WATER))
        sendEvent("outofWaterFall");
    // Must come after all the comparisons above, which need the old values.
    lastGroundType = groundType;
    lastCeilType = ceilType;
    lastEnvState = envState;
    // Flags are gathered afresh for each call: one that is not set again before the next call is
    // missing there, which is how leaving water is noticed.
    envState = 0;
}

// ---------------------------------------------------------------------------
// Sounds

eTransform* eHistory::getSndEmiter()
{
    // Asked anew at each call, so a model that offers its emitter later takes precedence over the
    // one found in begin.
    if (actor && actor->modelCache && _Hooks.modelEmitter)
        if (eTransform* e = _Hooks.modelEmitter(actor))
            return e;
    return soundEmitter;
}

void eHistory::setVelocity(const ePoint3& v)
{
    if (!actor)
        return;
    // The velocity is stored in the actor and not copied here, so getVelocity also sees what
    // others have written to it.
    actor->velocity[0] = v.x;
    actor->velocity[1] = v.y;
    actor->velocity[2] = v.z;
}

ePoint3 eHistory::getVelocity() const
{
    return actor ? ePoint3(actor->velocity[0], actor->velocity[1], actor->velocity[2]) : ePoint3(0.0f);
}

void eHistory::emitLandingSound(int index)
{
    // On a network client the server decides.
    if (theMPGame.isMPClient())
        return;
    const float vz = getVelocity().z;
    // With practically no vertical speed there is no impact to be heard.
    if (std::fabs(vz) < 0.01f)
        return;
    // Falling speed is scaled to 0..1 and then to a volume of 0.3..1: a vz of -17.5 gives k = 0.5
    // and volume 0.65, -35 or faster gives 1, and a rising actor gives 0.3.
    float k = -vz / 35.0f;
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    const float volume = 0.3f + 0.7f * k;
    if (getSndEmiter())
        emitLandingSound(index, volume);
    if (theMPGame.isMPServer() && actor)
    {
        // Index and volume share one number. Half the volume is at most 0.5, so it cannot spill
        // into the index: index 1 at volume 0.6 is sent as 1.3. The id 1 is the one dispatch
        // accepts.
        eRef<eFloat> value = new eFloat(float(index) + volume / 2.0f);
        theReplicator.record(actor, this, 1, value.get(), RPL_DISPATCH);
    }
}

void eHistory::emitLandingSound(int index, float volume)
{
    eTransform* e = getSndEmiter();
    if (!e || index < 0 || index >= LANDING_SOUNDS)
        return;
    // Works out the emitter's world placement from the actor's present one before playing, so the
    // sound does not come from where the emitter was last computed.
    if (actor)
        eSRP::concat(e->worldSRP, e->localSRP, actor->worldSRP);
    const float pitch = 0.9f + 0.2f * eRnd::ranf();
    if (_Hooks.play)
        _Hooks.play(e, landingSounds[index], volume, pitch);
}

int eHistory::dispatch(int id, eObject* value)
{
    if (id != 1)
        return -1;
    float v = 0.0f;
    if (!eGetNumber(value, v))
    {
        warn("landing sound without a value dropped");
        return 1;
    }
    // Undoes the packing of emitLandingSound: 1.3 gives index 1 and volume 2 * 0.3 = 0.6.
    const int index = eFloatToInt(v);
    // The test that follows is written as a negated range check because comparisons with NaN are
    // false, so a NaN volume is dropped too.
    const float volume = 2.0f * (v - float(index));
    // The value comes from another machine.
    if (index < 0 || index >= LANDING_SOUNDS || !(volume >= 0.0f && volume <= 1.0f))
    {
        warn("landing sound %g out of range dropped", double(v));
        return 1;
    }
    // Calls the form that takes a volume; the other one returns at once on a network client and
    // would work the loudness out from the local speed.
    emitLandingSound(index, volume);
    return 1;
}

// ---------------------------------------------------------------------------
// Replication

bool eHistory::attachRplClient(eReplicationClient* client)
{
    if (!client)
        return false;
    if (rplClientsCount >= MAX_RPL_CLIENTS)
    {
        warn("replication client refused: %d clients attached already", rplClientsCount);
        return false;
    }
    // The pointer is not counted, so a client has to be detached before it is destroyed. The order
    // of attachment is the order of the clients' data in a record and must be the same on both
    // machines.
    rplClients[rplClientsCount++] = client;
    return true;
}

void eHistory::detachRplClient(eReplicationClient* client)
{
    // Closes the gap while keeping the order of the rest: removing B from A, B, C leaves A, C and
    // a null, with a count of 2. A client that is not attached changes nothing.
    int j = 0;
    for (int i = 0; i < rplClientsCount; ++i)
        if (rplClients[i] != client)
            rplClients[j++] = rplClients[i];
    for (int i = j; i < rplClientsCount; ++i)
        rplClients[i] = nullptr;
    rplClientsCount = j;
}

int eHistory::packedSize()
{
    unsigned char scratch[256];
    int n = edgeOwner && edgeSetIndex(edgeOwner) >= 0 ? RECORD_EDGE_SIZE : RECORD_SIZE;
    // A client tells its size only by packing, so each one is packed into the scratch buffer and
    // its bytes thrown away. The 1 is its length byte.
    for (int i = 0; i < rplClientsCount; ++i)
        n += 1 + rplClients[i]->packBytes(scratch);
    return n;
}

int eHistory::packBytes(unsigned char* out)
{
    // The buffer must have room for packedSize() bytes. Any change to the fields or their order
    // has to be made in readRecord as well.
    unsigned char* p = out;
    putP3(p, getVelocity());
    putF(p, yawRate);
    putF(p, pitchRate);
    putF(p, rollRate);
    putU32(p, uint32_t(ceilType));
    putU32(p, uint32_t(groundType));
    putU32(p, envState);
    const int edge = edgeOwner ? edgeSetIndex(edgeOwner) : -1;
    // NO_EDGE is reserved as the mark for "no edge", so an index that reached it could not be told
    // apart and is sent as no edge.
    const unsigned index = edge >= 0 && edge < NO_EDGE ? unsigned(edge) : unsigned(NO_EDGE);
    putBE16(p, uint16_t(index));
    p += 2;
    if (index != unsigned(NO_EDGE))
    {
        putP3(p, edgeNormal);
        putP3(p, edgeNavyPoint);
        putP3(p, edgeLocalBegin);
        putP3(p, edgeLocalEnd);
    }
    for (int i = 0; i < rplClientsCount; ++i)
    {
        // The place for the length is kept free and filled in once the client has reported its
        // size. A client's data must fit in 255 bytes for that byte to hold it.
        unsigned char* lengthByte = p++;
        const int n = rplClients[i]->packBytes(p);
        *lengthByte = (unsigned char)n;
        p += n;
    }
    return int(p - out);
}

void eHistory::unpackBytes(const unsigned char* in, int length)
{
    Record r;
    // The whole record is checked before the first field is set, so a bad one leaves both this
    // gadget and its clients as they were.
    if (const char* bad = readRecord(r, in, length, rplClientsCount, edgeSetCount()); *bad)
    {
        warn("replication record of %d bytes dropped: %s", length, bad);
        return;
    }
    setVelocity(r.motionV);
    yawRate = r.yaw;
    pitchRate = r.pitch;
    rollRate = r.roll;
    // Current and last are set together here and in the next two lines, so the received state does
    // not itself count as a change and triggers no events when compared.
    ceilType = lastCeilType = r.ceil;
    groundType = lastGroundType = r.ground;
    envState = lastEnvState = r.env;
    // Without an edge only edgeOwner is cleared and the other edge fields keep their old values,
    // so these mean something only while edgeOwner is set.
    if (r.edge != unsigned(NO_EDGE))
    {
        edgeOwner = edgeSet(int(r.edge));
        edgeNormal = r.edgeNormal;
        edgeNavyPoint = r.edgeNavy;
        edgeLocalBegin = r.edgeBegin;
        edgeLocalEnd = r.edgeEnd;
    }
    else
        edgeOwner = nullptr;
    // Each client gets exactly the slice that was written for its position, which is why the
    // attachment order matters.
    for (int i = 0; i < rplClientsCount; ++i)
        rplClients[i]->unpackBytes(r.client[i], r.clientLength[i]);
}

void eHistory::dumpBytes(std::ostream& out, const unsigned char* in, int length)
{
    Record r;
    // Uses the same check as unpackBytes, so the dump gives the same reason for refusing a record.
    // It only prints and leaves the gadget's state alone.
    if (const char* bad = readRecord(r, in, length, rplClientsCount, edgeSetCount()); *bad)
    {
        out << "history: " << bad << "\n";
        return;
    }
    out << "history.motionV    = " << r.motionV << "\n";
    out << "history.yawRate    = " << r.yaw << "\n";
    out << "history.pitchRate  = " << r.pitch << "\n";
    out << "history.rollRate   = " << r.roll << "\n";
    out << "history.ceilType   = " << r.ceil << "\n";
    out << "history.groundType = " << r.ground << "\n";
    out << "history.envState   = " << r.env << "\n";
    if (r.edge != unsigned(NO_EDGE))
    {
        eGeoEdge* e = edgeSet(int(r.edge));
        out << "history.edgeOwner      = " << (e ? e->getFullName().c_str() : "") << "\n";
        out << "history.edgeNormal     = " << r.edgeNormal << "\n";
        out << "history.edgeNavyPoint  = " << r.edgeNavy << "\n";
        out << "history.edgeLocalBegin = " << r.edgeBegin << "\n";
        out << "history.edgeLocalEnd   = " << r.edgeEnd << "\n";
    }
    else
        out << "history.edgeOwner = <null>\n";
    for (int i = 0; i < rplClientsCount; ++i)
        rplClients[i]->dumpBytes(out, r.client[i], r.clientLength[i]);
}

namespace
{
int setPosListener(eObject* self, eMsg* msg)
{
    // The cast holds because begin registers the gadget itself as the listening object.
    static_cast<eHistory*>(static_cast<Gadget*>(self))->onSetPos(msg);
    return 1;
}

int jumpListener(eObject* self, eMsg* msg)
{
    static_cast<eHistory*>(static_cast<Gadget*>(self))->onJumpToNaviPoint(msg);
    return -1;
}
} // namespace
