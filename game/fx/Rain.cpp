/*
 * Adds to the eSnow particle field a looping ambience and marks where rain meets the ground.
 * begin() builds two pools, drops and splashes, along with the box that ground points are drawn
 * from and the scene group that holds placed items. Each update that finds an observer and a
 * leader moves the box, tries one random vertical trace, places a drop and perhaps a splash at the
 * hit, and ages the items in use. A pool is a set of parallel arrays sharing one index, and an
 * index sits in either the free or the active list. The field's alpha also drives the sound
 * volume, the drops' opacity and whether new ones are laid.
 */
#include "game/fx/Rain.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/Probes.h"
#include "engine/core/Archive.h"
#include "engine/core/Box.h"
#include "engine/core/Cloner.h"
#include "engine/core/Factory.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"

#include <cmath>

E_TYPE_IMPL(eRain, eSnow, 0x323a7f8, TYPE_CLASS, &eRain::handler, nullptr, 0)
E_TYPE_IMPL(eRainSoundCallback, eSoundCallback, 0x9923456, TYPE_CLASS, nullptr, nullptr, 0)

namespace
{

const char* const kRainSample = "ambients//rain.wav";

// A half angle from an angle in radians through its 16-bit code.
float halfAngleOf(float radians)
{
    // 65536 units make a full turn, so 10430.378 is 65536 / (2 pi) and the factor below is its
    // inverse.
    const int code = eFloatToInt(radians * 10430.378f);
    // The mask brings the half angle into 0 to pi. A negative angle comes out half a turn further
    // on: -pi / 2 gives code -16384, then 24576, which is 3 pi / 4 instead of -pi / 4. That
    // negates both sine and cosine, and a negated quaternion is the same rotation.
    return float((code >> 1) & 0x7FFF) * 9.58738e-5f;
}

eQuat normalised(const eQuat& q)
{
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A quaternion of length zero becomes the identity instead of a division by zero.
    return l > 0.0f ? eQuat(q.x / l, q.y / l, q.z / l, q.w / l) : eQuat(0.0f, 0.0f, 0.0f, 1.0f);
}

// A pool of n transforms: n - 1 deep clones of the prototype, each hidden at
// the origin and compiled, then the prototype itself.
void fillPool(eTransform* prototype, int n, eArray<eRef<eTransform>>& pool, eArray<float>& times, eArray<int>& free)
{
    // The index is taken before the transform is added, so the free list, the pool and the times
    // stay in step even when a clone fails and the pool ends up smaller.
    auto add = [&](eTransform* t) {
        t->setPos(ePoint3(0.0f));
        t->setScl(0.0f);
        compileScene(t);
        free.add(pool.length());
        pool.add(eRef<eTransform>(t));
        times.add(0.0f);
    };
    for (int i = 0; i < n - 1; ++i)
    {
        eCloner cloner;
        eObject* c = cloner.cloneObject(prototype);
        if (c && c->instanceOf(&eTransform::_TypeInfo))
            add(static_cast<eTransform*>(c));
        else
            delete c;
    }
    // The prototype goes in last, so the clones are taken before it is hidden and compiled. Even n
    // = 1 gives a pool of one.
    add(prototype);
}

} // namespace

// Tilts an upright object to a ground normal: the slope in x becomes a turn about y and the slope
// in y a turn about x. Only ratios of components are used, so the normal need not have unit
// length. One that points down is flipped first, and (0, 0, 1) gives the identity.
eQuat eGroundTilt(ePoint3 n)
{
    if (n.z < 0.0f)
        n = ePoint3(-n.x, -n.y, -n.z);
    const float hy = halfAngleOf(-std::atan2(n.x, n.z));
    const float hx = halfAngleOf(std::atan2(n.y, std::fabs(n.z)));
    const eQuat qy = normalised(eQuat(0.0f, std::sin(hy), 0.0f, std::cos(hy)));
    const eQuat qx = normalised(eQuat(std::sin(hx), 0.0f, 0.0f, std::cos(hx)));
    return qy * qx;
}

// ---------------------------------------------------------------------------
// eRainSoundCallback

eRainSoundCallback::eRainSoundCallback() : targetVolume(1.0f), volume(0.0f) {}

eRainSoundCallback::~eRainSoundCallback() = default;

