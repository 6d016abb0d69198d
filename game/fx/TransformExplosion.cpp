/*
 * Breaks an actor into flying parts and can put it together again. begin collects parts, part
 * meshes and skins by name and makes a disabled transform outside the actor. The activate and
 * detachXform messages enable that transform and move parts under it with a launch velocity;
 * postUpdate then steps them with gravity, bounces and fading. The transform's enabled state is
 * the switch of the whole simulation: postUpdate does nothing while it is off and turns it off
 * once no part is active. restartHierarchy gives the parts back their parents, placements and
 * controllers.
 */
#include "game/fx/TransformExplosion.h"

#include "engine/anim/Animate.h"
#include "engine/anim/Ctrl.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/fx/OneShaft.h"
#include "game/fx/ParticleEmiter.h"
#include "game/physics/SphereResponse.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"
#include "engine/script/models/Anim.h"

#include <cmath>
#include <cstring>

E_TYPE_IMPL(eTransformExplosion, Gadget, 0x10101f0f, TYPE_CLASS, &eTransformExplosion::handler, nullptr, 0)

namespace
{
const float kPi = 3.14159265358979f;

// An empty prefix matches every name, since comparing zero characters gives 0.
bool startsWith(const eString& name, const eString& prefix)
{
    return std::strncmp(name.c_str(), prefix.c_str(), size_t(prefix.length())) == 0;
}

// A random element of count: trunc(r x count) kept inside the list (r may
// round up to 1).
int randomIndex(int count)
{
    // count must be at least 1, because the clamp turns 0 into index -1; explodeAllNodes asks for
    // two parts before it calls this.
    int i = eFloatToInt(eRnd::ranf() * float(count));
    return i < 0 ? 0 : (i >= count ? count - 1 : i);
}

// Gives null for a message without a reference, a null reference or an object that is no
// transform, so the caller needs just one test.
eTransform* msgTransform(eMsg* msg)
{
    eRefCounter* o = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    return o && o->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(o) : nullptr;
}
} // namespace

// --- Parts ----------------------------------------------------------------------------

ePhysicInfo::ePhysicInfo(eTransform* n)
    : velocity(0.0f), angle(0.0f), rotation(eQuat::identityQuat), node(n), parent(n->getParent()),
      controller(n->getSRPCtrl()), localSRP(n->localSRP), flying(false), detached(false), fade(1.0f),
      collided(false)
{
    // The three numbers are not negative, so the first spin axis points into the positive octant.
    // It serves until the first bounce, which replaces it.
    const float r1 = eRnd::ranf();
    const float r2 = eRnd::ranf();
    const float r3 = eRnd::ranf();
    axis = ePoint3(r3, r2, r1).normalize();
}

ePhysicInfo::~ePhysicInfo() = default;

PrepareLinks::PrepareLinks(eArray<eRef<ePhysicInfo>>& parts, eArray<eTriMesh*>& meshes, eArray<eTriMesh*>& skins,
                           const eString& partsPrefix, const eString& skinName, bool autoBuildXforms)
    : _parts(parts), _meshes(meshes), _skins(skins), _partsPrefix(partsPrefix), _skinName(skinName),
      _autoBuild(autoBuildXforms)
{
}

void PrepareLinks::run(eNode* root)
{
    if (!root)
        return;
    action(root);
    if (!root->instanceOf(&eGroup::_TypeInfo))
        return;
    eGroup* g = static_cast<eGroup*>(root);
    // The children as they are after this group's pass (wrapping changes
    // them); each is held while its subtree is walked.
    for (int i = 0; i < g->numChildren(); ++i)
    {
        eRef<eNode> child(g->getIthChild(i));
        run(child.get());
    }
}

