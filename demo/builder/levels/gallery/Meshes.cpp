// The demo level's meshes: a ground and three boxes, each with a material of
// its own (a light-mapped ground, a plain textured box, a box with a decal
// overlaid by its alpha and a grey-rendered box). The checker box's texture
// is an image file on the disc that the level names, as exported levels do;
// the other textures are generated here and stored with their pixels in the
// level archive. The vertex colours carry the sky's light; the level's sun
// lights the rest.
#include "levels/gallery/Meshes.h"
#include "engine/scene/RecordedMesh.h"

#include "engine/core/Archive.h"
#include "engine/core/Box.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <functional>

namespace
{
typedef std::function<eColor4ub(int x, int y)> Painter;

eTexture* picture(int size, const Painter& paint, bool clamp = false)
{
    eBitmap* b = new eBitmap(size, size, eBitmap::RGBA8);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b->setPixel(x, y, paint(x, y));
    eTexture* t = new eTexture(b);
    if (clamp)
        t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    return t;
}

unsigned char byte(int v)
{
    return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Deterministic value noise for the generated pictures.
int noise(int x, int y, int seed)
{
    unsigned int h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 0xFF);
}

eTexture* grass()
{
    return picture(32, [](int x, int y) {
        const int n = noise(x, y, 1) / 4;
        return eColor4ub{byte(60 + n), byte(120 + n), byte(40 + n / 2), 255};
    });
}

// Light falling off from the middle of the ground, with the shadows of the
// boxes.
eTexture* groundLight()
{
    return picture(32, [](int x, int y) {
        const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
        int v = 255 - int(std::sqrt(dx * dx + dy * dy) * 9.0f);
        for (int b = 0; b < 3; ++b)
        {
            const int cx = 8 + 8 * b, cy = 17;
            if (x >= cx - 2 && x <= cx + 3 && y >= cy && y <= cy + 4)
                v /= 2;
        }
        return eColor4ub{byte(v), byte(v), byte(v), 255};
    }, true);
}

// A texture of an image file: the bitmap carries only the file's name, which
// is all the level archives of it; the game loads the file when it loads the
// level.
eTexture* imageFile(const char* name)
{
    eBitmap* b = new eBitmap();
    b->setName(eString(name));
    return new eTexture(b);
}

eTexture* bricks()
{
    return picture(32, [](int x, int y) {
        const int row = y / 8, shift = (row & 1) * 8;
        const bool mortar = (y % 8) == 0 || ((x + shift) % 16) == 0;
        const int n = noise(x, y, 2) / 8;
        return mortar ? eColor4ub{byte(200 + n), byte(195 + n), byte(180 + n), 255}
                      : eColor4ub{byte(170 + n), byte(70 + n), byte(50 + n), 255};
    });
}

// A yellow star, opaque inside and clear outside.
eTexture* star()
{
    return picture(32, [](int x, int y) {
        const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);
        const float edge = 9.0f + 5.0f * std::cos(5.0f * a);
        return eColor4ub{250, 210, 40, byte(r < edge ? 255 : 0)};
    }, true);
}

eTexture* stripes()
{
    return picture(32, [](int x, int y) {
        return ((x + y) / 4) & 1 ? eColor4ub{250, 220, 90, 255} : eColor4ub{40, 60, 150, 255};
    });
}

eMaterial* material(std::initializer_list<eTexture*> maps, eMaterialState* state, const char* shader = nullptr)
{
    eMaterial* m = new eMaterial;
    for (eTexture* t : maps)
        m->addMap(t);
    m->setMaterialState(state);
    if (shader)
        m->setShaderData(new eShaderData(theShaderFactory->getShaderByName(shader)));
    return m;
}

// The sky's share of the light as a vertex colour: the lighting channel takes
// it as its ambient term; the level's sun adds the rest by the normal.
eRGBAColor sunlit(const ePoint3&)
{
    return eRGBAColor{110, 110, 104, 255};
}

// A box of half-size h standing on z = 0: four vertices a face with their own
// normals, texture coordinates 0..1 in both sets, indexed triangles.
eGeoSet* box(float hx, float hy, float hz)
{
    struct Face
    {
        ePoint3 n, u, v;
    };
    const Face faces[6] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
    g->numTexCoordArrays = 2;
    g->setVertexCount(24);
    eIndexArray* idx = new eIndexArray(36);
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int f = 0; f < 6; ++f)
    {
        const Face& fc = faces[f];
        for (int k = 0; k < 4; ++k)
        {
            const int i = 4 * f + k;
            const float a = corner[k][0], b = corner[k][1];
            const ePoint3 p(fc.n.x * hx + a * fc.u.x * hx + b * fc.v.x * hx, fc.n.y * hy + a * fc.u.y * hy + b * fc.v.y * hy,
                            hz + fc.n.z * hz + a * fc.u.z * hz + b * fc.v.z * hz);
            g->pointArray->items[i] = p;
            g->normalArray->items[i] = fc.n;
            g->colorArray->items[i] = sunlit(fc.n);
            const ePoint2 st(0.5f * (a + 1.0f), 0.5f * (1.0f - b));
            g->texCoordArray[0]->items[i] = st;
            g->texCoordArray[1]->items[i] = st;
        }
        const unsigned short base = (unsigned short)(4 * f);
        const unsigned short tri[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k)
            idx->items[6 * f + k] = (unsigned short)(base + tri[k]);
    }
    g->indexArray = idx;
    return g;
}

