/*
 * Runs a water jet that washes an alpha layer off a horse model, split between a gadget that
 * builds and configures the scene objects and a particle geometry that does its work when drawn.
 * begin() creates the pools, nozzle and geometry; restart() has to follow, because only it hands
 * the pools, sprite sizes and drip timeout to the geometry. After startFlame, a drawn step first
 * traces, washes with and moves the older drops, then adds new ones. The step leaves the matched
 * zone, last hit point and collision flag in the geometry's fields, where update() and the script
 * getters pick them up.
 */
#include "game/care/WaterStreamEffect.h"

#include "engine/app/GlobalSettings.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "engine/core/Box.h"
#include "game/fx/ManagedParticleContainer.h"
#include "game/fx/WaterCircles.h"
#include "game/care/LayerTextureModifier.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eWaterStreamEffect, Gadget, 0xfa132132, TYPE_CLASS, &eWaterStreamEffect::handler, nullptr, 0)
E_TYPE_IMPL(eWaterStreamEffectGeometry, eParticleGeometry, 0xfa132133, TYPE_CLASS, nullptr, nullptr, 0)

namespace
{
// Matched by exact name, both on a drop's hit and in begin()'s check, so renaming the mesh in the
// model stops hits from washing or counting as collisions.
const char* const kHorseCollisionMesh = "+kolizja / 13 - Default";
const char* const kWashingActor = "+washingAlbox";
const char* const kRingGroup = "streamWaterCirclesGroup";

// Reads 0 without a current scene. The stream then steps once, since lastStreamTime starts at -1,
// and after that only draws.
float sceneTime()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getOuterTime() : 0.0f;
}

float sceneDelta()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getDelta() : 0.0f;
}

float quality()
{
    return theGlobalSettings.getQuality();
}

// A null actor gives a null box, which turns off all tracing in liveParticle().
eALBox* boxOf(Actor* a)
{
    return a ? static_cast<eNode*>(a)->getALBox() : nullptr;
}

bool isHorseMesh(eGeometry* g)
{
    return g && g->getName() == kHorseCollisionMesh;
}
} // namespace

// ---------------------------------------------------------------------------
// The geometry

eWaterStreamEffectGeometry::eWaterStreamEffectGeometry()
    : dropLife(8.0f), dropSpeed(45.0f), birthColor(1, 1, 1, 1), deathColor(1, 1, 1, 0.5f), birthSize(10.0f),
      deathSize(30.0f), spriteFrameRate(0.0f), emissionRate(3.0f), spread(0.05f), birthSpriteFrame(0), chained(false),
      gravity(1.2f), drag(0.01f), owner(nullptr), textureClock(0.0f), ringRequest(false), ringPosition(0.0f),
      lastStreamTime(-1.0f), emitting(false), collisionEventIndex(-1), splashClock(0.0f), splashTimeout(10.0f),
      collisionThisStep(false), lastCollisionPoint(0.0f), splashAllowed(false)
{
}

eWaterStreamEffectGeometry::~eWaterStreamEffectGeometry()
{
    if (rings)
        rings->clear();
}

void eWaterStreamEffectGeometry::setTotalCount(int n)
{
    eParticleGeometry::setTotalCount(n);
    drops.empty();
}

void eWaterStreamEffectGeometry::startEmit()
{
    emitting = true;
    textureClock = 0.0f;
}

// Stops births only; drops already in flight keep moving and washing until they hit or age out.
void eWaterStreamEffectGeometry::stopEmit()
{
    emitting = false;
}

// Leaves the jet shut until startEmit(). liveCount is zeroed together with the array so that it
// never counts drops that are gone. The wash zones, the layer and lastStreamTime survive a
// restart.
void eWaterStreamEffectGeometry::restart()
{
    emitting = false;
    drops.empty();
    liveCount = 0;
    splashClock = 0.0f;
    if (rings)
        rings->restart();
}