// Moves the volume a tenth of the remaining gap per call, whatever the time step: from 0 towards 1
// it goes 0.1, 0.19, 0.271. While it moves, the sound gets it times a slow swing between 0.59 and
// 0.99, which repeats every 180 units of time. Without a sound the volume still advances.
bool eRainSoundCallback::update(eSound* sound, eAnimate*, float, float time)
{
    if (targetVolume != volume)
    {
        volume = 0.9f * volume + 0.1f * targetVolume;
        if (sound)
            sound->setGlobalVolume(volume * (0.79f + 0.2f * std::sin(2.0f * time * 0.017453292f)));
    }
    return true;
}

// ---------------------------------------------------------------------------
// eRain

eRain::eRain() : ambientEmitter(nullptr), rainSound(nullptr), soundStarted(false)
{
    setRainDefaults();
}

// Accepts any eSnow as its source. The rain settings are applied after the base constructor, so
// they replace whatever it took over, and before create(), which builds the field.
eRain::eRain(eSnow& source, eCloner& cloner)
    : eSnow(source, cloner), ambientEmitter(nullptr), rainSound(nullptr), soundStarted(false)
{
    setRainDefaults();
    create(false);
}

eRain::~eRain() = default;

void eRain::setRainDefaults()
{
    flakeCount = 500;
    batchSize = 200;
    period = 60.0f;
    gravity = 0.00072f;
    fieldSize = 1300.0f;
    heightOffset = 0.1f;
    speedSpread = 0.0045f;
    scale = 1.0f;
    alpha = 1.0f;
    targetAlpha = 1.0f;
}

eObject* eRain::clone(eCloner& cloner)
{
    return new eRain(*this, cloner);
}

// Gives the same offset whatever the time and the index.
void eRain::ofsFunction(ePoint3& out, float, int)
{
    out = ePoint3(16.0f, 8.0f, 0.0f);
}

void eRain::create(bool loading)
{
    // The base goes first, since the loop below relies on its arrays and their count.
    eSnow::create(loading);
    const int N = positions.count;
    for (int s = 0; s < N; ++s)
    {
        const float g = 0.8f + 0.2f * eRnd::ranf();
        colors.items[s] = ePoint4(g, g, g, 1.0f);
        rotations.items[s] = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
        // Sizes grow evenly through the array: with 500 entries the first gets 12, entry 250 gets
        // 13 and the last just under 14. With no entries the loop does not run, so nothing is
        // divided by zero.
        positions.items[s].w = 12.0f + 2.0f * float(s) / float(N);
    }
}

void eRain::setUpMaterial()
{
    installTexture("misc/rainDrop.tga", false, eMaterial::TM_BLEND);
}

int eRain::handler(eObject* self, eMsg* msg)
{
    return eSnow::handler(self, msg);
}

// The pools are visited explicitly because an item hangs under rainGroup only once it has been
// placed. A nonzero result from the base ends the visit before them.
int eRain::traverse(eTraverseAction& action)
{
    const int r = eSnow::traverse(action);
    if (r != 0)
        return r;
    for (eRef<eTransform>& d : drops)
        d->traverse(action);
    for (eRef<eTransform>& s : splashes)
        s->traverse(action);
    return r;
}

void eRain::playSound()
{
    // Without an ambient emitter the rain stays silent and rainSound is left as it was.
    if (ambientEmitter)
        rainSound = ambientEmitter->play(createSmpl(eString(kRainSample), false, false), soundCallback.get());
}

