/*
 * Detects footfalls and turns each into a water mark, a burst of surface particles and a ground
 * print. begin builds the pool of prints, the emitters and the water marks, and caches raw
 * pointers to bones and gadgets, so it has to run before a step can show anything. update watches
 * the height of the feet and calls addNewFoot, which the script messages also reach directly.
 * addNewFoot works out the surface and ends in layPrint, which takes the pool's prints in turn.
 * The wake runs beside this on its own timer, from the actor's position rather than the feet.
 */
#include "game/fx/FootPrints.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/Rain.h"
#include "game/physics/History.h"
#include "game/riding/ode_horse.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/PhysicProp.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <strings.h>

E_TYPE_IMPL(eFootPrints, Gadget, 0x3b46ec8f, TYPE_CLASS, &eFootPrints::handler, nullptr, 0)

eFootPrints::Hooks eFootPrints::_Hooks;

namespace
{

// A bit within the surface word of a trace, so it is tested with a mask and not by equality.
const unsigned int kWaterSurface = 0x10000000u;
const char* const kTerrainShader = "Terrain3+s_RGB";

// The dust slot of a surface code, or -1.
int dustSlot(int code)
{
    // Codes are matched whole, not bit by bit: a value combining two of them, such as 0x8001,
    // falls to the default and gives no dust.
    switch (code)
    {
    case eFootPrints::SST_SAND:
        return eFootPrints::DUST_SAND;
    case eFootPrints::SST_SNOW:
        return eFootPrints::DUST_SNOW;
    case eFootPrints::SST_WOOD:
        return eFootPrints::DUST_WOOD;
    case eFootPrints::SST_STONE:
        return eFootPrints::DUST_STONE;
    case eFootPrints::SST_METAL:
        return eFootPrints::DUST_METAL;
    case eFootPrints::SST_GRASS:
        return eFootPrints::DUST_GRASS;
    default:
        return -1;
    }
}

// A copy the caller may take apart: the factory may hand out its cached
// object itself.
eRef<eNode> privateCopy(const eString& name, eRef<eRefCounter> (*loader)(const char*))
{
    eRef<eRefCounter> file = theFactory.clone(name, loader);
    // Callers get an empty reference both when nothing loads and when the loaded object is no
    // node, so one null test covers both.
    if (!file || !file->instanceOf(&eNode::_TypeInfo))
        return eRef<eNode>();
    eCloner cloner;
    return eRef<eNode>(static_cast<eNode*>(cloner.cloneObject(file.get())));
}

} // namespace

// The start values are sentinels. A foot height of -100 is below the step threshold, so the first
// update cannot count as a footfall, and a last print 1e12 units down makes the first step count
// as far from the previous one.
eFootPrints::eFootPrints()
    : meshName("footPrint.ar"), numPrints(20), feet{}, offsetX(0.0f), offsetY(0.0f), timeFire(1.0f), nextPrint(0),
      canUseHistory(true), history(nullptr), footHeights{-100.0f, -100.0f, -100.0f, -100.0f}, footInWater{},
      waterFX(nullptr), lastPrintPoint(0.0f, 0.0f, -1e12f), standCount(0), printsGroup(nullptr), waterTimer(0.0f),
      horse(nullptr)
{
}

eFootPrints::~eFootPrints() = default;

// Length of the velocity in all three axes, so falling or climbing counts as speed too; 0 without
// an actor.
float eFootPrints::actorSpeed() const
{
    Actor* a = getActor();
    if (!a)
        return 0.0f;
    return std::sqrt(a->velocity[0] * a->velocity[0] + a->velocity[1] * a->velocity[1] +
                     a->velocity[2] * a->velocity[2]);
}

eParticleEmiter* eFootPrints::attachParticleEmiter(eString name, eTransform* foot)
{
    const eString file = eString("particle/") + name;
    // A file the disc lacks leaves this foot without the effect.
    if (!foot || (!theFactory.find(file, &loadArchive) && !eFS::fileExists(file.c_str())))
        return nullptr;
    eRef<eRefCounter> e = theFactory.clone(file, &loadArchive);
    if (!e || !e->instanceOf(&eParticleEmiter::_TypeInfo))
        return nullptr;
    eParticleEmiter* emiter = static_cast<eParticleEmiter*>(e.get());
    // The returned pointer is not counted. The local reference ends here, and begin takes its own
    // count by storing the result in dust.
    foot->attachChild(emiter, -1);
    return emiter;
}