// Looks at the children only, so the root handed to run never becomes a part itself. The type
// tests compare the exact class, which leaves out classes derived from eTransform or eTriMesh.
void PrepareLinks::action(eNode* node)
{
    if (!node->instanceOf(&eGroup::_TypeInfo))
        return;
    eGroup* g = static_cast<eGroup*>(node);
    for (int i = 0; i < g->numChildren(); ++i)
    {
        eNode* child = g->getIthChild(i);
        if (child->getType() == &eTransform::_TypeInfo)
        {
            if (startsWith(child->getName(), _partsPrefix))
                _parts.add(eRef<ePhysicInfo>(new ePhysicInfo(static_cast<eTransform*>(child))));
        }
        else if (child->getType() == &eTriMesh::_TypeInfo)
        {
            eTriMesh* mesh = static_cast<eTriMesh*>(child);
            if (startsWith(mesh->getName(), _partsPrefix))
            {
                // With autoBuildXforms the walk goes on into the new wrapper and meets the same
                // mesh again, its name still matching. Without this test the mesh would be wrapped
                // inside its wrapper again and again, and the recursion would not end.
                bool known = false;
                for (int k = 0; k < _meshes.count && !known; ++k)
                    known = _meshes[k] == mesh;
                if (_autoBuild && known)
                    continue;
                _meshes.add(mesh);
                if (_autoBuild)
                {
                    // The reference keeps the mesh alive while it changes parents. The wrapper
                    // must be attached to the group before its ePhysicInfo is made, because that
                    // constructor records the parent restart will return it to.
                    eRef<eNode> keep(mesh);
                    eTransform* wrap = new eTransform();
                    wrap->setName(eString("#auto"));
                    g->attachChild(wrap, i);
                    mesh->attachTo(wrap, -1);
                    _parts.add(eRef<ePhysicInfo>(new ePhysicInfo(wrap)));
                }
            }
            else if (startsWith(mesh->getName(), _skinName))
                _skins.add(mesh);
        }
    }
}

// --- The gadget -----------------------------------------------------------------------

eTransformExplosion::eTransformExplosion()
    : useShaft(false), dumpFactor(0.4f), gravityFactor(5.0f), power(35.0f), rotationFactor(2.0f), blendTime(10.0f),
      partSize(32.0f), menhirParamters(false), autoBuildXforms(false), explodeOnCircle(false), canHideSkin(true),
      verboseMode(false), shaftGroup(nullptr), environment(nullptr), detachedCount(0), registered(false)
{
}

eTransformExplosion::~eTransformExplosion()
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

// One query object serves all gadgets of this type, so nothing may be kept in it between parts:
// postUpdate initializes it afresh for each one.
eSphereResponseIA& eTransformExplosion::sphereQuery()
{
    static eSphereResponseIA query;
    return query;
}

void eTransformExplosion::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eString prefix;
    // Part and skin names carry the prefix of the actor's Anim gadget, if it has one: prefix "a_"
    // with partsPrefix "part" looks for names starting with "a_part".
    const int animIndex = findGadgetIndex(a, &Anim::_TypeInfo);
    if (animIndex >= 0)
        prefix = static_cast<Anim*>(a->gadgets[animIndex].get())->prefix;
    eNode* root = a;
    if (!hierarchyRoot.isEmpty())
    {
        root = a ? findNodeByNameAndType(a, hierarchyRoot, &eNode::_TypeInfo) : nullptr;
        // A named root that is not found is logged and leaves root null; run then returns at once,
        // and the gadget is set up without parts.
        if (!root)
            error("Cannot find %s node in actor %s", hierarchyRoot.c_str(), a ? a->getName().c_str() : "");
    }
    PrepareLinks links(parts, meshes, skins, prefix + partsPrefix, prefix + skinName, autoBuildXforms);
    links.run(root);

    // The group is looked up by name, so gadgets in one scene share it and the first to begin
    // creates it. A node of that name that is not a group is passed over.
    eScene* scene = eScene::current();
    eNode* env = scene ? scene->findNode(eString("_detachedGroupEnv")) : nullptr;
    if (env && env->instanceOf(&eGroup::_TypeInfo))
        environment = static_cast<eGroup*>(env);
    else
    {
        environment = new eEnvironment();
        environment->setName(eString("_detachedGroupEnv"));
        if (scene)
            environment->attachTo(scene, -1);
    }
    detachTransform = new eTransform();
    eString name;
    name.printf("_detachXformForActor%s", a ? a->getName().c_str() : "");
    detachTransform->setName(name);
    detachTransform->attachTo(environment, -1);
    // Starts disabled so that postUpdate does nothing until a message sets parts loose.
    detachTransform->setEnable(false);

    if (useShaft)
        createShaftStuff();
    if (!registered && eApplication::_Current)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
    if (verboseMode)
    {
        const char* line = "// -------------------------------------------------------------------------\n";
        dprintf("%s", line);
        dprintf("eTransformExplosion: %s\n", getName().c_str());
        dprintf("        xforms: \n");
        for (int i = 0; i < parts.count; ++i)
            dprintf("            %s\n", parts[i]->node->getFullName().c_str());
        dprintf("        meshes: \n");
        for (int i = 0; i < meshes.count; ++i)
            dprintf("            %s\n", meshes[i]->getFullName().c_str());
        dprintf("%s", line);
    }
}

