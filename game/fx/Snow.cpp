/*
 * Computes a field of sprites around the camera anew for each draw instead of simulating it.
 * create fills fixed random records and the sizes and colours of the slots; innerDraw then steps
 * the fade, has prepareAt turn records, camera and clock into packed sprite slots, and hands those
 * to the particle geometry. The subclasses change parameters, sway, slot colours and texture,
 * while placement and message handling stay shared. Showing and hiding work by moving targetAlpha,
 * which alpha then follows.
 */
#include "game/fx/Snow.h"

#include "engine/anim/Animate.h"
#include "engine/core/Archive.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Box.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/core/Random.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSetDraw.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"

#include <cmath>

E_TYPE_IMPL(eSnow, eParticleGeometry, 0x333a7f7, TYPE_CLASS, &eSnow::handler, nullptr, 0)
E_TYPE_IMPL(eForrestFlakes, eSnow, 0x323a7f7, TYPE_CLASS, &eSnow::handler, nullptr, 0)
E_TYPE_IMPL(eBubbleFlakes, eForrestFlakes, 0x323a7e8, TYPE_CLASS, &eSnow::handler, nullptr, 0)
E_TYPE_IMPL(eLavaFlakes, eSnow, 0x323a7f9, TYPE_CLASS, &eSnow::handler, nullptr, 0)
E_TYPE_IMPL(ePlanktonFlakes, eForrestFlakes, 0x323a7e7, TYPE_CLASS, &eSnow::handler, nullptr, 0)

bool eSnow::_ParticleLowDetail = false;

namespace
{

// std::fmod keeps the sign of v (-0.25 stays -0.25, not 0.75), so a wrap into [0, 1) needs a value
// that is not negative.
inline float fmod1(float v)
{
    return std::fmod(v, 1.0f);
}

} // namespace

// ---------------------------------------------------------------------------
// eSnow

eSnow::eSnow()
{
    setSnowDefaults();
    flags |= NO_VFC;
}

// The defaults must be set before create, which sizes the arrays from flakeCount. A virtual call
// inside a constructor runs this class's own version, so eSnow::create fills the slots here.
eSnow::eSnow(eSnow& source, eCloner& cloner) : eParticleGeometry(source, cloner)
{
    setSnowDefaults();
    flags |= NO_VFC;
    create(false);
}

eSnow::~eSnow() = default;

void eSnow::setSnowDefaults()
{
    flakeCount = 500;
    batchSize = 100;
    period = 120.0f;
    gravity = 0.0001f;
    fieldSize = 2000.0f;
    heightOffset = 0.0f;
    scale = 1.0f;
    speedSpread = 0.0045f;
    alpha = 1.0f;
    targetAlpha = 1.0f;
}

eObject* eSnow::clone(eCloner& cloner)
{
    return new eSnow(*this, cloner);
}

void eSnow::serialize(eArchive& ar)
{
    eGeometry::serialize(ar);
    // Only a loaded field is built afresh: saving one leaves it as it is
    // (with "-lqae" a rebuild would halve its flakes again).
    if (ar.isLoading())
        create(true);
}

void eSnow::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    eParticleGeometry::update(clock, dt, time, parentWorld, parentMoved);
}

// 182.04444 is 65536 / 360 and 9.58738e-5 is 2 pi / 65536, so 90 degrees becomes 16384 steps and
// then about 1.5708 radians.
float eSnow::quantisedAngle(float degrees)
{
    return float(eFloatToInt(degrees * 182.04444f)) * 9.58738e-5f;
}

void eSnow::ofsFunction(ePoint3& out, float t, int g)
{
    const float fg = float(g);
    out.x = 80.0f * std::sin(quantisedAngle(2.0f * t + 16.0f * fg));
    out.y = 80.0f * std::cos(quantisedAngle(1.4f * t + 10.0f * fg));
    out.z = 0.0f;
}

