/*
 * Turns an actor's shadow geometry into a shadow volume and draws it when the manager asks. begin
 * resolves the root group, picks a mesh, the actor's model cache or a generated disc, and
 * registers the caster only when a volume exists; end undoes both. The light position is found in
 * begin, becomes current in restart and is turned into view space in draw, which leaves it in the
 * shared theViewLightPos before the volume draws. Messages to handler list the script properties
 * and switch drawing on and off.
 */
#include "game/fx/ShadowCaster.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Box.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/fx/ShadowManager.h"
#include "game/fx/ShadowVolumeNode.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ShadowVolume.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Light.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Observer.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelSet.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/NodeRefLinker.h"

#include <cmath>
#include <cstring>
#include <strings.h>

E_TYPE_IMPL(eShadowCaster, Gadget, 0x54ad0300, TYPE_CLASS, &eShadowCaster::handler, nullptr, 0)

namespace
{
// Stays in force when no fitting directional light is found: far up the z axis and off to the +y
// side.
const ePoint3 kDefaultLightPos(0.0f, 100000.0f, 160000.0f);
const float kLightDistance = 100000.0f;
const float kPi = 3.14159265358979f;

const char* const kNotFound = "Shadow eTriMesh 'shadow'  or  '+shadow_low'/'+shadow_high' not found. Root: '%s'.";

// The mesh is only a shadow source: off now and after every restart.
void disableMesh(eTriMesh* m)
{
    m->flags &= ~(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
}

ePoint3 xform(const eMatrix4& m, const ePoint3& p)
{
    ePoint3 out;
    m.xform43(out, p);
    return out;
}

// The disc of the simple shadow: corners in strip order P(n-1), P0, P(n-2),
// P1, ... as one strip.
eTriMesh* makeDisc(int n, float r, float z, eGroup* parent)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(n);
    for (int k = 0; k < n; ++k)
    {
        // Even k walks down from the last corner and odd k up from the first: n = 4 gives i = 3,
        // 0, 2, 1, so the strip zigzags across the disc.
        const int i = (k & 1) ? k / 2 : n - 1 - k / 2;
        const float a = 2.0f * kPi * float(i) / float(n);
        g->pointArray->items[k] = ePoint3(r * std::cos(a), r * std::sin(a), z);
    }
    eIndexArray* strips = new eIndexArray(1);
    strips->items[0] = (unsigned short)n;
    g->setStripLength(strips);
    const eBox3 box(ePoint3(-r, -r, z), ePoint3(r, r, z));
    eTriMesh* m = new eTriMesh(eString("$simpleShadow"), nullptr, nullptr, box);
    m->setGeoSet(g);
    m->setNoCollisionFlags(255);
    parent->attachChild(m, -1);
    return m;
}
} // namespace

// The property defaults stand again in handler's enum list and must agree with it. enabled starts
// false, so a new caster draws nothing before restart or an enable message.
eShadowCaster::eShadowCaster()
    : hideMesh(true), sbOffsetX(0.0f), sbOffsetY(0.0f), sbOffsetZ(100.0f), sbRadius(200.0f),
      secondSphereDist(200.0f), numSimpleVerts(12), simpleRadius(32.0f), simpleOffset(32.0f), forceSimple(false),
      degradationDist(1000000.0f), enabled(false), configured(false), volume(nullptr), visibilityNode(nullptr),
      rootTransform(nullptr), lightPos(kDefaultLightPos), configuredLightPos(kDefaultLightPos)
{
}

eShadowCaster::~eShadowCaster()
{
    // Covers a caster destroyed without end; end leaves the pointer null, so the reference is not
    // given back twice.
    if (volume)
        volume->release();
}

