// A collision course of stations, one every 1,000 units along y: a 20 degree
// ramp, steps of 10 and 25, a 60 degree slope, a low ceiling, an acute
// corner, a narrow corridor, a cylinder, a sphere, and ICE, HURT_GROUND and
// PRECIPICE patches. Every mesh of it is written as a mesh record with its
// material and read back through the engine's loader before it is laid out,
// and a character is queried at each station.
#include "HeroWorld.h"

#include "game/physics/ExtraAlbox.h"
#include "engine/core/Archive.h"
#include "engine/scene/MeshRecordWriter.h"
#include "support/ArchiveSupport.h"

#include <gtest/gtest.h>

namespace {

using MS = eMaterialService;

// The gap keeps stations apart: the character's box reaches 400 each way, and the next station's
// shapes begin more than 600 away.
ePoint3 station(int k)
{
    return ePoint3(0.0f, 1000.0f * float(k), 0.0f);
}

class CourseWriter
{
public:
    explicit CourseWriter(eScene* s) : scene(s) {}

    // Every three points of rel, given relative to station k, make one triangle. It returns
    // nothing because ASSERT_TRUE below needs a void function; when that fails, only this mesh is
    // left out and the caller carries on.
    void mesh(int k, const std::vector<ePoint3>& rel, unsigned int surface = MS::NORMAL)
    {
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->setVertexCount(int(rel.size()));
        // Min x above max x makes this an empty box, so the first extendBy sets it instead of
        // stretching it to the origin.
        eBox3 b(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
        for (size_t i = 0; i < rel.size(); ++i)
        {
            g->pointArray->items[i] = rel[i] + station(k);
            b.extendBy(rel[i] + station(k));
        }
        g->buildAB();
        // A level patch would have a box of no thickness; at z 0 it now spans -0.5 to 0.5.
        b.min -= ePoint3(0.5f);
        b.max += ePoint3(0.5f);
        eMaterial* m = new eMaterial();
        m->physicProp.surface = surface;
        eRef<eTriMesh> written = new eTriMesh();
        written->setGeoSet(g);
        written->setMaterial(m);
        eArchive ar;
        // The same 177 is handed to the loader below, so change both together.
        ar.saveBegin(177, false);
        writeTriMeshRecord(ar, written);
        ar.saveClose();
        eRef<eTriMesh> t =
            loadRootAs<eTriMesh>(std::vector<unsigned char>(ar.data(), ar.data() + ar.length()), 0, 177, "course.ar");
        ASSERT_TRUE(t && t->getGeoSet() && t->getMaterial());
        // The array built before writing belongs to the written mesh; the one read back gets its
        // own if it came without.
        if (!t->getGeoSet()->getABArray())
            t->getGeoSet()->buildAB();
        t->attachTo(scene, -1);
        t->setNoCollisionFlags(eNode::COLLIDE_ALL);
        new eALBox(t, b);
    }
    // A rectangle from (x0, y0) to (x1, y1); z gives the height at x.
    template <class Z>
    void patch(int k, float x0, float y0, float x1, float y1, Z z, unsigned int surface = MS::NORMAL, bool down = false)
    {
        // Seen from above, a, b, c, d run counterclockwise when x0 < x1 and y0 < y1, so a, b, c
        // faces up. With down set, the order is reversed for a ceiling.
        const ePoint3 a(x0, y0, z(x0)), b(x1, y0, z(x1)), c(x1, y1, z(x1)), d(x0, y1, z(x0));
        if (down)
            mesh(k, {a, c, b, a, d, c}, surface);
        else
            mesh(k, {a, b, c, a, c, d}, surface);
    }
    void flat(int k, float x0, float y0, float x1, float y1, float z, unsigned int surface = MS::NORMAL, bool down = false)
    {
        patch(k, x0, y0, x1, y1, [z](float) { return z; }, surface, down);
    }
    // Only x and y of a and b count. The front is on the right going from a to b: a step's riser
    // from (20, 100) to (20, -100) faces -x, toward the lower floor.
    void wall(int k, const ePoint3& a, const ePoint3& b, float z0 = -50.0f, float z1 = 250.0f)
    {
        mesh(k, {ePoint3(a.x, a.y, z0), ePoint3(b.x, b.y, z0), ePoint3(b.x, b.y, z1), ePoint3(a.x, a.y, z0),
                 ePoint3(b.x, b.y, z1), ePoint3(a.x, a.y, z1)});
    }
    template <class N>
    void node(int k, const ePoint3& at, float radius, float height)
    {
        eTransform* place = new eTransform(eString("place"), scene);
        place->localSRP = eSRP(eQuat(0, 0, 0, 1), at + station(k), 1.0f);
        // The parent is the scene itself, so both poses are equal; the world one is set by hand
        // because the course is queried without stepping the scene.
        place->worldSRP = place->localSRP;
        N* n = new N();
        n->radius = radius;
        // Lets one template serve shapes with and without a height member.
        if constexpr (requires { n->height; })
            n->height = height;
        place->attachChild(n, -1);
        n->setNoCollisionFlags(eNode::COLLIDE_ALL);
        place->setNoCollisionFlags(eNode::COLLIDE_ALL);
        // A generous cube around the origin of place: radius 10 and height 300 give 311 each way.
        const float reach = radius + height + 1.0f;
        new eALBox(place, eBox3(at + station(k) - ePoint3(reach), at + station(k) + ePoint3(reach)));
    }

    eScene* scene;
};

// Each value is the k passed to station(), so the order fixes the layout: CEILING is 4 and lies at
// y 4000. STATIONS stays last to equal their number.
enum Station
{
    RAMP,
    STEP10,
    STEP25,
    SLOPE60,
    CEILING,
    CORNER,
    CORRIDOR,
    CYLINDER,
    SPHERE,
    ICE,
    HURT,
    PRECIPICE,
    STATIONS
};

void layCourse(eScene* s)
{
    CourseWriter w(s);
    const float ramp = std::tan(20.0f * float(M_PI) / 180.0f), steep = std::tan(60.0f * float(M_PI) / 180.0f);
    w.patch(RAMP, -100, -100, 100, 100, [ramp](float x) { return x * ramp; });
    for (int k : {STEP10, STEP25})
    {
        const float h = k == STEP10 ? 10.0f : 25.0f;
        w.flat(k, -100, -100, 20, 100, 0.0f);
        w.flat(k, 20, -100, 120, 100, h);
        w.wall(k, ePoint3(20, 100, 0), ePoint3(20, -100, 0), 0.0f, h);
    }
    // The surface passes 5 below the station's origin, so the character starts above it.
    w.patch(SLOPE60, -100, -100, 100, 100, [steep](float x) { return -5.0f + x * steep; });
    w.flat(CEILING, -100, -100, 100, 100, 0.0f);
    w.flat(CEILING, -100, -100, 100, 100, 100.0f, MS::NORMAL, true);
    // The walls meet at 40 degrees, half on each side of the x axis. Putting the apex at 20 /
    // sin(20°), about 58.5, leaves each wall exactly 20 from the station's origin.
    const float half = 20.0f * float(M_PI) / 180.0f, along = 20.0f / std::sin(half);
    const ePoint3 corner(along, 0, 0), d1(-std::cos(half), std::sin(half), 0), d2(-std::cos(half), -std::sin(half), 0);
    w.wall(CORNER, corner, corner + d1 * 200.0f);
    w.wall(CORNER, corner + d2 * 200.0f, corner);
    w.wall(CORRIDOR, ePoint3(22, -100, 0), ePoint3(22, 100, 0));
    w.wall(CORRIDOR, ePoint3(-22, 100, 0), ePoint3(-22, -100, 0));
    // The near side is at x 35 - 10 = 25; the test expects a push of -5 from it.
    w.node<eCylNode>(CYLINDER, ePoint3(35, 0, -50), 10.0f, 300.0f);
    w.node<eSphNode>(SPHERE, ePoint3(15, 0, 120), 15.0f, 0.0f);
    w.flat(ICE, -100, -100, 100, 100, 0.0f, MS::ICE);
    w.flat(HURT, -100, -100, 100, 100, 0.0f, MS::HURT_GROUND);
    // The plain floor stops at x 50, so a character at x 100 has only the PRECIPICE patch, 50
    // lower, beneath it.
    w.flat(PRECIPICE, -100, -100, 50, 100, 0.0f);
    w.flat(PRECIPICE, 50, -100, 250, 100, -50.0f, MS::PRECIPICE);
}

// The course read back, with a character that can be put at any station.
class Course
{
public:
    Course()
    {
        scene = new eScene;
        layCourse(scene);
        hero = new HurtListener();
        hero->attachTo(scene, -1);
        hero->attachChild(defaultShape(), -1);
        box = new eALBox(hero, eBox3(ePoint3(-400.0f), ePoint3(400.0f)));
        query.initialize(hero);
    }
    ~Course() { scene->discard(); }