void eFootPrints::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!a)
        return;
    // The print mesh under its own transform, kept out of group commits.
    eRef<eNode> file = privateCopy(meshName, &loadObjectProxy);
    // The file's root may be the mesh itself; otherwise the tree below it is searched. With no
    // mesh the pool stays empty and layPrint returns early, while dust and water still work.
    eNode* mesh = !file                                   ? nullptr
                  : file->instanceOf(&eTriMesh::_TypeInfo) ? file.get()
                                                           : findNode(file.get(), &eTriMesh::_TypeInfo);
    if (mesh)
    {
        // Keeps a count on the mesh while it is moved under the new transform, so it does not
        // depend on the loaded tree to stay alive.
        eRef<eNode> keep(mesh);
        mesh->setALBox(nullptr);
        mesh->flags |= eNode::NO_COMMIT;
        eRef<eTransform> proto = new eTransform();
        proto->setName(eString("footprintXform"));
        proto->flags |= eNode::NO_COMMIT;
        proto->attachChild(mesh, -1);
        const eSRP& w = a->getSRP();
        for (int i = 0; i < numPrints; ++i)
        {
            eCloner cloner;
            eObject* c = cloner.cloneObject(proto.get());
            if (!c || !c->instanceOf(&eTransform::_TypeInfo))
            {
                // Serves a failed clone and one of the wrong type alike, since deleting null does
                // nothing. The pool is then one print shorter, which is why layPrint wraps at the
                // array's length and not at numPrints.
                delete c;
                continue;
            }
            eTransform* t = static_cast<eTransform*>(c);
            t->setSRP(w);
            compileScene(t);
            prints.add(eRef<eTransform>(t));
        }
        // The prototype joins the pool as its last print, so the default of 20 gives 21 when every
        // clone succeeds.
        prints.add(proto);
    }

    for (int i = 0; i < NUM_FEET; ++i)
    {
        // Cleared first, so a foot without a bone name stays null; update, addNewFoot and the
        // emitter loop below all skip null feet.
        feet[i] = nullptr;
        if (boneName[i].isEmpty())
            continue;
        eNode* n = findNodeByNameAndType(a, boneName[i], &eTransform::_TypeInfo);
        if (!n)
            errorf("eFootPrints: actor %s: node \"%s\" not found.", a->getName().c_str(), boneName[i].c_str());
        feet[i] = static_cast<eTransform*>(n);
    }
    for (int i = 0; i < NUM_FEET; ++i)
    {
        waterMarks[i] = new eTransform();
        a->attachChild(waterMarks[i].get(), -1);
        ePivot* pivot = new ePivot();
        // addNewFoot gives a mark the traced water point as its position. The pivot does not
        // inherit the actor's placement, so the mark is not carried along as the actor moves on.
        pivot->enableSRPInheritance(false);
        pivot->setName(eString("pivot of "));
        a->attachChild(pivot, -1);
        pivot->attachChild(waterMarks[i].get(), -1);
    }
    const eString* names[NUM_SURFACES] = {&sandParticleName, &grassParticleName, &woodParticleName,
                                          &stoneParticleName, &snowParticleName, &metalParticleName};
    // Runs parallel to names: entry k of both must mean the same surface. The order differs from
    // that of the DUST_ values, hence the explicit table.
    const int slots[NUM_SURFACES] = {DUST_SAND, DUST_GRASS, DUST_WOOD, DUST_STONE, DUST_SNOW, DUST_METAL};
    for (int f = 0; f < NUM_FEET; ++f)
    {
        if (!feet[f])
            continue;
        for (int k = 0; k < NUM_SURFACES; ++k)
        {
            if (names[k]->isEmpty())
                continue;
            // Every foot has its own emitter per surface, up to 24 in all, so restarting one
            // foot's burst leaves the other feet's bursts running.
            dust[slots[k]][f] = attachParticleEmiter(*names[k], feet[f]);
        }
    }
    history = nullptr;
    // A null history is a normal state, as on a multi-player client: addNewFoot then takes the
    // surface from its own trace alone.
    if (canUseHistory && !theMPGame.isMPClient())
        if (Gadget* h = findGadget(s, &eHistory::_TypeInfo))
            history = static_cast<eHistory*>(h);

    printsGroup = nullptr;
    eScene* scene = eScene::current();
    // The group is shared by name between all gadgets of this kind in the scene: the first creates
    // it and later ones find it. For that reason end takes out its own prints and leaves the group
    // in place.
    for (int i = 0; scene && i < scene->numChildren(); ++i)
    {
        eNode* c = scene->getIthChild(i);
        if (c->getName() == eString("$footPrintsGroup") && c->instanceOf(&eGroup::_TypeInfo))
        {
            printsGroup = static_cast<eGroup*>(c);
            break;
        }
    }
    if (!printsGroup && scene)
    {
        printsGroup = new eGroup(eString("$footPrintsGroup"), nullptr);
        scene->attachChild(printsGroup, -1);
    }
    Gadget* h = findGadget(s, &eOde_horse::_TypeInfo);
    horse = h ? static_cast<eOde_horse*>(h) : nullptr;
}