// Only the callback is removed here; parts that are already loose are not put back, which is left
// to restart.
void eTransformExplosion::end(Actor* a, State* s)
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
    Gadget::end(a, s);
}

void eTransformExplosion::createShaftStuff()
{
    eScene* scene = eScene::current();
    eNode* found = scene ? scene->findNode(eString("shaftsGroup")) : nullptr;
    if (found && found->instanceOf(&eGroup::_TypeInfo))
        shaftGroup = static_cast<eGroup*>(found);
    else
    {
        shaftGroup = new eGroup(eString("shaftsGroup"), nullptr);
        if (scene)
            shaftGroup->attachTo(scene, -1);
    }
    // The emitter template and the material are loaded once and handed to all the shafts; their
    // widths vary between 35 and 51.
    eRef<eParticleEmiter> emitter = eOneShaft::loadEmitterTemplate();
    eRef<eMaterial> material = eOneShaft::makeMaterial(eString("misc/shaft.bmp"), true);
    shafts.empty();
    for (int i = 0; i < NUM_SHAFTS; ++i)
    {
        eOneShaft* s = new eOneShaft();
        s->create(material.get(), emitter.get(), 20, shaftGroup);
        s->setWidth(35.0f + 16.0f * eRnd::ranf());
        shafts.add(eRef<eOneShaft>(s));
    }
}

void eTransformExplosion::showAllParts()
{
    for (int i = 0; i < meshes.count; ++i)
        meshes[i]->setEnable(true);
}

void eTransformExplosion::hideSkin()
{
    for (int i = 0; i < skins.count; ++i)
        skins[i]->setEnable(false);
}

void eTransformExplosion::explodeAllNodes()
{
    // The arcs are chosen before the loop below detaches the parts, since a pair with a detached
    // part is skipped. A pair that draws the same node twice is skipped as well, so fewer than
    // EXPLOSION_ARCS arcs may start.
    if (useShaft)
    {
        Actor* hero = eCollision::_GetHero ? eCollision::_GetHero() : nullptr;
        if (!hero)
            return;
        // Arcs need two parts to jump between.
        if (parts.count >= 2)
            for (int k = 0; k < EXPLOSION_ARCS && k < shafts.count; ++k)
            {
                ePhysicInfo* a = parts[randomIndex(parts.count)];
                ePhysicInfo* b = parts[randomIndex(parts.count)];
                if (a->detached || b->detached || a->node == b->node)
                    continue;
                eOneShaft* s = shafts[k];
                s->setStartPoint(a->node);
                s->setEndXForm(b->node);
                s->setTimeOut(5.0f + 10.0f * eRnd::ranf());
                s->setParticleScl(0.4f);
            }
    }
    for (int i = 0; i < parts.count; ++i)
        if (!parts[i]->flying && !parts[i]->detached)
            detachOneNode(parts[i]);
}

