/*
 * Draws a flickering electric arc from a start transform to either an end transform or a fixed
 * point, as two crossed ribbons whose shape comes from noise. create builds the mesh, its modifier
 * and a holder for the end particles; setEndXForm or setEndPoint then picks the far end, and
 * setTimeOut starts the countdown. update runs the countdown and passes the end points and
 * intensity to the modifier, whose evalState writes them into the vertices. The setters that reach
 * the modifier do nothing before create, which also resets the time scale and the axis choice.
 */
#include "game/fx/OneShaft.h"

#include "engine/anim/Animate.h"
#include "engine/core/Box.h"
#include "engine/core/Cloner.h"
#include "engine/core/MathUtil.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cmath>

namespace
{
// The two factors are reciprocals, so an angle multiplied by one, made an integer and multiplied
// by the other comes back in steps of about 0.0000959 radian.
const float kAngleCode = 10430.3779296875f;
const float kCodeToRadian = 9.58738e-5f;
const float kMaxLength = 2000.0f;
const float kBoundMargin = 64.0f;

ePoint4 at(const ePoint3& p)
{
    return ePoint4(p.x, p.y, p.z, 1.0f);
}
} // namespace

// --- The arc geometry ------------------------------------------------------------------

eShaftElectricityModyfier::eShaftElectricityModyfier() : intensity(0.0f), timeScale(0.5f), invertAxis(false) {}

eShaftElectricityModyfier::~eShaftElectricityModyfier() = default;

// Each of the n points along the arc yields four vertices: a pair offset along z in the first 2n
// entries and a pair offset along x in the second 2n. That is why both arrays must hold at least
// 4n items.
void eShaftElectricityModyfier::evalState(eGeoSet* g)
{
    const int n = numSegments;
    e3fXArray* points = g->getPointArray();
    eColorArray* colors = g->getColorArray();
    if (n < eOneShaft::MIN_SEGMENTS || !points || !colors || points->count < 4 * n || colors->count < 4 * n)
        return;
    ePoint3* v = points->items;
    eRGBAColor* c = colors->items;
    eScene* scene = eScene::current();
    const float T = (scene ? scene->anim.getOuterTime() : 0.0f) + phase;
    const float step = 1.0f / float(n - 1);
    const unsigned char alpha = colorByteFromFloat(intensity);
    const ePoint3 a3(start.x, start.y, start.z);
    const ePoint3 b3(end.x, end.y, end.z);
    float t = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        // The walk runs backwards, from end at t = 0 to start at t = 1.
        ePoint3 P = b3 * (1.0f - t) + a3 * t;
        const float t1 = t + step;
        // The first and last points get no displacement, which keeps the arc attached to both
        // ends.
        if (k != 0 && k != n - 1)
        {
            const float a = float(eFloatToInt(3.14f * t1 * kAngleCode)) * kCodeToRadian;
            const float s = std::sin(a);
            const float A = radius * s;
            // The bump is a square, so with a positive radius it bows the arc towards +z, while
            // the noise terms can push either way.
            const float bump = 0.5f * radius * s * s;
            const float fk = float(k);
            if (!invertAxis)
            {
                P.z += A * perlinNoise(0.5f * (T + 1.0f + fk)) + bump;
                // The shift of 734 reads the noise far from the other axis's samples, so that the
                // two axes do not move in step.
                P.y += A * perlinNoise(0.5f * (T + 734.0f + 1.0f + fk));
            }
            else
            {
                // timeScale acts only in this branch; the other one uses a fixed 0.5.
                P.x += A * perlinNoise(timeScale * (T + 1.0f + fk));
                P.z += bump;
                P.y += A * perlinNoise(timeScale * (T + 734.0f + 1.0f + fk));
            }
        }
        // The ribbon widens towards start. With five points step is 0.25, so w goes from 0.475 of
        // width at the end to 1.175 of it at the start.
        const float w = width * (0.3f + 0.7f * t1);
        v[2 * k] = P + ePoint3(0.0f, 0.0f, w);
        v[2 * k + 1] = P - ePoint3(0.0f, 0.0f, w);
        v[2 * n + 2 * k] = P + ePoint3(w, 0.0f, 0.0f);
        v[2 * n + 2 * k + 1] = P - ePoint3(w, 0.0f, 0.0f);
        const eRGBAColor col{255, 255, 255, alpha};
        c[2 * k] = c[2 * k + 1] = c[2 * n + 2 * k] = c[2 * n + 2 * k + 1] = col;
        t = t1;
    }
}

