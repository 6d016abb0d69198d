// The texture-coordinate tracer on textured triangles traced through its
// actor's box.
#include "engine/collision/MeshFixture.h"

#include "engine/collision/ALBox.h"
#include "engine/core/MathUtil.h"
#include "game/care/TextCordTracer.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"

#include <cmath>

namespace
{

struct TracerWorld
{
    eRef<eScene> scene = new eScene();
    eScene* kept = eScene::current();
    eRef<Actor> horse = new Actor();
    eRef<eMaterial> textured = new eMaterial(new eTexture(new eBitmap(4, 4, eBitmap::RGBA8)));
    eRef<eTextCordTracer> tracer = new eTextCordTracer();

    TracerWorld()
    {
        scene->setAsCurrent();
        horse->setName(eString("horse"));
        scene->attachChild(horse.get(), -1);
    }
    ~TracerWorld() { eScene::currentScene = kept; }

    // A triangle in the plane z with (u, v) = (x, y) / 4 + offset and upward
    // normals.
    eTriMesh* triangle(const char* name, float z, ePoint2 offset)
    {
        const ePoint3 c[3] = {ePoint3(-8, -8, z), ePoint3(24, -8, z), ePoint3(-8, 24, z)};
        eGeoSet* g = triangles({c[0], c[1], c[2]});
        g->setNumTexCoordArrays(1);
        g->texCoordArray[0] = new eTexCoordArray(3);
        g->normalArray = new e3fXArray(3);
        for (int i = 0; i < 3; ++i)
        {
            g->texCoordArray[0]->items[i] = ePoint2(c[i].x / 4 + offset.x, c[i].y / 4 + offset.y);
            g->normalArray->items[i] = ePoint3(0, 0, 1);
        }
        eTriMesh* m = boxedMeshOf(scene, g, textured);
        m->setName(eString(name));
        return m;
    }
    // The horse's box, placed last so that the meshes are its colliders.
    void place()
    {
        eALBox* box = new eALBox(horse.get(), eBox3(ePoint3(888.0f), ePoint3(912.0f)));
        box->kind = eALBox::KIND_INTERACTIVE;
        box->setPos(ePoint3(0.0f));
        horse->setALBox(box);
    }
    void begin(const char* meshName)
    {
        tracer->meshName = eString(meshName);
        tracer->begin(horse.get(), nullptr);
    }
};

} // namespace

TEST(TextCordTracer, HitsOnItsMeshWrapTheCoordinate)
{
    struct Case
    {
        ePoint2 offset;
        float x, y;     // where the segment crosses the plane
        float u, v;     // the wrapped coordinate
    };
    const Case cases[] = {
        {ePoint2(0, 0), 5, 1, 0.25f, 0.25f},         // (1.25, 0.25)
        {ePoint2(-0.5f, -0.5f), 1, 1, 0.75f, 0.75f}, // (-0.25, -0.25)
        {ePoint2(0, 0), -2, -3, 0.5f, 0.25f},        // (-0.5, -0.75)
    };
    for (const Case& k : cases)
    {
        TracerWorld w;
        w.triangle("Rivuz / body", 0.0f, k.offset);
        w.place();
        w.begin("rivuz / BO"); // a prefix, any letter case
        w.tracer->perform(ePoint3(k.x, k.y, 4), ePoint3(k.x, k.y, -4));
        ASSERT_TRUE(w.tracer->wasCollision()) << k.x;
        EXPECT_NEAR(w.tracer->getTextCord().x, k.u, 1e-5f);
        EXPECT_NEAR(w.tracer->getTextCord().y, k.v, 1e-5f);
        expectNear(w.tracer->getCollisionPoint(), ePoint3(k.x, k.y, 0));
        expectNear(w.tracer->normal, ePoint3(0, 0, 1));
    }
}

TEST(TextCordTracer, MissesAndOtherMeshesKeepTheLastHit)
{
    TracerWorld w;
    w.triangle("body", 0.0f, ePoint2(0, 0));
    w.triangle("saddle", 2.0f, ePoint2(0, 0));
    w.place();
    w.begin("body");
    // From below the saddle: the body is hit.
    w.tracer->perform(ePoint3(1, 1, 1), ePoint3(1, 1, -3));
    ASSERT_TRUE(w.tracer->wasCollision());
    const ePoint2 uv = w.tracer->getTextCord();
    // The saddle lies nearer: no collision, nothing else changes.
    w.tracer->perform(ePoint3(2, 2, 4), ePoint3(2, 2, -4));
    EXPECT_FALSE(w.tracer->wasCollision());
    EXPECT_EQ(w.tracer->getTextCord().x, uv.x);
    expectNear(w.tracer->getCollisionPoint(), ePoint3(1, 1, 0));
    expectNear(w.tracer->normal, ePoint3(0, 0, 1));
    // A segment ending on the surface (k >= 0.999) is no hit: the normal
    // points back along it.
    w.tracer->perform(ePoint3(1, 1, 1), ePoint3(1, 1, 0));
    EXPECT_FALSE(w.tracer->wasCollision());
    expectNear(w.tracer->normal, ePoint3(0, 0, 1));
    w.tracer->perform(ePoint3(20, 20, 0), ePoint3(24, 20, 0));
    expectNear(w.tracer->normal, ePoint3(-1, 0, 0));
    expectNear(w.tracer->getCollisionPoint(), ePoint3(1, 1, 0));
}

TEST(TextCordTracer, EmptyNamesAndDegenerateSegments)
{
    // No mesh name: never a hit; a segment of no length leaves the zero
    // normal it had.
    TracerWorld w;
    w.triangle("body", 0.0f, ePoint2(0, 0));
    w.place();
    w.begin("");
    w.tracer->perform(ePoint3(1, 1, 1), ePoint3(1, 1, -3));
    EXPECT_FALSE(w.tracer->wasCollision());
    TracerWorld z;
    z.place();
    z.begin("");
    z.tracer->perform(ePoint3(3, 3, 3), ePoint3(3, 3, 3));
    expectNear(z.tracer->normal, ePoint3(0, 0, 0));
    // A name that matches nothing stops the program.
    TracerWorld m;
    const std::string text = FATAL_TEXT(m.begin("tail"));
    EXPECT_NE(text.find("Mesh tail not found !"), std::string::npos) << text;
}

TEST(TextCordTracer, RotationFromTheNormal)
{
    const float h = std::sqrt(0.5f);
    struct Case
    {
        ePoint3 normal;
        eQuat want;
    };
    const Case cases[] = {
        // alpha = beta = 0: the quarter turn about x alone.
        {ePoint3(0, 0, 1), eQuat(h, 0, 0, h)},
        // beta = -90 degrees cancels the quarter turn.
        {ePoint3(0, -1, 0), eQuat(0, 0, 0, 1)},
        // alpha = -90 degrees: -16384 units wrap to the same turn about z
        // taken the long way (the quaternion's sign flips).
        {ePoint3(1, 0, 0), eQuat(0, 0, h, -h) * eQuat(h, 0, 0, h)},
    };
    for (const Case& k : cases)
    {
        const eQuat q = eTextCordTracer::rotationFromNormal(k.normal);
        EXPECT_NEAR(q.x, k.want.x, 1e-4f) << k.normal;
        EXPECT_NEAR(q.y, k.want.y, 1e-4f) << k.normal;
        EXPECT_NEAR(q.z, k.want.z, 1e-4f) << k.normal;
        EXPECT_NEAR(q.w, k.want.w, 1e-4f) << k.normal;
    }
}