// A square of half-size h at z = 0 facing up, its light map over the whole
// square (set 1) and its base texture repeated eight times (set 0).
eGeoSet* ground(float h)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
    g->numTexCoordArrays = 2;
    g->setVertexCount(4);
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k)
    {
        g->pointArray->items[k] = ePoint3(corner[k][0] * h, corner[k][1] * h, 0.0f);
        g->normalArray->items[k] = ePoint3(0, 0, 1);
        g->colorArray->items[k] = sunlit(ePoint3(0, 0, 1));
        const ePoint2 st(0.5f * (corner[k][0] + 1.0f), 0.5f * (1.0f - corner[k][1]));
        g->texCoordArray[0]->items[k] = ePoint2(8.0f * st.x, 8.0f * st.y);
        g->texCoordArray[1]->items[k] = st;
    }
    eIndexArray* idx = new eIndexArray(6);
    const unsigned short tri[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k)
        idx->items[k] = tri[k];
    g->indexArray = idx;
    return g;
}

void addMesh(const char* name, eGroup* parent, eMaterial* m, eGeoSet* g, const ePoint3& at)
{
    eTransform* place = new eTransform(eString(name), parent);
    place->setPos(at);
    eRecordedMesh* mesh = new eRecordedMesh(name, place, m);
    mesh->setGeoSet(g);
}
} // namespace

void addDemoMeshes(eGroup* parent)
{
    if (!theShaderFactory)
        installShaderFactory();
    eRef<eMaterialState> lit = new eMaterialState;
    eGroup* gallery = new eGroup(eString("gallery"), parent);

    eMaterial* groundMat = material({grass(), groundLight()}, lit, "Lightmap2");
    groundMat->getShaderData()->setFloat(0, 0.25f); // light map remapped to [0.25, 0.75]
    groundMat->getShaderData()->setFloat(1, 0.75f);
    addMesh("ground", gallery, groundMat, ground(8.0f), ePoint3(0, 0, 0));

    addMesh("checkerBox", gallery, material({imageFile(kCheckerTexture)}, lit), box(1.0f, 1.0f, 1.0f),
            ePoint3(-4, 0, 0));
    addMesh("decalBox", gallery, material({bricks(), star()}, lit), box(1.0f, 1.0f, 1.5f), ePoint3(0, 0, 0));
    addMesh("greyBox", gallery, material({stripes()}, lit, "GrayColor1"), box(1.0f, 1.0f, 0.75f),
            ePoint3(4, 0, 0));
}

eGeoSet* buildBoxGeoSet(float hx, float hy, float hz)
{
    return box(hx, hy, hz);
}

eMaterial* buildStripedMaterial(eColor4ub a, eColor4ub b)
{
    if (!theShaderFactory)
        installShaderFactory();
    eRef<eMaterialState> lit = new eMaterialState;
    return material({picture(32, [a, b](int x, int y) { return ((x + y) / 4) & 1 ? a : b; })}, lit);
}

eGeoSet* buildSphereGeoSet(float r, int slices, int stacks,
                           const std::function<eRGBAColor(int i, int j, const ePoint3& n)>& colour)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    const int ring = slices + 1;
    g->setVertexCount(ring * (stacks + 1));
    const float pi = 3.14159265f;
    for (int i = 0; i <= stacks; ++i)
    {
        const float phi = pi * float(i) / float(stacks);
        for (int j = 0; j <= slices; ++j)
        {
            const float theta = 2.0f * pi * float(j) / float(slices);
            const ePoint3 n(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
            const int k = i * ring + j;
            g->pointArray->items[k] = n * r;
            g->normalArray->items[k] = n;
            g->colorArray->items[k] = colour(i, j, n);
        }
    }
    eIndexArray* idx = new eIndexArray(6 * slices * stacks);
    int at = 0;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
        {
            const unsigned short a = (unsigned short)(i * ring + j), b = (unsigned short)(a + ring);
            for (unsigned short q : {a, (unsigned short)(a + 1), b, (unsigned short)(a + 1), (unsigned short)(b + 1), b})
                idx->items[at++] = q;
        }
    g->indexArray = idx;
    g->buildAB();
    return g;
}
