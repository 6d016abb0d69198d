/*
 * Draws textured quads as four-vertex triangle strips and builds the small meshes and materials
 * that show a bitmap. The corner-point sprites take their depth from the shared g_sprite2D, while
 * the x, y, w, h forms draw at depth 0. On the building side a name goes through factoryBitmap to
 * a bitmap, which newMaterial wraps in a blended or opaque material as the mode asks; createMeshWH
 * makes its own material and joins it to a geo set through createMesh. A name that gives no bitmap
 * still yields a material, only without a texture.
 */
#include "engine/render/Sprite2D.h"

#include "engine/core/Log.h"
#include "engine/core/Point.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Ortho.h"
#include "engine/render/ReloadTextures.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"

Sprite2DState g_sprite2D;

// The depth stays in force for later corner-point sprites until the next call, so a caller that
// changes it for one sprite has to set it back.
void setSpriteZ(float z)
{
    g_sprite2D.z = z;
}

namespace
{
struct Insets
{
    float u0, u1, v0, v1;
    explicit Insets(const ePoint4& uv) : u0(uv.x), u1(1.0f - uv.y), v0(uv.z), v1(1.0f - uv.w) {}
};

// The texture coordinate has to come first, because glVertex3f emits the vertex with whatever
// coordinate is current at that moment.
void corner(float s, float t, float x, float y, float z)
{
    glTexCoord2f(s, t);
    glVertex3f(x, y, z);
}

// The named bitmap through the resource factory, shared with every other
// user of the name; null when the name gives none.
eRef<eBitmap> factoryBitmap(const char* name)
{
    if (!name || !*name)
        return eRef<eBitmap>();
    // This bitmap is just a carrier for the name in the lookup; on success the factory answers
    // with a different object.
    eRef<eBitmap> named = new eBitmap();
    named->setName(name);
    eRef<eBitmap> loaded = eReloadTextures(false, true).uniqueBitmapAction(named.get());
    // Getting the carrier itself back, or null, counts as not found, so callers see either a
    // bitmap from the factory or null, never the empty carrier.
    if (loaded.get() == named.get() || !loaded)
    {
        warningf("%s: no such bitmap; the material has no texture.", name);
        return eRef<eBitmap>();
    }
    return loaded;
}
} // namespace

void drawSprite2D(const ePoint2& p0, const ePoint2& p1, const ePoint2& p2, const ePoint2& p3, const ePoint4& uv)
{
    const Insets i(uv);
    glBegin(GFX_TRIANGLESTRIP);
    corner(i.u0, i.v0, p0.x, p0.y, g_sprite2D.z);
    corner(i.u1, i.v0, p1.x, p1.y, g_sprite2D.z);
    corner(i.u0, i.v1, p2.x, p2.y, g_sprite2D.z);
    corner(i.u1, i.v1, p3.x, p3.y, g_sprite2D.z);
    glEnd();
}

void drawDoubleLayerSprite2D(const ePoint2& p0, const ePoint2& p1, const ePoint2& p2, const ePoint2& p3,
                             const ePoint4& uvA, const ePoint4& uvB)
{
    // Each layer has its own insets, so the two textures can be cropped differently over the same
    // four corners.
    const Insets a(uvA), b(uvB);
    gleDrawDoubleLayerTriStrip4(ePoint3(p0.x, p0.y, g_sprite2D.z), ePoint2(a.u0, a.v0), ePoint2(b.u0, b.v0),
                                ePoint3(p1.x, p1.y, g_sprite2D.z), ePoint2(a.u1, a.v0), ePoint2(b.u1, b.v0),
                                ePoint3(p2.x, p2.y, g_sprite2D.z), ePoint2(a.u0, a.v1), ePoint2(b.u0, b.v1),
                                ePoint3(p3.x, p3.y, g_sprite2D.z), ePoint2(a.u1, a.v1), ePoint2(b.u1, b.v1));
}