// Looks the ring group up by name first, so several streams in one scene share a single group; it
// is created only when the lookup fails.
void eWaterStreamEffectGeometry::init()
{
    eScene* scene = eScene::current();
    eNode* found = scene ? findNode(scene, eString(kRingGroup)) : nullptr;
    if (!found && scene)
    {
        eRef<eEnvironment> env = new eEnvironment();
        env->setName(eString("UntitledEnvironment"));
        env->setName(eString(kRingGroup));
        scene->attachChild(env.get(), -1);
        found = env.get();
    }
    ringGroup = found;
    rings = new eWaterCircle();
    if (found && found->instanceOf(&eGroup::_TypeInfo))
        rings->init(eString("rainDrop.ar"), 16, static_cast<eGroup*>(found));
}

// Despite the name, this pair switches the group of ground rings and leaves the dirt layer alone.
// As the group is shared by name, the switch reaches every stream using it.
void eWaterStreamEffectGeometry::enableDirt()
{
    if (ringGroup)
        ringGroup->setEnable(true);
}

void eWaterStreamEffectGeometry::disableDirt()
{
    if (ringGroup)
        ringGroup->flags &= ~(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
}

// The negative start value of lastStreamTime marks "never stepped". Storing t here is also what
// lets innerDraw() recognise a repeated draw at the same time.
float eWaterStreamEffectGeometry::stepTime(float t)
{
    const float dt = lastStreamTime < 0.0f ? 1.0f : t - lastStreamTime;
    lastStreamTime = t;
    return dt;
}

void eWaterStreamEffectGeometry::updateParticles(eDrawContext*)
{
    const float t = sceneTime();
    const float dt = stepTime(t);
    // Rings are updated before liveParticle() runs, so a ring requested by one step appears in the
    // next; the request is cleared straight after so that it is served once.
    if (rings)
        rings->update(t, dt, ringPosition, eQuat(0.0f, 0.0f, 0.0f, 1.0f), ringRequest);
    ringRequest = false;
    // Quality raises the flow: with dt 1, rate 3 and quality 50, n is 4.5 and the loop below tries
    // five births, at fractions 0, 0.22, 0.44, 0.67 and 0.89. Any n above 0 gives at least one
    // try, and n of 0 skips the loop and its division.
    const float n = dt * emissionRate * (1.0f + quality() / 100.0f);
    // Older drops are stepped before births, so a new drop is drawn once at its birth place before
    // it is traced or moved.
    liveParticle(sceneDelta());
    if (emitting)
        for (int i = 0; float(i) < n; ++i)
            addParticle(float(i) / n);
}

void eWaterStreamEffectGeometry::addParticle(float f)
{
    // Refuses the birth one short of the total, so a total of 50 allows at most 49 live drops.
    if (liveCount >= getTotalCount() - 1)
        return;
    Drop d;
    d.age = f;
    d.life = dropLife;
    d.speed = dropSpeed;
    const float r1 = eRnd::ranf();
    const float r2 = eRnd::ranf();
    const float s = spread;
    // The jet leaves along the nozzle's negative Y axis. A spread of 0.05 shifts X and Z by up to
    // 0.025 either way before normalizing, for random values between 0 and 1.
    ePoint3 local = ePoint3(s * r2 - s / 2.0f, -1.0f, s * r1 - s / 2.0f).normalize();
    eTransform* nozzle = parent && parent->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(parent) : nullptr;
    const eQuat rot = nozzle ? nozzle->getRot() : eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    const ePoint3 origin = nozzle ? nozzle->getPos() : ePoint3(0.0f);
    d.direction = rot * local;
    // Staggers the drops of one step along the jet so that they do not leave as a clump: at speed
    // 45 and delta 0, fraction 1/3 starts 7.5 units out and fraction 0 starts at the nozzle.
    d.position = origin + d.direction * (f * d.speed * (0.5f + sceneDelta()));
    if (birthSpriteFrame == -1)
        d.spriteFrame = uint16_t(unsigned(eFloatToInt(65535.0f * eRnd::ranf())) & 0xFFFFu);
    else
        d.spriteFrame = uint16_t(birthSpriteFrame);
    // Removal lowers liveCount but leaves the array's length, so slots past liveCount are stale
    // and get reused; the array grows only when there are none.
    if (drops.count > liveCount)
        drops[liveCount] = d;
    else
        drops.add(d);
    ++liveCount;
}

int eWaterStreamEffectGeometry::modifyTexture(ePoint2 uv, eBitmap* b, float power, float radius, int minimum)
{
    // The negated test also rejects a NaN radius, and a positive radius is needed for the division
    // below. Formats other than RGBA8 are refused because the alpha is addressed as the fourth of
    // four bytes.
    if (!b || !b->getImage() || b->getFormat() != eBitmap::RGBA8 || !(radius > 0.0f))
        return 0;
    const int w = b->getWidth(), h = b->getHeight();
    const int cx = eFloatToInt(uv.x * float(w)), cy = eFloatToInt(uv.y * float(h));
    const int r = eFloatToInt(radius);
    unsigned char* image = b->getImage();
    long long sum = 0;
    // The brush is clipped at the bitmap's borders and does not wrap to the opposite side.
    for (int x = cx - r; x < cx + r; ++x)
    {
        if (x < 0 || x >= w)
            continue;
        for (int y = cy - r; y < cy + r; ++y)
        {
            if (y < 0 || y >= h)
                continue;
            const float d = std::sqrt(float((x - cx) * (x - cx) + (y - cy) * (y - cy)));
            if (d > radius)
                continue;
            unsigned char& alpha = image[4 * ((long long)y * w + x) + 3];
            const int a = alpha;
            // Adds the alpha found before washing, so the answer tells how much dirt was there,
            // not how much was removed.
            sum += a * a;
            // With power 10 and radius 10 the centre loses 11, a texel at distance 5 loses 6 and
            // one at the rim loses 1; the added 1 makes the rim fade too.
            const int fall = eFloatToInt(power * (1.0f - d / radius) + 1.0f);
            // An alpha already below a non-zero minimum is raised to it. With minimum 0, alpha 40
            // at the centre falls to 29 and is then cleared, so no faint film is left behind.
            int next = a - fall >= minimum ? a - fall : minimum;
            if (minimum == 0 && next < 30)
                next = 0;
            alpha = (unsigned char)(next < 0 ? 0 : next > 255 ? 255 : next);
        }
    }
    return int(sum / 256);
}

void eWaterStreamEffectGeometry::liveParticle(float dt)
{
    textureClock += 1.0f;
    splashAllowed = false;
    // The clock counts steps, not seconds: at quality 100 the limit is 1.5 and every second step
    // allows a splash, at quality 0 it is 4.5 and every fifth does.
    if (textureClock > 4.5f - 3.0f * quality() / 100.0f)
    {
        textureClock = 0.0f;
        splashAllowed = true;
    }
    // Spent by the first hit, so a step starts at most one splash however many drops land.
    bool splashLeft = splashAllowed;
    eBitmap* layer = layerBitmap.get();
    // One edit spans the whole loop, so every modifyTexture() call falls between beginEdit() and
    // endEdit().
    if (layer)
        layer->beginEdit();
    collisionThisStep = false;
    collisionEventIndex = -1;
    bool dirtyHit = false;
    ePoint3 dirtyPoint(0.0f);
    eALBox* box = boxOf(washingActor.get());

    // The index advances only when a drop survives, because a removed drop's slot is refilled by
    // one that still has to be processed in this step.
    for (int i = 0; i < liveCount && i < drops.count;)
    {
        Drop& d = drops[i];
        d.age += dt;
        bool hit = false;
        if (owner && box)
        {
            // The probe uses a reach of 48 per time unit, just beyond the default speed of 45: for
            // dt 0.1 it looks 4.8 ahead while the drop moves 4.5. A dropSpeed above 48 would let
            // drops move farther than they were traced.
            const ePoint3 to = d.position + d.direction * (48.0f * dt);
            const float length = (to - d.position).length();
            eTexCoordTracer tracer(0);
            const float dist = tracer.perform(box, d.position, to);
            // The hit distance as a fraction of the probe. A probe of zero length counts as no
            // hit.
            const float k = length > 0.0f ? dist / length : 1.0f;
            if (k < 0.99f)
            {
                hit = true;
                // Effects are placed at 90% of the way to the hit, which keeps them in front of
                // the surface.
                const ePoint3 at = d.position + (to - d.position) * (k * 0.9f);
                if (splashLeft && splashPool)
                {
                    splashPool->restartAndPlay(at);
                    splashLeft = false;
                }
                if (isHorseMesh(tracer.hitGeometry) && tracer.texCoordCount > 0)
                {
                    collisionThisStep = true;
                    lastCollisionPoint = at;
                    const ePoint2 raw = tracer.texCoords[0];
                    // Brings tiled coordinates into the range 0 to 1, so 1.25 becomes 0.25 and
                    // -0.25 becomes 0.75; the bitmap and the wash zones are both addressed in that
                    // range.
                    const ePoint2 uv(raw.x - std::floor(raw.x), raw.y - std::floor(raw.y));
                    // The threshold separates dirty skin from nearly clean skin: a fully opaque
                    // texel adds about 254, so it takes twelve of them under the brush (3048) to
                    // count as a dirty hit.
                    if (layer && modifyTexture(uv, layer, 10.0f, 10.0f, 0) > 3000)
                    {
                        dirtyHit = true;
                        dirtyPoint = at;
                    }
                    // The last match wins, both among overlapping zones and among the drops of one
                    // step. The index follows the order of the addCollisionEvent() calls.
                    for (int e = 0; e < collisionEvents.count; ++e)
                    {
                        const ePoint3& z = collisionEvents[e];
                        const float du = uv.x - z.x, dv = uv.y - z.y;
                        if (std::sqrt(du * du + dv * dv) < z.z)
                            collisionEventIndex = e;
                    }
                }
            }
        }
        // Any hit ends the drop, whether or not it struck the horse mesh.
        if (hit || d.age >= d.life)
        {
            // The last live drop takes the slot.
            drops[i] = drops[liveCount - 1];
            --liveCount;
            continue;
        }
        d.position += d.direction * (dt * d.speed);
        // The pull grows with the drop's age. Dividing by speed cancels the multiplication in the
        // move, so at age 2 and dt 0.1 gravity 1.2 takes 0.24 off the vertical velocity at any
        // speed. The direction is not normalized again and so stops being unit length.
        d.direction.z -= gravity * d.age * dt / d.speed;
        d.speed -= dt * drag;
        d.spriteFrame = uint16_t(d.spriteFrame + unsigned(eFloatToInt(spriteFrameRate * dt)));
        ++i;
    }
    if (layer)
    {
        layer->makeAllDirty();
        layer->endEdit();
    }
    splashClock += dt;

    // Looks for ground up to 250 units below the last horse hit. Only the washing actor's box is
    // searched, so the floor has to belong to it, and the random test lets roughly three in ten
    // such steps ask for a ring.
    if (collisionThisStep && box)
    {
        const ePoint3 from = lastCollisionPoint;
        const ePoint3 to = from - ePoint3(0.0f, 0.0f, 250.0f);
        eTexCoordTracer down(0);
        const float k = down.perform(box, from, to) / 250.0f;
        if (k < 0.99f && !isHorseMesh(down.hitGeometry) && eRnd::ranf() > 0.7f)
        {
            ringRequest = true;
            ringPosition = from + (to - from) * 0.95f;
            ringPosition.x += eRnd::ranf() * 102.4f;
            ringPosition.y += eRnd::ranf() * 102.4f;
            ringPosition.z += 1.0f;
        }
    }
    if (splashClock > splashTimeout && collisionThisStep)
    {
        if (dripPool)
            dripPool->restartAndPlay(lastCollisionPoint);
        // Starting below zero varies the pause: with a timeout of 10 and a random value of 0.5 the
        // clock restarts at -5 and the next drip needs more than 15 time units. Dirt drips share
        // this clock and also need a dirty hit in the same step.
        splashClock = -(splashTimeout * eRnd::ranf());
        if (dirtyHit && dirtPool)
            dirtPool->restartAndPlay(dirtyPoint);
    }
}

// Entries are written straight by index, so the count is capped by the total as well as by the
// stored drops.
void eWaterStreamEffectGeometry::fillDrawArrays()
{
    const int n = liveCount < getTotalCount() ? liveCount : getTotalCount();
    for (int i = 0; i < n && i < drops.count; ++i)
    {
        const Drop& d = drops[i];
        float t = d.life > 0.0f ? d.age / d.life : 1.0f;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const float size = birthSize + (deathSize - birthSize) * t;
        colors.items[i] = ePoint4(birthColor.x + (deathColor.x - birthColor.x) * t,
                                  birthColor.y + (deathColor.y - birthColor.y) * t,
                                  birthColor.z + (deathColor.z - birthColor.z) * t,
                                  birthColor.w + (deathColor.w - birthColor.w) * t);
        rotations.items[i] = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
        // The fourth component is half the sprite size: a drop aged 4 of 8, growing from 10 to 30,
        // is 20 wide and stores 10.
        positions.items[i] = ePoint4(d.position.x, d.position.y, d.position.z, 0.5f * size);
    }
}

void eWaterStreamEffectGeometry::innerDraw(eDrawContext* dc)
{
    // Stepped once per drawn frame: a second draw at the same scene time
    // (another viewport) only draws.
    if (sceneTime() != lastStreamTime)
        updateParticles(dc);
    fillDrawArrays();
    eParticleGeometry::innerDraw(dc);
}

// ---------------------------------------------------------------------------
// The gadget

eWaterStreamEffect::eWaterStreamEffect()
    : prtStartSize(10.0f), prtEndSize(30.0f), effectStartLatency(4.0f), flamerXformName("+sikawka"),
      randomPrtTimeout(10.0f), enableBlend(true), leftMeasure(0.0f), rightMeasure(0.0f), leftMeasured(false),
      rightMeasured(false)
{
}

eWaterStreamEffect::~eWaterStreamEffect() = default;

// The enumeration passes on to the base handler so that its entries are listed as well. The
// defaults given here repeat the constructor's and have to be changed together with them.
int eWaterStreamEffect::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumEvent("wasCollisionEvent", nullptr);
        e->enumMsg("startFlame", nullptr);
        e->enumMsg("stopFlame", nullptr);
        e->enumAutoSProp3("flamerXformName", int(offsetof(eWaterStreamEffect, flamerXformName)), "+sikawka");
        e->enumAutoFProp3("effectStartLatency", int(offsetof(eWaterStreamEffect, effectStartLatency)), 4.0f);
        enumMethod<&eWaterStreamEffect::getRigthSideAlphaPercent>(e, "getRigthSideAlphaPercent", &_TypeInfo);
        enumMethod<&eWaterStreamEffect::getLeftSideAlphaPercent>(e, "getLeftSideAlphaPercent", &_TypeInfo);
        enumMethod<&eWaterStreamEffect::addCollisionEvent>(e, "addCollisionEvent", &_TypeInfo);
        enumMethod<&eWaterStreamEffect::getCollisionEvent>(e, "getCollisionEvent", &_TypeInfo);
        e->enumAutoFProp3("prtStartSize", int(offsetof(eWaterStreamEffect, prtStartSize)), 10.0f);
        e->enumAutoFProp3("prtEndSize", int(offsetof(eWaterStreamEffect, prtEndSize)), 30.0f);
        e->enumAutoFProp3("randomPrtTimeout", int(offsetof(eWaterStreamEffect, randomPrtTimeout)), 10.0f);
        e->enumAutoBProp3("enableBlend", int(offsetof(eWaterStreamEffect, enableBlend)), true);
        enumMethod<&eWaterStreamEffect::enableDirt>(e, "enableDirt", &_TypeInfo);
        enumMethod<&eWaterStreamEffect::disableDirt>(e, "disableDirt", &_TypeInfo);
        enumMethod<&eWaterStreamEffect::getStreamCollisionPoint>(e, "getStreamCollisionPoint", &_TypeInfo);
        enumMethod<&eWaterStreamEffect::setModifiedBitmap>(e, "setModifiedBitmap", &_TypeInfo);
        enumMethod<&eWaterStreamEffect::wasAnyCollision>(e, "wasAnyCollision", &_TypeInfo);
        return Gadget::handler(self, msg);
    }
    if (self)
    {
        eWaterStreamEffect* w = static_cast<eWaterStreamEffect*>(self);
        if (msg->equals("startFlame"))
        {
            w->startFlame();
            return 1;
        }
        if (msg->equals("stopFlame"))
        {
            w->stopFlame();
            return 1;
        }
        if (msg->equals("setModifiedBitmap") && msg->instanceOf(&eRefMsg::_TypeInfo))
        {
            eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
            // A null or non-bitmap parameter detaches the layer, which ends washing and makes both
            // measures 0.
            w->setModifiedBitmap(v && v->instanceOf(&eBitmap::_TypeInfo) ? static_cast<eBitmap*>(v) : nullptr);
            return 1;
        }
    }
    return Gadget::handler(self, msg);
}

