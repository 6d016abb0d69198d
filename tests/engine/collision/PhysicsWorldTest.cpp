// The physics world on ODE: one world for many objects, level meshes turned
// into ODE triangle meshes, the sub-step count, the geom tag word, the
// contact filter with real ODE geoms and the step's scratch memory.
#include "engine/collision/OdeWorld.h"
#include "engine/core/Log.h"
#include "engine/core/TempArea.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/gadgets/Physicable.h"
#include "support/TestSupport.h"

#include <ode/ode.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Records the world's calls.
struct Probe : ePhysicableObject
{
    explicit Probe(bool meshes = true) : meshes(meshes) {}
    void calcLoads(float frames, eOdeWorldBase*) override { loads.push_back(frames); }
    void copyPositionFromOdeToMorlakin(float frames, eOdeWorldBase*) override
    {
        copies.push_back(frames);
        // What ODE holds of the scratch area right after integrating.
        scratchInUse = g_odeStepMemory.start ? long(g_odeStepMemory.cursor - g_odeStepMemory.start) : -1;
    }
    bool isWorldMeshesNeeded() override { return meshes; }
    bool meshes;
    std::vector<float> loads, copies;
    long scratchInUse = -1;
};

// Registers a probe for the test's lifetime, so that theOdeWorld has its
// ODE objects.
struct WorldScope
{
    WorldScope() { theOdeWorld.registerPhysicable(&probe); }
    ~WorldScope()
    {
        if (theOdeWorld.physicables.find(&probe) >= 0)
            theOdeWorld.unregisterPhysicable(&probe);
    }
    Probe probe{false};
};

// A mesh of the given triangles (a plain list of points).
eTriMesh* meshOf(const char* name, eGroup* parent, const std::vector<ePoint3>& points, eMaterial* m = nullptr)
{
    eTriMesh* mesh = new eTriMesh(eString(name), parent, m, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        g->pointArray->items[i] = points[i];
    mesh->setGeoSet(g);
    return mesh;
}

dGeomID ground(float z, unsigned int material)
{
    dGeomID g = dCreatePlane(nullptr, 0, 0, 1, z);
    eOdeWorld::setMaterialBits(g, material);
    return g;
}

// A sphere of radius 1 at height z, with a body when asked.
dGeomID ball(float z, unsigned int sensor, bool body)
{
    dGeomID g = dCreateSphere(nullptr, 1.0);
    eOdeWorld::setSensorID(g, sensor);
    if (body)
    {
        dBodyID b = dBodyCreate(theOdeWorld.world);
        dGeomSetBody(g, b);
    }
    dGeomSetPosition(g, 0, 0, z);
    return g;
}

void destroy(std::initializer_list<dGeomID> geoms)
{
    for (dGeomID g : geoms)
    {
        if (dBodyID b = dGeomGetBody(g))
            dBodyDestroy(b);
        dGeomDestroy(g);
    }
}

} // namespace