    // Moves the character, its box and the query together, then collects the colliders around the
    // new place. Call it before ground(), wall() or any getter, which answer for the latest
    // station.
    void at(int k, const ePoint3& rel = ePoint3(0.0f))
    {
        const ePoint3 p = station(k) + rel;
        hero->worldSRP.position = p;
        box->setPos(p);
        query.setPosition(p);
        query.visitAll = 1;
        query.beginIsect();
        query.iterateColliders(box);
        query.closeIsect(0);
    }
    ePoint3 ground(float vz = 0.0f, int direction = 0)
    {
        query.computeGroundResponse(query._position, vz, direction, 20.0f);
        return query.getGroundResponse();
    }
    ePoint3 wall()
    {
        query.computeWallResponse(query._position, ePoint3(0.0f));
        return query.getResponse();
    }

    // Holds the scene that hero is attached to; hero and box are plain pointers, to be used only
    // while it lives.
    eRef<eScene> scene;
    HurtListener* hero;
    eALBox* box;
    eTavikIA query;
};

} // namespace

TEST(HeroCourse, EveryStationOfTheCourseReadBack)
{
    Course c;
    eTavikIA& q = c.query;

    c.at(RAMP);
    EXPECT_EQ(q._groundFound, eTavikIA::WALKABLE);
    EXPECT_GT(q._shapeTriCount, 0);
    EXPECT_NEAR(c.ground().z, 0.0f, 1e-3f);

    // x 40 is 20 past the riser, with the feet still at z 0, so the response has to lift them by
    // the step's height.
    c.at(STEP10, ePoint3(40, 0, 0));
    EXPECT_NEAR(c.ground().z, 10.0f, 1e-3f); // stepped up
    c.at(STEP25, ePoint3(40, 0, 0));
    EXPECT_NEAR(c.ground().z, 25.0f, 1e-3f);
    c.at(STEP25); // at its foot, 20 away: the face stays under the lower cone
    EXPECT_EQ(q.getEdgeCount(), 0);

    c.at(SLOPE60);
    // A fall of 20 toward a surface 5 below leaves the expected 15.
    EXPECT_NEAR(std::sqrt(c.ground(-20.0f, -1).norm()), 15.0f, 1e-3f);
    EXPECT_EQ(q.getGroundType(), -5);

    c.at(CEILING);
    q.computeCeilResponse(q._position);
    EXPECT_NEAR(q.getCeilResponse().z, -15.0f, 1e-3f);

    c.at(CORNER);
    // Must come before the acute edge check, which reads what this computes. The result is a unit
    // direction pointing almost straight along -x, out of the corner's open side.
    const ePoint3 escape = c.wall();
    EXPECT_TRUE(q.isAcuteEdgesSet());
    EXPECT_NEAR(escape.length(), 1.0f, 1e-4f);
    EXPECT_LT(escape.x, -0.99f);

    c.at(CORRIDOR);
    // The walls stand at x 22 and -22, so the pushes from both sides cancel.
    EXPECT_NEAR(c.wall().x, 0.0f, 1e-3f);
    EXPECT_TRUE(q.isAcuteEdgesSet());

    c.at(CYLINDER);
    EXPECT_NEAR(c.wall().x, -5.0f, 1e-3f);

    c.at(SPHERE);
    EXPECT_EQ(q.getActorEdgeCount(), 1);

    c.at(ICE);
    EXPECT_EQ(q.getGroundType(), int(MS::ICE));
    c.at(HURT);
    c.ground();
    EXPECT_EQ(q.getGroundType(), int(MS::HURT_GROUND));
    ASSERT_NE(q.getGroundProp(), nullptr);
    EXPECT_EQ(q.getGroundProp()->surface, MS::HURT_GROUND);

    // The character's query passes the PRECIPICE patch; the column finds it.
    c.at(PRECIPICE, ePoint3(100, 0, 0));
    EXPECT_EQ(q.getGroundType(), -1);
    eRef<eExtraAlbox> column = new eExtraAlbox();
    // The column is begun after the character has moved, so it stands over the patch; 2 is the
    // answer for a PRECIPICE 50 below.
    column->begin(c.hero, nullptr);
    EXPECT_EQ(column->checkPrecipice(0.0f, 0.0f), 2);
    column->end(c.hero, nullptr);
}