// Halving writes back into flakeCount, so a further create on the same field halves again (500,
// 250, 125) unless the parameters were reset first.
void eSnow::create(bool)
{
    liveCount = 0;
    if (_ParticleLowDetail)
        flakeCount /= 2;
    const int n = flakeCount;
    const int total = n > 0 ? 4 * n : 0;
    setTotalCount(total);
    liveCount = total;

    flakes.resize(n);
    // The start height equals the whole drop of one cycle, so a flake ends it at height 0 before
    // heightOffset. With the defaults fall is 0.5 * 0.0001 * 120 * 120 = 0.72, and k adds up to
    // about 0.54. prepareAt must derive the same k from the index, or flakes would end at
    // differing heights.
    const float fall = 0.5f * gravity * period * period;
    for (int i = 0; i < n; ++i)
    {
        const float k = float(i) / float(n + 1);
        ePoint4& f = flakes.items[i];
        f.x = eRnd::ranf();
        f.y = eRnd::ranf();
        f.z = period * (k * speedSpread) + fall;
        f.w = eRnd::ranf();
    }
    const float s45 = std::sin(0.78539816f), c45 = std::cos(0.78539816f);
    for (int s = 0; s < total; ++s)
    {
        colors.items[s] = ePoint4(1.0f, 1.0f, 1.0f, 0.0f);
        rotations.items[s] = ePoint4(0.0f, 0.0f, s45, c45);
        positions.items[s] = ePoint4(1.0f, 1.0f, 1.0f, 8.0f + 4.0f * float(s) / float(total + 1));
    }
    flags |= NO_VFC | BOX_STATIC;
    setSphBound(eSphere(ePoint3(0.0f), 1000000.0f));
    setName(eString("Snow"));
}

void eSnow::installTexture(const char* file, bool bmp, int transpMode)
{
    eBitmap* b = bmp ? bmpLoad(file) : tgaLoad(file);
    eRef<eMaterial> m = new eMaterial(b);
    m->setTranspMode(eMaterial::TranspMode(transpMode));
    setMaterial(m.get());
}

void eSnow::setUpMaterial()
{
    installTexture("misc/spark_zielony.tga", false, eMaterial::TM_ADDITIVE);
}

// Fading out from 1 to 0 takes 10 units of step, fading in takes 50. The node is switched off on
// the call after alpha reached 0. The clamps make alpha land exactly on targetAlpha, which the
// equality test relies on.
void eSnow::fadeStep(float step)
{
    if (alpha < 0.0001f && targetAlpha < 0.01f)
        setEnable(false);
    if (alpha == targetAlpha)
        return;
    if (alpha > targetAlpha)
    {
        alpha -= 0.1f * step;
        if (alpha < targetAlpha)
            alpha = targetAlpha;
    }
    else
    {
        alpha += 0.02f * step;
        if (alpha > targetAlpha)
            alpha = targetAlpha;
    }
}

// World x works out as P.x + O.x + S * (2 * frac(f.x - P.x / (scale * S)) - 1), so between wraps a
// flake moves with the camera by 1 - 2 / scale. With scale 2 it stands still in the world, with 1
// it moves against the camera, with 12 it follows five sixths of the way.
void eSnow::prepareAt(const ePoint3& P, const ePoint3& D, float t)
{
    const int n = flakeCount < flakes.count ? flakeCount : flakes.count;
    const float S = fieldSize;
    const float T = period;
    const int B = batchSize;
    // The sprite arrays hold four slots a flake; never write past them.
    const int capacity = positions.count / 4;
    liveCount = 4 * n;

    // The quotients go 10 below zero when positive so that every later
    // difference stays positive for fmod.
    float qx = P.x / (scale * S);
    if (qx > 0.0f)
        qx = fmod1(qx) - 10.0f;
    float qy = P.y / (scale * S);
    if (qy > 0.0f)
        qy = fmod1(qy) - 10.0f;

    float k = 0.0f;
    int emitted = 0;
    int cursor = 0;
    // Batches count sprite slots, four to a flake: 500 flakes with batchSize 100 make 20 groups of
    // 25 flakes. A batchSize of 0 or less gives no groups.
    const int groups = B > 0 ? (4 * n) / B : 0;
    const int perGroup = B / 4;
    const float kStep = speedSpread / float(n + 1);
    for (int g = 0; g < groups; ++g)
    {
        ePoint3 O;
        ofsFunction(O, t, g);
        const ePoint3 a1(0.1f * S - O.x, -0.1f * S - O.y, O.z);
        const ePoint3 a2(-0.1f * S + O.x, -0.1f * S + O.y, -O.z);
        const ePoint3 a3(0.1f * S + O.y, 0.1f * S - O.x, O.z);
        // Apart from sway and heightOffset the cycle ends 256 units below the camera; with the
        // eSnow defaults the first flake starts 0.72 * 1000 - 256 = 464 above it.
        const ePoint3 C(P.x + O.x, P.y + O.y, P.z - 256.0f + O.z);
        for (int j = 0; j < perGroup && cursor < n; ++j, ++cursor)
        {
            const ePoint4& f = flakes.items[cursor];
            const float u = fmod1(f.w + t / T);
            const float tau = T * u;
            const float drop = tau * (k + 0.5f * gravity * tau);
            // k advances before the visibility tests, because skipped flakes count too: it must
            // stay speedSpread * index / (n + 1) to match the start height from create.
            k += kStep;
            const float X = 2.0f * fmod1(f.x - qx) - 1.0f;
            const float Y = 2.0f * fmod1(f.y - qy) - 1.0f;
            const float Z = f.z - heightOffset - drop;
            const float e = 2.0f * u - 1.0f;
            const float e2 = e * e;
            // Alpha reaches 0 at the side edges of the box and at both ends of the cycle, which
            // hides the jump when a flake wraps or starts again. X = 0.5 and Y = 0 at mid-cycle
            // give 0.75.
            const float fade = (1.0f - X * X) * (1.0f - Y * Y) * (1.0f - e2 * e2);
            const ePoint3 W(C.x + X * S, C.y + Y * S, C.z + Z * S / 2.0f);
            if (D.x * (W.x - P.x) + D.y * (W.y - P.y) + D.z * (W.z - P.z) <= 0.0f)
                continue;
            if (emitted >= capacity)
                continue;
            const int s = 4 * emitted;
            const float a = fade * alpha;
            const ePoint3 corners[4] = {W, W + a1, W + a2, W + a3};
            for (int c = 0; c < 4; ++c)
            {
                // w is left alone: size and colour belong to the slot, so a flake can change them
                // when the number of visible flakes before it changes.
                positions.items[s + c].x = corners[c].x;
                positions.items[s + c].y = corners[c].y;
                positions.items[s + c].z = corners[c].z;
                colors.items[s + c].w = a;
            }
            ++emitted;
        }
    }
    liveCount = 4 * emitted;
    convertPCBuffers(liveCount);
}

