// Plane and box meshes built in code, the analytic cylinder and sphere nodes,
// the forest and the text dump of meshes.
#include "engine/collision/IsectAction.h"
#include "engine/core/Cloner.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Forest.h"
#include "engine/scene/MeshDump.h"
#include "engine/scene/Scene.h"
#include "engine/scene/egeo.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the points in vertex order without looking at the index array. That equals the corner
// order of the triangles only while index i is i, which the plane test checks.
std::vector<ePoint3> positions(eTriMesh& m)
{
    std::vector<ePoint3> out;
    for (int i = 0; i < m.getGeoSet()->getNumVerts(); ++i)
        out.push_back(m.getGeoSet()->getPointArray()->items[i]);
    return out;
}

void expectPoints(const std::vector<ePoint3>& got, const std::vector<ePoint3>& want)
{
    // The assertion leaves only this helper, not the calling test, but it keeps the loop from
    // reading past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        // Exact comparison works because the corners are small whole numbers, which floats hold
        // without rounding.
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
        EXPECT_EQ(got[i].z, want[i].z) << i;
    }
}

// The normal of triangle t by its winding (counter-clockwise seen from it).
ePoint3 windingNormal(eTriMesh& m, int t)
{
    // Triangle t takes vertices 3t to 3t + 2, so this works for meshes that do not share vertices
    // between triangles.
    const ePoint3* p = m.getGeoSet()->getPointArray()->items + 3 * t;
    const ePoint3 a = p[1] - p[0], b = p[2] - p[0];
    // The cross product is not normalised; its length is twice the triangle's area. For the first
    // triangle of the 4 by 2 plane below, a = (0, -2, 0) and b = (4, -2, 0) give (0, 0, 8).
    return ePoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

TEST(ProceduralMesh, PlaneCornersCoordinatesAndWinding)
{
    egeo::Plane plane(eString("p"), nullptr, nullptr, 2.0f, 1.0f, true, 1, AXIS_Z);
    // The mesh lives on the stack. The extra reference keeps its count from falling to zero, and
    // the mesh from being deleted, when a temporary reference to it is let go.
    plane.addRef();
    // The sizes 2 and 1 are half extents, so the corners lie at x = -2 and 2 and y = -1 and 1. Two
    // corners appear twice, as each triangle has its own three.
    expectPoints(positions(plane), {ePoint3(-2, 1, 0), ePoint3(-2, -1, 0), ePoint3(2, -1, 0), ePoint3(2, -1, 0),
                                    ePoint3(2, 1, 0), ePoint3(-2, 1, 0)});
    const ePoint2 tex[6] = {ePoint2(0, 1), ePoint2(0, 0), ePoint2(1, 0), ePoint2(1, 0), ePoint2(1, 1), ePoint2(0, 1)};
    eGeoSet* g = plane.getGeoSet();
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(g->getTexCoordArray(0)->items[i].x, tex[i].x);
        EXPECT_EQ(g->getTexCoordArray(0)->items[i].y, tex[i].y);
        EXPECT_EQ(g->getNormalArray()->items[i].z, 1.0f);
        EXPECT_EQ(g->getColorArray()->items[i].g, 255);
        EXPECT_EQ(g->getIndexArray()->items[i], i);
    }
    EXPECT_EQ(plane.getType(), &eTriMesh::_TypeInfo);
    EXPECT_TRUE(g->getFlags() & eGeoSet::WANTS_AB_TREE);

    // Axes 0 and 2 wind counter-clockwise seen from their normals, axis 1
    // clockwise.
    struct Case
    {
        eAxisType axis;
        // Multiplying by the sign turns the expected direction positive, so one comparison serves
        // all three axes.
        float sign;
    } cases[] = {{AXIS_X, 1.0f}, {AXIS_Y, -1.0f}, {AXIS_Z, 1.0f}};
    for (const Case& c : cases)
    {
        egeo::Plane p(eString("p"), nullptr, nullptr, 1.0f, 1.0f, false, 0, c.axis);
        p.addRef();
        // With no texture sets and no colours asked for, the arrays are absent rather than filled
        // with defaults, so callers have to check before reading them.
        EXPECT_EQ(p.getGeoSet()->getNumTexCoordArrays(), 0);
        EXPECT_FALSE(p.getGeoSet()->getColorArray());
        const ePoint3 n = p.getGeoSet()->getNormalArray()->items[0];
        for (int t = 0; t < 2; ++t)
            EXPECT_GT((windingNormal(p, t) % n) * c.sign, 0.0f) << c.axis;
    }
    egeo::Plane twice(eString("p"), nullptr, nullptr, 1.0f, 1.0f, false, 2, AXIS_Z);
    twice.addRef();
    EXPECT_EQ(twice.getGeoSet()->getTexCoordArray(1)->items[4].x, twice.getGeoSet()->getTexCoordArray(0)->items[4].x);
}