void eWaterStreamEffect::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eScene* scene = eScene::current();
    prtGroup = new eGroup();
    prtGroup->setName(eString("eWaterStreamEffectPrtGroup"));
    if (scene)
        scene->attachChild(prtGroup.get(), -1);

    splashPool = new eManagedParticleContainer();
    splashPool->create(eString("particle//characters//waterTest.ar"), 20, prtGroup.get());
    dripPool = new eManagedParticleContainer();
    dripPool->create(eString("particle//characters//waterOnHorse.ar"), 5, prtGroup.get());
    dirtPool = new eManagedParticleContainer();
    dirtPool->create(eString("particle//characters//dirtOnHorse.ar"), 5, prtGroup.get());

    nozzle = new eTransform();
    nozzle->setName(eString("eFireFlamerTransform") + (a ? static_cast<eNode*>(a)->getFullName() : eString()));
    // The nozzle hangs under the named node, or under the actor itself when no such node exists.
    eNode* p = scene ? findNodeByNameAndType(scene, flamerXformName, &eNode::_TypeInfo) : nullptr;
    if (!p)
        p = a;
    nozzleParent = p;
    if (p && p->instanceOf(&eGroup::_TypeInfo))
        static_cast<eGroup*>(p)->attachChild(nozzle.get(), -1);

    geometry = new eWaterStreamEffectGeometry();
    eNode* washer = scene ? findNodeByNameAndType(scene, eString(kWashingActor), &Actor::_TypeInfo) : nullptr;
    if (!washer)
        error("Actor +washingAlbox used for collision not found !");
    washingActor = static_cast<Actor*>(washer);
    geometry->setTotalCount(50);
    geometry->setName(eString("waterGeometry1"));
    // Without an owner liveParticle() skips tracing, so this assignment is what lets drops hit
    // anything.
    geometry->owner = a;
    geometry->washingActor = washingActor;
    nozzle->attachChild(geometry.get(), -1);
    geometry->setupTexture(eString("kolizja"));
    geometry->init();

    if (!scene || !findNode(scene, eString(kHorseCollisionMesh)))
        error("There should be %s collsion mesh in horse !", kHorseCollisionMesh);

    eRef<eBitmap> drop = theFactory_getBitmap(eString("particle\\textures\\szlauf_woda_01.tga"));
    eRef<eMaterial> m = new eMaterial(drop.get());
    // Mode 4 lies past the two-bit mode field: it is the alpha-test bit.
    const unsigned mode = enableBlend ? 2u : 4u;
    // The old bits are cleared first so that the two modes cannot mix: blending shifts 2 to 4,
    // inside the mode field, while mode 4 becomes 8. enableBlend is read only here, so a later
    // change waits for the next begin().
    m->flags = (m->flags & ~(eMaterial::TRANSP_MASK | eMaterial::ALPHA_TEST)) | (mode << 1);
    geometry->setMaterial(m.get());
    // The bound is fixed and does not follow the drops. Since stepping happens inside the draw, a
    // frame in which the geometry is not drawn washes nothing.
    geometry->setSphBound(eSphere(ePoint3(0.0f), 1024.0f));
}

