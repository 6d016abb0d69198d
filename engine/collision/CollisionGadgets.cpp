// The collision gadgets' life with their actor: beginning on a bone or mesh,
// the script interface, hero contact turned into "heroTouch" and
// "heroUntouch", and the world tests of "isect" and isectAlways.
#include "engine/collision/CollisionGadgets.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CylinderIsect.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eCollision, Gadget, 0x2fcff, TYPE_CLASS, eCollision::handler, nullptr, 0)
E_TYPE_IMPL(eCollisionPrimitive, eCollision, 0x2fc00, TYPE_CLASS, eCollisionPrimitive::handler, nullptr, 0)
E_TYPE_IMPL(eCollisionSphere, eCollisionPrimitive, 0x2fc01, TYPE_CLASS, eCollisionSphere::handler, nullptr, 0)
E_TYPE_IMPL(eCollisionCylinder, eCollisionPrimitive, 0x2fc02, TYPE_CLASS, eCollisionCylinder::handler, nullptr, 0)
E_TYPE_IMPL(eCollisionMesh, eCollision, 0x2fc03, TYPE_CLASS, eCollisionMesh::handler, nullptr, 0)
E_TYPE_IMPL(eTurnCollisionOff, Gadget, 0x2fcc1, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(eSetCollisionFlags, Gadget, 0x2fcc2, TYPE_CLASS, eSetCollisionFlags::handler, nullptr, 0)

// Properties are written by byte offset into the gadget; the classes are
// not standard-layout, which GCC accepts for offsetof with a warning.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define MEMBER_OFFSET(Class, member) int(offsetof(Class, member))

Actor* (*eCollision::_GetHero)() = nullptr;
// Both hooks start null, and begin checks each before use: without them the gadget is not listed
// with the actor and the default bone name applies.
eCollision::ActorHooks eCollision::_ActorHooks;

namespace {
// A missing node of this name is not reported; the gadget then follows the actor's own node.
const char* const kDefaultBone = "Kolizja";

// An actor as the scene node it is.
eNode* nodeOf(Actor* actor)
{
    // Null for a null actor and also while the actorNode hook is not installed, so a null result
    // does not prove that there is no actor.
    return actor && Gadget::_Hooks.actorNode ? Gadget::_Hooks.actorNode(actor) : nullptr;
}

// A transform gives its own world placement, any other node that of its parent transform. Without
// either the result is the shared identity, so the returned reference is valid even for a null
// node.
const eSRP& worldOf(eNode* node)
{
    static const eSRP identity(eCtorIDENTITY);
    if (node && node->instanceOf(&eTransform::_TypeInfo))
        return static_cast<eTransform*>(node)->worldSRP;
    eTransform* t = node ? node->getParentTransform() : nullptr;
    return t ? t->worldSRP : identity;
}

// Visits every node below root (root excepted), depth first.
template <class Fn>
void forEachBelow(eNode* root, Fn&& fn)
{
    if (!root->instanceOf(&eGroup::_TypeInfo))
        return;
    eGroup* g = static_cast<eGroup*>(root);
    for (int i = 0; i < g->children.count; ++i)
        if (eNode* c = g->children[i])
        {
            // The node is visited before its children, so callers meet a parent ahead of what lies
            // below it.
            fn(c);
            forEachBelow(c, fn);
        }
}
} // namespace

// ---------------------------------------------------------------------------
// eCollision

eCollision::eCollision()
    : active(0), enabled(1), heroFlags(0), prevHeroFlags(0), heroResponse(false), canStandOn(false),
      isectAlways(false), canShowEffect(false), state(nullptr), heroActor(nullptr)
{
}

eCollision::~eCollision() = default;

eNode* eCollision::getActorNode() const
{
    return nodeOf(actor);
}

// Messages climb the class chain: a derived handler takes what it knows and returns 1, and passes
// the rest to its base. "enum" is passed on even after it is handled, so that each level adds its
// own properties to the list.
int eCollision::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("heroResponse", MEMBER_OFFSET(eCollision, heroResponse), false);
        e->enumAutoBProp3("canStandOn", MEMBER_OFFSET(eCollision, canStandOn), false);
        e->enumAutoBProp3("isectAlways", MEMBER_OFFSET(eCollision, isectAlways), false);
        e->enumAutoBProp3("canShowEffect", MEMBER_OFFSET(eCollision, canShowEffect), false);
        e->enumStatus("isNormalCollision", nullptr);
        e->enumStatus("isAttackCollision", nullptr);
        e->enumMsg("hitHero", &eFloat::_TypeInfo);
        e->enumMsg("setDisabled", nullptr);
        e->enumMsg("setEnabled", nullptr);
        e->enumMsg("isect", nullptr);
        e->enumEvent("heroTouch", nullptr);
        e->enumEvent("heroUntouch", nullptr);
        return Gadget::handler(self, msg);
    }
    eCollision* c = static_cast<eCollision*>(self);
    if (!c)
        return Gadget::handler(self, msg);
    float v = 0.0f;
    // Without a numeric argument the message is not consumed here and goes on to Gadget.
    if (msg->equals("hitHero") && eGetMessageNumber(msg, v))
    {
        c->hitHero(v);
        return 1;
    }
    if (msg->equals("setEnabled"))
    {
        c->enabled = 1;
        return 1;
    }
    if (msg->equals("setDisabled"))
    {
        c->enabled = 0;
        // With the current contact dropped, the next update sees none after an earlier one and
        // sends "heroUntouch", unless a new contact is reported first.
        c->heroFlags = 0;
        return 1;
    }
    if (msg->equals("isect"))
    {
        if (!c->getActorNode() || !c->getActorNode()->getALBox())
            c->error(".isect(): alBox required.");
        c->isectAll();
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eCollision::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (_ActorHooks.addCollision)
        _ActorHooks.addCollision(a, this);
    // The gadget stays inactive until enter is called with the state stored below; entering
    // another state has no effect on it.
    active = 0;
    // A collision gadget makes its actor collidable.
    eNode* n = nodeOf(a);
    // Only the full NO_COLLIDE value is lifted. A partial mask was set for certain queries and is
    // left as it is.
    if (n && n->noCollisionFlags == eNode::NO_COLLIDE)
        n->setNoCollisionFlags(0);
    state = s;
}

