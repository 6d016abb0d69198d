/*
 * Turns gauge values into the vertex positions, texture coordinates and colours of small meshes.
 * createGeoSet makes a mesh with placeholder or first geometry, and evalState later writes the
 * current fields into the geo set it is handed; the pie has no createGeoSet and works on a mesh
 * from outside. A user changes fields and sets dirty, and evalState writes and clears it, except
 * in the ring, which doesn't test it. Vertex writes are checked against the array's count, so a
 * short mesh loses vertices instead of being overrun.
 */
#include "engine/ui/UIGauges.h"

#include "engine/core/ColorConversion.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite2D.h"

#include <cmath>
#include <cstdio>

// The base is registered abstract because its createGeoSet is pure virtual. The pie is registered
// under eModifier, not under this base, which is why it carries its own dirty and _warned and
// can't use the put writers.
E_TYPE_IMPL(eUIModifierBase, eModifier, 0xB1AB1A00, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eBarMeshModyfier, eUIModifierBase, 0x22111137, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eVerticalBarModifier, eBarMeshModyfier, 0x13062007, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eCircularMeshModifier, eBarMeshModyfier, 0x20061207, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTrivialMeshModifier, eUIModifierBase, 0x1904DEAD, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTexturedBarModifier, eUIModifierBase, 0x88999973, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eFanMeshModyfier, eModifier, 0x04012223, TYPE_CLASS, &eObject::handler, nullptr, 0)

namespace
{
const float kDegToRad = 0.0174533f;
const float kPi = 3.14159265f;

// Expects a component in 0..1. The cast drops the fraction, so 0.5 gives 127.5 and is stored as
// 127, and 1.0 gives 255.
unsigned char channel(float c)
{
    return static_cast<unsigned char>(c * 255.0f);
}

// The caller passes its own flag, so the limit is one message per modifier object. Without it a
// short geo set would log once per missing vertex on each rewrite.
void warnSmall(bool& warned, const eTypeInfo* type)
{
    if (warned)
        return;
    warned = true;
    warningf("%s: the geo set has fewer vertices than the gauge writes; the rest is left out.", type->name);
}

// A geo set of n vertices with the given arrays and one strip of all of them.
eGeoSet* newStripGeoSet(int n, bool texCoords)
{
    eGeoSet* g = new eGeoSet();
    g->numTexCoordArrays = texCoords ? 1 : 0;
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_COLORS | (texCoords ? unsigned(eGeoSet::HAS_TEXCOORDS) : 0u));
    g->setVertexCount(n);
    // Points start at zero and colours at opaque white. A gauge that never writes colours, such as
    // the ring or the textured bar, therefore shows its texture untinted.
    for (int k = 0; k < n; ++k)
    {
        g->pointArray->items[k] = ePoint3(0.0f, 0.0f, 0.0f);
        g->colorArray->items[k] = eRGBAColor{255, 255, 255, 255};
        if (texCoords)
            g->texCoordArray[0]->items[k] = ePoint2(0.0f, 0.0f);
    }
    eIndexArray* strips = new eIndexArray(1);
    // The strip length is stored as an unsigned short, so n must not exceed 65535.
    strips->items[0] = static_cast<unsigned short>(n);
    // One strip over the vertices in order: no index array, whose indices
    // (all 0 when made) would collapse every triangle onto the first vertex.
    g->setStripLength(strips);
    g->endEdit();
    return g;
}

// A missing array counts as one that is too small: the null test comes first, so callers may pass
// the getter's result unchecked.
template <class A>
bool inside(A* a, int i)
{
    return a && i >= 0 && i < a->count;
}
} // namespace

// --- Base -----------------------------------------------------------------------------

eUIModifierBase::eUIModifierBase(eUIModifierBase& s, eCloner& cloner) : eModifier(s, cloner), dirty(s.dirty) {}

void eUIModifierBase::putPoint(eGeoSet* g, int i, const ePoint3& p)
{
    if (inside(g->getPointArray(), i))
        g->getPointArray()->items[i] = p;
    else
        warnSmall(_warned, getType());
}

void eUIModifierBase::putUV(eGeoSet* g, int i, const ePoint2& uv)
{
    if (inside(g->getTexCoordArray(0), i))
        g->getTexCoordArray(0)->items[i] = uv;
    else
        warnSmall(_warned, getType());
}