// A transform that was not collected as a part, or is already loose, is ignored.
void eTransformExplosion::explodeOneNode(eTransform* t)
{
    for (int i = 0; i < parts.count; ++i)
        if (parts[i]->node == t && !parts[i]->flying && !parts[i]->detached)
        {
            detachOneNode(parts[i]);
            return;
        }
}

void eTransformExplosion::detachOneNode(ePhysicInfo* info)
{
    if (info->detached || !detachTransform)
        return;
    eTransform* node = info->node;
    info->rotation = node->worldSRP.rotation;
    // Placement and controller are saved again at this moment, so restart returns the part to its
    // pose just before the break. This has to happen before the controller is removed and the node
    // changes parents.
    info->localSRP = node->localSRP;
    info->controller = node->getSRPCtrl();
    node->setSRPCtrl(nullptr);
    node->attachTo(detachTransform.get(), -1);
    // The part keeps its world placement under the new parent: its local placement becomes the
    // world one taken relative to detachTransform.
    node->localSRP = node->worldSRP - detachTransform->worldSRP;

    if (explodeOnCircle)
    {
        const float r1 = eRnd::ranf();
        const float r2 = eRnd::ranf();
        const float r3 = eRnd::ranf();
        const float r4 = eRnd::ranf();
        // Parts spread evenly round the circle in the order they come loose, with up to 45 degrees
        // of scatter: the third of 8 parts gets 90 to 135 degrees. The upward speed is 3 to 3.5
        // times power, far above the sideways one.
        const float theta = 2.0f * kPi * float(detachedCount) / float(parts.count) + (kPi / 4.0f) * r1;
        info->velocity = ePoint3(0.4f * std::cos(theta) + 0.4f * r2, 0.4f * std::sin(theta) + 0.4f * r3,
                                 3.0f + 0.5f * r4) *
                         power;
        ++detachedCount;
    }
    else
    {
        // Without a hero the parts fly away from the actor itself.
        Actor* hero = eCollision::_GetHero ? eCollision::_GetHero() : nullptr;
        const ePoint3 from = hero ? hero->worldSRP.position : (actor ? actor->worldSRP.position : ePoint3(0.0f));
        ePoint3 d = node->worldSRP.position - from;
        // The direction is flattened and normalized before the rise is added, so the launch angle,
        // about 27 to 35 degrees, does not depend on the height difference.
        d.z = 0.0f;
        d = d.normalize();
        d.z = 0.5f + 0.2f * eRnd::ranf();
        d = d.normalize();
        if (menhirParamters)
        {
            const eQuat rot = actor ? actor->worldSRP.rotation : eQuat::identityQuat;
            // h tells how far the actor's local -Y axis points up: 0 when it is level, 1 when
            // straight up. With power 35 that gives a vertical speed of 35, while straight down
            // gives only about -11.7; the sideways scatter is up to 10.5 each way.
            float h = (rot * ePoint3(0.0f, -1.0f, 0.0f)).z;
            if (h < 0.0f)
                h *= 0.333f;
            const float r1 = eRnd::ranf();
            const float r2 = eRnd::ranf();
            info->velocity = ePoint3(0.1f * d.x + (0.6f * r2 - 0.3f) * power, 0.1f * d.y + (0.6f * r1 - 0.3f) * power,
                                     0.1f * d.z + h * power);
        }
        else
            info->velocity = d * power;
    }
    info->flying = true;
    info->detached = true;
    info->collided = false;
    info->fade = 1.0f;
    node->setAlpha(1.0f);
}