// Once geometry is null, the script methods fall back to 0, -1, false or no action.
void eWaterStreamEffect::end(Actor* a, State* s)
{
    if (geometry)
    {
        geometry->detach();
        geometry = nullptr;
    }
    if (nozzle)
    {
        nozzle->detach();
        nozzle = nullptr;
    }
    Gadget::end(a, s);
}

// Puts the geometry's tuning back to its defaults, except the sizes and the timeout, which come
// from the script properties; changes to those take effect here, not at once.
void eWaterStreamEffect::restart()
{
    disableDirt();
    if (!geometry)
        return;
    eWaterStreamEffectGeometry& g = *geometry;
    g.dropLife = 8.0f;
    g.dropSpeed = 45.0f;
    g.birthColor = ePoint4(1, 1, 1, 1);
    g.deathColor = ePoint4(1, 1, 1, 0.5f);
    g.birthSize = prtStartSize;
    g.deathSize = prtEndSize;
    g.spriteFrameRate = 0.0f;
    g.emissionRate = 3.0f;
    g.spread = 0.05f;
    g.birthSpriteFrame = 0;
    g.chained = false;
    g.gravity = 1.2f;
    g.drag = 0.01f;
    if (splashPool)
        splashPool->disableAll();
    g.splashPool = splashPool;
    g.dripPool = dripPool;
    g.dirtPool = dirtPool;
    g.splashTimeout = randomPrtTimeout;
    g.restart();
}

