/*
 * Sweeps a sphere along the path of an actor's bone during an attack and turns what it touches
 * into events. update() runs sweep() only while the actor's eEnemyKiller is in its attack time;
 * sweep() tests a few points between the bone's previous and current place through
 * eZunAttackIsectAction, whose flags then decide on enemyContact and breakAttack. Tree contacts
 * also go to other machines: the server records them with an index into _Forests, and dispatch()
 * looks that index up in its own list. The list is shared by all spheres, from the first begin()
 * to the last end().
 */
#include "game/combat/melee/AttackSphere.h"

#include "engine/collision/CollisionGadgets.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Plane.h"
#include "engine/core/Property.h"
#include "game/combat/melee/EnemyKiller.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Forest.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/classes/State.h"

#include <cmath>

E_TYPE_IMPL(eAttackSphere, Gadget, 0x2F554, TYPE_CLASS, &eAttackSphere::handler, nullptr, 0)

int eAttackSphere::_BeginCount = 0;
eArray<eForest*> eAttackSphere::_Forests;

namespace
{
constexpr unsigned int kNeedsAttackMsg = 0x01000000u;
constexpr unsigned int kDestructible = 0x80000000u;

bool destructible(eGeometry* g)
{
    eMaterial* m = g ? g->getMaterial() : nullptr;
    return m && (m->physicProp.surface & kDestructible) != 0;
}

// Collects the scene's forests.
class ForestCollector : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        // The place a forest takes in this list is its number in replicated contacts, so sender
        // and receiver have to collect the forests in the same order.
        if (node->instanceOf(&eForest::_TypeInfo))
            eAttackSphere::_Forests.add(static_cast<eForest*>(node));
        return CONTINUE;
    }
};

// The attack's sphere query: contacts with actors (the enemies hear the
// attack), with destructible nodes and trees, and with static geometry
// facing the swing (a break).
class eZunAttackIsectAction : public eSphereIsectAction
{
public:
    eZunAttackIsectAction(float r, const ePoint3& c, eAttackSphere* g) : eSphereIsectAction(r, c), sphere(g) {}

    int processNode(eNode* node) override
    {
        // Cleared for each node, so that a triangle hit on an earlier node is not taken for one on
        // this mesh.
        planeHit = false;
        return eSphereIsectAction::processNode(node);
    }
    int hit(const ePoint3& point) override { return eSphereIsectAction::hit(point); }
    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override
    {
        const int r = eSphereIsectAction::hit(point, geo, tri, plane);
        planeHit = true;
        hitNormal = plane.n;
        return r;
    }
    int isectActor(ePivot* a) override
    {
        // contact is put aside and cleared so that its value after the base call speaks for this
        // actor alone; further down both are merged again.
        const unsigned char before = contact;
        contact = 0;
        const int r = eSphereIsectAction::isectActor(a);
        // A player counts here as soon as it is visited, touched or not; sweep() accepts this in
        // place of hitLanded.
        if (!playerVisited)
            playerVisited = a->instanceOf(&Actor::_TypeInfo) && theMPGame.findPlayer(static_cast<Actor*>(a)) >= 0;
        if (contact)
        {
            actorHit = true;
            if ((a->flags & kNeedsAttackMsg) && notifier && sphere->heroKiller)
                notifier->sendr(a, "attacked_by_tavik", sphere->heroKiller);
            // An actor hit outranks a wall: a break already found is dropped, and no new one can
            // be set for the rest of this sample.
            breakAllowed = false;
            breakFlag = false;
        }
        contact = before || contact ? 1 : 0;
        return r;
    }
    int isectCylinderChecker(eCollisionCylinder* c) override
    {
        if (cylinder_sphere(*this, c->getRadius(), c->getHeight(), c->getWorldPos(), radius, centre))
            gadgetHit(c);
        return GO_ON;
    }
    int isectSphereChecker(eCollisionSphere* s) override
    {
        if (sphere_sphere(*this, radius, centre, s->getRadius(), s->getWorldPos()))
            gadgetHit(s);
        return GO_ON;
    }
    int isectCylNode(eCylNode* node) override
    {
        if (!(currentForest || currentActor || breakAllowed))
            return GO_ON;
        return nodeTest(node, [&] { return eSphereIsectAction::isectCylNode(node); });
    }
    int isectSphNode(eSphNode* node) override
    {
        if (!(currentForest || !currentActor || breakAllowed))
            return GO_ON;
        return nodeTest(node, [&] { return eSphereIsectAction::isectSphNode(node); });
    }
    int isectMesh(eTriMesh* mesh) override
    {
        if (!(currentActor || breakAllowed))
            return GO_ON;
        // Outside an actor the base test runs with no notifier; it is put back before afterHit,
        // which needs it to send "destroy".
        eNode* savedNotifier = notifier;
        if (!currentActor)
            notifier = nullptr;
        const int r = eSphereIsectAction::isectMesh(mesh);
        notifier = savedNotifier;
        if (planeHit)
            afterHit(mesh);
        return r;
    }
    int isectForest(eForest* forest) override
    {
        currentForest = forest;
        const int r = eSphereIsectAction::isectForest(forest);
        currentForest = nullptr;
        return r;
    }
    int isectForestTree(eForest* forest, int tree) override
    {
        currentTree = tree;
        const unsigned char before = contact;
        contact = 0;
        const int r = eSphereIsectAction::isectForestTree(forest, tree);
        if (contact)
            destroyOrTree = true;
        contact = before || contact ? 1 : 0;
        return r;
    }

