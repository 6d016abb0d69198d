/*
 * Turns a box on an actor into flickering arcs and times the phases a script may show them in. The
 * gadget's begin orders the corners, lets the modifier's setUp build the geometry and the noise
 * table, then adds material, bounds and sound; the other methods have no mesh to act on before it.
 * From then on evalState moves the vertices by the scene clock, while update merely counts time
 * and sends events. Showing the arcs and playing the crackle is left to enableElectricity and
 * disableElectricity. The noise table is shared by all modifiers, and refilling it writes the same
 * values again.
 */
#include "game/fx/Electricity.h"

#include "engine/collision/ALBox.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "engine/anim/Animate.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/snd.h"

#include <cmath>

E_TYPE_IMPL(eElectricityModyfier, eModifier, 0x301022, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eElectricity, Gadget, 0x3b3e6942, TYPE_CLASS, &eElectricity::handler, nullptr, 0)

float eElectricityModyfier::perlinNoiseLookUp[256];

namespace
{
// The angle code of a 16-bit turn, and back to radians. The arcs quantise
// 3.14 t (not pi t) to this code: the envelope stops just short of zero at
// the far end.
const float kAngleCode = 10430.3779296875f;
const float kCodeToRadian = 9.58738e-5f;

float sceneClock()
{
    // With no current scene the clock stands at 0, so the arcs hold the shape their phase gives
    // them.
    eScene* s = eScene::current();
    return s ? s->anim.getOuterTime() : 0.0f;
}

ePoint4 lerp4(const ePoint4& a, const ePoint4& b, float t)
{
    // t is not clamped here; evalState keeps it between 0 and n / (n + 1).
    const float u = 1.0f - t;
    return ePoint4(a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t);
}

ePoint3 xyz(const ePoint4& p)
{
    return ePoint3(p.x, p.y, p.z);
}

// The sphere around a box: its centre, out to a corner; empty for an empty box.
eSphere sphereOf(const eBox3& b)
{
    if (b.isEmpty())
        return eSphere(ePoint3(0.0f), -1.0f);
    const ePoint3 c = (b.min + b.max) * 0.5f;
    return eSphere(c, (b.max - c).length());
}
} // namespace

// --- The modifier ---------------------------------------------------------------------

eElectricityModyfier::eElectricityModyfier()
    : mesh(nullptr), numSegments(0), radius(0.0f), width(0.0f), phase(0.0f), start(0, 0, 0, 0), end(0, 0, 0, 0)
{
}

eElectricityModyfier::~eElectricityModyfier() = default;

// Hashes k to a repeatable value, so a lattice point needs no storage. The mask leaves 31 bits,
// which the division maps to 0..2 and the subtraction to 1..-1. For k = 0 both products vanish, v
// is 1376312589, and the result is 1 - 1.2818 = -0.2818.
float eElectricityModyfier::noise1(int k)
{
    const uint32_t u = uint32_t(k);
    const uint32_t m = (u << 13) ^ u;
    const uint32_t v = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return 1.0f - float(int32_t(v)) / 1073741824.0f;
}

namespace
{
// Blends a lattice value with its two neighbours. The weights 1/2, 1/4 and 1/4 add up to 1, so the
// result stays within -1 to 1.
float smoothed(int k)
{
    return eElectricityModyfier::noise1(k) / 2.0f + eElectricityModyfier::noise1(k - 1) / 4.0f +
           eElectricityModyfier::noise1(k + 1) / 4.0f;
}
} // namespace

// The amplitudes 1, 0.6, 0.36 and so on add up to about 2.38, so the sum can leave the range -1 to
// 1; callers that scale by it must allow for that.
float eElectricityModyfier::perlinNoise(float x)
{
    float total = 0.0f;
    float frequency = 1.0f;
    float amplitude = 1.0f;
    for (int octave = 0; octave < 6; ++octave)
    {
        const float xf = x * frequency;
        const int i = eFloatToInt(xf);
        // At a whole x this is 0 in every octave, because the frequencies are whole too. The
        // lookup table is filled at whole numbers and therefore holds pure lattice values, with
        // nothing interpolated.
        const float t = xf - float(i);
        total += amplitude * (smoothed(i) * (1.0f - t) + smoothed(i + 1) * t);
        frequency *= 2.0f;
        amplitude *= 0.6f;
    }
    return total;
}