eTriMesh* eShadowCaster::linkTriMesh(eGroup* group, const eString& prefix)
{
    // A plain prefix match: "shadow" also fits "shadow_low" and "shadow_high". begin therefore
    // looks for the pair first and tries "shadow" only when one of them is missing.
    if (eNode* n = findNodeByNameStartsWith(group, prefix, &eTriMesh::_TypeInfo))
        return static_cast<eTriMesh*>(n);
    eString plus("+");
    plus += prefix;
    if (eNode* n = findNodeByNameStartsWith(group, plus, &eTriMesh::_TypeInfo))
        return static_cast<eTriMesh*>(n);
    return nullptr;
}

void eShadowCaster::checkRequirements(eTriMesh* m, int qwcLimit, int boneLimit, const char* note)
{
    eGeoSet* g = m->getGeoSet();
    if (!g)
        return;
    const int tc = g->computeNumTris(), vc = g->getNumVerts();
    // A mesh of 300 triangles and 400 vertices costs 2 + 300 + 800 = 1102: over the low limit of
    // 1000, under the high limit of 3000. An excess only warns; the mesh is still used.
    const int qwc = 2 + tc + 2 * vc;
    // Some plain letters after an escaped byte are written as escapes too, such as \x65 for e: a
    // hex escape takes in every hex digit that follows, so a bare e would be swallowed.
    if (qwc > qwcLimit)
        warningf("Cie\xf1 jest zbyt skomplikowany.\n%s\nqwc = %i, a maksymalnie mo\xbf\x65 by\xe6 %i. \n\n"
                 "Parametr <qwc> mo\xbfna obliczy\xe6 ze wzoru:   qwc := 2 + tc + 2*vc\n"
                 "    gdzie:\n       <tc> to liczba tr\xf3jk\xb9t\xf3w (teraz %i),\n"
                 "       <vc> to liczba wierzcho\xb3k\xf3w w programie do modelowania (teraz %i).\n\nmesh: '%s'.\n",
                 note, qwc, qwcLimit, tc, vc, m->getFullName().c_str());
    eModifier* mod = m->getModifier();
    // Bones are counted only for a mesh with an ePhyTriMesh modifier; other meshes have just the
    // qwc limit.
    if (mod && mod->instanceOf(&ePhyTriMesh::_TypeInfo))
    {
        const int bones = static_cast<ePhyTriMesh*>(mod)->getNumBones();
        if (bones > boneLimit)
            warningf("Zbyt du\xbfo transformacji przypisanych do SkinMod modyfikuj\xb9\x63\x65go cie\xf1.\n"
                     "Teraz jest %i, a mo\xbf\x65 by\xe6 maksymalnie %i.\nmesh: '%s'.",
                     bones, boneLimit, m->getFullName().c_str());
    }
}

void eShadowCaster::checkLowRequirements(eTriMesh* m)
{
    checkRequirements(m, 1000, 40, "(To jest ograniczenie przyj\xeate, aby gra chodzi\xb3\x61 p\xb3ynnie na Wii)");
}

void eShadowCaster::checkHighRequirements(eTriMesh* m)
{
    checkRequirements(m, 3000, 128,
                      "(To ograniczenie jest przyj\xeate przez nas i nie ma odzwierciedlenia w ograniczeniach "
                      "sprz\xeatowych/programowych)");
}