// Prints leave the scene but stay in the pool, whose references keep them alive for reuse. The
// sentinels of the constructor are set again, so the jump to a start position is not taken for a
// step.
void eFootPrints::restart()
{
    Gadget::restart();
    for (eRef<eTransform>& p : prints)
        if (eGroup* parent = p->getParent())
            parent->detachChild(p.get());
    for (int i = 0; i < NUM_FEET; ++i)
    {
        footHeights[i] = -100.0f;
        footInWater[i] = 0;
    }
    waterTimer = 0.0f;
    lastPrintPoint = ePoint3(0.0f, 0.0f, -1e12f);
}

// Nodes are detached before the references go, because a parent would otherwise keep showing them.
// The emitters hang under the actor's bones and would stay there after the gadget has ended.
void eFootPrints::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    for (eRef<eTransform>& p : prints)
        if (eGroup* parent = p->getParent())
            parent->detachChild(p.get());
    prints.empty();
    for (auto& row : dust)
        for (eRef<eParticleEmiter>& e : row)
        {
            if (e && e->getParent())
                e->getParent()->detachChild(e.get());
            e = nullptr;
        }
}

void eFootPrints::update(eAnimate*)
{
    Actor* a = getActor();
    if (!a)
        return;
    // Heights are measured in the actor's own frame, so hills, jumps and a tilted actor do not
    // disturb the step test.
    const eSRP inverse = a->getSRP().inverse();
    for (int i = 0; i < NUM_FEET; ++i)
    {
        if (!feet[i])
            continue;
        const float h = (inverse * feet[i]->getPos()).z;
        // A step is the downward crossing of 5 units. Heights of 7, 3 and 2 in successive updates
        // give one step, at 3; the foot must rise to 5 or more before it can step again.
        if (h < 5.0f && footHeights[i] >= 5.0f)
            addNewFoot(i);
        footHeights[i] = h;
    }
    updateWater();
}

bool eFootPrints::checkIfIsUnderWater(ePoint3& waterPoint, eTransform* node)
{
    Actor* a = getActor();
    if (!node || !a)
        return false;
    // The trace is a member used again by every query, for the feet as well as the whole actor, so
    // results of the previous one must be cleared first.
    trace.reset();
    trace.setPtFromToRef(node->getPos(), -64.0f, 128.0f, 0.0f);
    trace.ignoreWater = 0;
    trace.ignoreHurt = 1;
    // Set only while the actor's own box is iterated and cleared again afterwards, so the flag
    // does not carry over to later use of the trace.
    trace.ignoreOther = 1;
    if (eALBox* box = a->getALBox())
        trace.iterateColliders(box);
    trace.ignoreOther = 0;
    // Written even when the answer is false, so callers may use the point only after a true
    // result.
    waterPoint = trace.ceilPoint;
    // The test for -1 has to come first: as an unsigned number -1 has every bit set and would pass
    // the mask as water.
    return trace.ceilSurface != -1 && (unsigned(trace.ceilSurface) & kWaterSurface);
}