// --- The shaft -------------------------------------------------------------------------

eOneShaft::eOneShaft()
    : start(nullptr), endTransform(nullptr), endPoint(0.0f), timeLeft(0.0f), timeOut(0.0f), group(nullptr),
      blendFactor(0.0f)
{
}

eOneShaft::~eOneShaft() = default;

void eOneShaft::create(eMaterial* material, eParticleEmiter* emitterTemplate, int numSegments, eGroup* g)
{
    if (numSegments < MIN_SEGMENTS)
        numSegments = MIN_SEGMENTS;
    group = g;
    modifier = new eShaftElectricityModyfier();
    mesh = new eTriMesh();
    mesh->setNoCollisionFlags(0xff);
    mesh->setEnable(false);
    mesh->setMaterial(material);
    // The bounds are static, so they follow the arc only when calculateSphereBound is called, as
    // update does whenever it shows the mesh.
    mesh->setBoxBoundStatic(true);
    mesh->setSphBoundStatic(true);
    mesh->setALBox(nullptr);
    mesh->setName(eString("Shaft"));
    mesh->setUpdatable(false);
    calculateSphereBound(ePoint3(-1.0f), ePoint3(1.0f));
    if (group)
        mesh->attachTo(group, -1);
    modifier->setUp(mesh.get(), numSegments, 30.0f, 30.0f, ePoint4(1, 1, 1, 1), ePoint4(1, 1, 1, 1), 2);
    timeLeft = 0.0f;
    modifier->timeScale = 0.5f;
    modifier->invertAxis = false;
    blendFactor = 0.9f;
    if (emitterTemplate)
    {
        // Each shaft owns a clone of the emitter, so one template can serve many shafts.
        eCloner cloner;
        endEmitter = static_cast<eParticleEmiter*>(cloner.cloneObject(emitterTemplate));
        beginScene(endEmitter.get());
        compileScene(endEmitter.get());
        endEmitter->flags |= eNode::NO_COMMIT;
    }
    endHolder = new eTransform();
    if (group)
        endHolder->attachTo(group, -1);
    if (endEmitter)
        endEmitter->attachTo(endHolder.get(), -1);
    endHolder->setUpdatable(false);
}

