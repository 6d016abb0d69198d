// The builders' plain shapes: one-colour materials and boxes.
#include "shared/Shapes.h"

#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/RecordedMesh.h"

// Each call makes a new material with a state of its own, so maps or colours changed on one do not
// reach another.
eMaterial* plain(float r, float g, float b)
{
    eMaterial* m = new eMaterial();
    eMaterialState* s = new eMaterialState();
    s->diffuse = ePoint4(r, g, b, 1.0f);
    m->setMaterialState(s);
    return m;
}

void addWaterMaps(eMaterial* m, eRGBAColor colour)
{
    // Every texel has the same value, so texture coordinates do not affect the colour.
    eBitmap* water = new eBitmap(4, 4, eBitmap::RGBA8);
    water->clear(colour.r, colour.g, colour.b, colour.a);
    m->addMap(new eTexture(water));
    eBitmap* gleam = new eBitmap(4, 4, eBitmap::RGBA8);
    // White at alpha 48 of 255, about 19 per cent.
    gleam->clear(255, 255, 255, 48);
    m->addMap(new eTexture(gleam));
}

// A box of the given half sizes standing on z = base, one colour, indexed.
eGeoSet* colourBox(float hx, float hy, float base, float height, eRGBAColor colour)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    // Six faces of four corners each. Corners are not shared between faces, because each face
    // needs its own flat normal.
    g->setVertexCount(24);
    struct Face
    {
        ePoint3 n, u, v;
    };
    // In each row u cross v equals n. That makes the corner order below run counter-clockwise seen
    // from outside, so a changed row must keep it or its face turns inside out.
    const Face faces[6] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    const ePoint3 half(hx, hy, height * 0.5f);
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    eIndexArray* idx = new eIndexArray(36);
    for (int f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 4; ++k)
        {
            const Face& fc = faces[f];
            const float a = corner[k][0], b = corner[k][1];
            const ePoint3 d = fc.n + fc.u * a + fc.v * b;
            // The height runs from base to base + height: with base 2 and height 6, half.z is 3,
            // so d.z = -1 gives 2 and d.z = 1 gives 8.
            g->pointArray->items[4 * f + k] = ePoint3(d.x * half.x, d.y * half.y, base + half.z + d.z * half.z);
            g->normalArray->items[4 * f + k] = fc.n;
            g->colorArray->items[4 * f + k] = colour;
        }
        // Two triangles share the diagonal from corner 0 to corner 2. Face 2 starts at vertex 8
        // and gets the indices 8, 9, 10, 8, 10, 11.
        const unsigned short tri[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k)
            idx->items[6 * f + k] = (unsigned short)(4 * f + tri[k]);
    }
    g->indexArray = idx;
    return g;
}

namespace
{
// nx by ny square cells of `cell` along +x and +y: cell (i, j) has its corner
// at (x0 + cell * i, yOf(j)), its corners at the heights z(x, y), the colour
// colourOf(i, j, x, y) and at every corner the normal normalAt(x, y).
template <class YOf, class Z, class NormalAt, class ColourOf>
eGeoSet* groundCells(int nx, int ny, float x0, float cell, YOf yOf, Z z, NormalAt normalAt, ColourOf colourOf)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    // Six vertices per cell and no index array, so neighbouring cells keep separate colours with a
    // hard edge between them. A 3 by 2 ground takes 36 vertices.
    g->setVertexCount(nx * ny * 6);
    int v = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
        {
            // The cell always spans y to y + cell, whatever yOf returns. For rows to meet, yOf(j +
            // 1) must be yOf(j) + cell: with cells of 2, a row at 10 is followed by one at 12.
            const float x = x0 + cell * float(i), y = yOf(j);
            const eRGBAColor c = colourOf(i, j, x, y);
            // Both triangles run counter-clockwise seen from above, so the ground faces +z.
            const float corners[6][2] = {{x, y}, {x + cell, y}, {x + cell, y + cell},
                                         {x, y}, {x + cell, y + cell}, {x, y + cell}};
            for (const auto& k : corners)
            {
                // The height depends on position alone, so cells that touch at a corner ask for
                // the same height there.
                g->pointArray->items[v] = ePoint3(k[0], k[1], z(k[0], k[1]));
                g->normalArray->items[v] = normalAt(k[0], k[1]);
                g->colorArray->items[v] = c;
                ++v;
            }
        }
    // Called once all the points are written.
    g->buildAB();
    return g;
}
} // namespace

eGeoSet* checkerGround(float x0, float y0, int nx, int ny, float cell,
                       eRGBAColor (*colourOf)(int i, int j, float x, float y))
{
    // The lambdas may capture by reference, as groundCells calls them only before it returns.
    return groundCells(
        nx, ny, x0, cell, [&](int j) { return y0 + cell * float(j); }, [](float, float) { return 0.0f; },
        [](float, float) { return ePoint3(0.0f, 0.0f, 1.0f); }, colourOf);
}

eGeoSet* slopeGround(int nx, int ny, float x0, float cell, float (*yOf)(int j), float (*z)(float y), const ePoint3& n,
                     eRGBAColor even, eRGBAColor odd)
{
    // Cell (0, 0) is even and (0, 1) odd. The normal n is used as given, so the caller must match
    // it to the slope of z.
    return groundCells(
        nx, ny, x0, cell, yOf, [&](float, float y) { return z(y); }, [&](float, float) { return n; },
        [&](int i, int j, float, float) { return (i + j) & 1 ? odd : even; });
}

// Calls z five times per vertex, once for the height and four times for the normal, so 30 times
// per cell: a slow z is felt on a large ground.
eGeoSet* heightGround(float x0, float y0, int nx, int ny, float cell, const std::function<float(float, float)>& z,
                      const std::function<eRGBAColor(int, int, float, float)>& colourOf)
{
    // The normal from the height's slope across a tenth of a cell either way.
    const float d = cell * 0.1f;
    // The samples at the border reach d beyond the ground, so z must give sensible heights there
    // too, and cell must not be zero. For z = 0.5x and cell 2, d is 0.2, the height difference 0.2
    // over 0.4 gives sx = 0.5, and the normal is (-0.5, 0, 1) normalised.
    auto normalAt = [&](float x, float y) {
        const float sx = (z(x + d, y) - z(x - d, y)) / (2.0f * d), sy = (z(x, y + d) - z(x, y - d)) / (2.0f * d);
        return ePoint3(-sx, -sy, 1.0f).normalize();
    };
    return groundCells(
        nx, ny, x0, cell, [&](int j) { return y0 + cell * float(j); }, z, normalAt, colourOf);
}

// The base counts from at.z: with at.z = 1 and base 2 the box stands at 3. Only the points move,
// as a shift leaves normals and indices valid.
eGeoSet* colourBoxAt(const ePoint3& at, float hx, float hy, float base, float height, eRGBAColor colour)
{
    eGeoSet* g = colourBox(hx, hy, base, height, colour);
    for (int i = 0; i < g->pointArray->count; ++i)
        g->pointArray->items[i] += at;
    return g;
}

void addColourBox(eGroup* parent, const char* name, const ePoint3& at, float hx, float hy, float base, float height,
                  eRGBAColor colour)
{
    // The material is white because the box's colour is carried by its vertices.
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(colourBoxAt(at, hx, hy, base, height, colour));
    m->setALBox(nullptr);
}