float eElectricityModyfier::fastPerlinNoise(float x)
{
    // There is no blending between entries: the value holds for one whole unit of x and then
    // jumps, which gives the arcs their crackle. For x = 300.7 the index is 300 & 255 = 44.
    return perlinNoiseLookUp[uint32_t(eFloatToInt(x)) & 255u];
}

// Makes room for strips * 2 * n vertices, 64 for four strips of n = 8. Positions start at zero and
// are left to evalState; texture coordinates and colours are left to setUp. A strip length is
// stored in 16 bits, so 2 * n must fit in them.
eGeoSet* eElectricityModyfier::createGeoSet(int n, int strips)
{
    eGeoSet* g = new eGeoSet();
    g->numTexCoordArrays = 1;
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_COLORS);
    g->setVertexCount(strips * 2 * n);
    eIndexArray* lengths = new eIndexArray(strips);
    for (int s = 0; s < strips; ++s)
        lengths->items[s] = static_cast<unsigned short>(2 * n);
    g->setStripLength(lengths);
    for (int k = 0; k < g->numVerts; ++k)
        g->pointArray->items[k] = ePoint3(0.0f);
    g->endEdit();
    return g;
}

void eElectricityModyfier::setUp(eTriMesh* m, int n, float r, float w, const ePoint4& a, const ePoint4& b, int strips)
{
    if (n < 1)
        n = 1;
    eGeoSet* g = createGeoSet(n, strips);
    m->setGeoSet(g);
    m->setModifier(this);
    mesh = m;
    numSegments = n;
    radius = r;
    width = w;
    // A random offset into the noise, so that several arcs running on the same scene clock do not
    // flicker in step.
    phase = 1000.0f * eRnd::ranf();
    const int perStrip = 2 * n;
    for (int s = 0; s < strips; ++s)
        for (int k = 0; k < perStrip; ++k)
        {
            const int v = s * perStrip + k;
            // The texture runs almost eight times along a strip. With n = 8 the last vertex, k =
            // 15, gets 7.92 * 15 / 16 = 7.425. Even and odd vertices take opposite edges of the
            // texture, matching the pairs evalState writes.
            const float u = 0.99f * 8.0f * float(k) / float(perStrip);
            g->texCoordArray[0]->items[v] = ePoint2(u, (k & 1) ? 0.99f : 0.0f);
            g->colorArray->items[v] = eRGBAColor{153, 153, 153, 255};
        }
    start = a;
    end = b;
    // The table has to be filled before the first evalState, which reads it through
    // fastPerlinNoise.
    for (int i = 0; i < 256; ++i)
        perlinNoiseLookUp[i] = perlinNoise(float(i));
}

