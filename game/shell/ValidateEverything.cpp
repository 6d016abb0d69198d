/*
 * Walks a scene depth first, passing two things down and one up: each node receives its parent's
 * world SRP and the `inside` flag, and answers whether it needs the per-frame update.
 * process_eGroup is the hub: it picks the handler for each child, stores the answer as the child's
 * updatable flag, and is called again by the handlers of nodes that have children. World SRPs are
 * computed on the way down, so a node's controller is settled before its children are visited.
 * _root tells the walk's own top pivot from the pivots below it, and must be set before the walk
 * starts.
 */
#include "game/shell/ValidateEverything.h"
#include "engine/core/Log.h"

#include "engine/anim/Ctrl.h"
#include "engine/collision/ALBox.h"
#include "engine/core/EventSys.h"
#include "engine/render/DrawProxy.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Light.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/WSGroup.h"
#include "engine/scene/XRef.h"
#include "engine/scene/Zone.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/ModelProxy.h"

#include <cstdio>

namespace
{
// The parent SRP of a walk's root, and of pivots that do not inherit from their parent.
const eSRP kIdentity{eCtorIDENTITY};

// A proxy of this category stands for a hero.
constexpr int HERO_PROXY = 1;

// A null type matches nothing, so a class that the lookup by name did not find falls through to
// the later tests instead of being dereferenced.
bool is(eNode* node, const eTypeInfo* type)
{
    return type && node->instanceOf(type);
}

// The zone commands that name a camera to switch to or look through.
const char* const kCameraMessages[] = {
    "blend_to_camera",     "blend_to_camera_bidir_search", "blend_to_camera_fwd_search", "blend_to_camera_bkw_search",
    "cut_to_camera",       "cut_to_camera_bidir_search",   "cut_to_camera_fwd_search",   "cut_to_camera_bkw_search",
    "cut_to_game_camera",  "blend_to_game_camera",         "look_at_zun",                "look_at",
    "look_at_nothing"};

bool isCameraMessage(const eString& message)
{
    for (const char* m : kCameraMessages)
        if (message == m)
            return true;
    return false;
}

// Prints the text, the class in brackets, then the node's name: "unrecognized node[eFoo]: lamp".
void report(const char* what, eNode* node)
{
    informationf("%s[%s]: %s", what, node->getType()->getName(), node->getName().c_str());
}
} // namespace

// process() sets _root again, but process_eXRefManager calls process_ePivot directly and relies on
// the root given here.
eValidateEverything::eValidateEverything(ePivot* root)
    : _root(root), particleEmitter(eTypeInfo::getTypeInfoByName("eParticleEmiter")),
      soundEmitter(eTypeInfo::getTypeInfoByName("eSndEmiter")), naviMesh(eTypeInfo::getTypeInfoByName("eNaviMesh")),
      camera(eTypeInfo::getTypeInfoByName("eCamera"))
{
}

void eValidateEverything::process(eScene* scene)
{
    _root = scene;
    process_ePivot(scene, kIdentity, false);
    // Other nodes get their flag from their parent's loop in process_eGroup; the root has no
    // parent in the walk, so it is set here and the walk's answer is not used.
    scene->setUpdatable(true);
}

void validateEverything(eScene* scene)
{
    if (!scene)
        return;
    eValidateEverything v(scene);
    v.process(scene);
}