void eSnow::prepare(eDrawContext* dc)
{
    eObserver* o = dc ? dc->observer : nullptr;
    if (!o)
    {
        liveCount = 0;
        return;
    }
    prepareAt(o->getPos(), o->dir, dc->texAnimTime);
}

void eSnow::innerDraw(eDrawContext* dc)
{
    eScene* scene = eScene::current();
    // The fade moves first so that prepare uses this frame's alpha, and prepare must fill the
    // slots before the base class draws them.
    fadeStep(scene ? scene->getAnimate()->getDelta() : 0.0f);
    prepare(dc);
    dc->stats[STAT_MESHES] += 1;
    eParticleGeometry::innerDraw(dc);
}

int eSnow::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption"))
    {
        eString option;
        if (eGetMessageText(msg, option) && option == "-lqae")
        {
            _ParticleLowDetail = true;
            return 1;
        }
        return eGeometry::handler(self, msg);
    }
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* em = static_cast<eEnumMsg*>(msg);
            em->enumMsg("showSystem", nullptr);
            em->enumMsg("hideSystem", nullptr);
        }
        return eGeometry::handler(self, msg);
    }
    if (self && msg->equals("showSystem"))
    {
        eSnow* s = static_cast<eSnow*>(self);
        s->setEnable(true);
        s->targetAlpha = 1.0f;
        return 1;
    }
    if (self && msg->equals("hideSystem"))
    {
        // Hiding leaves the node enabled, since the fade runs inside innerDraw; fadeStep switches
        // it off at the end.
        static_cast<eSnow*>(self)->targetAlpha = 0.0f;
        return 1;
    }
    return eGeometry::handler(self, msg);
}

// ---------------------------------------------------------------------------
// The kinds

eForrestFlakes::eForrestFlakes()
{
    flakeCount = 100;
    batchSize = 10;
    period = 320.0f;
    gravity = 0.0000015f;
    fieldSize = 2000.0f;
    heightOffset = 0.0f;
    scale = 2.0f;
    speedSpread = 0.0045f;
}

eForrestFlakes::~eForrestFlakes() = default;

void eForrestFlakes::ofsFunction(ePoint3& out, float t, int g)
{
    const float fg = float(g);
    const float a = quantisedAngle(0.25f * t + 70.0f * fg);
    const float b = quantisedAngle(0.37f * t + 33.0f * fg);
    out.x = 500.0f * std::sin(a) * std::sin(b) * std::cos(b);
    out.y = 600.0f * std::cos(a) * std::sin(b);
    out.z = 0.0f;
}

// The base version resets every slot, so this kind's colours and sizes must be written after it.
void eForrestFlakes::create(bool loading)
{
    eSnow::create(loading);
    const int N = positions.count;
    for (int s = 0; s < N; ++s)
    {
        const float u = eRnd::ranf();
        colors.items[s] = ePoint4(0.4f + 0.4f * u, 0.4f + 0.4f * float(s) / float(N), 0.2f, 0.0f);
        positions.items[s].w = 2.0f + 3.0f * float(s) / float(N);
    }
}