// Walks the line from start to end and writes four vertex pairs per step, one into each strip. P
// carries the main arc and Q the second one. Only x and y are displaced; z stays on the straight
// line.
void eElectricityModyfier::evalState(eGeoSet* g)
{
    e3fXArray* points = g->getPointArray();
    const int n = numSegments;
    // The loop below writes four strips of 2 * n points, so a set with fewer than 8 * n is left
    // untouched instead of being overrun.
    if (!points || n < 1 || points->count < 8 * n)
        return;
    ePoint3* v = points->items;
    const float T = sceneClock() + phase;
    const float b = fastPerlinNoise(T);
    // With n = 8 the step is 1/9: undisplaced, P starts at 0 and ends at 7/9, and Q runs one step
    // ahead, from 1/9 to 8/9.
    const float step = 1.0f / float(n + 1);
    float t = 0.0f;
    // p carries the displacement of the previous segment into the next one, which makes
    // neighbouring segments hang together. There is none before the first, so a small noise value
    // seeds it.
    float p = 2.0f * b / float(n);
    for (int j = 0; j < n; ++j)
    {
        ePoint3 P = xyz(lerp4(start, end, t));
        t += step;
        ePoint3 Q = xyz(lerp4(start, end, t));
        ePoint3 B(width, 0.0f, 0.0f);
        ePoint3 C(0.0f, width, 0.0f);
        // The first and last segments stay on the line and shrink to 0.3 of the width, so the arcs
        // taper at both ends.
        if (j == 0 || j == n - 1)
        {
            B *= 0.3f;
            C *= 0.3f;
        }
        else
        {
            // t has already moved on by one step here. The angle goes from 0 towards 3.14, so the
            // sine swells in the middle and fades at the ends: t = 4/9 gives about 1.396 radians
            // and a sine of 0.985.
            const float a = float(eFloatToInt(3.14f * t * kAngleCode)) * kCodeToRadian;
            // The offset of 32 per segment makes each read a different part of the table. Since 8
            // * 32 = 256, segments eight apart read the same entry and differ only by the
            // envelope.
            const float d = radius * std::sin(a) * fastPerlinNoise(T + 32.0f * float(j + 1));
            // Both points are displaced from the old P, so Q drops its step ahead in the inner
            // segments. Opposite signs, and d and p changing places, keep the two arcs apart.
            const ePoint3 old = P;
            P = ePoint3(old.x + 0.5f * d, old.y + p, old.z);
            Q = ePoint3(old.x - 0.5f * p, old.y - 0.6f * d, old.z);
            p = d;
        }
        // The offsets 0, 2n, 4n and 6n are the starts of the four strips laid out by createGeoSet.
        // C spreads a ribbon along y and B along x, so the pair stays visible from more directions
        // than one ribbon would.
        v[2 * j] = P + C;
        v[2 * j + 1] = P - C;
        v[2 * n + 2 * j] = P + B;
        v[2 * n + 2 * j + 1] = P - B;
        v[4 * n + 2 * j] = Q + C * 0.8f;
        v[4 * n + 2 * j + 1] = Q - C * 0.8f;
        v[6 * n + 2 * j] = Q + B * 0.8f;
        v[6 * n + 2 * j + 1] = Q - B * 0.8f;
    }
}

// --- The gadget -----------------------------------------------------------------------

eElectricity::eElectricity()
    : alwaysActive(false), emitSound(false), numSegments(8), minX(0), minY(0), minZ(0), maxX(0), maxY(0), maxZ(0),
      preDelay(0), blendMode(2), activeTime(90), notActiveTime(30), radiusProp(32), widthProp(16),
      box(ePoint3(0.0f), ePoint3(0.0f)), timer(0), active(false), countdown(0), emitter(nullptr), sample(nullptr)
{
}

// Defined here because the header only forward-declares the types behind the counted mesh and
// sound. The emitter and the sample are plain pointers and are not released.
eElectricity::~eElectricity() = default;

