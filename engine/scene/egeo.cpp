/*
 * Builds flat rectangles and boxes as triangle meshes from small corner and texture tables. Each
 * constructor first gives eTriMesh a placeholder box, then fills a new geo set between beginEdit
 * and endEdit and installs it with setGeoSet. Triangles share no vertices: every triangle corner
 * gets its own, and the index array simply counts up.
 */
#include "engine/scene/egeo.h"

namespace egeo {

namespace {

// Every procedural mesh starts with this box; its geo set gives the bounds.
const eBox3 kStartBox(ePoint3(0.0f), ePoint3(0.1f));

const ePoint2 kPlaneTex[4] = {ePoint2(1.0f, 1.0f), ePoint2(0.0f, 1.0f), ePoint2(1.0f, 0.0f), ePoint2(0.0f, 0.0f)};
// Both triangles share the diagonal from corner 0 to corner 3. The entry table runs parallel to
// this one, so a shared corner gets equal coordinates in both: corner 0 takes entry 1, which is
// (0, 1), each time.
const int kPlaneCorners[2][3] = {{0, 2, 3}, {3, 1, 0}};
const int kPlaneEntries[2][3] = {{1, 3, 2}, {2, 0, 1}};

// Per triangle: three box corners (as eBox3::corner numbers them) and their
// texture coordinates as entries of kBoxTex.
const ePoint2 kBoxTex[4] = {ePoint2(0.0f, 0.0f), ePoint2(1.0f, 0.0f), ePoint2(0.0f, 1.0f), ePoint2(1.0f, 1.0f)};
// Two rows in succession make one face, and the texture rows below must keep the same order.
const int kBoxCorners[12][3] = {{2, 6, 7}, {7, 3, 2}, {0, 1, 5}, {5, 4, 0}, {2, 3, 1}, {1, 0, 2},
                                {3, 7, 5}, {5, 1, 3}, {7, 6, 4}, {4, 5, 7}, {6, 2, 0}, {0, 4, 6}};
const int kBoxTexEntries[12][3] = {{1, 3, 2}, {2, 0, 1}, {0, 1, 3}, {3, 2, 0}, {0, 1, 3}, {3, 2, 0},
                                   {0, 1, 3}, {3, 2, 0}, {0, 1, 3}, {3, 2, 0}, {0, 1, 3}, {3, 2, 0}};

// a and b are half sizes, so a = 2 and b = 1 give a 4 by 2 rectangle centred on the origin. Each
// axis lists its corners as (-a, b), (a, b), (-a, -b), (a, -b), the order the plane tables rely
// on. Any axis other than X or Y is taken as Z.
void planeCorners(eAxisType axis, float a, float b, ePoint4 out[4], ePoint3& normal)
{
    switch (axis)
    {
    case AXIS_X:
        out[0] = ePoint4(0.0f, -a, b, 1.0f);
        out[1] = ePoint4(0.0f, a, b, 1.0f);
        out[2] = ePoint4(0.0f, -a, -b, 1.0f);
        out[3] = ePoint4(0.0f, a, -b, 1.0f);
        normal = ePoint3(1.0f, 0.0f, 0.0f);
        break;
    case AXIS_Y:
        out[0] = ePoint4(-a, 0.0f, b, 1.0f);
        out[1] = ePoint4(a, 0.0f, b, 1.0f);
        out[2] = ePoint4(-a, 0.0f, -b, 1.0f);
        out[3] = ePoint4(a, 0.0f, -b, 1.0f);
        normal = ePoint3(0.0f, 1.0f, 0.0f);
        break;
    default:
        out[0] = ePoint4(-a, b, 0.0f, 1.0f);
        out[1] = ePoint4(a, b, 0.0f, 1.0f);
        out[2] = ePoint4(-a, -b, 0.0f, 1.0f);
        out[3] = ePoint4(a, -b, 0.0f, 1.0f);
        normal = ePoint3(0.0f, 0.0f, 1.0f);
        break;
    }
}

} // namespace

Plane::Plane(eString n, eGroup* p, eMaterial* m, float a, float b, bool colors, int texSets, eAxisType axis)
    : eTriMesh(n, p, m, kStartBox)
{
    ePoint4 corners[4];
    ePoint3 normal;
    planeCorners(axis, a, b, corners, normal);
    buildMeshFromPts(corners, normal, texSets, colors, true);
}

Plane::~Plane() = default;

void Plane::buildMeshFromPts(ePoint4* corners, const ePoint3& normal, int texSets, bool colors, bool collision)
{
    // The count is clamped because it is the loop bound for writing into texCoordArray below.
    if (texSets < 0)
        texSets = 0;
    if (texSets > eGeoSet::MAX_TEX_COORD_ARRAYS)
        texSets = eGeoSet::MAX_TEX_COORD_ARRAYS;
    eRef<eGeoSet> g = new eGeoSet();
    g->numTexCoordArrays = texSets;
    unsigned int edit = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS;
    if (collision)
        edit |= eGeoSet::WANTS_AB_TREE;
    if (colors)
        edit |= eGeoSet::HAS_COLORS;
    g->beginEdit(edit);
    g->setVertexCount(6);
    // Without collision the mesh gives up its collision box as well as the triangle tree.
    if (!collision)
    {
        setALBox(nullptr);
        setNoCollisionFlags(0xFF);
    }
    g->setTriangleCount(2);
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
        {
            // Vertex 5, for example, is t = 1, k = 2: corner 0 with texture entry 1. Every texture
            // set receives the same coordinates.
            const int v = 3 * t + k;
            const ePoint4& c = corners[kPlaneCorners[t][k]];
            g->pointArray->items[v] = ePoint3(c.x, c.y, c.z);
            g->normalArray->items[v] = normal;
            for (int s = 0; s < texSets; ++s)
                g->texCoordArray[s]->items[v] = kPlaneTex[kPlaneEntries[t][k]];
            if (colors)
                g->colorArray->items[v] = eRGBAColor{255, 255, 255, 255};
            g->indexArray->items[v] = (unsigned short)v;
        }
    g->endEdit();
    setGeoSet(g);
}

// Six faces of two triangles make 36 vertices. Unlike the plane, the box asks for no normals or
// colours.
Box::Box(eString n, eGroup* p, eMaterial* m, eBox3 box) : eTriMesh(n, p, m, kStartBox)
{
    eRef<eGeoSet> g = new eGeoSet();
    g->numTexCoordArrays = 1;
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS | eGeoSet::WANTS_AB_TREE);
    g->setVertexCount(36);
    g->setTriangleCount(12);
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const int v = 3 * t + k;
            g->pointArray->items[v] = box.corner(kBoxCorners[t][k]);
            g->texCoordArray[0]->items[v] = kBoxTex[kBoxTexEntries[t][k]];
            g->indexArray->items[v] = (unsigned short)v;
        }
    g->endEdit();
    setGeoSet(g);
}

Box::~Box() = default;

} // namespace egeo