int eCollision::getStatus(const eString& name, eObject* argument)
{
    // update moves heroFlags into prevHeroFlags and clears it, so a contact may sit in either one
    // depending on whether the status is asked before or after the update. Joining both gives the
    // same answer in either case.
    const unsigned char seen = prevHeroFlags | heroFlags;
    if (name == "isNormalCollision")
        return isActive() && (seen & HERO_NORMAL) ? 1 : 0;
    if (name == "isAttackCollision")
        return isActive() && (seen & HERO_ATTACK) ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

void eCollision::enter(State* s)
{
    if (s == state)
        active = 1;
}

void eCollision::leave(State* s)
{
    if (s == state)
        active = 0;
}

void eCollision::restart()
{
    // Clearing both sets of flags forgets the contact without an event: the next update finds no
    // change and sends no "heroUntouch". The gadget then waits for enter to make it active again.
    heroFlags = prevHeroFlags = 0;
    enabled = 1;
    active = 0;
    heroActor = nullptr;
}

// Turns the contacts gathered since the last update into events on change. Flags going from 0 to 1
// send "heroTouch", from 1 to 3 send it again because the kinds differ, and from 3 to 0 send
// "heroUntouch"; equal values send nothing.
void eCollision::update(eAnimate*)
{
    const unsigned char h = heroFlags, p = prevHeroFlags;
    const char* event = nullptr;
    if (!h && p)
    {
        event = "heroUntouch";
        // Cleared before the event goes out, so a hitHero sent in answer to "heroUntouch" falls
        // back to _GetHero.
        heroActor = nullptr;
    }
    else if (h && h != p)
        event = "heroTouch";
    // The flags are shifted before sending, so a contact reported while the event is handled
    // counts for the next update and is not wiped.
    prevHeroFlags = h;
    heroFlags = 0;
    if (event && actor)
    {
        eMsg msg{eString(event)};
        send(getActorNode(), &msg);
    }
    if (isectAlways)
    {
        if (!getActorNode() || !getActorNode()->getALBox())
            error("isectAlways: alBox required.");
        isectAll();
    }
}

void eCollision::setIsHeroCollision(unsigned char kinds, Actor* hero)
{
    heroActor = hero;
    // Kinds add up between updates: a normal contact (1) and an attack (2) leave 3. The hero, by
    // contrast, is simply the last one reported.
    heroFlags |= kinds;
}

void eCollision::hitHero(float v)
{
    // The hero in contact comes first; the game's hero stands in when there is none. With neither,
    // or without a node for this actor, nothing is sent.
    eNode* target = nodeOf(heroActor ? heroActor : (_GetHero ? _GetHero() : nullptr));
    eNode* self = getActorNode();
    if (!target || !self)
        return;
    // The death type and the source position go out ahead of the energy loss, so a receiver that
    // handles messages in order has both when the loss arrives.
    self->sendi(target, "death_type", 0);
    self->send3f(target, "decrease_energy_position", getWorldPos());
    // A script's float may be NaN or beyond the int range: saturate as the
    // interpreter's own conversion does.
    self->sendi(target, "decrease_energy", eFloatToInt(v));
}

ePoint3 eCollision::getWorldPos()
{
    return worldOf(getActorNode()).position;
}

// The base class has no shape, so it lets the query go on. Shapes override this and call the
// query's checker for their own kind.
int eCollision::isect(eIsectAction&)
{
    return eIsectAction::GO_ON;
}

void eCollision::isectAll() {}

// ---------------------------------------------------------------------------
// Spheres and cylinders

eCollisionPrimitive::eCollisionPrimitive()
    : node(nullptr), offset(0.0f), offsetInLocal(false), useScaling(false), anyWorldCollision(0)
{
}

int eCollisionPrimitive::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // The bone has no member behind it, unlike the offsets below; begin asks for it through
        // the stringProp hook.
        e->enumAutoSProp3("bone", ENUM_PROP_QUERIED, kDefaultBone);
        e->enumAutoBProp3("offsetInLocal", MEMBER_OFFSET(eCollisionPrimitive, offsetInLocal), false);
        e->enumAutoFProp3("offsetX", MEMBER_OFFSET(eCollisionPrimitive, offset.x), 0.0f);
        e->enumAutoFProp3("offsetY", MEMBER_OFFSET(eCollisionPrimitive, offset.y), 0.0f);
        e->enumAutoFProp3("offsetZ", MEMBER_OFFSET(eCollisionPrimitive, offset.z), 0.0f);
        e->enumAutoBProp3("useScaling", MEMBER_OFFSET(eCollisionPrimitive, useScaling), false);
        e->enumStatus("anyWorldCollision", nullptr);
    }
    return eCollision::handler(self, msg);
}