// Answers true if a child is live; only when none is does the group's own state decide, through
// process_eNode. `inside` is merely handed on to the children and does not make the group itself
// live.
bool eValidateEverything::process_eGroup(eNode* node, const eSRP& parent, bool inside)
{
    eGroup* group = static_cast<eGroup*>(node);
    // A scene from an archive may nest its groups in a ring, or too deep
    // for the stack: such a subtree is reported and left updatable.
    if (depth >= MAX_DEPTH)
    {
        report("WARNING: scene nested too deep at ", node);
        return true;
    }
    // Counts the level for as long as this call lasts and gives it back on return. The root is
    // entered at depth 0, so a group entered at 1999 is still walked and one entered at 2000 is
    // reported.
    struct Deeper
    {
        int& d;
        explicit Deeper(int& d_) : d(d_) { ++d; }
        ~Deeper() { --d; }
    } deeper(depth);
    bool any = false;
    for (int i = 0; i < group->numChildren(); ++i)
    {
        eNode* child = group->getIthChild(i);
        if (!child)
            continue;
        bool live;
        // The first match wins, so a class that also answers to a later test must come before it.
        // An Actor is handed on to process_ePivot as well; tested after ePivot, it would be taken
        // for a plain pivot and its script overlooked.
        if (is(child, &Actor::_TypeInfo))
            live = process_Actor(child, parent, inside);
        else if (is(child, &eXRefProxy::_TypeInfo))
            live = process_eXRefProxy(child, parent, inside);
        else if (is(child, &eDrawProxy::_TypeInfo))
            live = process_eDrawProxy(child, parent, inside);
        else if (is(child, &eAnimBillboardProxy::_TypeInfo))
            live = process_eAnimBillboardProxy(child, parent, inside);
        else if (is(child, &eProxy::_TypeInfo))
            live = process_eProxy(child, parent, inside);
        else if (is(child, &eXRefManager::_TypeInfo))
            live = process_eXRefManager(child, parent, inside);
        else if (is(child, particleEmitter))
            live = process_eParticleEmiter(child, parent, inside);
        else if (is(child, soundEmitter))
            live = process_eSndEmiter(child, parent, inside);
        else if (is(child, &eObserver::_TypeInfo))
            live = process_eObserver(child, parent, inside);
        else if (is(child, &ePivot::_TypeInfo))
            live = process_ePivot(child, parent, inside);
        else if (is(child, &eBillboard::_TypeInfo))
            live = process_eBillboard(child, parent, inside);
        else if (is(child, &eTransform::_TypeInfo))
            live = process_eTransform(child, parent, inside);
        else if (is(child, &eWSGroup::_TypeInfo))
            live = process_eWSGroup(child, parent, inside);
        else if (is(child, &eGroup::_TypeInfo))
            live = process_eGroup(child, parent, inside);
        else if (is(child, &eBoxZone::_TypeInfo))
            live = process_eBoxZone(child, parent, inside);
        else if (is(child, &eCylNode::_TypeInfo))
            live = process_eCylNode(child, parent, inside);
        else if (is(child, &eSphNode::_TypeInfo))
            live = process_eSphNode(child, parent, inside);
        else if (is(child, &eGeometry::_TypeInfo))
            live = process_eGeometry(child, parent, inside);
        else if (is(child, &eLight::_TypeInfo))
            live = process_eLight(child, parent, inside);
        else if (is(child, &eBezierSplineNode::_TypeInfo))
            live = process_eBezierSplineNode(child, parent, inside);
        else if (is(child, &eModelProxy::_TypeInfo))
            live = process_eModelProxy(child, parent, inside);
        else if (is(child, naviMesh))
            live = process_eNaviMesh(child, parent, inside);
        else
        {
            report("unrecognized node", child);
            live = true;
        }
        child->setUpdatable(live);
        // Gathered after the child's walk, so a live child never keeps its later siblings from
        // being visited.
        any = any || live;
    }
    return any || process_eNode(node, parent, inside);
}

// A reference count above 1 means that the node has more than one holder. The walk passes plain
// pointers for this reason: an extra counted reference held around this call would make the node
// look shared.
bool eValidateEverything::process_eNode(eNode* node, const eSRP&, bool)
{
    return node->getVisCtrl() != nullptr || node->getRefCount() > 1;
}

// Answers true only if an animated controller stays in place. Callers read localSRP right
// afterwards, so this must run before they compute the world SRP.
bool eValidateEverything::process_eSRPCtrl(eTransform* transform)
{
    eCtrl<eSRP>* ctrl = transform->getSRPCtrl();
    if (!ctrl)
        return false;
    if (ctrl->isAnimated())
        return true;
    // The pose at time 0 is copied out before the controller is let go, since clearing it may
    // release the object that `ctrl` points to.
    transform->localSRP = ctrl->getValue(0.0f);
    transform->dirtySphBound();
    transform->setSRPCtrl(nullptr);
    return false;
}

bool eValidateEverything::transformWalk(eTransform* t, const eSRP& parent, bool inside)
{
    bool live = process_eSRPCtrl(t) || inside;
    const eSRP world = t->localSRP + parent;
    t->worldSRP = world;
    // Equal current and previous SRPs make the node start without any apparent motion.
    t->prevWorldSRP = world;
    t->dirtySphBound();
    // Kept apart from the return expression: written as `live || process_eGroup(...)`, it would
    // skip the children of every live node.
    const bool group = process_eGroup(t, world, inside || live);
    return live || group;
}