void eElectricity::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    modifier = new eElectricityModyfier();
    mesh = new eTriMesh();
    mesh->setNoCollisionFlags(0xff);

    // Scripts may give the corners in either order: minX = 10 with maxX = -5 becomes -5 to 10.
    box.min = ePoint3(std::fmin(minX, maxX), std::fmin(minY, maxY), std::fmin(minZ, maxZ));
    box.max = ePoint3(std::fmax(minX, maxX), std::fmax(minY, maxY), std::fmax(minZ, maxZ));
    // fmin/fmax drop a NaN corner; keep it so that the check below sees it.
    const float lo[3] = {minX, minY, minZ};
    const float hi[3] = {maxX, maxY, maxZ};
    for (int i = 0; i < 3; ++i)
        if (std::isnan(lo[i]) || std::isnan(hi[i]))
        {
            box.min[i] = lo[i];
            box.max[i] = hi[i];
        }
    // The set-up asks for 4 strips because evalState writes four. It also raises a segment count
    // below 1 in the modifier, while the gadget's own numSegments keeps the script's value.
    modifier->setUp(mesh.get(), numSegments, radiusProp, widthProp, ePoint4(box.min.x, box.min.y, box.min.z, 1.0f),
                    ePoint4(box.max.x, box.max.y, box.max.z, 1.0f), 4);

    // Without a name the arcs draw untextured rather than stopping the level.
    eRef<eBitmap> bitmap = textureName.isEmpty() ? eRef<eBitmap>() : theFactory_getBitmap(textureName);
    eRef<eMaterial> material = new eMaterial(bitmap.get());
    // Any blendMode other than 1 or 2 falls back to opaque.
    material->setTranspMode(blendMode == 1   ? eMaterial::TM_BLEND
                            : blendMode == 2 ? eMaterial::TM_ADDITIVE
                                             : eMaterial::TM_OPAQUE);
    material->flags |= eMaterial::TWO_SIDED;
    if (a)
        mesh->attachTo(a, -1);
    mesh->setMaterial(material.get());
    mesh->setBoxBoundStatic(true);
    mesh->setSphBoundStatic(true);

    // Only a corner that is not a number survives the ordering unordered.
    for (int i = 0; i < 3; ++i)
        if (!(box.min[i] <= box.max[i]))
            error("Electricity: min > max !");

    // The vertices move after the bounds are set, so the box is widened in advance. z gets no
    // radius because evalState never displaces along it.
    const ePoint3 grow(widthProp + radiusProp, widthProp + radiusProp, widthProp);
    const eBox3 bound(box.min - grow, box.max + grow);
    mesh->setBoxBound(bound);
    mesh->setSphBound(sphereOf(bound));
    mesh->setALBox(nullptr);
    mesh->setName(eString("Electricity"));

    // Half the diagonal sizes both the actor's cube and the emitter. A box of 30 by 40 by 0 gives
    // h = 25: a cube from -25 to 25 and emitter distances of 50 and 2000, the latter being the
    // floor.
    const float h = 0.5f * (box.max - box.min).length();
    if (a)
    {
        eBox3 cube(ePoint3(-h), ePoint3(h));
        a->setALBox(nullptr);
        new eALBox(a, a->worldSRP * cube);
    }

    // The cycle starts in its active phase, so the first event update can send is "isNotActive".
    active = true;
    sample = createSmpl(eString("_sound//objects//electricity//electr.wav"), false, false);
    if (emitSound)
    {
        emitter = new eSndEmiterOmni(2.0f * h, std::fmax(4.0f * h, 2000.0f));
        emitter->setName(eString("electr sound emiter"));
        if (a)
            emitter->attachTo(a, -1);
    }
    if (a)
        if (eNode* cyl = a->findNode(&eCylNode::_TypeInfo))
            cyl->noCollisionFlags |= 0x10;
}

void eElectricity::enter(State*)
{
    // With alwaysActive set, update returns at once and no event would prompt a script, so the
    // arcs are switched on here.
    if (alwaysActive && mesh)
        mesh->setEnable(true);
}

void eElectricity::leave(State*) {}

// Runs the delay first, then the alternating phases. The mesh and the sound are not touched: a
// script that wants the arcs to follow the cycle has to act on the two events.
void eElectricity::update(eAnimate* clock)
{
    if (alwaysActive)
        return;
    // Without a clock no time passes, so neither the delay nor the phase advances.
    const float dt = clock ? clock->getDelta() : 0.0f;
    if (countdown > 0.0f)
    {
        // The frame that ends the delay is used up by it and the overshoot is dropped. A delay of
        // 5 with steps of 2 takes three frames, and the fourth is the first to be timed.
        countdown -= dt;
        return;
    }
    timer += dt;
    if (active && timer > activeTime)
    {
        // The phase changes before the event goes out, so whatever the script does in response
        // finds the new state. The comparison is strict: at steps of 2, an activeTime of 90 ends
        // on the 46th frame, at 92.
        active = false;
        timer = 0.0f;
        if (actor)
            sendv(actor, "isNotActive");
    }
    else if (!active && timer > notActiveTime)
    {
        active = true;
        timer = 0.0f;
        if (actor)
            sendv(actor, "isActive");
    }
}