// Finds the node to follow once, by name, and keeps the pointer; later position and scale are read
// from that node at each call.
void eCollisionPrimitive::begin(Actor* a, State* s)
{
    eCollision::begin(a, s);
    const eString bone = s && _ActorHooks.stringProp ? _ActorHooks.stringProp(s, this, "bone", eString(kDefaultBone))
                                                     : eString(kDefaultBone);
    eNode* self = nodeOf(a);
    node = self && self->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(self)->findNode(bone) : nullptr;
    if (!node)
    {
        // Only a name other than the default is reported as missing.
        if (bone != kDefaultBone)
            error("no bone or dummy named '%s'.", bone.c_str());
        node = self;
    }
}

int eCollisionPrimitive::getStatus(const eString& name, eObject* argument)
{
    // Answers with what the last isectAll stored; asking does not run a test.
    if (name == "anyWorldCollision")
        return anyWorldCollision;
    return eCollision::getStatus(name, argument);
}

float eCollisionPrimitive::sizeScale() const
{
    // The absolute value keeps sizes positive under a mirroring scale: a radius of 10 at scale -2
    // becomes 20.
    return useScaling ? std::fabs(worldOf(node).scale) : 1.0f;
}

// Scales the offset, then turns it, then adds the node's position. For offset (1,0,0), scale 2 and
// a rotation carrying x to y, the shift is (0,2,0) with offsetInLocal and (2,0,0) along the world
// axes without it. The scale keeps its sign here, so a negative one flips the offset, unlike in
// sizeScale.
ePoint3 eCollisionPrimitive::getWorldPos()
{
    const eSRP& w = worldOf(node);
    ePoint3 o = offset;
    if (useScaling)
        o *= w.scale;
    if (offsetInLocal)
        o = w.rotation * o;
    return w.position + o;
}