void eUIModifierBase::putColor(eGeoSet* g, int i, const float c[4])
{
    if (inside(g->getColorArray(), i))
        g->getColorArray()->items[i] = eRGBAColor{channel(c[0]), channel(c[1]), channel(c[2]), channel(c[3])};
    else
        warnSmall(_warned, getType());
}

// --- Coloured bar ---------------------------------------------------------------------

eBarMeshModyfier::eBarMeshModyfier()
    : width(128.0f), height(48.0f), anchored(0), value(0.0f), lowColor{1.0f, 0.0f, 0.0f, 1.0f},
      highColor{0.0f, 1.0f, 0.0f, 1.0f}
{
}

// The new mesh has all its points at zero, so dirty is raised to make the next evalState give it a
// shape.
eGeoSet* eBarMeshModyfier::createGeoSet()
{
    dirty = true;
    return newStripGeoSet(4, false);
}

// The lower left corner of the full-size bar, not of the filled part. A centred bar 128 wide
// starts at x -64 whatever its value, so only its right end moves.
ePoint3 eBarMeshModyfier::origin() const
{
    return anchored ? ePoint3(0.0f, 0.0f, 0.0f) : ePoint3(-0.5f * width, -0.5f * height, 0.0f);
}

void eBarMeshModyfier::evalState(eGeoSet* g)
{
    if (!dirty)
        return;
    // With value 25 and width 128, t is 0.25 and the right edge stands 32 units from the left one.
    // The value isn't clamped, so 150 would draw a bar half as long again as width.
    const float t = value / 100.0f;
    const ePoint3 o = origin();
    // Strip order: the left and right vertex of one edge, then the left and right vertex of the
    // other. calculateColor relies on the even vertices being on the left.
    putPoint(g, 0, o);
    putPoint(g, 1, o + ePoint3(width * t, 0.0f, 0.0f));
    putPoint(g, 2, o + ePoint3(0.0f, height, 0.0f));
    putPoint(g, 3, o + ePoint3(width * t, height, 0.0f));
    calculateColor(g);
    dirty = false;
}

void eBarMeshModyfier::calculateColor(eGeoSet* g)
{
    const float t = value / 100.0f;
    float mix[4];
    // With red as low, green as high and value 25 the right edge gets (0.75, 0.25, 0, 1), stored
    // as 191, 63, 0, 255. Alpha is blended the same way. The left edge keeps the pure low colour,
    // so the gradient runs along the bar.
    for (int c = 0; c < 4; ++c)
        mix[c] = lowColor[c] * (1.0f - t) + highColor[c] * t;
    putColor(g, 0, lowColor);
    putColor(g, 1, mix);
    putColor(g, 2, lowColor);
    putColor(g, 3, mix);
}

// --- Growing bar ----------------------------------------------------------------------

void eVerticalBarModifier::evalState(eGeoSet* g)
{
    // The zero test protects the division below. It returns with dirty still set, so the bar is
    // written as soon as a maximum is given, without another request.
    if (!dirty || maxValue == 0.0f)
        return;
    ePoint3 corners[4];
    if (horizontal)
    {
        const float s = width * value / maxValue;
        corners[0] = ePoint3(0.0f, 0.0f, 0.0f);
        corners[1] = ePoint3(s, 0.0f, 0.0f);
        corners[2] = ePoint3(0.0f, height, 0.0f);
        corners[3] = ePoint3(s, height, 0.0f);
    }
    else
    {
        // The base line is y 0 and the moving edge is at -s. For height 48, value 30 and maximum
        // 120, s is 12; with a centred origin of y -24 the bar then covers y -36 to -24.
        const float s = height * value / maxValue;
        corners[0] = ePoint3(0.0f, -s, 0.0f);
        corners[1] = ePoint3(width, -s, 0.0f);
        corners[2] = ePoint3(0.0f, 0.0f, 0.0f);
        corners[3] = ePoint3(width, 0.0f, 0.0f);
    }
    const ePoint3 o = origin();
    for (int k = 0; k < 4; ++k)
        putPoint(g, k, corners[k] + o);
    calculateColor(g);
    dirty = false;
}

// --- Arc ring -------------------------------------------------------------------------

eGeoSet* eCircularMeshModifier::createGeoSet()
{
    // Sets the segment count that evalState divides by, replacing any earlier value. 16 segments
    // need 17 pairs of an inner and an outer vertex, which makes 34.
    segments = 16;
    dirty = true;
    return newStripGeoSet(2 * segments + 2, true);
}