// The margin is a fixed 64 whatever the radius and width. The corners -1 and 1 passed by create
// give a box from -65 to 65 and a sphere of radius 112.6 around it.
void eOneShaft::calculateSphereBound(const ePoint3& a, const ePoint3& b)
{
    if (!mesh)
        return;
    const ePoint3 lo(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
    const ePoint3 hi(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
    const eBox3 box(lo - ePoint3(kBoundMargin), hi + ePoint3(kBoundMargin));
    mesh->setBoxBound(box);
    if (box.isEmpty())
        mesh->setSphBound(eSphere(ePoint3(0.0f), -1.0f));
    else
    {
        const ePoint3 c = (box.min + box.max) * 0.5f;
        mesh->setSphBound(eSphere(c, (box.max - c).length()));
    }
}

void eOneShaft::update(float dt)
{
    if (!mesh)
        return;
    // Without a start the shaft takes the fading-out path below, even with time left.
    if (timeLeft > 0.0f && start)
    {
        timeLeft = std::fmax(0.0f, timeLeft - dt);
        // With blendFactor 0.9 the intensity falls from near 1 to 0.1: after 1 of 10 units it is
        // 0.1 + 0.9 * 0.9 = 0.91. setTimeOut sets both times alike, so a timeout of zero never
        // gets as far as this division.
        modifier->intensity = (1.0f - blendFactor) + blendFactor * timeLeft / timeOut;
        const ePoint3 from = start->worldSRP.position;
        const ePoint3 target = endTransform ? endTransform->worldSRP.position : endPoint;
        // An arc that is too long is hidden and collapsed onto its start, but its time keeps
        // running, and it shows again if the ends come back within range.
        if ((target - from).length() > kMaxLength)
        {
            mesh->setEnable(false);
            modifier->start = at(from);
            modifier->end = at(from);
        }
        else
        {
            mesh->setEnable(true);
            modifier->start = at(from);
            modifier->end = at(target);
            calculateSphereBound(from, target);
        }
        return;
    }
    timeLeft -= dt;
    mesh->setEnable(false);
    // The end particles outlive the arc by a little over 5 units of time before their holder is
    // switched off.
    if (timeLeft < -5.0f)
    {
        if (endHolder)
        {
            endHolder->setUpdatable(false);
            endHolder->setEnable(false);
        }
        timeLeft = kIdle;
    }
}

void eOneShaft::restart()
{
    if (mesh)
    {
        mesh->setEnable(false);
        mesh->setUpdatable(false);
    }
    if (endHolder)
        endHolder->setUpdatable(false);
    if (modifier)
    {
        modifier->start = ePoint4(0, 0, 0, 1);
        modifier->end = ePoint4(0, 0, 0, 1);
    }
    timeLeft = kIdle;
}

// With null this only clears the transform, so update falls back to endPoint. The scale set here
// replaces an earlier setParticleScl, which therefore has to be called afterwards.
void eOneShaft::setEndXForm(eTransform* t)
{
    endTransform = t;
    if (!endHolder || !t)
        return;
    endHolder->attachTo(t, -1);
    endHolder->setPos(ePoint3(0.0f));
    endHolder->setScl(0.4f);
    endHolder->setUpdatable(true);
    endHolder->setEnable(true);
    if (endEmitter)
        endEmitter->restartThenPlay();
}

// update takes the point as a world position, while the holder takes it relative to its parent;
// the two agree only if group stands at the world origin, unrotated and unscaled.
void eOneShaft::setEndPoint(const ePoint3& p)
{
    endPoint = p;
    if (endHolder)
    {
        endHolder->setPos(p);
        endHolder->setScl(0.1f);
        endHolder->setUpdatable(true);
        endHolder->setEnable(true);
        if (group)
            endHolder->attachTo(group, -1);
        if (endEmitter)
            endEmitter->restartThenPlay();
    }
    // Clearing the transform matters because update prefers it to the point.
    endTransform = nullptr;
}

// Makes the mesh updatable again after create or restart turned that off; update enables it once
// the ends are known.
void eOneShaft::setTimeOut(float t)
{
    timeLeft = timeOut = t;
    if (mesh)
        mesh->setUpdatable(true);
}

void eOneShaft::setTimeScale(float s)
{
    if (modifier)
        modifier->timeScale = s;
}

void eOneShaft::invertAxis(bool on)
{
    if (modifier)
        modifier->invertAxis = on;
}

void eOneShaft::setRadius(float r)
{
    if (modifier)
        modifier->radius = r;
}

void eOneShaft::setWidth(float w)
{
    if (modifier)
        modifier->width = w;
}

void eOneShaft::setParticleScl(float s)
{
    if (endHolder)
        endHolder->setScl(s);
}

eRef<eParticleEmiter> eOneShaft::loadEmitterTemplate()
{
    return eParticleEmiter::load(eString("particle//fx//electricity.ar"), &eParticleEmiter::_TypeInfo);
}

eRef<eMaterial> eOneShaft::makeMaterial(const eString& bitmapName, bool filterMode0)
{
    eRef<eBitmap> bitmap = bitmapName.isEmpty() ? eRef<eBitmap>() : theFactory_getBitmap(bitmapName);
    eRef<eMaterial> m = new eMaterial(bitmap.get());
    m->flags |= eMaterial::TWO_SIDED;
    m->setTranspMode(eMaterial::TM_ADDITIVE);
    // A material made from an empty name may have no map to adjust.
    if (m->maps.count > 0 && m->maps[0])
    {
        m->maps[0]->disableMipmap();
        if (filterMode0)
            m->maps[0]->setFilterMode(eTexture::FilterMode(0));
    }
    return m;
}