void eRain::begin()
{
    eSnow::begin();
    // Once an emitter has been found, a further begin() stops here and does not fill the pools
    // twice.
    if (ambientEmitter)
        return;
    eScene* scene = eScene::current();
    eNode* amb = scene ? getSceneGlobalAmbSoundEmiter(scene) : nullptr;
    if (amb && amb->instanceOf(&eSndEmiter::_TypeInfo))
        ambientEmitter = static_cast<eSndEmiter*>(amb);
    createSmpl(eString(kRainSample), false, false);
    // Has to exist before playSound(), which hands it to the emitter.
    soundCallback = new eRainSoundCallback();
    playSound();

    // The drop: the first mesh of the factory's drop object, without its
    // collision box, under a transform that nothing updates.
    eTransform* dropProto = nullptr;
    // If no mesh comes out of this, dropProto stays null and the drop pool stays empty. spawnAt()
    // then returns at once, so there are no splashes either.
    eRef<eRefCounter> dropFile = theFactory.clone(eString("rainDrop.ar"), &loadObjectProxy);
    eRef<eNode> dropCopy;
    if (dropFile && dropFile->instanceOf(&eNode::_TypeInfo))
    {
        // A deep copy: the factory may hand out its cached object itself.
        eCloner cloner;
        dropCopy = static_cast<eNode*>(cloner.cloneObject(dropFile.get()));
    }
    if (dropCopy)
    {
        eNode* root = dropCopy.get();
        eNode* mesh = root->instanceOf(&eTriMesh::_TypeInfo) ? root : findNode(root, &eTriMesh::_TypeInfo);
        if (mesh)
        {
            // Keeps the mesh alive while it moves from the copied object to the new transform.
            eRef<eNode> keep(mesh);
            mesh->setALBox(nullptr);
            dropProto = new eTransform();
            dropProto->setName(eString("rainDrop"));
            dropProto->setUpdatable(false);
            dropProto->attachChild(mesh, -1);
        }
    }
    // The splash: the effect archive's root under an updated transform.
    eTransform* splashProto = nullptr;
    {
        eArchive ar;
        eObject* loaded = ar.load("particle/fx/deszcz_krople.ar", 139, 177, false);
        if (loaded && loaded->instanceOf(&eNode::_TypeInfo))
        {
            // The loaded effect itself goes into the pool, not a copy: the
            // pool's clones keep a plain pointer to the emitter they were
            // copied from, so it must live as long as they do.
            splashProto = new eTransform();
            splashProto->setName(eString("rainDropParticles"));
            splashProto->setUpdatable(true);
            splashProto->attachChild(static_cast<eNode*>(loaded), -1);
        }
        else
            delete loaded;
    }
    buildPools(dropProto, splashProto);

    // The rain volume, 1124 x 1024 x 650 around the point it is moved to.
    const eBox3 local(ePoint3(-612.0f, -512.0f, -500.0f), ePoint3(512.0f, 512.0f, 150.0f));
    setALBox(new eALBox(this, local));
    setNoCollisionFlags(0xFF);
    setBoxBound(local);

    // Placed drops and splashes hang under this child of the scene, not under the rain itself.
    rainGroup = new eEnvironment(eString("UntitledEnvironment"));
    rainGroup->setName(eString("Rain group"));
    if (scene)
        scene->attachChild(rainGroup.get(), -1);
}

void eRain::buildPools(eTransform* dropPrototype, eTransform* splashPrototype)
{
    if (dropPrototype)
        fillPool(dropPrototype, NUM_DROPS, drops, dropTimes, freeDrops);
    if (splashPrototype)
        fillPool(splashPrototype, NUM_SPLASHES, splashes, splashTimes, freeSplashes);
}

void eRain::restart(eAnimate* clock)
{
    eSnow::restart(clock);
    // Makes the next full update play the sound again.
    soundStarted = false;
    setUpdatable(true);
    // The level's validation clears the update flag of a group whose
    // children looked static (the rain does until it runs): a rain under
    // such a group would never be updated, so it would neither restart its
    // loop nor lay drops. Its ancestors are marked up to the first one the
    // scene update already reaches.
    for (eGroup* g = getParent(); g && !(g->flags & UPDATABLE); g = g->getParent())
        g->setUpdatable(true);
}

// Looks at the splash's first child and, if that is a group, at the group's first child. An
// emitter any deeper is not found and the result is null.
eParticleEmiter* eRain::splashEmiter(eTransform* splash)
{
    eNode* effect = splash ? splash->getIthChild(0) : nullptr;
    if (effect && effect->instanceOf(&eParticleEmiter::_TypeInfo))
        return static_cast<eParticleEmiter*>(effect);
    if (effect && effect->instanceOf(&eGroup::_TypeInfo))
    {
        eNode* first = static_cast<eGroup*>(effect)->getIthChild(0);
        if (first && first->instanceOf(&eParticleEmiter::_TypeInfo))
            return static_cast<eParticleEmiter*>(first);
    }
    return nullptr;
}