eCollisionSphere::eCollisionSphere() : r(10.0f) {}

int eCollisionSphere::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("r", MEMBER_OFFSET(eCollisionSphere, r), 10.0f);
        e->enumMsg("setR", &eFloat::_TypeInfo);
        e->enumMsg("increase", &eFloat::_TypeInfo);
        e->enumMsg("decrease", &eFloat::_TypeInfo);
        return eCollisionPrimitive::handler(self, msg);
    }
    eCollisionSphere* c = static_cast<eCollisionSphere*>(self);
    float v = 0.0f;
    // The number is read once for all three messages below; a message without one goes to the base
    // handler.
    if (c && eGetMessageNumber(msg, v))
    {
        if (msg->equals("setR"))
        {
            c->r = v;
            return 1;
        }
        if (msg->equals("increase"))
        {
            c->r += v;
            return 1;
        }
        if (msg->equals("decrease"))
        {
            c->r -= v;
            // Shrinking stops at zero: a radius of 10 decreased by 15 gives 0, not -5.
            if (c->r < 0.0f)
                c->r = 0.0f;
            return 1;
        }
    }
    return eCollisionPrimitive::handler(self, msg);
}

int eCollisionSphere::isect(eIsectAction& q)
{
    // The shape chooses the checker, so a query can test a gadget without knowing its class.
    return q.isectSphereChecker(this);
}

void eCollisionSphere::isectAll()
{
    eNode* a = getActorNode();
    // Without a box there is nothing to walk, and anyWorldCollision keeps its last value.
    if (!a || !a->getALBox())
        return;
    // Radius and position are taken once, at the start, so the whole walk tests one fixed sphere.
    eSphereIsectAction q(getRadius(), getWorldPos());
    q.visitAll = 1;
    q.testAllPrimitives = 1;
    q.setNotifier(a);
    q.iterateColliders(a->getALBox());
    anyWorldCollision = q.isCollision();
}

eCollisionCylinder::eCollisionCylinder() : r(10.0f), h(10.0f) {}

int eCollisionCylinder::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("r", MEMBER_OFFSET(eCollisionCylinder, r), 10.0f);
        e->enumAutoFProp3("h", MEMBER_OFFSET(eCollisionCylinder, h), 10.0f);
        e->enumMsg("setR", &eFloat::_TypeInfo);
        return eCollisionPrimitive::handler(self, msg);
    }
    eCollisionCylinder* c = static_cast<eCollisionCylinder*>(self);
    float v = 0.0f;
    // The name is checked before the number is read, so other messages pass to the base handler
    // untouched.
    if (c && msg->equals("setR") && eGetMessageNumber(msg, v))
    {
        c->r = v;
        return 1;
    }
    return eCollisionPrimitive::handler(self, msg);
}

int eCollisionCylinder::isect(eIsectAction& q)
{
    return q.isectCylinderChecker(this);
}

void eCollisionCylinder::isectAll()
{
    eNode* a = getActorNode();
    if (!a || !a->getALBox())
        return;
    // Radius and height both carry the followed node's scale when useScaling is set.
    eCylinderIsectAction q(getRadius(), getHeight(), getWorldPos());
    q.visitAll = 1;
    q.setNotifier(a);
    q.iterateColliders(a->getALBox());
    anyWorldCollision = q.isCollision();
}

// ---------------------------------------------------------------------------
// Meshes

eCollisionMesh::eCollisionMesh() : mesh(nullptr) {}

int eCollisionMesh::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
        static_cast<eEnumMsg*>(msg)->enumAutoSProp3("meshNameStartsWith",
                                                    MEMBER_OFFSET(eCollisionMesh, meshNameStartsWith), "");
    return eCollision::handler(self, msg);
}