int eFootPrints::terrainSurface(const unsigned char A[3], const unsigned char B[3], float speed, bool inWater)
{
    // The order of the tests decides. Water wins over everything and borrows the metal effect. A
    // bright A at speed 30 gives snow; at speed 20 with red and green of B at 10 it gives grass;
    // the same dark B at speed 10 gives -1. A B that is not dark gives sand at any speed that did
    // not already yield snow.
    const bool bright = A[0] > 64 || A[1] > 64 || A[2] > 64;
    const bool dark = B[0] < 16 && B[1] < 16;
    if (inWater)
        return SST_METAL;
    if (bright && speed > 24.0f)
        return SST_SNOW;
    if (dark && speed > 16.0f)
        return SST_GRASS;
    if (!dark)
        return SST_SAND;
    return -1;
}

void eFootPrints::emitParticles(int code, int foot)
{
    const int slot = dustSlot(code);
    if (slot < 0 || foot < 0 || foot >= NUM_FEET)
        return;
    // An emitter still playing from the last step starts over, so quick steps of one foot do not
    // overlap their bursts.
    if (eParticleEmiter* e = dust[slot][foot].get())
        e->restartThenPlay();
}

void eFootPrints::addNewFoot(int foot)
{
    Actor* a = getActor();
    if (foot < 0 || foot >= NUM_FEET || !feet[foot] || !a)
        return;
    const float speed = actorSpeed();
    ePoint3 water;
    if (checkIfIsUnderWater(water, feet[foot]))
    {
        footInWater[foot] = 1;
        eTransform* mark = waterMarks[foot].get();
        if (mark)
        {
            mark->setRot(eQuat(0.0f, 0.0f, 0.0f, 1.0f));
            mark->setPos(water);
            mark->setScl(1.0f);
            // Speed sets both opacity and size, each with its own limits: speed 10 gives 0.25,
            // raised to opacity 0.5 and scale 0.8; speed 30 gives 0.75 and 0.8; speed 40 or more
            // gives 1 and 0.9.
            float k = speed / 40.0f;
            k = k < 0.5f ? 0.5f : (k > 1.0f ? 1.0f : k);
            mark->setAlpha(k);
            mark->setScl(k < 0.8f ? 0.8f : (k > 0.9f ? 0.9f : k));
        }
    }
    else
        footInWater[foot] = 0;

    // With a history, a step needs a ground parent and a ground property to go on. Its dust plays
    // first; then only codes with the snow or sand bit continue to a print. Grass is code 0, so it
    // has no bit to match and stops here.
    if (history)
    {
        const ePhysicProp* ground = static_cast<const ePhysicProp*>(history->getGroundProp());
        if (!history->getGeoParent() || !ground)
            return;
        const int code = ground->sound;
        emitParticles(code, foot);
        if (!(code & (SST_SNOW | SST_SAND)))
            return;
    }

    const ePoint3 here = a->getPos();
    // Keeps an actor treading on the spot from using up the pool. Within 16 units of the last
    // print three more steps are let through, with the counter at 0, 1 and 2; the fourth and later
    // ones return until the actor has moved away.
    if ((here - lastPrintPoint).length() < 16.0f)
    {
        if (standCount++ >= 3)
            return;
    }
    else
        standCount = 0;

    const ePoint3 f = feet[foot]->getPos();
    eTexCoordTracer tracer(0x38);
    eALBox* box = a->getALBox();
    if (!box)
        return;
    // The segment runs from 16 units above the foot to 32 below, so a foot slightly sunk into the
    // ground still hits it. A foot with nothing in that range leaves no print.
    tracer.perform(box, f + ePoint3(0.0f, 0.0f, 16.0f), f - ePoint3(0.0f, 0.0f, 32.0f));
    if (!tracer.hitGeometry || !tracer.hitMaterial)
        return;
    eMaterial* m = tracer.hitMaterial;
    eShaderData* shader = m->getShaderData();
    if (shader && shader->desc && strcasecmp(shader->desc->name.c_str(), kTerrainShader) == 0)
    {
        // Terrain: the surface comes from its brightness and detail maps at
        // the hit; without both maps there is no surface effect.
        eTexture* mapA = m->getNumMaps() > 4 ? m->getMap(4) : nullptr;
        eTexture* mapB = m->getNumMaps() > 3 ? m->getMap(3) : nullptr;
        if (mapA && mapB && mapA->getBitmap() && mapB->getBitmap())
        {
            // Without texture coordinates at the hit, the maps are read at their origin instead of
            // being skipped.
            const ePoint2 uv = tracer.texCoordCount > 0 ? tracer.texCoords[0] : ePoint2(0.0f, 0.0f);
            const eColor4ub ca = mapA->getTexelBilinear(uv.x, uv.y);
            const eColor4ub cb = mapB->getTexelBilinear(uv.x, uv.y);
            const unsigned char A[3] = {ca.r, ca.g, ca.b};
            const unsigned char B[3] = {cb.r, cb.g, cb.b};
            const int code = terrainSurface(A, B, speed, footInWater[foot] != 0);
            if (theGlobalSettings.isDebugFX())
            {
                const char* text = code == SST_METAL  ? "emitParticles: SST_METAL"
                                   : code == SST_SNOW  ? "emitParticles: SST_SNOW"
                                   : code == SST_GRASS ? "emitParticles: SST_GRASS"
                                   : code == SST_SAND  ? "emitParticles: SST_SAND"
                                                       : "none (emitParticles)";
                dprintf("%s\n", text);
            }
            if (code >= 0)
                emitParticles(code, foot);
        }
    }
    else
        emitParticles(m->physicProp.sound, foot);

    // Reached whether or not a surface effect played. The limit to snow and sand applies only when
    // a history is present.
    layPrint(tracer.hitPoint, tracer.hitNormal, tracer.hitGeometry);
}