bool eValidateEverything::process_eTransform(eNode* node, const eSRP& parent, bool inside)
{
    return transformWalk(static_cast<eTransform*>(node), parent, inside);
}

// Unlike transformWalk, the answer leaves `inside` out; it only reaches the children.
bool eValidateEverything::process_ePivot(eNode* node, const eSRP& parent, bool inside)
{
    ePivot* pivot = static_cast<ePivot*>(node);
    // With a parent at x = 10 and an initial x of 2, both unscaled and unrotated, an inheriting
    // pivot lands at 12 and any other at 2.
    const eSRP base = (pivot->flags & ePivot::SRP_INHERITANCE) ? parent : kIdentity;
    // Every pivot except the walk's root counts as live, and so everything below it is walked with
    // `inside` set.
    bool live = pivot != _root;
    if (process_eSRPCtrl(pivot))
        live = true;
    // The initial pose replaces whatever a still controller has just baked into localSRP.
    pivot->localSRP = pivot->initialSRP;
    pivot->dirtySphBound();
    const eSRP world = pivot->localSRP + base;
    pivot->worldSRP = world;
    pivot->prevWorldSRP = world;
    pivot->dirtySphBound();
    // The box is only moved to the pivot's position; its extents are not recomputed here.
    if (eALBox* box = pivot->getALBox())
        box->setPos(world.position);
    const bool group = process_eGroup(pivot, world, inside || live);
    return live || group;
}

bool eValidateEverything::process_Actor(eNode* node, const eSRP& parent, bool inside)
{
    // The script counts twice: in `inside`, because the children are handled during the pivot
    // walk, and in the answer, because process_ePivot does not give `inside` back.
    const bool scripted = static_cast<Actor*>(node)->getScript() != nullptr;
    const bool pivot = process_ePivot(node, parent, inside || scripted);
    return scripted || pivot;
}

bool eValidateEverything::process_eObserver(eNode* node, const eSRP& parent, bool)
{
    process_eTransform(node, parent, true);
    return true;
}

bool eValidateEverything::process_eSndEmiter(eNode* node, const eSRP& parent, bool)
{
    process_eTransform(node, parent, true);
    return true;
}

bool eValidateEverything::process_eBillboard(eNode* node, const eSRP& parent, bool inside)
{
    // A billboard that does not turn while drawn turns in its update.
    const bool turnsInUpdate = !static_cast<eBillboard*>(node)->fullFacing;
    const bool t = process_eTransform(node, parent, inside || turnsInUpdate);
    return turnsInUpdate || t;
}

// A proxy without children, or one not yet loaded, stays live unless it stands for a hero. Once
// loaded with children, it is live only through its controller, its children or a live ancestor.
bool eValidateEverything::process_eProxy(eNode* node, const eSRP& parent, bool inside)
{
    eProxy* proxy = static_cast<eProxy*>(node);
    const bool uploaded = proxy->numChildren() > 0 && proxy->isLoaded();
    const bool live = !uploaded && proxy->getCategory() != HERO_PROXY;
    const bool t = process_eTransform(node, parent, inside || live);
    return live || t;
}

bool eValidateEverything::process_eWSGroup(eNode* node, const eSRP& parent, bool inside)
{
    return process_eGroup(node, parent, inside);
}

// Walked as a group, without a transform of its own: the children get the parent's world SRP
// unchanged.
bool eValidateEverything::process_eParticleEmiter(eNode* node, const eSRP& parent, bool)
{
    process_eGroup(node, parent, true);
    return true;
}

bool eValidateEverything::process_eBoxZone(eNode* node, const eSRP& parent, bool)
{
    eBoxZone* zone = static_cast<eBoxZone*>(node);
    convertCameraActions(zone->enterActions);
    convertCameraActions(zone->leaveActions);
    if (eALBox* sensor = zone->getSensor())
    {
        // The zone's box is given in its parent's space, so the parent's SRP alone takes it to the
        // world.
        const eBox3 world = parent * zone->box;
        sensor->set(world.min, world.max);
    }
    return true;
}