TEST(PhysicsWorld, OneWorldForManyObjectsAndOneMeshConversion)
{
    eRef<eScene> s = new eScene;
    meshOf("floor", s, {ePoint3(-5, -5, 0), ePoint3(5, -5, 0), ePoint3(5, 5, 0)});
    const int worlds = eOdeWorldBase::_NumRegisteredPhysicables;
    Probe a, b, c;
    testing::internal::CaptureStderr();
    theOdeWorld.registerPhysicable(&a);
    theOdeWorld.registerPhysicable(&b);
    theOdeWorld.registerPhysicable(&c);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(eOdeWorldBase::_NumRegisteredPhysicables, worlds + 1);
    ASSERT_NE(theOdeWorld.world, nullptr);
    EXPECT_EQ(theOdeWorld.triMeshes.count, 1);
    size_t reports = 0;
    for (size_t at = out.find("ConvertToOdeTriMeshes: 1 mesh(es)"); at != std::string::npos;
         at = out.find("ConvertToOdeTriMeshes:", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << out;

    // Unregistering the middle one keeps the others' order; the last one
    // destroys the ODE objects.
    theOdeWorld.unregisterPhysicable(&b);
    ASSERT_EQ(theOdeWorld.physicables.count, 2);
    EXPECT_EQ(theOdeWorld.physicables[0], &a);
    EXPECT_EQ(theOdeWorld.physicables[1], &c);
    theOdeWorld.unregisterPhysicable(&b); // not registered: ignored
    EXPECT_NE(theOdeWorld.world, nullptr);
    theOdeWorld.unregisterPhysicable(&a);
    theOdeWorld.unregisterPhysicable(&c);
    EXPECT_EQ(theOdeWorld.world, nullptr);
    EXPECT_EQ(theOdeWorld.triMeshes.count, 0);
    EXPECT_FALSE(theOdeWorld.worldMeshesBuilt);
    EXPECT_EQ(eOdeWorldBase::_NumRegisteredPhysicables, worlds);
}

TEST(PhysicsWorld, LevelMeshesBecomeTaggedTrimeshes)
{
    eRef<eScene> s = new eScene;
    eRef<eMaterial> hurt = new eMaterial;
    hurt->physicProp.surface = 0x20000010; // HURT_NO_RESPONSE
    hurt->physicProp.sound = 0x2000;
    eRef<eMaterial> water = new eMaterial;
    water->physicProp.surface = 0x1000000a; // GIRAFFE_WATER: category 1 is never converted
    // Under the scene itself: taken as it stands; the collinear triangle is
    // dropped.
    eTriMesh* floor = meshOf("floor", s,
                             {ePoint3(0, 0, 0), ePoint3(4, 0, 0), ePoint3(0, 4, 0), ePoint3(0, 0, 0), ePoint3(1, 1, 0),
                              ePoint3(2, 2, 0)},
                             hurt);
    meshOf("pond", s, {ePoint3(0, 0, 0), ePoint3(4, 0, 0), ePoint3(0, 4, 0)}, water);
    // Under a transform: only a "kolizja_ode" name is converted, moved by
    // the transform's world placement.
    eTransform* up = new eTransform(eString("up"), s);
    up->setPos(ePoint3(0, 0, 10));
    meshOf("Kolizja_ODE_step", up, {ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0)});
    meshOf("decor", up, {ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0)});

    Probe p;
    testing::internal::CaptureStderr();
    theOdeWorld.registerPhysicable(&p);
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_EQ(theOdeWorld.triMeshes.count, 2);
    // The report counts the colliding meshes that are not water, "decor"
    // included though it stays out of ODE.
    EXPECT_NE(out.find("ConvertToOdeTriMeshes: 3 mesh(es)"), std::string::npos) << out;
    EXPECT_EQ(theOdeWorld.triMeshes[0].mesh, floor);
    EXPECT_EQ(theOdeWorld.triMeshes[0].triangleCount, 1);
    EXPECT_EQ(theOdeWorld.triMeshes[0].vertices.get(), floor->getGeoSet()->pointArray.get());
    EXPECT_EQ(theOdeWorld.triMeshes[1].vertices->items[1].z, 10.0f);
    // A surface without contact joints also leaves the camera.
    EXPECT_EQ(floor->noCollisionFlags & 8u, 8u);

    // The geoms sit in the static space, tagged with their mesh and
    // material (none without a material).
    std::set<unsigned int> tags;
    for (int i = 0; i < dSpaceGetNumGeoms(theOdeWorld.staticSpace); ++i)
        tags.insert(eOdeWorld::getTag(dSpaceGetGeom(theOdeWorld.staticSpace, i)));
    EXPECT_EQ(tags, (std::set<unsigned int>{(1u << 23) | 0x280000u | 0x8000u, 2u << 23}));
    theOdeWorld.unregisterPhysicable(&p);
}

