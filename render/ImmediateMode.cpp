/*
 * Collects the vertices of one primitive in fixed global arrays and sends them to the graphics
 * processor as one batch. glBegin empties the arrays and notes the primitive type; the colour and
 * texture coordinate calls change only the current values, and each glVertex call copies those
 * beside its position. glEnd describes the vertex layout, shows the batch to an installed trace
 * and then sends it. Since the state is global, primitives cannot nest: a second glBegin discards
 * what the first one gathered.
 */
#include "render/ImmediateMode.h"

#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Point.h"
#include "render/DrawContext.h"

namespace
{
int _PrimType = 0;
int _NumVerts = 0;
gfxColor _CC = {255, 255, 255, 255};
const ePoint3 _CN(0.0f, 0.0f, 0.0f);
ePoint2 _CT(0.0f, 0.0f);

ePoint3 _Points[IMMEDIATE_MAX_VERTICES];
ePoint3 _Normals[IMMEDIATE_MAX_VERTICES];
gfxColor _Colors[IMMEDIATE_MAX_VERTICES];
ePoint2 _TexCoords[IMMEDIATE_MAX_VERTICES];

bool s_overflowWarned = false;
eImmediateTrace s_trace = nullptr;

uint8_t unitByte(float v)
{
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return uint8_t(eFloatToInt(v * 255.0f));
}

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

// Unlike toGXColor01 this does not clamp: a component of 2.0 becomes 510 and keeps its low eight
// bits, 254.
gfxColor toGXColor(const ePoint4& c)
{
    return gfxColor{uint8_t(eFloatToInt(c.x * 255.0f)), uint8_t(eFloatToInt(c.y * 255.0f)),
                    uint8_t(eFloatToInt(c.z * 255.0f)), uint8_t(eFloatToInt(c.w * 255.0f))};
}

void glBegin(int prim)
{
    _NumVerts = 0;
    _PrimType = prim;
}

void glColor4f(float r, float g, float b, float a)
{
    _CC = toGXColor01(ePoint4(r, g, b, a));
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
    _CC = gfxColor{r, g, b, a};
}

uint32_t getCurrentColor()
{
    // Red ends up in the top byte and alpha in the lowest: (255, 128, 0, 255) gives 0xFF8000FF.
    return (uint32_t(_CC.r) << 24) | (uint32_t(_CC.g) << 16) | (uint32_t(_CC.b) << 8) | uint32_t(_CC.a);
}

void glTexCoord2f(float s, float t)
{
    _CT = ePoint2(s, t);
}

void glVertex3f(float x, float y, float z)
{
    // A full batch drops the vertex but keeps those already gathered, so glEnd still sends the
    // first IMMEDIATE_MAX_VERTICES. The warning appears once in a run, not once per primitive.
    if (_NumVerts >= IMMEDIATE_MAX_VERTICES)
    {
        if (!s_overflowWarned)
        {
            s_overflowWarned = true;
            warningf("glVertex: more than %i vertices in one primitive; the rest are dropped.\n",
                     int(IMMEDIATE_MAX_VERTICES));
        }
        return;
    }
    _Points[_NumVerts] = ePoint3(x, y, z);
    _Normals[_NumVerts] = _CN;
    _Colors[_NumVerts] = _CC;
    _TexCoords[_NumVerts] = _CT;
    ++_NumVerts;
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
    if (_NumVerts > 0 && isPrimitive(_PrimType))
    {
        if (s_trace)
        {
            // These copies live on the stack, so a trace must not keep the pointers after it
            // returns.
            float xyz[IMMEDIATE_MAX_VERTICES][3], st[IMMEDIATE_MAX_VERTICES][2];
            for (int i = 0; i < _NumVerts; ++i)
            {
                xyz[i][0] = _Points[i].x;
                xyz[i][1] = _Points[i].y;
                xyz[i][2] = _Points[i].z;
                st[i][0] = _TexCoords[i].x;
                st[i][1] = _TexCoords[i].y;
            }
            s_trace(_PrimType, _NumVerts, xyz, st, _Colors);
        }
        // The batch announces _NumVerts vertices, so the loop has to send exactly that many, each
        // with the four attributes in the order enabled above.
        gfxBegin(gfxPrimitive(_PrimType), GFX_VTXFMT0, uint32_t(_NumVerts));
        for (int i = 0; i < _NumVerts; ++i)
        {
            gfxPosition3f32(_Points[i].x, _Points[i].y, _Points[i].z);
            gfxNormal3f32(_Normals[i].x, _Normals[i].y, _Normals[i].z);
            gfxColor4u8(_Colors[i].r, _Colors[i].g, _Colors[i].b, _Colors[i].a);
            gfxTexCoord2f32(_TexCoords[i].x, _TexCoords[i].y);
        }
        gfxEnd();
    }
    // _NumVerts is left alone, so immediateVertexCount still answers for the batch just ended. A
    // second glEnd is therefore stopped by the type alone, which relies on 0 not being a case of
    // isPrimitive.
    _PrimType = 0;
}

eImmediateTrace setImmediateTrace(eImmediateTrace trace)
{
    eImmediateTrace previous = s_trace;
    s_trace = trace;
    return previous;
}

int immediateVertexCount()
{
    return _NumVerts;
}

void glDepthMask(int on)
{
    // gfxSetZMode takes the compare function and the write switch together, so each setter
    // remembers its own half and sends the other's remembered one again.
    _CurrentDepthWrite = (unsigned char)(on != 0);
    gfxSetZMode(true, _CurrentDepthFn, on != 0);
}

void glDepthFunc(int fn)
{
    _CurrentDepthFn = fn;
    gfxSetZMode(true, fn, _CurrentDepthWrite != 0);
}