    bool breakFlag = false;
    bool breakAllowed = false;
    bool planeHit = false;
    bool actorHit = false;
    bool effectHit = false;
    bool destroyOrTree = false;
    ePoint3 hitNormal = ePoint3(0.0f, 0.0f, 0.0f);
    ePoint3 attackDir = ePoint3(0.0f, -1.0f, 0.0f);
    eForest* currentForest = nullptr;
    int currentTree = 0;
    bool playerVisited = false;
    eAttackSphere* sphere;

private:
    void gadgetHit(eCollision* g)
    {
        g->setIsHeroCollision(2, notifier && notifier->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(notifier)
                                                                                      : nullptr);
        if (g->canShowEffect)
            actorHit = effectHit = true;
    }
    template <class Test>
    int nodeTest(eGeometry* node, Test test)
    {
        const unsigned char before = contact;
        contact = 0;
        const int r = test();
        const bool hitNow = contact != 0;
        contact = before || contact ? 1 : 0;
        if (hitNow)
            afterHit(node);
        return r;
    }
    void afterHit(eGeometry* node)
    {
        if (currentForest)
            sphere->notifyForestContact(currentForest, currentTree, centre);
        // A destructible node is told to go and does not count as a break. Other nodes outside
        // actors must face the swing: with unit vectors a wall met head-on gives -1 and passes,
        // one parallel to the swing gives 0 and does not, and the -0.6 limit lies about 53 degrees
        // from head-on.
        if (destructible(node))
        {
            destroyOrTree = true;
            eMsg m(eString("destroy"));
            if (notifier)
                notifier->send(node, &m);
        }
        else if (breakAllowed && !currentActor && (hitNormal % attackDir) < -0.6f)
            breakFlag = true;
    }
};
} // namespace

eAttackSphere::eAttackSphere()
    : heroKiller(nullptr), boneNode(nullptr), sphereR(-1.0f), contactReported(false), scale(false), localOffsetX(0.0f),
      localOffsetY(0.0f), localOffsetZ(0.0f), allowBreakMsg(false)
{
}

eAttackSphere::~eAttackSphere() = default;

int eAttackSphere::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("bone", E_OFFSETOF(eAttackSphere, bone), "");
        e->enumAutoFProp3("sphere.R", E_OFFSETOF(eAttackSphere, sphereR), 0.0f);
        e->enumAutoBProp3("scale", E_OFFSETOF(eAttackSphere, scale), false);
        e->enumAutoBProp3("allowBreakMsg", E_OFFSETOF(eAttackSphere, allowBreakMsg), false);
        e->enumAutoFProp3("localOffset.x", E_OFFSETOF(eAttackSphere, localOffsetX), 0.0f);
        e->enumAutoFProp3("localOffset.y", E_OFFSETOF(eAttackSphere, localOffsetY), 0.0f);
        e->enumAutoFProp3("localOffset.z", E_OFFSETOF(eAttackSphere, localOffsetZ), 0.0f);
        e->enumEvent("enemyContact", nullptr);
        e->enumEvent("breakAttack", nullptr);
    }
    return eObject::handler(self, msg);
}

void eAttackSphere::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    heroKiller = actor ? static_cast<eEnemyKiller*>(actor->findGadget(&eEnemyKiller::_TypeInfo)) : nullptr;
    contactReported = false;
    // The first sphere to begin collects the forests for all; later ones only raise the count,
    // which end() lowers again to know when to clear the list.
    if (_BeginCount++ == 0)
        if (eScene* scene = eScene::current())
        {
            ForestCollector collect;
            scene->traverse(collect);
        }
    if (bone.isEmpty())
        error("Gadget eAttackSphere without bone in state: %s",
              s && actor ? s->getFullName(actor->getScript()).c_str() : "");
    // A dot stands for the actor itself; any other name must lead to an eTransform, since sweep()
    // reads its current and previous placement and gives up when boneNode is null.
    if (bone == ".")
        boneNode = actor;
    else
    {
        eNode* n = actor ? actor->findNode(bone) : nullptr;
        boneNode = n && n->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(n) : nullptr;
        if (!boneNode)
            error("no bone named : '%s'.", bone.c_str());
    }
}

void eAttackSphere::end(Actor* a, State* s)
{
    if (_BeginCount > 0 && --_BeginCount == 0)
        _Forests.empty();
    Gadget::end(a, s);
}

int eAttackSphere::getStatus(const eString& name, eObject* argument)
{
    return Gadget::getStatus(name, argument);
}