TEST(PhysicsWorld, GeomTagsAndMaterialTables)
{
    WorldScope w;
    dGeomID g = dCreateSphere(nullptr, 1.0);
    EXPECT_EQ(eOdeWorld::getMeshID(g), -1);
    eOdeWorld::setSensorID(g, 3);
    EXPECT_EQ(eOdeWorld::getTag(g), 0x40003u);
    eOdeWorld::setSensorID(g, 5);
    EXPECT_EQ(eOdeWorld::getTag(g), 0x40005u);
    eOdeWorld::setTag(g, 0x00840003);
    eOdeWorld::setMaterialBits(g, 0x800);
    EXPECT_EQ(eOdeWorld::getTag(g), 0x00800803u);
    EXPECT_EQ(eOdeWorld::getMeshID(g), 0);
    eOdeWorld::setMeshID(g, 510);
    EXPECT_EQ(eOdeWorld::getMeshID(g), 510);
    EXPECT_EQ(eOdeWorld::getSensorID(g), 3u);
    dGeomDestroy(g);

    const unsigned int pp[][2] = {{0x20000010, 0x280000}, {0x1000000a, 0x280000}, {0x30000009, 0x180000},
                                  {0x20000007, 0x100000}, {0x20000006, 0x100000}, {0x4000000c, 0x400000},
                                  {0x0, 0x40000},         {0x80000000, 0x40000}};
    for (auto& e : pp)
        EXPECT_EQ(eOdeWorld::convertPpToMaterialBits(e[0]), e[1]) << std::hex << e[0];
    const unsigned int sst[][2] = {{0, 0x800},       {1, 0x400},        {0x1000, 0x4000}, {0x2000, 0x8000},
                                   {0x4000, 0x10000}, {0x8000, 0x20000}, {0x3000, 0}};
    for (auto& e : sst)
    {
        EXPECT_EQ(eOdeWorld::convertSstToMaterialBits(e[0]), e[1]);
        if (e[1])
        {
            EXPECT_EQ(eOdeWorld::convertMaterialBitsToSst(e[1] | 0x40000), e[0]);
        }
    }
    EXPECT_EQ(eOdeWorld::convertMaterialBitsToSst(0x800 | 0x20000), 0u); // grass is tested first
}

TEST(PhysicsWorld, StepsInOneToFourQuanta)
{
    const struct
    {
        float dt;
        int quanta;
    } cases[] = {{1.0f / 60.0f, 1}, {1.0f / 48.0f, 1}, {1.0f / 30.0f, 2}, {1.0f / 20.0f, 3}, {1.0f / 15.0f, 4}};
    for (auto& c : cases)
        EXPECT_EQ(eOdeWorld::quantCount(c.dt), c.quanta) << c.dt;

    WorldScope w;
    theOdeWorld.quant(1.0f / 60.0f, 2);
    ASSERT_EQ(w.probe.loads.size(), 1u);
    EXPECT_FLOAT_EQ(w.probe.loads[0], 0.25f);
    EXPECT_FLOAT_EQ(w.probe.copies[0], 0.25f);

    w.probe.loads.clear();
    invokeOdeWorldStep(1.0f / 20.0f);
    EXPECT_EQ(theOdeWorld.lastQuantCount, 3);
    EXPECT_EQ(w.probe.loads.size(), 3u);
    EXPECT_EQ(g_tempAreaLocks.owner[0], 0); // the scratch area is given back

    // Paused: the scratch area is still taken and given back, nothing steps.
    theOdeWorld.paused = true;
    w.probe.loads.clear();
    invokeOdeWorldStep(1.0f / 30.0f);
    theOdeWorld.paused = false;
    EXPECT_EQ(theOdeWorld.lastQuantCount, 0);
    EXPECT_TRUE(w.probe.loads.empty());
    EXPECT_EQ(g_tempAreaLocks.owner[0], 0);
}

TEST(PhysicsWorld, AFallingBodyIsSteppedInTheScratchAreaAndCopiedBack)
{
    WorldScope w;
    dGeomID floor = ground(0.0f, 0x40000);
    dSpaceAdd(theOdeWorld.space, floor);
    dGeomID b = ball(5.0f, 11, true);
    dSpaceAdd(theOdeWorld.space, b);
    eRef<eTransform> node = new eTransform();
    for (int i = 0; i < 120; ++i)
        invokeOdeWorldStep(1.0f / 60.0f);
    ePoint3 v;
    eOdeWorld::copyXformFromBody(node, dGeomGetBody(b), &v);
    EXPECT_NEAR(node->localSRP.position.z, 1.0f, 0.05f); // at rest on the ground
    EXPECT_NEAR(v.z, 0.0f, 0.05f);
    EXPECT_EQ(node->worldSRP.position.z, node->localSRP.position.z);
    EXPECT_GT(w.probe.scratchInUse, 0); // ODE's step memory came from the scratch area
    EXPECT_EQ(g_odeStepMemory.start, nullptr);

    // The quaternion goes to ODE as (-w, x, y, z) and comes back.
    const eQuat q(0.0f, 0.0f, 0.6f, 0.8f);
    eOdeWorld::setBodyRot(dGeomGetBody(b), q);
    EXPECT_FLOAT_EQ(float(dBodyGetQuaternion(dGeomGetBody(b))[0]), -0.8f);
    eOdeWorld::copyXformFromBody(node, dGeomGetBody(b), nullptr);
    EXPECT_FLOAT_EQ(node->localSRP.rotation.z, 0.6f);
    EXPECT_FLOAT_EQ(node->localSRP.rotation.w, 0.8f);
    destroy({floor, b});
}

