/*
 * Draws camera-facing quads from three parallel arrays and keeps those arrays sized; it computes
 * no particle motion itself. setTotalCount fixes the capacity and resets the entries, derived code
 * fills them and sets liveCount, and innerDraw turns the first liveCount entries into quads.
 * innerDraw replaces shared graphics state (position matrix, colour channel, ambient), so it
 * restores or marks that state before it returns. The display-list methods hold no geometry,
 * because innerDraw sends its vertices afresh.
 */
#include "game/fx/ParticleGeometry.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Matrix.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/LightSlots.h"
#include "engine/render/TevRegisters.h"
#include "engine/scene/Observer.h"
#include "engine/ui/Ortho2D.h"

#include <cmath>
#include <ostream>

E_TYPE_IMPL(eParticleGeometry, eGeometry, 0x333A7FD, TYPE_CLASS, &eGeometry::handler, nullptr, 0)

const eMatrix4* eParticleGeometry::_currentWorldMatrix = nullptr;

namespace
{

// The graphics layer counts a primitive's vertices in 16 bits: larger
// geometries go out in several primitives of whole quads.
const int kQuadsPerPrimitive = 0xFFFF / 4;

// A colour component as a byte: clamped to [0, 1], times 255, truncated.
inline uint8_t colorByte(float c)
{
    const int v = eFloatToInt(c * 255.0f);
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void resetEntries(eGeoArray<ePoint4>& a, const ePoint4& value)
{
    for (int i = 0; i < a.count; ++i)
        a.items[i] = value;
}

} // namespace

eParticleGeometry::eParticleGeometry() : dlistCompiled(0), liveCount(0), lastPreparedFrame(0) {}

// The arrays are not in the initialiser list, so a copy starts with empty ones and nothing alive;
// a derived class has to size them, as eParticleSet's copy constructor does.
eParticleGeometry::eParticleGeometry(eParticleGeometry& source, eCloner& cloner)
    : eGeometry(source, cloner), dlistCompiled(0), liveCount(0), lastPreparedFrame(0)
{
}

eParticleGeometry::~eParticleGeometry() = default;

eObject* eParticleGeometry::clone(eCloner& cloner)
{
    return new eParticleGeometry(*this, cloner);
}

void eParticleGeometry::dump(std::ostream& os, int indent)
{
    const std::string pad(size_t(indent < 0 ? 0 : indent), ' ');
    os << pad << "[" << getType()->getName() << "]: totalCount: " << getTotalCount() << '\n';
    os << pad << "mem usage: [" << computeSize() << "]" << " ptr(" << static_cast<const void*>(this) << ")" << '\n';
    eGeometry::dump(os, indent);
}

void eParticleGeometry::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    eGeometry::update(clock, dt, time, parentWorld, parentMoved);
}

void eParticleGeometry::drawElement(eDrawContext*, int) {}

void eParticleGeometry::compileDList()
{
    dlistCompiled = 1;
}

void eParticleGeometry::deleteDList() {}

void eParticleGeometry::drawArrays() {}

void eParticleGeometry::setTotalCount(int n)
{
    // Cut the live count before the arrays shrink. A negative n is covered too: with 5 alive and n
    // = -1, liveCount becomes -1 here and 0 in the next test.
    if (liveCount > n)
        liveCount = n;
    if (liveCount < 0)
        liveCount = 0;
    colors.resize(n);
    rotations.resize(n);
    positions.resize(n);
    resetEntries(colors, ePoint4(0.0f, 0.0f, 1.0f, 1.0f));
    resetEntries(rotations, ePoint4(0.0f, 0.0f, 0.0f, 1.0f));
    resetEntries(positions, ePoint4(0.0f, 0.0f, 0.0f, 0.0f));
}

int eParticleGeometry::computeSize()
{
    return 16 * (colors.count + rotations.count + positions.count);
}

// Only the count drops. After the call liveCount is the index of the entry that was last, which
// eParticleSet::agePass uses to fill the hole.
void eParticleGeometry::removeIthParticle(int)
{
    --liveCount;
}