// Takes the first directional light with a target, looking in the environments directly under the
// actor and then in those above it, nearest first. When none fits, configuredLightPos keeps the
// default that begin set.
void eShadowCaster::setupLightPosFromIncludedLight()
{
    Actor* a = getActor();
    if (!a)
        return;
    eDirectionalLight* found = nullptr;
    auto qualifies = [&](eLight* l, bool outside) {
        if (!l || !l->instanceOf(&eDirectionalLight::_TypeInfo))
            return false;
        // Only the search below the actor demands that the light lie outside the actor itself.
        if (outside && !isNodeExternal(l, a))
            return false;
        // The light position is built back from the target, so a light without one is of no use
        // here.
        return static_cast<eDirectionalLight*>(l)->getTarget() != nullptr;
    };
    for (int i = 0; i < a->numChildren() && !found; ++i)
    {
        eNode* c = a->getIthChild(i);
        if (!c->instanceOf(&eEnvironment::_TypeInfo))
            continue;
        eEnvironment* env = static_cast<eEnvironment*>(c);
        for (int k = 0; k < env->lights.count && !found; ++k)
            if (qualifies(env->lights[k].get(), true))
                found = static_cast<eDirectionalLight*>(env->lights[k].get());
    }
    for (eGroup* p = a->getParent(); p && !found; p = p->getParent())
    {
        if (!p->instanceOf(&eEnvironment::_TypeInfo))
            continue;
        eEnvironment* env = static_cast<eEnvironment*>(p);
        for (int k = 0; k < env->lights.count && !found; ++k)
            if (qualifies(env->lights[k].get(), false))
                found = static_cast<eDirectionalLight*>(env->lights[k].get());
    }
    if (!found)
        return;
    ePoint3 d = getNormalizedWorldLightDirection(found);
    // A light falling at 45 degrees or steeper is placed kLightDistance back from its target along
    // its own direction. A shallower one, say 20 degrees, is tilted to 45, where a shadow on level
    // ground is no longer than its caster is high.
    if (-computePitch(d) >= kPi / 4.0f)
        configuredLightPos = found->getTarget()->getPos() - d * kLightDistance;
    else
    {
        setPitchToVec(d, -kPi / 4.0f);
        configuredLightPos = d * -kLightDistance;
    }
}

void eShadowCaster::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Makes the manager treat this caster as new at its next configuration, which also fills
    // visibilityNode.
    configured = false;
    visibilityNode = nullptr;
    if (volume)
    {
        volume->release();
        volume = nullptr;
    }
    configuredLightPos = kDefaultLightPos;

    eNode* actorNode = a && Gadget::_Hooks.actorNode ? Gadget::_Hooks.actorNode(a) : nullptr;
    eString linkName = getName();
    linkName += ".root";
    eNode* found = NodeRefLinker::link(actorNode, a, linkName, root, &eGroup::_TypeInfo, nullptr, false,
                                       nullptr);
    // Without a root group there is no volume and no registration, and end then has nothing to
    // undo.
    if (!found || !found->instanceOf(&eGroup::_TypeInfo))
        return;
    eGroup* rootGroup = static_cast<eGroup*>(found);
    // Comes out null when no transform stands above the group; draw then takes the sphere offset
    // as world coordinates.
    rootTransform = rootGroup->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(rootGroup)
                                                                  : rootGroup->getParentTransform();

    eTriMesh* shadowMesh = nullptr;
    if (mesh == "model")
    {
        // Every model of the actor's set must carry a shadow mesh; each is
        // prepared once and shared by every actor showing the model. An
        // actor without a model set casts its disc.
        eModelSet* set = forceSimple ? nullptr : theModelMgr.findModelSet(a);
        // Without a set, with forceSimple, or for an actor without a model cache, volume stays
        // null and the disc further down is built.
        if (set)
        {
            for (int i = 0; i < set->models.count; ++i)
                if (eModel* model = set->models[i].get())
                {
                    if (model->shadowMeshIndex < 0)
                    {
                        dprintf("model '%s': %i meshes, no shadow mesh\n", model->name.c_str(), model->meshes.count);
                        error("no shadow mesh in model '%s'.", model->name.c_str());
                    }
                    buildModelShadowData(model);
                }
            if (a && a->modelCache)
            {
                volume = new eShadowVolume(a->modelCache);
                volume->addRef();
            }
        }
    }
    else if (!mesh.isEmpty())
    {
        // The text in mesh is not a node name here: the search uses fixed names, and the text only
        // sets how a miss is reported. "light:" logs a warning, "silent:" says nothing, and other
        // text raises an error.
        eTriMesh* low = linkTriMesh(rootGroup, eString("shadow_low"));
        eTriMesh* high = linkTriMesh(rootGroup, eString("shadow_high"));
        if (low && high)
        {
            // Quality 49 takes the low mesh and 50 the high one. Both are switched off and checked
            // whatever the choice, so an oversized mesh is reported at any quality setting.
            shadowMesh = theGlobalSettings.getQuality() < 50.0f ? low : high;
            disableMesh(low);
            disableMesh(high);
            checkLowRequirements(low);
            checkHighRequirements(high);
        }
        else if (eTriMesh* m = linkTriMesh(rootGroup, eString("shadow")))
        {
            shadowMesh = m;
            checkLowRequirements(m);
            disableMesh(m);
        }
        else if (strncasecmp(mesh.c_str(), "light:", 6) == 0)
            cerrorf("WARNING: Shadow eTriMesh 'shadow'  or  '+shadow_low'/'+shadow_high' not found. Root: '%s'.\n",
                    root.c_str());
        else if (strncasecmp(mesh.c_str(), "silent:", 7) != 0)
            error(kNotFound, root.c_str());
        // forceSimple still hides and checks the meshes found, but leaves volume null so that the
        // disc is used.
        if (shadowMesh && !forceSimple)
        {
            volume = new eShadowVolume(shadowMesh, false);
            volume->addRef();
        }
    }
    // The disc is the fallback for every case without a volume. A radius of 0 or less turns it off
    // too, and the caster is then not registered.
    if (!volume)
    {
        if (simpleRadius <= 0.0f)
            return;
        const int n = numSimpleVerts > 3 ? numSimpleVerts : 3;
        eTriMesh* disc = makeDisc(n, simpleRadius, simpleOffset, rootGroup);
        volume = new eShadowVolume(disc, false);
        volume->addRef();
    }
    setupLightPosFromIncludedLight();
    // Registered last and only with a volume: end reads a non-null volume as the sign that the
    // caster is on the manager's list.
    eShadowManager::addCaster(this);
}