void eRain::spawnAt(const ePoint3& hit, ePoint3 normal)
{
    // A drop is required but a splash is optional: with no free splash the drop is still laid.
    // Nothing new appears once alpha is down to 0.95.
    if (freeDrops.isEmpty() || !(alpha > 0.95f))
        return;
    const ePoint3 at = hit + ePoint3(0.0f, 0.0f, 10.0f);
    const int d = freeDrops.pop();
    activeDrops.add(d);
    eTransform* drop = drops[d].get();
    drop->setPos(at);
    drop->setRot(eGroundTilt(normal));
    // This scale does not last: stepPools() runs later in the same update and sets it from the
    // age.
    drop->setScl(1.0f);
    dropTimes[d] = 0.0f;
    if (rainGroup)
        rainGroup->attachChild(drop, -1);

    if (freeSplashes.isEmpty())
        return;
    const int p = freeSplashes.pop();
    activeSplashes.add(p);
    eTransform* splash = splashes[p].get();
    splash->setPos(at);
    // Unlike the drop, the splash stays upright on sloping ground.
    splash->setRot(eQuat(0.0f, 0.0f, 0.0f, 1.0f));
    splash->setScl(0.8f + 0.3f * eRnd::ranf());
    splashTimes[p] = 0.0f;
    if (rainGroup)
        rainGroup->attachChild(splash, -1);
    // A reused splash has played before, so its emitter must be started afresh.
    if (eParticleEmiter* e = splashEmiter(splash))
        e->restartThenPlay();
}

void eRain::stepPools(float step)
{
    for (int j = 0; j < activeDrops.length();)
    {
        const int d = activeDrops[j];
        float& age = dropTimes[d];
        age += step;
        // With a step of 1 a drop goes back on its 17th step, and as an update lays at most one,
        // about 16 are in use at a time.
        if (age > 16.0f)
        {
            // The last entry takes this slot and is examined next.
            freeDrops.add(d);
            activeDrops[j] = activeDrops[activeDrops.length() - 1];
            activeDrops.pop();
            drops[d]->setScl(0.0f);
            continue;
        }
        // The drop grows as it fades: at age 7.5 the scale is 0.75 and the opacity half of alpha.
        // The slot adds a little, 0.2 for slot 20, so drops differ in size.
        drops[d]->setScl(0.25f + age / 15.0f + 0.01f * float(j));
        drops[d]->setAlpha(alpha * (1.0f - age / 15.0f));
        ++j;
    }
    for (int j = 0; j < activeSplashes.length();)
    {
        const int p = activeSplashes[j];
        float& age = splashTimes[p];
        age += step;
        if (age > 15.0f)
        {
            // Only the index moves: the splash keeps its scale and place until it is used again.
            freeSplashes.add(p);
            activeSplashes[j] = activeSplashes[activeSplashes.length() - 1];
            activeSplashes.pop();
            continue;
        }
        ++j;
    }
}

void eRain::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    eSnow::update(clock, dt, time, parentWorld, parentMoved);
    eApplication* app = eApplication::_Current;
    eObserver* observer = app ? app->getObserver() : nullptr;
    eNode* leaderNode = theMPGame.leader;
    // Returning here also skips stepPools(), so drops and splashes in use stop ageing until both
    // an observer and a leader are present.
    if (!observer || !leaderNode || !leaderNode->instanceOf(&eTransform::_TypeInfo))
        return;
    const ePoint3 leader = static_cast<eTransform*>(leaderNode)->getPos();

    if (!soundStarted)
    {
        playSound();
        soundStarted = true;
    }
    const ePoint3 eye = observer->getPos();
    eALBox* box = getALBox();
    // Centred midway between eye and leader in x and y but at the eye's height. It has to be moved
    // before getBox() below, or the point would be drawn from the previous place.
    if (box)
        box->setPos(ePoint3((eye.x + leader.x) / 2.0f, (eye.y + leader.y) / 2.0f, eye.z));
    if (soundCallback)
        soundCallback->targetVolume = alpha;

    if (box)
    {
        const eBox3 volume = box->getBox();
        const float y = volume.min.y + (volume.max.y - volume.min.y) * eRnd::ranf();
        const float x = volume.min.x + (volume.max.x - volume.min.x) * eRnd::ranf();
        eVerticalTrace trace;
        // Starts 144 above the top of the box, so ground near that top can still be met from
        // above.
        trace.setPtFromToRef(ePoint3(x, y, volume.max.z + 144.0f), -1168.0f, 0.0f, 0.0f);
        trace.ignoreWater = 0;
        trace.ignoreHurt = 0;
        trace.ignoreOther = 0;
        trace.iterateColliders(box);
        // A surface of -1 means no floor was found, and this update then lays nothing.
        if (trace.floorSurface != -1)
            spawnAt(trace.floorPoint, trace.floorNormal);
    }
    // Ages advance by the clock's own delta, not by dt; without a clock the step is 0 and nothing
    // expires.
    stepPools(clock ? clock->getDelta() : 0.0f);
}