void eParticleGeometry::innerDraw(eDrawContext* dc)
{
    eGeometry::innerDraw(dc);
    // Never more than the arrays hold.
    const int live = liveCount < positions.count ? liveCount : positions.count;
    if (live <= 0)
        return;

    dc->setMaterial(material, 0);
    dc->setCullFace(1);

    // Vertices are sent in world space under the view (or the overlay's
    // matrix), as one position matrix.
    const bool inOverlay = isInOrthoNode();
    const eMatrix4& view = inOverlay ? g_ortho2D.currentOrthoTM : dc->modelview.getView().matrix;
    gfxMtx34 pos;
    // The source matrix stores its columns one after another, while pos is filled as three rows of
    // four, so row r, column c comes from 4 * c + r; the translation in 12 to 14 lands in column
    // 3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            pos[r][c] = view[4 * c + r];
    gfxLoadPosMtx(pos, GFX_PNMTX0);

    // Read once, so that the same mask goes back after the quads; in between the channel runs with
    // mask 0.
    const unsigned int lightMask = g_lightSlots.lightMask;
    if (lightMask != 0)
        setColor0ChannelCtrl(0);
    ets_setGlobalAmbAndOpacity(gfxColor{0, 0, 0, 0});

    gfxClearVtxDesc();
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_TEX0, GFX_DIRECT);

    // The billboard axes: the camera's right and up, or the overlay's x
    // right and y down.
    ePoint3 r0(1.0f, 0.0f, 0.0f), r1(0.0f, -1.0f, 0.0f);
    if (!inOverlay)
    {
        eQuat q(0.0f, 0.0f, 0.0f, 1.0f);
        if (dc->observer)
            q = dc->observer->getLocalRot();
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        r0 = ePoint3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w));
        r1 = ePoint3(2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w));
    }

    // A local emitter's frame: positions through it, sizes by the length of
    // its x axis.
    const eMatrix4* world = _currentWorldMatrix;
    float scale = 1.0f;
    if (world)
    {
        const float* m = world->m;
        // One factor serves the whole quad, so a matrix with unequal axes still gives square
        // particles: an x axis of (0, 2, 0) gives scale 2, and a half size of 0.5 becomes 1.
        scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    }

    const ePoint4* colorItems = colors.items;
    const ePoint4* rotationItems = rotations.items;
    const ePoint4* positionItems = positions.items;
    for (int first = 0; first < live; first += kQuadsPerPrimitive)
    {
        // At most 65535 / 4 = 16383 quads go out per pass, which is 65532 vertices. With 20000
        // live particles the passes hold 16383 and 3617.
        const int n = live - first < kQuadsPerPrimitive ? live - first : kQuadsPerPrimitive;
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, uint32_t(4 * n));
        for (int i = first; i < first + n; ++i)
        {
            const ePoint4& pp = positionItems[i];
            ePoint3 p(pp.x, pp.y, pp.z);
            float h = pp.w;
            if (world)
            {
                const float* m = world->m;
                p = ePoint3(pp.x * m[0] + pp.y * m[4] + pp.z * m[8] + m[12],
                            pp.x * m[1] + pp.y * m[5] + pp.z * m[9] + m[13],
                            pp.x * m[2] + pp.y * m[6] + pp.z * m[10] + m[14]);
                h *= scale;
            }
            // a and b are the quad's half edges, turned by the particle's angle. With the initial
            // entry (sine 0, cosine 1) a is -r1 * h and b is r0 * h, so v0 to v3 run top left,
            // bottom left, bottom right, top right, matching the texture corners, and the side is
            // 2 * h.
            const float sn = rotationItems[i].z, cs = rotationItems[i].w;
            const ePoint3 a = (r0 * sn - r1 * cs) * h;
            const ePoint3 b = (r0 * cs + r1 * sn) * h;
            const ePoint4& c = colorItems[i];
            const uint8_t cr = colorByte(c.x), cg = colorByte(c.y), cb = colorByte(c.z), ca = colorByte(c.w);
            const ePoint3 v0 = p - a - b, v1 = p + a - b, v2 = p + a + b, v3 = p - a + b;
            gfxPosition3f32(v0.x, v0.y, v0.z);
            gfxColor4u8(cr, cg, cb, ca);
            gfxTexCoord2f32(0.0f, 0.0f);
            gfxPosition3f32(v1.x, v1.y, v1.z);
            gfxColor4u8(cr, cg, cb, ca);
            gfxTexCoord2f32(0.0f, 1.0f);
            gfxPosition3f32(v2.x, v2.y, v2.z);
            gfxColor4u8(cr, cg, cb, ca);
            gfxTexCoord2f32(1.0f, 1.0f);
            gfxPosition3f32(v3.x, v3.y, v3.z);
            gfxColor4u8(cr, cg, cb, ca);
            gfxTexCoord2f32(1.0f, 0.0f);
        }
        gfxEnd();
    }

    // Put back the shared state changed above; the transform is marked dirty because GFX_PNMTX0
    // now holds the matrix loaded for the particles.
    if (lightMask != 0)
        setColor0ChannelCtrl(lightMask);
    ets_recomputeAmbient(dc);
    dc->dirtyTransform();
    ets_setVtxAlphaMode(false);
}
