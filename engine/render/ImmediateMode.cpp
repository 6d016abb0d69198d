/*
 * Gathers vertices one at a time into fixed arrays and sends them to the graphics layer as a
 * single primitive. The colour and texture coordinate setters only change current values, which
 * glVertex3f copies into the next array slot, so they must be called before the vertex they are
 * meant for. glBegin rewinds the arrays and glEnd sends them. The depth functions at the end
 * bypass this buffer and take effect at once, through the draw context's record.
 */
#include "engine/render/ImmediateMode.h"

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Point.h"
#include "engine/render/DrawContext.h"

namespace
{
// Stored as the normal of each vertex, since the interface has no call that sets another.
const ePoint3 _CN(0.0f, 0.0f, 0.0f);

// The primitive being gathered and the current colour and texture
// coordinate. The vertices live from one begin to its end; the current
// colour, the warning flag and the trace live as long as the program.
struct ImmediateModeState
{
    int primType = 0;
    int numVerts = 0;
    gfxColor currentColor = {255, 255, 255, 255};
    ePoint2 currentTexCoord = ePoint2(0.0f, 0.0f);

    ePoint3 points[IMMEDIATE_MAX_VERTICES] = {};
    ePoint3 normals[IMMEDIATE_MAX_VERTICES] = {};
    gfxColor colors[IMMEDIATE_MAX_VERTICES] = {};
    ePoint2 texCoords[IMMEDIATE_MAX_VERTICES] = {};

    bool overflowWarned = false;
    eImmediateTrace trace = nullptr;
};
// constinit makes the compiler reject any initializer that would have to run at startup, so static
// constructors elsewhere can already draw through this state.
constinit ImmediateModeState g_immediate;

uint8_t unitByte(float v)
{
    // Without the clamp the narrowing to a byte would wrap: 1.5 gives 382, which becomes 126,
    // instead of 255. In range, 0.5 gives 127.5 and is cut to 127.
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return uint8_t(eFloatToInt(v * 255.0f));
}

// Guards the cast to gfxPrimitive in glEnd, because glBegin stores whatever number it is given.
bool isPrimitive(int p)
{
    switch (p)
    {
    case GFX_QUADS:
    case GFX_TRIANGLES:
    case GFX_TRIANGLESTRIP:
    case GFX_TRIANGLEFAN:
    case GFX_LINES:
    case GFX_LINESTRIP:
    case GFX_POINTS:
        return true;
    default:
        return false;
    }
}
} // namespace

gfxColor toGXColor01(const ePoint4& c)
{
    return gfxColor{unitByte(c.x), unitByte(c.y), unitByte(c.z), unitByte(c.w)};
}

gfxColor toGXColor(const ePoint4& c)
{
    return gfxColor{uint8_t(eFloatToInt(c.x * 255.0f)), uint8_t(eFloatToInt(c.y * 255.0f)),
                    uint8_t(eFloatToInt(c.z * 255.0f)), uint8_t(eFloatToInt(c.w * 255.0f))};
}

void glBegin(int prim)
{
    // Vertices of a primitive that was never ended are discarded here.
    g_immediate.numVerts = 0;
    g_immediate.primType = prim;
}

void glColor4f(float r, float g, float b, float a)
{
    g_immediate.currentColor = toGXColor01(ePoint4(r, g, b, a));
}

void glColor4fv(const float* rgba)
{
    glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void glColor3f(float r, float g, float b)
{
    glColor4f(r, g, b, 1.0f);
}

void glColor4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    g_immediate.currentColor = gfxColor{r, g, b, a};
}