TEST(ProceduralMesh, BoxFaces)
{
    egeo::Box box(eString("b"), nullptr, nullptr, eBox3(ePoint3(0, 0, 0), ePoint3(1, 2, 3)));
    box.addRef();
    std::vector<ePoint3> p = positions(box);
    // 6 faces of 2 triangles with 3 corners each make 36. The assertion guards the fixed indices
    // up to 35 below.
    ASSERT_EQ(p.size(), 36u);
    // Each face takes six vertices in a row, so triangle 9 starts at vertex 8 * 3 = 24 and
    // triangle 11 at 10 * 3 = 30.
    for (int v = 0; v < 6; ++v)
    {
        EXPECT_EQ(p[v].y, 2.0f);      // triangles 1 and 2: maximum y
        EXPECT_EQ(p[24 + v].z, 3.0f); // 9 and 10: maximum z
        EXPECT_EQ(p[30 + v].x, 0.0f); // 11 and 12: minimum x
    }
    EXPECT_FALSE(box.getGeoSet()->getNormalArray());
    box.recomputeBoxBound();
    EXPECT_EQ(box.getBoxBound().max.z, 3.0f);
}

TEST(AnalyticNodes, BoundsBytesAndMaterial)
{
    eRef<eCylNode> fresh = new eCylNode();
    EXPECT_TRUE(fresh->flags & eNode::D3);
    fresh->recomputeBoxBound();
    fresh->recomputeSphBound();
    // The minimum is the negated radius, so a radius of 0 gives negative zero. A comparison with 0
    // could not see the difference, hence the test of the sign bit.
    EXPECT_TRUE(std::signbit(fresh->getBoxBound().min.x));
    EXPECT_EQ(fresh->getSphBound().radius, 0.0f);

    eRef<eCylNode> flat = new eCylNode();
    flat->radius = 3.0f;
    flat->recomputeBoxBound();
    flat->recomputeSphBound();
    EXPECT_EQ(flat->getBoxBound().min.z, 0.0f);
    EXPECT_EQ(flat->getBoxBound().max.z, 0.0f);
    EXPECT_EQ(flat->getSphBound().centre.z, 0.0f);
    // The sphere encloses the corners of the box, not just the circle: a corner at (3, 3) lies 3 *
    // sqrt(2), about 4.24, from the centre.
    EXPECT_FLOAT_EQ(flat->getSphBound().radius, 3.0f * std::sqrt(2.0f));

    // The cylinder's two floats follow the geometry's record.
    eRef<eCylNode> cyl = new eCylNode();
    cyl->radius = 1.0f;
    cyl->height = 2.0f;
    std::vector<unsigned char> bytes = saveRoot(cyl, 177);
    const std::vector<unsigned char> tail = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40};
    ASSERT_GE(bytes.size(), tail.size());
    // Only the last eight bytes are compared, so the length of the geometry's record does not
    // matter. The size check above keeps end() - 8 inside the buffer.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - 8));
    eRef<eCylNode> back = loadRootAs<eCylNode>(bytes, 139, 177);
    EXPECT_EQ(back->height, 2.0f);
    eCloner cloner;
    eRef<eSphNode> sph = new eSphNode();
    sph->radius = 4.0f;
    // The temporary reference owns the clone and releases it at the end of the statement, after
    // the radius has been read.
    EXPECT_EQ(eRef<eSphNode>(cloner.clone(sph))->radius, 4.0f);

    // The material is a plain reference: the draw pass stays the third.
    eRef<eMaterial> glass = new eMaterial();
    glass->setTranspMode(eMaterial::TM_BLEND);
    cyl->setMaterial(glass);
    // Setting the same material again must not add a reference: the count stays at 2, one for the
    // local reference and one for the cylinder.
    cyl->setMaterial(glass);
    EXPECT_EQ(glass->getRefCount(), 2);
    EXPECT_EQ(cyl->flags & eNode::DRAW_PASSES, unsigned(eNode::D3));
    cyl->setMaterial(nullptr);
    EXPECT_EQ(glass->getRefCount(), 1);
}