// An action "cut_to_camera" aimed at camera C keeps its message, but goes to "$observer" with C as
// its argument. Without a known camera class, no action is changed.
void eValidateEverything::convertCameraActions(eActionTable& table)
{
    for (int i = 0; i < table.actions.count; ++i)
    {
        eAction& a = table.actions[i];
        eRefCounter* target = a.target.get();
        if (!target || !camera || !target->instanceOf(camera) || !isCameraMessage(a.message))
            continue;
        // Holds the camera while the action is retargeted, since the action may have been keeping
        // it alive.
        eRef<eRefCounter> cam(target);
        a.setTargetName("$observer");
        a.argument = cam;
    }
}

// Answers whether the geometry has a collision box, not whether it needs updates. A bound with
// min.x above max.x, such as 1 and -1, is reported and leaves the box as it was, yet the answer is
// still true.
bool eValidateEverything::process_eALBox(eGeometry* geometry, const eSRP& parent)
{
    eALBox* box = geometry->getALBox();
    if (!box)
        return false;
    geometry->refreshBoxBound();
    const eBox3& bound = geometry->getBoxBound();
    if (bound.min.x <= bound.max.x)
    {
        const eBox3 world = parent * bound;
        box->set(world.min, world.max);
    }
    else
        report("WARNING: invalid box bound for ", geometry);
    return true;
}

bool eValidateEverything::process_eGeometry(eNode* node, const eSRP& parent, bool inside)
{
    eGeometry* geometry = static_cast<eGeometry*>(node);
    // `inside` matters only for geometry with a collision box, which is kept in world space and
    // goes stale when an ancestor moves.
    if (process_eALBox(geometry, parent))
        return inside || process_eNode(node, parent, inside);
    return process_eNode(node, parent, inside);
}

bool eValidateEverything::process_eCylNode(eNode* node, const eSRP& parent, bool inside)
{
    // Marked dirty first, so that the refresh in process_eALBox works from a bound known to be out
    // of date.
    static_cast<eGeometry*>(node)->dirtyBoxBound();
    return process_eGeometry(node, parent, inside);
}

bool eValidateEverything::process_eSphNode(eNode* node, const eSRP& parent, bool inside)
{
    return process_eGeometry(node, parent, inside);
}

// A shared reference does not keep a light live, as it would in process_eNode.
bool eValidateEverything::process_eLight(eNode* node, const eSRP&, bool)
{
    return node->getVisCtrl() != nullptr;
}

bool eValidateEverything::process_eDrawProxy(eNode* node, const eSRP&, bool)
{
    return node->getVisCtrl() != nullptr;
}

// The proxy's target is not walked from here; scenes behind references are reached through
// process_eXRefManager.
bool eValidateEverything::process_targetProxy(eNode* node, const eSRP& parent, bool inside)
{
    return process_eNode(node, parent, inside);
}

bool eValidateEverything::process_eXRefProxy(eNode* node, const eSRP& parent, bool inside)
{
    return process_targetProxy(node, parent, inside);
}

bool eValidateEverything::process_eAnimBillboardProxy(eNode* node, const eSRP& parent, bool inside)
{
    return process_targetProxy(node, parent, inside);
}

bool eValidateEverything::process_eXRefManager(eNode* node, const eSRP&, bool)
{
    eXRefManager* manager = static_cast<eXRefManager*>(node);
    for (int i = 0; i < manager->numTargets(); ++i)
    {
        eXRefTarget* target = manager->getTarget(i);
        eScene* root = target ? target->getScene() : nullptr;
        if (!root)
            continue;
        // Each target scene gets a walker of its own, so that its top pivot is that walk's _root
        // and is not taken for a live inner pivot.
        eValidateEverything sub(root);
        sub.process_ePivot(root, kIdentity, false);
        root->setUpdatable(true);
    }
    // The manager itself needs no update; the target scenes carry their own flags.
    return false;
}

bool eValidateEverything::process_eModelProxy(eNode*, const eSRP&, bool)
{
    return true;
}

bool eValidateEverything::process_eNaviMesh(eNode*, const eSRP&, bool)
{
    return true;
}

// Never live, even with a visibility controller, which this handler does not look at.
bool eValidateEverything::process_eBezierSplineNode(eNode*, const eSRP&, bool)
{
    return false;
}