uint32_t getCurrentColor()
{
    const gfxColor& c = g_immediate.currentColor;
    // Each channel is widened before its shift; a plain int could not hold a red of 128 or more
    // shifted by 24. The colour 255, 128, 0, 255 gives 0xFF8000FF.
    return (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | uint32_t(c.a);
}

void glTexCoord2f(float s, float t)
{
    g_immediate.currentTexCoord = ePoint2(s, t);
}

void glVertex3f(float x, float y, float z)
{
    if (g_immediate.numVerts >= IMMEDIATE_MAX_VERTICES)
    {
        // The flag is never cleared, so the warning appears once per program run, not once per
        // primitive.
        if (!g_immediate.overflowWarned)
        {
            g_immediate.overflowWarned = true;
            warningf("glVertex: more than %i vertices in one primitive; the rest are dropped.\n",
                     int(IMMEDIATE_MAX_VERTICES));
        }
        return;
    }
    g_immediate.points[g_immediate.numVerts] = ePoint3(x, y, z);
    g_immediate.normals[g_immediate.numVerts] = _CN;
    g_immediate.colors[g_immediate.numVerts] = g_immediate.currentColor;
    g_immediate.texCoords[g_immediate.numVerts] = g_immediate.currentTexCoord;
    ++g_immediate.numVerts;
}

void glVertex3fv(const float* xyz)
{
    glVertex3f(xyz[0], xyz[1], xyz[2]);
}

void glVertex2f(float x, float y)
{
    glVertex3f(x, y, 0.0f);
}

void glEnd()
{
    // The vertex layout is set before the test for vertices, so glEnd replaces the previous layout
    // even when it sends nothing.
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_NRM, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_TEX0, GFX_DIRECT);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_NRM, GFX_NRM_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);
    // A primitive without vertices, or an end without a begin, sends
    // nothing.
    if (g_immediate.numVerts > 0 && isPrimitive(g_immediate.primType))
    {
        if (g_immediate.trace)
        {
            // The trace takes plain float arrays, so the points are unpacked into locals. The
            // pointers it receives are good only during the call.
            float xyz[IMMEDIATE_MAX_VERTICES][3], st[IMMEDIATE_MAX_VERTICES][2];
            for (int i = 0; i < g_immediate.numVerts; ++i)
            {
                xyz[i][0] = g_immediate.points[i].x;
                xyz[i][1] = g_immediate.points[i].y;
                xyz[i][2] = g_immediate.points[i].z;
                st[i][0] = g_immediate.texCoords[i].x;
                st[i][1] = g_immediate.texCoords[i].y;
            }
            g_immediate.trace(g_immediate.primType, g_immediate.numVerts, xyz, st, g_immediate.colors);
        }
        gfxBegin(gfxPrimitive(g_immediate.primType), GFX_VTXFMT0, uint32_t(g_immediate.numVerts));
        for (int i = 0; i < g_immediate.numVerts; ++i)
        {
            // Each vertex supplies the four attributes declared above, and the loop runs exactly
            // as often as the count given to gfxBegin.
            gfxPosition3f32(g_immediate.points[i].x, g_immediate.points[i].y, g_immediate.points[i].z);
            gfxNormal3f32(g_immediate.normals[i].x, g_immediate.normals[i].y, g_immediate.normals[i].z);
            const gfxColor& c = g_immediate.colors[i];
            gfxColor4u8(c.r, c.g, c.b, c.a);
            gfxTexCoord2f32(g_immediate.texCoords[i].x, g_immediate.texCoords[i].y);
        }
        gfxEnd();
    }
    // The vertex count is left alone, so immediateVertexCount still answers for this primitive
    // until the next glBegin.
    g_immediate.primType = 0;
}

// Returns the previous trace so that a caller can put it back afterwards.
eImmediateTrace setImmediateTrace(eImmediateTrace trace)
{
    eImmediateTrace previous = g_immediate.trace;
    g_immediate.trace = trace;
    return previous;
}

int immediateVertexCount()
{
    return g_immediate.numVerts;
}

void glDepthMask(int on)
{
    g_drawState.currentDepthWrite = (unsigned char)(on != 0);
    // gfxSetZMode takes the comparison and the write switch together, so each depth function fills
    // in the other's half from the record.
    gfxSetZMode(true, g_drawState.currentDepthFn, on != 0);
}

void glDepthFunc(int fn)
{
    g_drawState.currentDepthFn = fn;
    gfxSetZMode(true, fn, g_drawState.currentDepthWrite != 0);
}