// Sends the event on every update for as long as the latest step matched a zone; the script asks
// getCollisionEvent() which one. Dropping the measured flags limits each side to one measurement
// between updates, unless the bitmap is replaced.
void eWaterStreamEffect::update(eAnimate*)
{
    if (geometry && geometry->collisionEventIndex != -1 && actor)
        sendv(actor, "wasCollisionEvent");
    leftMeasured = false;
    rightMeasured = false;
}

// Measures columns 0 up to half the width against half the texel count, 16384 for a 256 by 128
// layer. Washing done after the measurement shows only once update() has dropped the cached value.
float eWaterStreamEffect::getLeftSideAlphaPercent()
{
    eBitmap* b = geometry ? geometry->layerBitmap.get() : nullptr;
    if (!b)
        return 0.0f;
    if (!leftMeasured)
    {
        leftMeasure = eLayerTextureModifier::alphaMeasure(b, 0, b->getWidth() / 2,
                                                           (long long)b->getWidth() * b->getHeight() / 2);
        leftMeasured = true;
    }
    return leftMeasure;
}

float eWaterStreamEffect::getRigthSideAlphaPercent()
{
    eBitmap* b = geometry ? geometry->layerBitmap.get() : nullptr;
    if (!b)
        return 0.0f;
    if (!rightMeasured)
    {
        rightMeasure = eLayerTextureModifier::alphaMeasure(b, b->getWidth() / 2, b->getWidth(),
                                                            (long long)b->getWidth() * b->getHeight() / 2);
        rightMeasured = true;
    }
    return rightMeasure;
}