TEST(AnalyticNodes, Dump)
{
    eRef<eSphNode> sph = new eSphNode();
    std::ostringstream os;
    sph->dump(os, 2);
    std::string text = os.str();
    EXPECT_EQ(text.substr(0, 11), "  + SphNode");
    // A node's fields are indented one column deeper than its own line, so an indent of 2 gives
    // three spaces here and an indent of 0 gives one in the cylinder's dump.
    EXPECT_NE(text.find("\n   radius : 0\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 23), "\n       NULL material \n");
    eRef<eCylNode> cyl = new eCylNode();
    cyl->radius = 1.5f;
    std::ostringstream oc;
    cyl->dump(oc, 0);
    EXPECT_NE(oc.str().find("\n radius : 1.5 height : 0\n"), std::string::npos);
}

// A query that overrides nothing meets the shapes with 0; one that does sees
// each at its own entry.
struct ShapeQuery : eIsectAction
{
    // The box is large enough to take in every shape here, so a result of 0 cannot come from a
    // shape lying outside the query.
    eBox3 getBox() override { return eBox3(ePoint3(-1e9f), ePoint3(1e9f)); }
    int processTri(eTriMesh*, int, int, int) override { return 0; }
};
struct CountingQuery : ShapeQuery
{
    int isectCylNode(eCylNode*) override { return 2; }
    int isectForest(eForest*) override { return 2; }
};

TEST(AnalyticNodes, IntersectionEntries)
{
    eRef<eCylNode> cyl = new eCylNode();
    eRef<eForest> forest = new eForest();
    ShapeQuery plain;
    CountingQuery counting;
    // isect returns whatever the query's entry for that shape returned, 0 by default and 2 from
    // the override, even for a cylinder of radius and height 0.
    EXPECT_EQ(cyl->isect(plain), 0);
    EXPECT_EQ(cyl->isect(counting), 2);
    EXPECT_EQ(forest->isect(counting), 2);
}

TEST(Forest, ArchivesAndClonesAsGroup)
{
    eRef<eForest> forest = new eForest();
    new eGroup(eString("tree"), forest);
    eRef<eForest> back = loadRootAs<eForest>(saveRoot(forest, 177), 139, 177);
    EXPECT_EQ(back->numChildren(), 1);
    eCloner cloner;
    eRef<eGroup> copy = static_cast<eGroup*>(cloner.cloneObject(forest.get()));
    // The clone of a forest is a plain group, so it must be cast to eGroup and not to eForest.
    // Loading from an archive does keep the forest type.
    EXPECT_EQ(copy->getType(), &eGroup::_TypeInfo);
    EXPECT_EQ(copy->numChildren(), 1);
    eRef<eForestHelper> wind = new eForestHelper();
    EXPECT_EQ(wind->getName(), "wind");
}

// --- Mesh dumps ---------------------------------------------------------------

std::string dumpOf(eTriMesh* m)
{
    std::ostringstream os;
    dumpTriMesh(os, m);
    return os.str();
}

// The lines after the mesh's own line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    // Reads the mesh's own line and drops it. Blank lines further down stay in the result as empty
    // strings, and the strip checks count on them.
    std::getline(in, line);
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

TEST(MeshDump, LinearListAndStrips)
{
    eRef<eTriMesh> m = new eTriMesh(eString("m"), nullptr, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    eRef<eGeoSet> g = new eGeoSet();
    g->setNumTexCoordArrays(0);
    g->beginEdit(eGeoSet::HAS_POINTS);
    g->setVertexCount(3);
    g->getPointArray()->items[1] = ePoint3(1.0f, 0.5f, -2.25f);
    m->setGeoSet(g);
    using V = std::vector<std::string>;
    EXPECT_EQ(lines(dumpOf(m)), (V{"linear triangleList", "#000:  Pt=[     0.000,     0.000,     0.000]",
                                   "#001:  Pt=[     1.000,     0.500,    -2.250]",
                                   "#002:  Pt=[     0.000,     0.000,     0.000]"}));

    // Two strips of four over ten vertices: the strip starts are marked and
    // the total disagrees.
    g->setVertexCount(10);
    eRef<eIndexArray> strips = new eIndexArray(2);
    strips->items[0] = strips->items[1] = 4;
    g->setStripLength(strips);
    std::vector<std::string> l = lines(dumpOf(m));
    EXPECT_EQ(l[0], "linear triangleStripSet");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2].substr(0, 5), "#000:");
    EXPECT_EQ(l[2].substr(l[2].size() - 20), "  <== strip #0 start");
    EXPECT_EQ(l[6], "");
    EXPECT_EQ(l[7].substr(l[7].size() - 20), "  <== strip #1 start");
    EXPECT_EQ(l.back(), "ERROR in linearTrianleStripSet: totalVertexCalcualtedFromStripLengths[8] != gs->getNumVerts()[10]");
    // With 8 vertices the strips' total of 4 + 4 agrees, so the error line goes and vertex 7 is
    // the last line.
    g->setVertexCount(8);
    EXPECT_EQ(lines(dumpOf(m)).back().substr(0, 5), "#007:");

    // Indexed strips are listed in the strip table.
    eRef<eIndexArray> idx = new eIndexArray(5);
    for (int i = 0; i < 5; ++i)
        idx->items[i] = (unsigned short)(7 - i);
    g->setIndexArray(idx);
    // The geometry set refers to this same array, so the new lengths count without another
    // setStripLength. They now divide the five indices, 3 + 2, and not the eight vertices.
    strips->items[0] = 3;
    strips->items[1] = 2;
    l = lines(dumpOf(m));
    EXPECT_EQ(l[0], "indexed triangleStripSet");
    EXPECT_EQ(l[1].substr(0, 5), "#000:");
    EXPECT_EQ(l[9], "stripTable: 2 strips");
    EXPECT_EQ(l[10], "  <== strip #0: 3 verts: {7, 6, 5}");
    EXPECT_EQ(l[11], "  <== strip #1: 2 verts: {4, 3}");
}

TEST(MeshDump, AttributesOfAPlane)
{
    egeo::Plane plane(eString("p"), nullptr, nullptr, 1.0f, 0.5f, true, 1, AXIS_Z);
    plane.addRef();
    std::vector<std::string> l = lines(dumpOf(&plane));
    EXPECT_EQ(l[0], "indexed triangleList");
    EXPECT_EQ(l[1], "#000:  Pt=[    -1.000,     0.500,     0.000]  Nrm=[     0.000,     0.000,     1.000]  "
                    "Clr=[  1.000,  1.000,  1.000,  1.000]  Tex1=[  0.000,  1.000]");
    // One heading and six vertices, with no strip table or error line after them.
    EXPECT_EQ(l.size(), 7u);
}

} // namespace