void eFootPrints::layPrint(const ePoint3& hit, const ePoint3& normal, eNode* hitGeometry)
{
    Actor* a = getActor();
    if (prints.isEmpty() || !a)
        return;
    const eQuat actorRot = a->getRot();
    const ePoint3 o = actorRot * ePoint3(offsetX, offsetY, 0.0f);
    // The offset is given in the actor's frame and turns with it; only its x and y are used. The 4
    // units of height keep the print from coinciding with the ground's surface.
    const ePoint3 P(hit.x + o.x, hit.y + o.y, hit.z + 4.0f);
    const eQuat orientation = actorRot * eGroundTilt(normal);

    eTransform* print = prints[nextPrint].get();
    eGroup* parent = hitGeometry ? hitGeometry->getParentTransform() : nullptr;
    eScene* scene = eScene::current();
    eSRP world(orientation, P, 1.0f);
    // Ground directly under the scene, or without a transform, uses the shared group, where the
    // world placement is used as it is.
    if (!parent || parent == static_cast<eGroup*>(scene))
        parent = printsGroup;
    else
    {
        // Prints ride on moving ground: placed relative to its transform.
        eSRP local;
        eSRP::localize(local, static_cast<eTransform*>(parent)->getSRP(), world);
        world = local;
    }
    print->setSRP(world);
    print->setUpdatable(false);
    if (parent)
        parent->attachChild(print, -1);
    // Once the pool is used up the oldest print is moved to the new spot: with 21 prints, index 20
    // is followed by 0. The modulo relies on the check for an empty pool above.
    nextPrint = (nextPrint + 1) % prints.length();
    // The actor's position and not the hit point, because addNewFoot compares it with the actor's
    // position.
    lastPrintPoint = a->getPos();
}

void eFootPrints::updateWater()
{
    Actor* a = getActor();
    if (!waterFX || !a)
        return;
    ePoint3 water;
    if (!checkIfIsUnderWater(water, a))
    {
        // Leaving the water clears the timer, so each entry waits the full interval before its
        // first wake.
        waterTimer = 0.0f;
        return;
    }
    eSRP S(a->getLocalRot(), water, 1.0f);
    if (horse)
    {
        const float b = horse->getSpineAngle();
        // The wake follows the horse's bend: the spine angle is taken off the yaw, and the point
        // is set 80 units along the turned y axis, with a sideways shift of 80 times the angle.
        S.rotation = buildQuat(0.0f, 0.0f, 1.0f, computeYaw(a->getRot()) - b);
        S.position = S.position + S.rotation * ePoint3(80.0f * b, 80.0f, 0.0f);
    }
    // Tested before the time is added. With timeFire 1 and a delta of 1 the timer reads 0, 1, 2
    // and fires on the third update, then on every second one. It restarts even when no hook is
    // set.
    if (waterTimer > timeFire)
    {
        if (_Hooks.attachAndPlayAt)
            _Hooks.attachAndPlayAt(waterFX, S);
        waterTimer = 0.0f;
    }
    eScene* scene = eScene::current();
    waterTimer += scene ? scene->getAnimate()->getDelta() : 0.0f;
}