TEST(PhysicsWorld, ScratchOverrunIsFatal)
{
    allocOdeWorldStepMemory();
    EXPECT_NE(odeMemAlloca(100), nullptr);
    EXPECT_EQ(g_odeStepMemory.cursor - g_odeStepMemory.start, 112); // raised to 16 bytes
    EXPECT_FATAL(odeMemAlloca(ODE_MEM_BUFFER_SIZE), "OdeMem: buffer overrun... ODE_MEM_BUFFER_SIZE=1048576, sz=1048576.");
    odeMemUnalloca(g_odeStepMemory.start);
    EXPECT_EQ(g_odeStepMemory.cursor, g_odeStepMemory.start);
    freeOdeWorldStepMemory();
    EXPECT_EQ(g_odeStepMemory.start, nullptr);
}

TEST(ContactFilter, SurfacesBySensorTypeAndMaterial)
{
    WorldScope w;
    struct Case
    {
        const char* what;
        unsigned int sensor, ballMaterial, groundMaterial;
        bool body;
        size_t joints;
        double mu, bounce;
    } cases[] = {
        {"ball sensor on solid ground", 11, 0, 0x40000, true, 1, 0.1, 0.2},
        {"ball sensor on ground without the solid bit", 11, 0x800, 0x800, true, 1, 0.0, 0.0},
        {"plain sensor", 1, 0, 0x40000, true, 1, 0.0, 0.0},
        {"water sensor on water", 10, 0x800, 0x200000, true, 1, 0.01, 0.0},
        {"non-solid surface: no joint", 1, 0, 0x80000, true, 0, 0, 0},
        {"type 6 without solid ground in this pass", 6, 0x800, 0x800, true, 0, 0, 0},
        {"type 2 with one body", 2, 0, 0x40000, true, 0, 0, 0},
        {"type 5 ignores water", 5, 0, 0x200000, true, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        theOdeWorld.checkCollisions();
        dGeomID floor = ground(0.0f, c.groundMaterial);
        dGeomID b = ball(0.9f, c.sensor, c.body);
        if (c.ballMaterial)
            eOdeWorld::setMaterialBits(b, c.ballMaterial);
        theOdeWorld.nearCallback(b, floor);
        ASSERT_EQ(size_t(theOdeWorld.contactJointCount), c.joints) << c.what;
        if (c.joints)
        {
            const eOdeWorld::ContactJoint& j = theOdeWorld.lastContactJoint;
            EXPECT_EQ(j.mode, 0x3004) << c.what;
            EXPECT_DOUBLE_EQ(j.mu, c.mu) << c.what;
            EXPECT_DOUBLE_EQ(j.bounce, c.bounce) << c.what;
        }
        EXPECT_EQ(theOdeWorld.sensorMaterials[c.sensor], c.groundMaterial) << c.what;
        destroy({floor, b});
        dJointGroupEmpty(theOdeWorld.contactGroup);
    }

    // Two bodies: zero friction and no bounce whatever the sensor type, and
    // the body contact is recorded.
    theOdeWorld.checkCollisions();
    dGeomID a = ball(0.0f, 11, true), b = ball(1.5f, 6, true);
    theOdeWorld.nearCallback(a, b);
    ASSERT_EQ(theOdeWorld.contactJointCount, 1);
    EXPECT_EQ(theOdeWorld.lastContactJoint.mu, 0.0);
    EXPECT_EQ(theOdeWorld.lastContactJoint.bounce, 0.0);
    EXPECT_TRUE(theOdeWorld.lastContactJoint.body1 && theOdeWorld.lastContactJoint.body2);
    EXPECT_NEAR(theOdeWorld.sensorBodyContacts[11].depth, 0.5f, 1e-6f);
    destroy({a, b});
    dJointGroupEmpty(theOdeWorld.contactGroup);
}

TEST(ContactFilter, RaysMakeNoJointsAndDepthsAreTracked)
{
    WorldScope w;
    theOdeWorld.checkCollisions();
    // A ray down through a sensor ball: recorded, no joint.
    dGeomID ray = dCreateRay(nullptr, 10.0);
    dGeomRaySet(ray, 0, 0, 5, 0, 0, -1);
    eOdeWorld::setSensorID(ray, 3);
    eOdeWorld::setMaterialBits(ray, 0x800);
    dGeomID b = ball(0.0f, 8, false);
    theOdeWorld.nearCallback(ray, b);
    EXPECT_EQ(theOdeWorld.contactJointCount, 0);
    EXPECT_EQ(theOdeWorld.sensorMaterials[3], 0x40000u);
    EXPECT_EQ(theOdeWorld.sensorMaterials[8], 0x800u);
    EXPECT_NEAR(theOdeWorld.sensorContacts[8].minDepth, 4.0f, 1e-5f);
    destroy({ray, b});

    // A type-4 sensor without a body touched at depth 0.5, then 0.2: the
    // deeper contact moves to the second place. Both surfaces are non-solid,
    // which makes no joints but is still recorded by this type.
    theOdeWorld.checkCollisions();
    dGeomID s4 = ball(0.5f, 4, false);
    dGeomID g1 = ground(0.0f, 0x80000), g2 = ground(-0.3f, 0x80000);
    theOdeWorld.nearCallback(s4, g1);
    theOdeWorld.nearCallback(s4, g2);
    EXPECT_EQ(theOdeWorld.contactJointCount, 0);
    EXPECT_NEAR(theOdeWorld.sensorContacts[4].minDepth, 0.2f, 1e-6f);
    EXPECT_NEAR(theOdeWorld.sensorContacts[4].minDepth2, 0.5f, 1e-6f);
    EXPECT_NEAR(theOdeWorld.sensorSecondContacts[4].depth, 0.5f, 1e-6f);
    EXPECT_EQ(theOdeWorld.sensorSecondContacts[4].geom2, g1);

    // A type-3 sensor with a body keeps the smallest depth but the last
    // contact's values (each contact rewrites it first).
    theOdeWorld.checkCollisions();
    dGeomID s3 = ball(0.5f, 3, true);
    dGeomID h1 = ground(0.0f, 0x40000), h2 = ground(-0.3f, 0x40000), h3 = ground(-0.2f, 0x40000);
    theOdeWorld.nearCallback(s3, h1);
    theOdeWorld.nearCallback(s3, h2);
    theOdeWorld.nearCallback(s3, h3);
    EXPECT_NEAR(theOdeWorld.sensorContacts[3].minDepth, 0.2f, 1e-6f);
    EXPECT_NEAR(theOdeWorld.sensorContacts[3].depth, 0.3f, 1e-6f);
    EXPECT_EQ(theOdeWorld.contactJointCount, 3);
    destroy({s4, g1, g2, s3, h1, h2, h3});
    dJointGroupEmpty(theOdeWorld.contactGroup);
}

TEST(Physicable, BeginAndEndRegisterWithTheMainWorld)
{
    struct Own : ePhysicable
    {
        bool isWorldMeshesNeeded() override { return false; }
    };
    struct Private : Own
    {
        bool canAutoAttachToMainOdeWorld() override { return false; }
    };
    eRef<Own> g = new Own;
    eRef<Private> p = new Private;
    const int before = theOdeWorld.physicables.count;
    p->begin(nullptr, nullptr);
    EXPECT_EQ(theOdeWorld.physicables.count, before);
    g->begin(nullptr, nullptr);
    EXPECT_EQ(theOdeWorld.physicables.count, before + 1);
    EXPECT_NE(theOdeWorld.world, nullptr);
    g->end(nullptr, nullptr);
    p->end(nullptr, nullptr);
    EXPECT_EQ(theOdeWorld.physicables.count, before);
    EXPECT_STREQ(ePhysicable::_TypeInfo.name, "ePhysicable");
    EXPECT_EQ(ePhysicable::_TypeInfo.UID, 0x6060513u);
}