// Zones given while there is no geometry are lost, so scripts have to add them after begin().
void eWaterStreamEffect::addCollisionEvent(ePoint3 zone)
{
    if (geometry)
        geometry->addCollisionEvent(zone);
}

int eWaterStreamEffect::getCollisionEvent()
{
    return geometry ? geometry->collisionEventIndex : -1;
}

void eWaterStreamEffect::enableDirt()
{
    if (geometry)
        geometry->enableDirt();
}

void eWaterStreamEffect::disableDirt()
{
    if (geometry)
        geometry->disableDirt();
}

// Keeps the last horse hit after the water has moved off, so wasAnyCollision() is needed to tell
// whether the point is current.
ePoint3 eWaterStreamEffect::getStreamCollisionPoint()
{
    return geometry ? geometry->lastCollisionPoint : ePoint3(0.0f);
}

void eWaterStreamEffect::setModifiedBitmap(eBitmap* b)
{
    if (geometry)
        geometry->layerBitmap = b;
    // The cached measures belong to the previous bitmap and must not be reported for the new one.
    leftMeasured = rightMeasured = false;
}

bool eWaterStreamEffect::wasAnyCollision()
{
    return geometry && geometry->collisionThisStep;
}

void eWaterStreamEffect::startFlame()
{
    if (geometry)
        geometry->startEmit();
}

void eWaterStreamEffect::stopFlame()
{
    if (geometry)
        geometry->stopEmit();
}