void eTransformExplosion::postUpdate()
{
    if (!detachTransform || !detachTransform->isEnabled())
        return;
    eScene* scene = eScene::current();
    const float dt = scene ? scene->anim.getDelta() : 0.0f;
    if (useShaft)
        for (int k = 0; k < UPDATED_ARCS && k < shafts.count; ++k)
            shafts[k]->update(dt);
    bool any = false;
    eSphereResponseIA& q = sphereQuery();
    for (int i = 0; i < parts.count; ++i)
    {
        ePhysicInfo* p = parts[i];
        // Clearing flying does not stop a part by itself: it goes on being stepped until its fade
        // has also dropped below 0.001.
        if (!p->detached || !(p->flying || p->fade >= 0.001f))
            continue;
        any = true;
        eTransform* node = p->node;
        ePoint3& v = p->velocity;
        if (explodeOnCircle)
        {
            // Drag against the motion is a tenth weaker for parts with an odd index, so neighbours
            // in the list drift apart.
            const float k = (i & 1) ? 0.0025f * 0.9f : 0.0025f;
            v += (v.normalize() * (-k * v.norm()) + ePoint3(0.0f, 0.0f, -gravityFactor)) * dt;
        }
        else
            v.z -= gravityFactor * dt;
        ePoint3 pos = node->worldSRP.position + v * dt;

        q.initialize(partSize, pos);
        q.setNotifier(actor);
        q._direction = v.normalize() * dt;
        q.setNoCollideMask(0xc0);
        // Colliders come from the actor's own ALBox, however far the part has flown.
        if (actor && actor->getALBox())
            q.iterateColliders(actor->getALBox());
        q.computeResponse();
        const ePoint3 R = q.getResponse();
        pos += R;
        if (R.length() > 0.0001f)
        {
            p->collided = true;
            const ePoint3 n = R.normalize();
            // The part now rolls about an axis across both its motion and the contact normal. The
            // orientation reached so far becomes the new base and the angle restarts at 0; keeping
            // the old angle on a new axis would make the part jump.
            p->axis = cross(v.normalize(), n).normalize();
            p->rotation = node->worldSRP.rotation;
            p->angle = 0.0f;
            // Mirrors the velocity at the contact: (10, 0, -10) on a floor with normal (0, 0, 1)
            // becomes (10, 0, 10). The next line damps it by dumpFactor for a head-on hit and up
            // to 1.5 times that for a grazing one; here 0.4 * 1.146 leaves about (4.6, 0, 4.6).
            v = v - n * (2.0f * (v % n));
            v = v * (dumpFactor * (1.0f + 0.5f * (1.0f - (n % v.normalize()))));
            if (v.length() < dt || p->fade < 0.001f)
                p->flying = false;
        }
        if (blendTime > 0.0f && p->collided)
        {
            // Fading begins with the first contact and lasts blendTime. Alpha is twice the fade,
            // so it drops below 1 only in the second half: fade 0.25 gives alpha 0.5.
            p->fade = std::fmax(0.0f, p->fade - dt / blendTime);
            node->setAlpha(2.0f * p->fade);
        }
        // Ends parts that fall without landing. Fade is at most 1, so taking 1 away brings it to
        // 0, and with flying cleared the next step skips the part.
        if (v.z < -150.0f)
        {
            p->flying = false;
            p->collided = true;
            p->fade = std::fmax(0.0f, p->fade - 1.0f);
            node->setAlpha(2.0f * p->fade);
        }
        // Spin follows speed within limits: speed 35 gives 14, and with rotationFactor 2 the angle
        // grows by 56 degrees per unit of dt. Speeds below 10 or above 62.5 have no further
        // effect.
        float s = 0.4f * v.length();
        s = s < 4.0f ? 4.0f : (s > 25.0f ? 25.0f : s);
        const eQuat delta(eAxisAngle(p->axis, eFloatToInt(p->angle * (65536.0f / 360.0f)), true));
        const eSRP world(p->rotation * delta, pos, node->worldSRP.scale);
        // The angle grows after the placement is composed, so the step of a bounce still shows the
        // orientation the part had before it.
        p->angle += dt * 2.0f * rotationFactor * s;
        node->localSRP = world - detachTransform->worldSRP;
        // The scene recomposes the same placement at its next update; the
        // next step already starts from it.
        node->worldSRP = world;
    }
    if (!any)
        detachTransform->setEnable(false);
}