void gleDrawDoubleLayerTriStrip4(const ePoint3& p0, const ePoint2& uvA0, const ePoint2& uvB0, const ePoint3& p1,
                                 const ePoint2& uvA1, const ePoint2& uvB1, const ePoint3& p2, const ePoint2& uvA2,
                                 const ePoint2& uvB2, const ePoint3& p3, const ePoint2& uvA3, const ePoint2& uvB3)
{
    const ePoint3* p[4] = {&p0, &p1, &p2, &p3};
    const ePoint2* a[4] = {&uvA0, &uvA1, &uvA2, &uvA3};
    const ePoint2* b[4] = {&uvB0, &uvB1, &uvB2, &uvB3};
    // Read once before the strip starts, so the four vertices share one colour.
    const uint32_t c = getCurrentColor();
    // The layout is rebuilt from nothing so that attributes enabled by an earlier draw do not stay
    // in the vertex stream.
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_NRM, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxDesc(gfxAttr(GFX_VA_TEX0), GFX_DIRECT);
    gfxSetVtxDesc(gfxAttr(GFX_VA_TEX0 + 1), GFX_DIRECT);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_NRM, GFX_NRM_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, gfxAttr(GFX_VA_TEX0), GFX_TEX_ST, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, gfxAttr(GFX_VA_TEX0 + 1), GFX_TEX_ST, GFX_F32, 0);
    // The count of 4 must match the vertices sent before gfxEnd.
    gfxBegin(GFX_TRIANGLESTRIP, GFX_VTXFMT0, 4);
    for (int k = 0; k < 4; ++k)
    {
        // Direct attributes go out in the order position, normal, colour, texture 0, texture 1.
        // Adding or dropping one here needs the same change in the descriptors above, or the
        // stream is read out of step.
        gfxPosition3f32(p[k]->x, p[k]->y, p[k]->z);
        gfxNormal3f32(0.0f, 0.0f, 1.0f);
        gfxColor1u32(c);
        gfxTexCoord2f32(a[k]->x, a[k]->y);
        gfxTexCoord2f32(b[k]->x, b[k]->y);
    }
    gfxEnd();
}

void drawSprite2D(float x, float y, float w, float h)
{
    drawSprite2D(x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f);
}

void drawSprite2D(float x, float y, float w, float h, float uMin, float vMin, float uMax, float vMax)
{
    // The strip order is top-left, top-right, bottom-left, bottom-right; swapping the last two
    // corners would fold the rectangle into a bow tie.
    glBegin(GFX_TRIANGLESTRIP);
    corner(uMin, vMin, x, y, 0.0f);
    corner(uMax, vMin, x + w, y, 0.0f);
    corner(uMin, vMax, x, y + h, 0.0f);
    corner(uMax, vMax, x + w, y + h, 0.0f);
    glEnd();
}

void drawTexturedAlphaRect(float x, float y, float w, float h, const ePoint3& rgb, float alpha)
{
    glColor4f(rgb.x, rgb.y, rgb.z, alpha);
    drawSprite2D(x, y, w, h);
}

void drawSafetyFrames(eDrawContext* dc, int, int)
{
    dc->setMaterial(nullptr, 0);
    glColor3f(1.0f, 1.0f, 0.0f);
    // On a screen 640 units wide the margin is 0.075 * 640 = 48, so the lines run from x = 48 to x
    // = 592.
    const float m = 0.075f, W = ORTHO_W, H = ORTHO_H;
    glBegin(GFX_LINESTRIP);
    glVertex2f(m * W, m * H);
    glVertex2f((1.0f - m) * W, m * H);
    glVertex2f((1.0f - m) * W, (1.0f - m) * H);
    glVertex2f(m * W, (1.0f - m) * H);
    // A line strip does not close itself, so the first corner is sent again as a fifth vertex.
    glVertex2f(m * W, m * H);
    glEnd();
}

// --- Meshes and materials --------------------------------------------------------

eGeoSet* createGeoSet(float w, float h, const ePoint4& o, bool withColors)
{
    eGeoSet* g = new eGeoSet();
    g->numTexCoordArrays = 1;
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS | (withColors ? unsigned(eGeoSet::HAS_COLORS) : 0u));
    g->setVertexCount(4);
    const float pos[4][2] = {{o.x, o.y}, {o.x + w, o.y}, {o.x, o.y + h}, {o.x + w, o.y + h}};
    const float st[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k)
    {
        g->pointArray->items[k] = ePoint3(pos[k][0], pos[k][1], o.z);
        g->texCoordArray[0]->items[k] = ePoint2(st[k][0], st[k][1]);
        if (withColors)
            g->colorArray->items[k] = eRGBAColor{255, 255, 255, 255};
    }
    eIndexArray* strips = new eIndexArray(1);
    // The single strip length covers the four vertices, which makes two triangles.
    strips->items[0] = 4;
    // One strip over the vertices in order: no index array, whose unset
    // indices would collapse both triangles onto the first vertex.
    g->setStripLength(strips);
    g->endEdit();
    return g;
}