void eShadowCaster::restart()
{
    // Each restart cancels an earlier disable message and any change made to lightPos; begin
    // leaves both fields alone.
    enabled = true;
    lightPos = configuredLightPos;
}

void eShadowCaster::end(Actor* a, State* s)
{
    if (volume)
    {
        volume->release();
        volume = nullptr;
        eShadowManager::removeCaster(this);
    }
    Gadget::end(a, s);
}

void eShadowCaster::draw(eDrawContext* dc)
{
    Actor* a = getActor();
    if (!volume || !enabled)
        return;
    if (a && !(a->isEnabled() && a->isVisible()))
        return;
    // A caster that began after the manager was configured has no
    // visibility node: it follows its actor alone.
    if (visibilityNode && !(visibilityNode->isEnabled() && visibilityNode->isVisible()))
        return;
    const eMatrix4& view = dc->modelview.getView().matrix;
    if (sbRadius > 0.0f)
    {
        const ePoint3 local(sbOffsetX, sbOffsetY, sbOffsetZ);
        const ePoint3 c = rootTransform ? rootTransform->getSRP() * local : local;
        if (dc->observer)
        {
            const ePoint3 d = c - static_cast<eTransform*>(dc->observer)->getPos();
            // Compares squared lengths, d % d being a dot product, which spares a square root for
            // each caster.
            if (d % d > degradationDist * degradationDist)
                return;
        }
        // theViewLightPos is shared by all casters, so it is set anew before each volume draws,
        // with or without the sphere test.
        theViewLightPos = xform(view, lightPos);
        const ePoint3 cv = xform(view, c);
        // u points away from the light, along the shadow. With the light exactly at the sphere's
        // centre L is 0, u stays zero and both spheres coincide, which avoids a division by zero.
        ePoint3 u = cv - theViewLightPos;
        const float L = std::sqrt(u % u);
        if (L > 0.0f)
            u = u / L;
        const ePoint3 c2 = cv + u * secondSphereDist;
        // Behind a sphere the shadow of a point light widens by similar triangles: radius 200 at L
        // = 400, carried 200 further, grows to 200 * 600 / 400 = 300.
        const float r2 = L > 0.0f ? sbRadius * (L + secondSphereDist) / L : sbRadius;
        for (int i = 0; i < 6; ++i)
        {
            const ePoint4& p = dc->frustumPlanes[i];
            const float d1 = p.x * cv.x + p.y * cv.y + p.z * cv.z + p.w;
            const float d2 = p.x * c2.x + p.y * c2.y + p.z * c2.z + p.w;
            // The space between the spheres is surely out of view only when both lie beyond the
            // same plane. With radii 200 and 300, distances -250 and -310 cull the shadow; -250
            // and -290 keep it.
            if (d1 < -sbRadius && d2 < -r2)
                return;
        }
    }
    else
        theViewLightPos = xform(view, lightPos);
    // The script's "stat" number chooses the statistics block selected while this volume draws; no
    // script, a missing number or one out of range falls to the default block.
    const int bucket = a && a->getScript() ? a->getScript()->getMiscIntProp("stat", -1) : -1;
    const int previous = dc->getStatBlockIndex();
    dc->selectStatBlock(bucket >= 0 && bucket < eDrawContext::NUM_STAT_BLOCKS ? bucket
                                                                             : eDrawContext::DEFAULT_STAT_BLOCK);
    volume->innerDraw(dc);
    dc->selectStatBlock(previous);
}