void eTransformExplosion::restart()
{
    detachedCount = 0;
    // Parts that never came loose are reset too, to the placement and controller recorded when
    // they were collected.
    for (int i = 0; i < parts.count; ++i)
    {
        ePhysicInfo* p = parts[i];
        eTransform* node = p->node;
        node->setSRPCtrl(p->controller.get());
        node->localSRP = p->localSRP;
        if (p->parent)
            node->attachTo(p->parent, -1);
        node->setAlpha(1.0f);
        p->flying = false;
        p->detached = false;
    }
    for (int i = 0; i < meshes.count; ++i)
        meshes[i]->setEnable(false);
    for (int i = 0; i < skins.count; ++i)
        skins[i]->setEnable(true);
}

int eTransformExplosion::handler(eObject* self, eMsg* msg)
{
    // The defaults given here repeat those of the constructor; change both together. The message
    // then goes on to the base handler below.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumMsg("activate", nullptr);
        e->enumMsg("detachXform", &eTransform::_TypeInfo);
        e->enumMsg("restartHierarchy", nullptr);
        e->enumAutoSProp3("hierarchyRoot", E_OFFSETOF(eTransformExplosion, hierarchyRoot), "");
        e->enumAutoSProp3("skinName", E_OFFSETOF(eTransformExplosion, skinName), "");
        e->enumAutoSProp3("partsPrefix", E_OFFSETOF(eTransformExplosion, partsPrefix), "");
        e->enumAutoBProp3("useShaft", E_OFFSETOF(eTransformExplosion, useShaft), false);
        e->enumAutoFProp3("dumpFactor", E_OFFSETOF(eTransformExplosion, dumpFactor), 0.4f);
        e->enumAutoFProp3("gravityFactor", E_OFFSETOF(eTransformExplosion, gravityFactor), 5.0f);
        e->enumAutoFProp3("power", E_OFFSETOF(eTransformExplosion, power), 35.0f);
        e->enumAutoFProp3("rotationFactor", E_OFFSETOF(eTransformExplosion, rotationFactor), 2.0f);
        e->enumAutoFProp3("blendTime", E_OFFSETOF(eTransformExplosion, blendTime), 10.0f);
        e->enumAutoFProp3("partSize", E_OFFSETOF(eTransformExplosion, partSize), 32.0f);
        e->enumAutoBProp3("menhirParamters", E_OFFSETOF(eTransformExplosion, menhirParamters), false);
        e->enumAutoBProp3("autoBuildXforms", E_OFFSETOF(eTransformExplosion, autoBuildXforms), false);
        e->enumAutoBProp3("explodeOnCircle", E_OFFSETOF(eTransformExplosion, explodeOnCircle), false);
        e->enumAutoBProp3("canHideSkin", E_OFFSETOF(eTransformExplosion, canHideSkin), true);
        e->enumAutoBProp3("verboseMode", E_OFFSETOF(eTransformExplosion, verboseMode), false);
    }
    else if (self)
    {
        eTransformExplosion* g = static_cast<eTransformExplosion*>(self);
        if (msg->equals("restartHierarchy"))
        {
            g->restart();
            if (g->detachTransform)
                g->detachTransform->setEnable(false);
            return 1;
        }
        if (msg->equals("activate"))
        {
            // The transform is enabled before the parts move under it, otherwise postUpdate would
            // leave them hanging.
            if (g->detachTransform)
                g->detachTransform->setEnable(true);
            g->showAllParts();
            if (g->canHideSkin)
                g->hideSkin();
            g->explodeAllNodes();
            return 1;
        }
        if (msg->equals("detachXform"))
        {
            if (g->detachTransform)
                g->detachTransform->setEnable(true);
            // A message without a usable transform still counts as handled; if no part is active,
            // the next postUpdate switches the transform off again.
            if (eTransform* t = msgTransform(msg))
                g->explodeOneNode(t);
            return 1;
        }
    }
    return Gadget::_TypeInfo.handler ? Gadget::_TypeInfo.handler(self, msg) : eObject::handler(self, msg);
}