// Rearms the delay and the phase timer but leaves the phase itself as it was.
void eElectricity::restart()
{
    countdown = preDelay;
    timer = 0.0f;
    sound = nullptr;
}

void eElectricity::enableElectricity()
{
    // The mesh comes first, so the arcs appear even when there is no sound to play.
    if (mesh)
        mesh->setEnable(true);
    if (!emitSound || !emitter)
        return;
    // A looped sound only pauses on stop: it is also marked for removal, so
    // that a second enable leaves one crackle, not two.
    if (sound)
    {
        sound->stop();
        sound->remove();
        sound = nullptr;
    }
    // A one-shot sample gives no sound back; there is nothing to adjust then.
    if (sample)
        if (eSound* s = emitter->play(sample, static_cast<eSoundCallback*>(nullptr)))
        {
            sound = s;
            s->setGlobalVolume(0.5f);
        }
}

void eElectricity::disableElectricity()
{
    if (mesh)
        mesh->setEnable(false);
    if (emitSound && sound)
    {
        sound->stop();
        sound->remove();
        sound = nullptr;
    }
}

int eElectricity::handler(eObject* self, eMsg* msg)
{
    // Nothing in this branch reads self, so the properties can be declared without an object. The
    // defaults repeat those of the constructor and must be kept equal to them.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("alwaysActive", E_OFFSETOF(eElectricity, alwaysActive), false);
        e->enumAutoBProp3("emitSound", E_OFFSETOF(eElectricity, emitSound), false);
        e->enumAutoIProp3("numSegments", E_OFFSETOF(eElectricity, numSegments), 8);
        e->enumAutoFProp3("minX", E_OFFSETOF(eElectricity, minX), 0.0f);
        e->enumAutoFProp3("minY", E_OFFSETOF(eElectricity, minY), 0.0f);
        e->enumAutoFProp3("minZ", E_OFFSETOF(eElectricity, minZ), 0.0f);
        e->enumAutoFProp3("maxX", E_OFFSETOF(eElectricity, maxX), 0.0f);
        e->enumAutoFProp3("maxY", E_OFFSETOF(eElectricity, maxY), 0.0f);
        e->enumAutoFProp3("maxZ", E_OFFSETOF(eElectricity, maxZ), 0.0f);
        e->enumAutoFProp3("preDelay", E_OFFSETOF(eElectricity, preDelay), 0.0f);
        e->enumAutoIProp3("blendMode", E_OFFSETOF(eElectricity, blendMode), 2);
        e->enumIConst("MATERIAL_BLEND", 1);
        e->enumIConst("MATERIAL_OPAQUE", 0);
        e->enumIConst("MATERIAL_ADDITIVE", 2);
        e->enumAutoSProp3("textureName", E_OFFSETOF(eElectricity, textureName), "");
        e->enumAutoFProp3("activeTime", E_OFFSETOF(eElectricity, activeTime), 90.0f);
        e->enumAutoFProp3("notActiveTime", E_OFFSETOF(eElectricity, notActiveTime), 30.0f);
        e->enumAutoFProp3("radius", E_OFFSETOF(eElectricity, radiusProp), 32.0f);
        e->enumAutoFProp3("width", E_OFFSETOF(eElectricity, widthProp), 16.0f);
        e->enumEvent("isActive", nullptr);
        e->enumEvent("isNotActive", nullptr);
        e->enumMsg("enableElectricity", nullptr);
        e->enumMsg("disableElectricity", nullptr);
    }
    else if (self)
    {
        eElectricity* g = static_cast<eElectricity*>(self);
        if (msg->equals("enableElectricity"))
        {
            g->enableElectricity();
            return 1;
        }
        if (msg->equals("disableElectricity"))
        {
            g->disableElectricity();
            return 1;
        }
    }
    // Property declarations fall through to here as well, so that the base class can add its own.
    return Gadget::_TypeInfo.handler ? Gadget::_TypeInfo.handler(self, msg) : eObject::handler(self, msg);
}