// Looks through the nodes below the actor for a mesh whose name has the prefix and which can be
// tested, marks it for the checker and moves its axis-list box over to the actor.
void eCollisionMesh::begin(Actor* a, State* s)
{
    eCollision::begin(a, s);
    eNode* self = nodeOf(a);
    const char* prefix = meshNameStartsWith.c_str();
    eTriMesh* found = nullptr;
    int usable = 0, unusable = 0;
    forEachBelow(self, [&](eNode* n) {
        if (!n->instanceOf(&eTriMesh::_TypeInfo) || !n->getName().startsWith(prefix))
            return;
        eTriMesh* m = static_cast<eTriMesh*>(n);
        eGeoSet* g = m->getGeoSet();
        // A mesh is usable if its abArray has entries; one with a single triangle qualifies
        // without them.
        if (g && ((g->abArray && g->abArray->count > 0) || g->computeNumTris() == 1))
        {
            // Each usable mesh replaces the one before, so the last in depth-first order is taken
            // when several match.
            found = m;
            ++usable;
        }
        else
            ++unusable;
    });
    if (found && usable > 1)
        warn("Found %i collision meshes (meshNameStartsWith='%s').\nPlease specify 'prop meshNameStartsWith'.",
             usable, prefix);
    if (!found)
    {
        // The two messages tell apart a prefix that matches no mesh from one that matches only
        // unusable meshes; the second also gives their number.
        if (!unusable)
            error("Nie znaleziono żadnych meshów, które mają AbbTree (meshNameStartsWith='%s').\n"
                  "Użyj InvisibleMaterial, aby stworzyć AbbTree.",
                  prefix);
        error("Nie znaleziono żadnych meshów, które mają AbbTree.\nZnaleziono %i mesh(a/ów), które zaczynają się od "
              "(meshNameStartsWith='%s').Użyj InvisibleMaterial, aby stworzyć AbbTree.",
              unusable, prefix);
    }
    mesh = found;
    mesh->setRefByChecker(true);
    if (eALBox* own = mesh->getALBox())
    {
        // The bounds are copied out before the mesh gives up its box, since they are still needed
        // to place the actor's.
        const eBox3 b = own->getBox();
        const ePoint3 c = (b.min + b.max) * 0.5f;
        mesh->setALBox(nullptr);
        if (eALBox* box = self->getALBox())
            box->setPos(c);
        else
        {
            // Covers the mesh wherever the actor's origin lies.
            const ePoint3 d = c - worldOf(self).position;
            // Adding the distance between the centres makes the box reach the actor's origin as
            // well. A mesh spanning 4 to 6 on x with the actor at 0 has centre 5 and half size 1 +
            // 5 = 6, so the box runs from -1 to 11.
            const ePoint3 half = (b.max - b.min) * 0.5f + ePoint3(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z));
            new eALBox(self, eBox3(c - half, c + half));
        }
    }
}

void eCollisionMesh::end(Actor* a, State* s)
{
    // Takes back the mark set in begin. The pointer itself stays, which lets restart mark the same
    // mesh again.
    if (mesh)
        mesh->setRefByChecker(false);
    Gadget::end(a, s);
}

void eCollisionMesh::restart()
{
    eCollision::restart();
    if (mesh)
        mesh->setRefByChecker(true);
}

int eCollisionMesh::isect(eIsectAction& q)
{
    if (!mesh)
        return eIsectAction::GO_ON;
    // The mark is lifted only for the length of this gadget's own test. The result is held in r so
    // that the mark can be put back before returning.
    mesh->setRefByChecker(false);
    const int r = q.isectMeshChecker(this);
    mesh->setRefByChecker(true);
    return r;
}

// ---------------------------------------------------------------------------
// Collision switches

void eTurnCollisionOff::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Zones below the actor are spared: they keep sensing.
    turnCollisionOff(nodeOf(a), true, false);
}

int eSetCollisionFlags::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // The constants are bits to be added together: NO_HERO with NO_ENEMY is 32 + 64 = 96.
        // NO_COLLIDE fills the whole low byte, which is more than the 248 that the five single
        // bits make up.
        e->enumAutoIProp3("flags", MEMBER_OFFSET(eSetCollisionFlags, flags), 0);
        e->enumIConst("NO_HERO", 32);
        e->enumIConst("NO_CAMERA", 16);
        e->enumIConst("NO_CAMERA_ST", 8);
        e->enumIConst("NO_ENEMY", 64);
        e->enumIConst("NO_OTHERS", 128);
        e->enumIConst("NO_COLLIDE", 255);
        e->enumIConst("ALL", 0);
    }
    return Gadget::handler(self, msg);
}

void eSetCollisionFlags::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Replaces the whole word, so bits set earlier and not named in flags are lost.
    nodeOf(a)->setNoCollisionFlags(unsigned(flags));
}