void eAttackSphere::enter(State* s)
{
    Gadget::enter(s);
    // Lets enemyContact go out again for this state; it is sent at most once between two entries,
    // whereas breakAttack has no such latch.
    contactReported = false;
}

void eAttackSphere::update(eAnimate*)
{
    if (heroKiller && heroKiller->isAttacking() && heroKiller->isInAttackTime())
        sweep();
}

// The samples run from the current point back to the previous one, both ends included. A distance
// of 25 with r = 10 gives ceil(2.5) = 3 steps and four points; at a distance of 100 the count is
// held at 3, so the points lie about 33 apart. A bone at rest still gives one step, that is two
// equal points.
std::vector<ePoint3> eAttackSphere::sweepSamples(const ePoint3& p0, const ePoint3& p1, float r)
{
    const ePoint3 d = p0 - p1;
    int n = eFloatToInt(std::ceil(d.length() / r));
    n = n < 1 ? 1 : (n > 3 ? 3 : n);
    const ePoint3 step = d / float(n);
    std::vector<ePoint3> out;
    ePoint3 p = p1;
    for (int i = 0; i <= n; ++i)
    {
        out.push_back(p);
        p += step;
    }
    return out;
}

void eAttackSphere::sweep()
{
    if (!actor || !boneNode || !actor->getALBox())
        return;
    float r = sphereR;
    // The absolute value keeps a negative, mirrored scale from turning the radius negative.
    if (scale)
        r *= std::fabs(boneNode->worldSRP.scale);
    const ePoint3 offset(localOffsetX, localOffsetY, localOffsetZ);
    const ePoint3 p1 = boneNode->worldSRP.position + boneNode->worldSRP.rotation * offset;
    const ePoint3 p0 = boneNode->prevWorldSRP.position + boneNode->prevWorldSRP.rotation * offset;
    eZunAttackIsectAction q(r, p1, this);
    q.visitAll = 1;
    q.setNotifier(actor);
    // The swing is taken to go along the actor's own negative y axis, not along the path of the
    // bone.
    q.attackDir = actor->getRot() * ePoint3(0.0f, -1.0f, 0.0f);
    q.setNoCollideMask(0x20);
    q.testAllPrimitives = 1;
    for (const ePoint3& p : sweepSamples(p0, p1, r))
    {
        // The query object is reused for each sample, so the flags of the last one are cleared,
        // and breakAllowed is restored since an actor hit may have turned it off.
        q.anyContact = q.contact = 0;
        q.actorHit = q.effectHit = q.destroyOrTree = q.playerVisited = false;
        q.currentForest = nullptr;
        q.breakAllowed = allowBreakMsg;
        q.centre = p;
        if (!q.iterateColliders(actor->getALBox()))
            continue;
        // A destructible node or a tree is enough for the report. An actor needs more: effectHit,
        // showContact and either a landed hit or a visited player.
        if (!contactReported &&
            (q.destroyOrTree ||
             (q.actorHit && q.effectHit && heroKiller && (heroKiller->hitLanded || q.playerVisited) &&
              heroKiller->showContact)))
        {
            sendv(actor, "enemyContact");
            contactReported = true;
        }
        if (q.breakFlag)
            sendv(actor, "breakAttack");
        // The first sample that reports a contact ends the sweep; the bone's current place is
        // tested first.
        break;
    }
}

void eAttackSphere::notifyForestContact(eForest* forest, int tree, const ePoint3& p)
{
    forest->notifyContact(tree, p);
    if (!theMPGame.isMPServer())
        return;
    const int k = _Forests.find(forest);
    const eString name = forest->getFullName();
    if (k < 0)
        errorf("eForest '%s' not found.", name.c_str());
    if (k >= 256)
        errorf("%s: too many eForests.", name.c_str());
    // A tree number has to fit in the code's low 128 values: tree 130 of forest 0 would read as
    // tree 2 of forest 1.
    if (tree >= 128)
        errorf("%s: too many trees.", name.c_str());
    eRef<eFloatTriple> point = new eFloatTriple(p);
    // Tree 5 of forest 2 becomes 5 + 128 * 2 = 261, which dispatch() splits again into 261 / 128 =
    // 2 and 261 % 128 = 5.
    theReplicator.record(actor, this, tree + 128 * k, point.get(), RPL_DISPATCH);
}

int eAttackSphere::dispatch(int code, eObject* value)
{
    // Replicated data from a peer: a code outside the forest list, a
    // negative one or a value that is no point changes nothing.
    if (code < 0 || !value || !value->instanceOf(&eFloatTriple::_TypeInfo))
        return 1;
    // Negative codes have to be gone by now, because integer division would turn -1 into forest 0.
    const int k = code / 128;
    if (k >= _Forests.count || !_Forests[k])
        return 1;
    eFloatTriple* t = static_cast<eFloatTriple*>(value);
    _Forests[k]->notifyContact(code % 128, ePoint3(t->x, t->y, t->z));
    return 1;
}