eTriMesh* createMesh(eMaterial* m, const char* name, eGeoSet* g)
{
    // A null name becomes an empty string here; the "icon" default belongs to createMeshWH.
    eTriMesh* mesh = new eTriMesh();
    mesh->setGeoSet(g);
    mesh->setMaterial(m);
    mesh->setALBox(nullptr);
    mesh->setNoCollisionFlags(255);
    mesh->setName(eString(name ? name : ""));
    // The bounds are marked stale once the geo set is in place, so they get worked out from its
    // points.
    mesh->dirtyBoxBound();
    mesh->dirtySphBound();
    mesh->setVisible(true);
    mesh->setEnable(true);
    return mesh;
}

eTriMesh* createMeshWH(const char* textureName, float w, float h, const char* meshName)
{
    eRef<eBitmap> bitmap = factoryBitmap(textureName);
    eRef<eMaterial> m = new eMaterial(bitmap.get());
    m->setTranspMode(eMaterial::TM_BLEND);
    m->flags |= eMaterial::TWO_SIDED;
    // Mipmaps are turned off on both the texture and its bitmap. The bitmap comes from the shared
    // factory, so that setting is made on the object other users of the name hold too.
    if (eTexture* t = m->getMap(0))
    {
        t->setWrapU(eTexture::CLAMP);
        t->setWrapV(eTexture::CLAMP);
        t->flags |= eTexture::NO_MIPMAP;
        if (t->getBitmap())
            t->getBitmap()->disableMipmaps(true);
    }
    // Starting at minus half the size centres the icon: w = 64 and h = 32 span x from -32 to 32
    // and y from -16 to 16.
    eGeoSet* g = createGeoSet(w, h, ePoint4(-w / 2, -h / 2, 0.0f, 0.0f), true);
    return createMesh(m.get(), meshName ? meshName : "icon", g);
}

namespace
{
// Common base of the createMaterial functions: two-sided, with full white emission. A wrap mode
// other than CLAMP is treated as REPEAT, and both directions get the same one.
eMaterial* newMaterial(eBitmap* b, eMaterial::TranspMode mode, eTexture::WrapMode wrap)
{
    eMaterial* m = new eMaterial(b);
    m->setTranspMode(mode);
    m->flags |= eMaterial::TWO_SIDED;
    if (eTexture* t = m->getMap(0))
    {
        t->setWrapU(wrap == eTexture::CLAMP ? eTexture::CLAMP : eTexture::REPEAT);
        t->setWrapV(wrap == eTexture::CLAMP ? eTexture::CLAMP : eTexture::REPEAT);
    }
    eMaterialState* state = new eMaterialState();
    state->emissive = ePoint4(1.0f, 1.0f, 1.0f, 1.0f);
    m->setMaterialState(state);
    return m;
}
} // namespace

// Unlike the createMaterial overload that takes a bitmap, this one also gives the material the
// bitmap's name. With noUpload the caller has to see to the upload itself.
eMaterial* createMaterialFromBitmap(eBitmap* b, eMaterial::TranspMode mode, eTexture::WrapMode wrap, bool noUpload)
{
    eMaterial* m = newMaterial(b, mode, wrap);
    if (b)
        m->name = b->getName();
    if (!noUpload)
        m->upload();
    return m;
}

eMaterial* createMaterial(const char* name, eMaterial::TranspMode mode, eTexture::WrapMode wrap, bool noUpload)
{
    // The local reference holds the bitmap until the material has been built from it.
    eRef<eBitmap> b = factoryBitmap(name);
    return createMaterialFromBitmap(b.get(), mode, wrap, noUpload);
}

eMaterial* createMaterial(eBitmap* b, eMaterial::TranspMode mode, eTexture::WrapMode wrap, bool noUpload)
{
    eMaterial* m = newMaterial(b, mode, wrap);
    if (!noUpload)
        m->upload();
    return m;
}

eMaterial* createMaterialForDrawProxy(const char* name, eMaterial::TranspMode mode, bool noUpload)
{
    return createMaterial(name, mode, eTexture::CLAMP, noUpload);
}