// Counts feet whose latest step landed in water, 0 to 4. A flag changes only at a step or a
// restart, so a lifted foot keeps its last state.
int eFootPrints::getUnderWaterCount()
{
    int n = 0;
    for (unsigned char w : footInWater)
        n += w ? 1 : 0;
    return n;
}

int eFootPrints::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("boneName1", E_OFFSETOF(eFootPrints, boneName[0]), "");
            e->enumAutoSProp3("boneName2", E_OFFSETOF(eFootPrints, boneName[1]), "");
            e->enumAutoSProp3("boneName3", E_OFFSETOF(eFootPrints, boneName[2]), "");
            e->enumAutoSProp3("boneName4", E_OFFSETOF(eFootPrints, boneName[3]), "");
            e->enumAutoSProp3("meshName", E_OFFSETOF(eFootPrints, meshName), "footPrint.ar");
            e->enumAutoIProp3("numPrints", E_OFFSETOF(eFootPrints, numPrints), 20);
            e->enumAutoFProp3("offsetX", E_OFFSETOF(eFootPrints, offsetX), 0.0f);
            e->enumAutoFProp3("offsetY", E_OFFSETOF(eFootPrints, offsetY), 0.0f);
            e->enumAutoFProp3("timeFire", E_OFFSETOF(eFootPrints, timeFire), 1.0f);
            e->enumAutoBProp3("canUseHistory", E_OFFSETOF(eFootPrints, canUseHistory), true);
            e->enumAutoSProp3("grassParticleName", E_OFFSETOF(eFootPrints, grassParticleName), "");
            e->enumAutoSProp3("woodParticleName", E_OFFSETOF(eFootPrints, woodParticleName), "");
            e->enumAutoSProp3("stoneParticleName", E_OFFSETOF(eFootPrints, stoneParticleName), "");
            e->enumAutoSProp3("snowParticleName", E_OFFSETOF(eFootPrints, snowParticleName), "");
            e->enumAutoSProp3("sandParticleName", E_OFFSETOF(eFootPrints, sandParticleName), "");
            e->enumAutoSProp3("metalParticleName", E_OFFSETOF(eFootPrints, metalParticleName), "");
            e->enumMsg("addFoot1", nullptr);
            e->enumMsg("addFoot2", nullptr);
            e->enumAutoGProp3("waterFX", E_OFFSETOF(eFootPrints, waterFX), &Gadget::_TypeInfo);
            enumMethod<&eFootPrints::getUnderWaterCount>(e, "getUnderWaterCount", &_TypeInfo);
        }
        // The base handler still gets the message, so properties of the base can be listed as
        // well.
        return eObject::handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eFootPrints* f = static_cast<eFootPrints*>(self);
    // One foot per message: a walk's animation sends each as its foot comes
    // down, and laying both would print the other foot in mid-air.
    if (msg->equals("addFoot1"))
    {
        f->addNewFoot(0);
        return 1;
    }
    if (msg->equals("addFoot2"))
    {
        f->addNewFoot(1);
        return 1;
    }
    if (msg->equals("traverse"))
    {
        eTraverseAction* action =
            msg->instanceOf(&eTraverseMsg::_TypeInfo) ? static_cast<eTraverseMsg*>(msg)->action : nullptr;
        // Visits the whole pool, including prints not attached to the scene at the moment, which a
        // walk through the scene's nodes would not reach.
        if (action)
            for (eRef<eTransform>& p : f->prints)
                p->traverse(*action);
        return 1;
    }
    return eObject::handler(self, msg);
}