void eCircularMeshModifier::evalState(eGeoSet* g)
{
    // Both tests guard divisions: the texture share divides by fullAngle - startAngle, the angle
    // step by the segment count. The segment count is 0 until createGeoSet has run.
    if (fullAngle == startAngle || segments <= 0)
        return;
    const int n = segments;
    for (int i = 0; i <= n; ++i)
    {
        // Loops to n inclusive because n segments have n + 1 borders. From 0 to 90 degrees with 16
        // segments, i = 8 gives 45 degrees. Sine goes to x and cosine to y, so angle 0 points
        // along +y and growing angles turn towards +x.
        const float a = (startAngle + float(i) * (endAngle - startAngle) / float(n)) * kDegToRad;
        putPoint(g, 2 * i, ePoint3(innerRadius * std::sin(a), innerRadius * std::cos(a), 0.0f));
        putPoint(g, 2 * i + 1, ePoint3(outerRadius * std::sin(a), outerRadius * std::cos(a), 0.0f));
    }
    e3fXArray* points = g->getPointArray();
    if (inside(points, 2 * n))
    {
        // Read back from the array, so endPoint keeps its old value when the geo set is too small.
        // It is the inner vertex at the end angle, in the mesh's own coordinates.
        const ePoint3& last = points->items[2 * n];
        endPoint = ePoint4(last.x, last.y, last.z, 1.0f);
    }
    if (trace && inside(points, 2 * n))
    {
        const ePoint3& first = points->items[0];
        informationf("first vertex: (%.3g,%.3g), last vertex: (%.3g,%.3g), angles: %.3g, %.3g, %.3g", first.x,
                     first.y, endPoint.x, endPoint.y, startAngle, endAngle, fullAngle);
    }
    const int N = 2 * n + 2;
    // The share of the full dial that is covered. From 0 to 90 of 360 degrees r is 0.25, and the
    // last pair, k = 32 and 33 of 34, gets u = 0.25 * 32 / 33, about 0.242. Integer k / 2 gives
    // both vertices of a pair the same u; v is 0 on the inner and 1 on the outer radius.
    const float r = (endAngle - startAngle) / (fullAngle - startAngle);
    for (int k = 0; k < N; ++k)
        putUV(g, k, ePoint2(r * float(2 * (k / 2)) / float(N - 1), float(k % 2)));
}

// --- Cut quad -------------------------------------------------------------------------

eGeoSet* eTrivialMeshModifier::createGeoSet()
{
    // The leading colons are needed: inside the class the plain name finds this member first,
    // which takes no arguments.
    return ::createGeoSet(width, height, ePoint4(0.0f, 0.0f, 0.0f, 0.0f), true);
}

void eTrivialMeshModifier::evalState(eGeoSet* g)
{
    // A value of 0.98 or more returns with dirty still set, so the first later call with a smaller
    // value rewrites the quad even if nobody asks again.
    if (!dirty || value >= 0.98f)
        return;
    // Position and texture are cut by the same share, so the picture isn't squeezed. With height
    // 48 and value 0.25 the quad spans y 12 to 48 and v 0.25 to 1.
    putPoint(g, 0, ePoint3(0.0f, height * value, 0.0f));
    putPoint(g, 1, ePoint3(width, height * value, 0.0f));
    putPoint(g, 2, ePoint3(0.0f, height, 0.0f));
    putPoint(g, 3, ePoint3(width, height, 0.0f));
    putUV(g, 0, ePoint2(0.0f, value));
    putUV(g, 1, ePoint2(1.0f, value));
    putUV(g, 2, ePoint2(0.0f, 1.0f));
    putUV(g, 3, ePoint2(1.0f, 1.0f));
    dirty = false;
}

// --- Textured bar ---------------------------------------------------------------------

eTexturedBarModifier::eTexturedBarModifier(eTexturedBarModifier& s, eCloner& cloner)
    : eUIModifierBase(s, cloner), offset(s.offset), width(s.width), height(s.height), value(s.value), frozen(false)
{
}

eObject* eTexturedBarModifier::clone(eCloner& cloner)
{
    return new eTexturedBarModifier(*this, cloner);
}