int eShadowCaster::handler(eObject* self, eMsg* msg)
{
    // Listing the properties needs no object, so it comes before the self test. It then runs on to
    // the base handler, which gets the same message.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumMsg("enableShadowCaster", nullptr);
        e->enumMsg("disableShadowCaster", nullptr);
        e->enumAutoBProp3("hideMesh", E_OFFSETOF(eShadowCaster, hideMesh), true);
        e->enumAutoSProp3("mesh", E_OFFSETOF(eShadowCaster, mesh), "");
        e->enumAutoFProp3("sbOffsetX", E_OFFSETOF(eShadowCaster, sbOffsetX), 0.0f);
        e->enumAutoFProp3("sbOffsetY", E_OFFSETOF(eShadowCaster, sbOffsetY), 0.0f);
        e->enumAutoFProp3("sbOffsetZ", E_OFFSETOF(eShadowCaster, sbOffsetZ), 100.0f);
        e->enumAutoFProp3("sbRadius", E_OFFSETOF(eShadowCaster, sbRadius), 200.0f);
        e->enumAutoFProp3("secondSphereDist", E_OFFSETOF(eShadowCaster, secondSphereDist), 200.0f);
        e->enumAutoIProp3("numSimpleVerts", E_OFFSETOF(eShadowCaster, numSimpleVerts), 12);
        e->enumAutoFProp3("simpleRadius", E_OFFSETOF(eShadowCaster, simpleRadius), 32.0f);
        e->enumAutoFProp3("simpleOffset", E_OFFSETOF(eShadowCaster, simpleOffset), 32.0f);
        e->enumAutoSProp3("root", E_OFFSETOF(eShadowCaster, root), "");
        e->enumAutoBProp3("forceSimple", E_OFFSETOF(eShadowCaster, forceSimple), false);
        e->enumAutoFProp3("degradationDist", E_OFFSETOF(eShadowCaster, degradationDist), 1000000.0f);
    }
    else if (self)
    {
        eShadowCaster* c = static_cast<eShadowCaster*>(self);
        // Returning 1 ends the message here; it does not reach the Gadget handler.
        if (msg->equals("enableShadowCaster"))
        {
            c->enabled = true;
            return 1;
        }
        if (msg->equals("disableShadowCaster"))
        {
            c->enabled = false;
            return 1;
        }
    }
    return Gadget::_TypeInfo.handler ? Gadget::_TypeInfo.handler(self, msg) : eObject::handler(self, msg);
}