void eForrestFlakes::setUpMaterial()
{
    installTexture("misc/spark_zielony.tga", false, eMaterial::TM_ADDITIVE);
}

eBubbleFlakes::eBubbleFlakes()
{
    flakeCount = 100;
    batchSize = 10;
    period = 390.0f;
    // Negative gravity makes the drop negative, so bubbles rise: 0.5 * -0.000012 * 390 * 390 is
    // about -0.91, and heightOffset -1 shifts the path to run from 0.09 up to 1, or from about 212
    // below the camera to 244 above it.
    gravity = -0.000012f;
    fieldSize = 1000.0f;
    heightOffset = -1.0f;
    scale = 2.0f;
    speedSpread = 0.0f;
}

eBubbleFlakes::~eBubbleFlakes() = default;

void eBubbleFlakes::ofsFunction(ePoint3& out, float t, int g)
{
    const float fg = float(g);
    out.x = 3.0f * std::sin(quantisedAngle(16.0f * t + 70.0f * fg));
    out.y = 3.0f * std::cos(quantisedAngle(17.0f * t + 33.0f * fg));
    out.z = 0.0f;
}

void eBubbleFlakes::create(bool loading)
{
    eForrestFlakes::create(loading);
    const int N = positions.count;
    for (int s = 0; s < N; ++s)
    {
        colors.items[s] = ePoint4(1.0f, 1.0f, 1.0f, 0.0f);
        positions.items[s].w = 0.5f + 3.0f * float(s) / float(N);
    }
}

void eBubbleFlakes::setUpMaterial()
{
    installTexture("misc/banka.tga", false, eMaterial::TM_ADDITIVE);
}

eLavaFlakes::eLavaFlakes()
{
    flakeCount = 400;
    batchSize = 100;
    period = 300.0f;
    gravity = 0.000002f;
    fieldSize = 512.0f;
    heightOffset = 0.0f;
    scale = 12.0f;
    speedSpread = 0.0045f;
}

eLavaFlakes::~eLavaFlakes() = default;

void eLavaFlakes::create(bool loading)
{
    eSnow::create(loading);
    const int N = positions.count;
    for (int s = 0; s < N; ++s)
    {
        const float u1 = eRnd::ranf();
        const float u2 = eRnd::ranf();
        const float u3 = eRnd::ranf();
        colors.items[s] = ePoint4(0.4f + 0.6f * u3, 0.4f * u2, 0.3f * u1, 0.0f);
        positions.items[s].w = 1.0f + 2.0f * float(s) / float(N);
    }
}

void eLavaFlakes::setUpMaterial()
{
    installTexture("misc/spark_Szary.bmp", true, eMaterial::TM_ADDITIVE);
}

ePlanktonFlakes::ePlanktonFlakes()
{
    flakeCount = 100;
    batchSize = 5;
    period = 590.0f;
    gravity = 0.0f;
    fieldSize = 1000.0f;
    heightOffset = 0.0f;
    scale = 2.0f;
    speedSpread = 0.004f;
}

ePlanktonFlakes::~ePlanktonFlakes() = default;

void ePlanktonFlakes::ofsFunction(ePoint3& out, float t, int g)
{
    const float fg = float(g);
    out.x = 200.0f * std::sin(quantisedAngle(0.5f * t + 70.0f * fg));
    out.y = 300.0f * std::cos(quantisedAngle(0.5f * t + 70.0f * fg));
    out.z = 64.0f * std::sin(quantisedAngle(t + 33.0f * fg));
}

void ePlanktonFlakes::create(bool loading)
{
    eForrestFlakes::create(loading);
    const int N = positions.count;
    for (int s = 0; s < N; ++s)
    {
        const float u1 = eRnd::ranf();
        const float u2 = eRnd::ranf();
        const float u3 = eRnd::ranf();
        colors.items[s] = ePoint4(0.5f + 0.5f * u3, 0.5f + 0.5f * u2, 0.7f + 0.3f * u1, 1.0f);
        positions.items[s].w = 3.5f + 1.5f * float(s) / float(N);
    }
    // The flag is cleared here and in setUpMaterial, so it ends up off whichever of the two runs
    // last; material may still be null here.
    if (material)
        material->flags &= ~unsigned(eMaterial::ALPHA_TEST);
}

void ePlanktonFlakes::setUpMaterial()
{
    installTexture("particle/tga/plankton.tga", false, eMaterial::TM_BLEND);
    if (material)
        material->flags &= ~unsigned(eMaterial::ALPHA_TEST);
}