eGeoSet* eTexturedBarModifier::createGeoSet()
{
    eGeoSet* g = newStripGeoSet(4, true);
    // Written here directly, because evalState would skip a frozen bar and leave its points at
    // zero. dirty is raised afterwards so that a bar that isn't frozen takes in fields changed
    // before its first evalState.
    rewrite(g);
    dirty = true;
    return g;
}

void eTexturedBarModifier::evalState(eGeoSet* g)
{
    if (!dirty || frozen)
        return;
    rewrite(g);
    dirty = false;
}

void eTexturedBarModifier::rewrite(eGeoSet* g)
{
    // The texture ends at the same share as the quad. With width 128 and value 25 the right edge
    // is 32 units from the left one and u stops at 0.25. Vertices 0 and 1 are the upper edge,
    // where v is 0. The full-size bar is centred on offset, so the left edge stays put while the
    // value changes.
    const float t = value / 100.0f;
    const float left = offset.x - 0.5f * width;
    const float bottom = offset.y - 0.5f * height;
    const float z = offset.z;
    putPoint(g, 0, ePoint3(left, bottom + height, z));
    putPoint(g, 1, ePoint3(left + width * t, bottom + height, z));
    putPoint(g, 2, ePoint3(left, bottom, z));
    putPoint(g, 3, ePoint3(left + width * t, bottom, z));
    putUV(g, 0, ePoint2(0.0f, 0.0f));
    putUV(g, 1, ePoint2(t, 0.0f));
    putUV(g, 2, ePoint2(0.0f, 1.0f));
    putUV(g, 3, ePoint2(t, 1.0f));
}

// --- Pie ------------------------------------------------------------------------------

eFanMeshModyfier::eFanMeshModyfier()
    : segments(32), sweep(0.0f), radius(51.2f), startColor{0.0f, 1.0f, 0.1f, 1.0f}, endColor{1.0f, 0.0f, 0.0f, 0.0f},
      dirty(true)
{
}

void eFanMeshModyfier::evalState(eGeoSet* g)
{
    if (!dirty)
        return;
    // Colour and shape both depend on sweep, so they are rewritten under the same dirty flag.
    calculateColor(g);
    const int n = segments;
    e3fXArray* points = g->getPointArray();
    for (int i = 0; i < n; ++i)
    {
        // The half turn makes the pie start at (0, radius) and open towards -x: a sweep of 90
        // degrees ends at (-radius, 0). Neighbouring triangles don't share vertices, so 32
        // segments fill 96 of them.
        const float a0 = (float(i) * sweep / float(n)) * kDegToRad + kPi;
        const float a1 = (float(i + 1) * sweep / float(n)) * kDegToRad + kPi;
        const ePoint3 tri[3] = {ePoint3(0.0f, 0.0f, 0.0f),
                                ePoint3(radius * std::sin(a1), -radius * std::cos(a1), 0.0f),
                                ePoint3(radius * std::sin(a0), -radius * std::cos(a0), 0.0f)};
        for (int k = 0; k < 3; ++k)
            if (inside(points, 3 * i + k))
                points->items[3 * i + k] = tri[k];
            else
                warnSmall(_warned, getType());
    }
    dirty = false;
}

void eFanMeshModyfier::calculateColor(eGeoSet* g)
{
    // The hue runs straight from one number to the other and doesn't look for the shorter way
    // round the colour circle. Alpha has no place in HSV and is blended apart: from 1 to 0 at a
    // sweep of 180 degrees it is 0.5, stored as 127.
    const float t = sweep / 360.0f;
    float h0, s0, v0, h1, s1, v1;
    eColorConversion::RGBtoHSV(startColor[0], startColor[1], startColor[2], &h0, &s0, &v0);
    eColorConversion::RGBtoHSV(endColor[0], endColor[1], endColor[2], &h1, &s1, &v1);
    float c[4];
    eColorConversion::HSVtoRGB(&c[0], &c[1], &c[2], h0 + (h1 - h0) * t, s0 + (s1 - s0) * t, v0 + (v1 - v0) * t);
    c[3] = startColor[3] * (1.0f - t) + endColor[3] * t;
    const eRGBAColor rgba{channel(c[0]), channel(c[1]), channel(c[2]), channel(c[3])};
    eColorArray* colors = g->getColorArray();
    for (int k = 0; k < segments * 3; ++k)
        if (inside(colors, k))
            colors->items[k] = rgba;
        else
            warnSmall(_warned, getType());
}
