/*
 * Converts level meshes to ODE trimeshes, steps the simulation in up to four quanta a frame, and
 * turns colliding pairs into sensor records and contact joints. A geom's user data holds one
 * packed word of sensor id, material bits and mesh number; nearCallback reads it to decide what a
 * pair records and whether it also pushes. Those records are cleared by checkCollisions and then
 * gather pair by pair. During invokeOdeWorldStep ODE's working memory comes from a scratch buffer
 * run as a stack, and the memory hooks tell scratch from heap by g_odeStepMemory, so allocation,
 * step, cleanup and release must keep their order.
 */
#include "engine/collision/DebugState.h"
#include "engine/collision/OdeWorld.h"

#include "engine/core/DebugShapes.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/Quat.h"
#include "engine/core/TempArea.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SRP.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <ode/ode.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <strings.h>

static_assert(sizeof(ePoint3) == 12, "ODE reads the vertices as packed triples of floats");

eOdeWorld theOdeWorld;

constinit OdeStepMemoryState g_odeStepMemory;

namespace {

// The tag word is split into bits 0-9 for the sensor id, 10-22 for the material and 23-31 for the
// mesh number plus one. For example 0x01000023 is sensor 0x23 with no material bits on mesh 1,
// since 0x01000023 >> 23 is 2.
const unsigned int kSensorBits = 0x3ff;
const unsigned int kMaterialBits = 0x7ffc00;
const unsigned int kMeshBits = 0xff800000u;
// The value dGeomGetClass returns for a ray (dRayClass).
const int kRayClass = 5;

ePoint3 toPoint(const dReal* v)
{
    return ePoint3(float(v[0]), float(v[1]), float(v[2]));
}

ePoint3 crossP(const ePoint3& a, const ePoint3& b)
{
    return ePoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The normalised cross product of the body's x axis (the first column of its
// rotation) and the contact normal: the contact's friction direction.
ePoint3 frictionDir(dBodyID b, const dContactGeom& g)
{
    // ODE stores a rotation as three rows of four numbers, so the first column sits at 0, 4 and 8.
    const dReal* r = dBodyGetRotation(b);
    const dReal ax = r[0], ay = r[4], az = r[8];
    const dReal* n = g.normal;
    dVector3 d = {ay * n[2] - az * n[1], az * n[0] - ax * n[2], ax * n[1] - ay * n[0], 0.0};
    // A normal along the body's x axis leaves no direction to normalise.
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 0.0)
        dNormalize3(d);
    return toPoint(d);
}

void setFdir(dContact& c, const ePoint3& d)
{
    c.fdir1[0] = d.x;
    c.fdir1[1] = d.y;
    c.fdir1[2] = d.z;
    c.fdir1[3] = 0.0;
}

// Contacts start without friction or bounce; nearCallback raises the values for a few sensor
// types. Its contact array is not initialised, so this has to run before a contact is given to a
// joint.
void resetSurface(dContact& c)
{
    c.surface.mode = dContactBounce | dContactApprox1_1 | dContactApprox1_2; // 0x3004
    c.surface.mu = 0.0;
    c.surface.mu2 = 0.0;
    c.surface.bounce = 0.0;
    c.surface.bounce_vel = 0.0;
}

// ODE's step memory comes from the scratch area while a step runs; outside
// one (a world stepped directly) it comes from the heap.
void* stepAlloc(dsizeint size)
{
    if (!g_odeStepMemory.start)
        return std::malloc(size);
    // The clamp keeps the size positive when narrowed to int and still in range once odeMemAlloca
    // rounds it up, so an oversized request reaches the overrun check there.
    return odeMemAlloca(int(size > 0x7ffffff0 ? 0x7ffffff0 : size));
}

bool inScratch(void* p)
{
    return g_odeStepMemory.start && p >= static_cast<void*>(g_odeStepMemory.start) && p < static_cast<void*>(g_odeStepMemory.end);
}

// The address decides the owner, not the current mode: a block taken from the heap by a world
// stepped directly still goes back to the heap when it is freed during a scratch step.
void stepFree(void* p, dsizeint)
{
    if (inScratch(p))
        odeMemUnalloca(p);
    else
        std::free(p);
}

// Sizes are rounded to 16 just as odeMemAlloca rounds them, otherwise the top block would not be
// recognised by its end. Shrinking a top block from 100 to 40 bytes moves the cursor from p + 112
// to p + 48; a block lower down, or one on the heap, is left as it is.
void* stepShrink(void* p, dsizeint current, dsizeint smaller)
{
    // The block keeps its place; the top block gives back its tail.
    if (inScratch(p) && static_cast<char*>(p) + ((current + 15) & ~dsizeint(15)) == g_odeStepMemory.cursor)
        g_odeStepMemory.cursor = static_cast<char*>(p) + ((smaller + 15) & ~dsizeint(15));
    return p;
}

// Finds the level meshes ODE collides with.
class eConvertToOdeTriMeshes : public eTraverseAction
{
public:
    eConvertToOdeTriMeshes(eOdeWorld* w, eScene* s) : world(w), scene(s) {}

    int action(eNode* node) override
    {
        if (!node->instanceOf(&eTriMesh::_TypeInfo) || !node->isCollide())
            return 0;
        eTriMesh* mesh = static_cast<eTriMesh*>(node);
        eMaterial* m = mesh->material;
        // Surfaces with this bit are neither converted nor counted. Of the codes known to
        // convertPpToMaterialBits, 0x1000000a and 0x30000009 carry it and 0x20000010 does not.
        if (m && (m->physicProp.surface & 0x10000000u))
            return 0;
        // The report counts every colliding mesh of the scene, converted or
        // not: how much of the level could have been ODE geometry.
        ++count;
        eTransform* holder = node->getParentTransform();
        // A mesh directly under the scene is converted whatever its name, with its points used as
        // they are. A mesh under another transform needs a name that begins with kolizja_ode, in
        // upper or lower case, and has its points moved to world space.
        const bool inPlace = holder == static_cast<eTransform*>(scene);
        if (!inPlace && strncasecmp(node->getName().c_str(), "kolizja_ode", 11) != 0)
            return 0;
        if (g_collisionDebug.verboseMeshes)
            dprintf("        building ode-trimesh '%s'\n", node->getFullName().c_str());
        eSRP xform = holder ? eOdeWorld::computeWorldSRP(holder) : eSRP(eCtorIDENTITY);
        world->buildOdeTriMesh(mesh, xform, inPlace);
        return 0;
    }

    eOdeWorld* world;
    eScene* scene;
    int count = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

void eOdeTriMesh::destroy()
{
    // The ODE data goes first because it refers to the index and vertex arrays and does not copy
    // them.
    if (data)
        dGeomTriMeshDataDestroy(data);
    data = nullptr;
    delete[] indices;
    indices = nullptr;
    vertices = nullptr;
    triangleCount = 0;
}

// The converted meshes have no drawing of their own in this build.
void eOdeTriMesh::draw(eDrawContext*) {}

eOdeWorld::eOdeWorld()
    : worldMeshesBuilt(false), clearedVector(0.0f), type12Normal(0.0f, 0.0f, 1.0f), enabled(true), paused(false),
      sideRight(false), sideLeft(false), lastQuantCount(0)
{
    std::memset(sensorMaterials, 0, sizeof sensorMaterials);
    std::memset(static_cast<void*>(sensorContacts), 0, sizeof sensorContacts);
    std::memset(static_cast<void*>(sensorSecondContacts), 0, sizeof sensorSecondContacts);
    std::memset(static_cast<void*>(sensorBodyContacts), 0, sizeof sensorBodyContacts);
}

eOdeWorld::~eOdeWorld()
{
    if (world)
    {
        // A world still open at destruction is closed by the same path as when its last object
        // leaves.
        registrations = 1;
        eOdeWorld::onLastPhysicableUnregistered();
        registrations = 0;
    }
    miniWorlds.empty();
}

void eOdeWorld::onFirstPhysicableRegistered()
{
    eOdeWorldBase::onFirstPhysicableRegistered();
    // The level geoms get a space of their own, nested in the main one. buildOdeTriMesh puts its
    // geoms here, so it cannot run before this.
    staticSpace = dSimpleSpaceCreate(space);
    clearedVector = ePoint3(0.0f);
    // ODE's working memory of a step is taken from the scratch area.
    dWorldStepMemoryFunctionsInfo mm;
    mm.struct_size = sizeof mm;
    mm.alloc_block = &stepAlloc;
    mm.shrink_block = &stepShrink;
    mm.free_block = &stepFree;
    dWorldSetStepMemoryManager(world, &mm);
}

void eOdeWorld::onLastPhysicableUnregistered()
{
    if (worldMeshesBuilt)
    {
        // With the flag cleared, the next object that needs world meshes converts the level again.
        worldMeshesBuilt = false;
        for (eOdeTriMesh& t : triMeshes)
            t.destroy();
        triMeshes.empty();
    }
    type12Normal = ePoint3(0.0f, 0.0f, 1.0f);
    staticSpace = nullptr;
    eOdeWorldBase::onLastPhysicableUnregistered();
}

void eOdeWorld::registerPhysicable(ePhysicableObject* p)
{
    // The base's registration has to come first: the conversion below needs staticSpace, which
    // onFirstPhysicableRegistered creates.
    eOdeWorldBase::registerPhysicable(p);
    if (!worldMeshesBuilt && p->isWorldMeshesNeeded())
        buildAllOdeTriMeshes();
}

void eOdeWorld::buildAllOdeTriMeshes()
{
    // Set before the walk and kept even when no scene is current, so the level is converted at
    // most once until onLastPhysicableUnregistered clears the flag.
    worldMeshesBuilt = true;
    E_MEMORY_SCOPE("eOdeWorld::buildAllOdeTriMeshes()");
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    if (eScene* s = eScene::current())
    {
        eConvertToOdeTriMeshes convert(this, s);
        s->traverse(convert);
        count = convert.count;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    dprintf("ConvertToOdeTriMeshes: %i mesh(es), %6.3f s\n", count, seconds);
}

// ---------------------------------------------------------------------------
// Geom tags

unsigned int eOdeWorld::getTag(dxGeom* g)
{
    return unsigned(uintptr_t(dGeomGetData(g)));
}

void eOdeWorld::setTag(dxGeom* g, unsigned int word)
{
    dGeomSetData(g, reinterpret_cast<void*>(uintptr_t(word)));
}

// Replaces the id and keeps the other bits. A geom with nothing else in its tag becomes solid, so
// a sensor given only an id still counts as solid to whatever it meets. The id is not masked and
// must stay within 0 to 0x3ff, or it spills into the material bits.
void eOdeWorld::setSensorID(dxGeom* g, unsigned int id)
{
    const unsigned int rest = getTag(g) & ~kSensorBits;
    setTag(g, id | (rest ? rest : unsigned(MAT_SOLID)));
}

unsigned int eOdeWorld::getSensorID(dxGeom* g)
{
    return getTag(g) & kSensorBits;
}

void eOdeWorld::setMeshID(dxGeom* g, unsigned int id)
{
    // The number is stored plus one so that an untouched tag reads back as -1, no mesh. Nine bits
    // leave room for ids 0 to 510.
    setTag(g, (getTag(g) & ~kMeshBits) | ((id + 1) << 23));
}

int eOdeWorld::getMeshID(dxGeom* g)
{
    return int(getTag(g) >> 23) - 1;
}

void eOdeWorld::setMaterialBits(dxGeom* g, unsigned int bits)
{
    // The bits are merged unmasked, so they must lie within kMaterialBits; anything higher would
    // change the mesh number.
    setTag(g, (getTag(g) & ~kMaterialBits) | bits);
}

unsigned int eOdeWorld::getMaterialBits(dxGeom* g)
{
    return getTag(g) & kMaterialBits;
}

unsigned int eOdeWorld::convertPpToMaterialBits(unsigned int surface)
{
    // One code can set two bits: 0x280000 is 0x200000 with 0x80000, and 0x180000 is 0x100000 with
    // 0x80000. Test results with & and not for equality. Unlisted codes count as solid.
    switch (surface)
    {
    case 0x20000010: return 0x280000; // HURT_NO_RESPONSE
    case 0x1000000a: return 0x280000; // GIRAFFE_WATER
    case 0x30000009: return 0x180000; // KILL_WATER
    case 0x20000007: return 0x100000; // HURT_OBJECT
    case 0x20000006: return 0x100000; // HURT_GROUND
    case 0x4000000c: return 0x400000; // SWAMP_SLOW
    default: return MAT_SOLID;
    }
}

unsigned int eOdeWorld::convertSstToMaterialBits(unsigned int sound)
{
    switch (sound)
    {
    case 0: return MAT_GRASS;
    case 1: return MAT_SAND;
    case 0x1000: return MAT_WOOD;
    case 0x2000: return MAT_METAL;
    case 0x4000: return MAT_STONE;
    case 0x8000: return MAT_SNOW;
    default: return 0;
    }
}

unsigned int eOdeWorld::convertMaterialBitsToSst(unsigned int bits)
{
    // The first match wins, so a word with both grass and sand gives grass. A word with none of
    // these bits also gives 0, the same answer as grass.
    if (bits & MAT_GRASS)
        return 0;
    if (bits & MAT_SAND)
        return 1;
    if (bits & MAT_WOOD)
        return 0x1000;
    if (bits & MAT_METAL)
        return 0x2000;
    if (bits & MAT_STONE)
        return 0x4000;
    if (bits & MAT_SNOW)
        return 0x8000;
    return 0;
}

// ---------------------------------------------------------------------------
// Bodies

void eOdeWorld::setBodyPos(dxBody* b, const ePoint3& p)
{
    dBodySetPosition(b, p.x, p.y, p.z);
}

void eOdeWorld::setBodyRot(dxBody* b, const eQuat& q)
{
    // ODE puts w first. The sign of w is turned because the two sides rotate in opposite senses
    // for the same numbers; copyXformFromBody turns it back, and the two must change together.
    const dQuaternion o = {-q.w, q.x, q.y, q.z};
    dBodySetQuaternion(b, o);
}

void eOdeWorld::copyXformFromBody(eTransform* node, dxBody* b, ePoint3* velocity)
{
    const ePoint3 p = toPoint(dBodyGetPosition(b));
    const dReal* q = dBodyGetQuaternion(b);
    const eQuat r{float(q[1]), float(q[2]), float(q[3]), float(-q[0])};
    // The body's pose is written as both the local and the world transform, which agree only for a
    // node whose parents add no transform of their own.
    node->localSRP.position = p;
    node->dirtySphBound();
    node->localSRP.rotation = r;
    node->dirtySphBound();
    node->worldSRP.rotation = r;
    node->worldSRP.position = p;
    // ODE's velocity is per second; the caller gets the distance covered in a thirtieth of a
    // second, so 30 units a second becomes 1.
    if (velocity)
        *velocity = toPoint(dBodyGetLinearVel(b)) * (1.0f / 30.0f);
}

eSRP eOdeWorld::computeWorldSRP(eTransform* t)
{
    // Built from the local transforms up the parent chain and not from the stored worldSRP, so it
    // does not depend on that one being up to date.
    eSRP world = t->localSRP;
    for (eTransform* up = t->getParentTransform(); up; up = up->getParentTransform())
    {
        eSRP out;
        eSRP::concat(out, up->localSRP, world);
        world = out;
    }
    return world;
}

// ---------------------------------------------------------------------------
// Level meshes

dxGeom* eOdeWorld::buildOdeTriMesh(eTriMesh* mesh, const eSRP& xform, bool inPlace)
{
    eGeoSet* g = mesh->getGeoSet();
    // A mesh without points yields null and leaves no record in the table.
    if (!g || !g->pointArray || g->pointArray->count == 0)
        return nullptr;
    e3fXArray* points = g->pointArray;
    eOdeTriMesh rec;
    rec.mesh = mesh;
    if (inPlace)
        rec.vertices = points;
    else
    {
        eGeoArray<ePoint3>* moved = new eGeoArray<ePoint3>(points->count);
        for (int i = 0; i < points->count; ++i)
            moved->items[i] = xform * points->items[i];
        rec.vertices = moved;
    }
    const ePoint3* v = rec.vertices->items;
    const int vertexCount = rec.vertices->count;

    // The vertex numbers, through the index array when there is one; a
    // number outside the points drops its triangle.
    const int numbers = g->numVertexNumbers();
    auto vertexOf = [g](int k) { return g->indexArray ? int(g->indexArray->items[k]) : k; };
    std::vector<int> out;
    auto emit = [&](int a, int b, int c) {
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount)
            return;
        // The length of the cross product is twice the triangle's area, so anything under 0.05
        // square units is dropped: legs of 0.3 and 0.3 at a right angle give 0.09 and go, 0.4 and
        // 0.4 give 0.16 and stay.
        if (crossP(v[b] - v[a], v[c] - v[a]).norm() < 0.1f)
            return; // degenerate: nothing for ODE to collide with
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    };
    if (g->stripLength)
    {
        int s = 0;
        for (int k = 0; k < g->stripLength->count && s < numbers; ++k)
        {
            int len = g->stripLength->items[k];
            const int start = s;
            // Strips lie one after another in the stream, so the start of the next one advances by
            // the full length given, while the length used here is cut to the numbers that exist.
            s += len;
            if (len > numbers - start)
                len = numbers - start;
            if (len <= 2)
                continue;
            // The edge (a, b) is replaced one end at a time, which keeps the winding the same
            // along the strip. Five vertices give (0,1,2), (2,1,3) and (2,3,4).
            int a = vertexOf(start), b = vertexOf(start + 1);
            for (int i = 2; i < len; ++i)
            {
                const int w = vertexOf(start + i);
                emit(a, b, w);
                if (((i - 2) & 1) == 0)
                    a = w;
                else
                    b = w;
            }
        }
    }
    else
    {
        for (int k = 0; k + 2 < numbers; k += 3)
            emit(vertexOf(k), vertexOf(k + 1), vertexOf(k + 2));
    }
    rec.triangleCount = int(out.size() / 3);
    // At least one element is allocated, so the pointer is valid even when every triangle was
    // dropped.
    rec.indices = new int[out.size() ? out.size() : 1];
    std::copy(out.begin(), out.end(), rec.indices);
    rec.data = dGeomTriMeshDataCreate();
    // Both strides are 12 bytes: three floats a vertex and three ints a triangle. ODE keeps these
    // pointers, so the arrays must live as long as the data, which is why the record holds them.
    dGeomTriMeshDataBuildSingle(rec.data, v, 12, vertexCount, rec.indices, int(out.size()), 12);
    dGeomID geom = dCreateTriMesh(staticSpace, rec.data, nullptr, nullptr, nullptr);
    // Read before the add, so it is the index the record is about to get; nearCallback uses it to
    // find the mesh again.
    const int id = triMeshes.count;
    triMeshes.add(rec);
    rec.vertices = nullptr; // the table holds the reference now
    // A mesh past the limit still collides, but without a tag nearCallback cannot see that its
    // node has been disabled.
    if (id < int(MAX_MESHES))
        setMeshID(geom, unsigned(id));
    else
        warningf("eOdeWorld::buildOdeTriMesh(): more than %i meshes; '%s' is not tagged.", int(MAX_MESHES),
                 mesh->getName().c_str());
    // A mesh without a material keeps 0 here and is not even solid; MAT_SOLID comes from the
    // conversion of a material's surface.
    unsigned int bits = 0;
    if (eMaterial* m = mesh->material)
        bits = convertPpToMaterialBits(m->physicProp.surface) | convertSstToMaterialBits(m->physicProp.sound);
    setMaterialBits(geom, bits);
    if (bits & MAT_NO_RESPONSE)
        mesh->setNoCollisionFlags(mesh->noCollisionFlags | 8u);
    return geom;
}

// ---------------------------------------------------------------------------
// Mini worlds

void eOdeWorld::addMiniOdeWorld(eOdeWorldBase* w)
{
    preAddElement();
    miniWorlds.add(w);
}

void eOdeWorld::removeMiniOdeWorld(eOdeWorldBase* w)
{
    const int i = miniWorlds.find(w);
    // Leaving early keeps postDeleteElement paired with a preAddElement made when the world was
    // added.
    if (i < 0)
        return;
    miniWorlds.cutByIndex(i);
    postDeleteElement();
}

void eOdeWorld::drawContent(eDrawContext* dc)
{
    eOdeWorldBase::drawContent(dc);
    for (int i = 0; i < miniWorlds.count; ++i)
        miniWorlds[i]->drawContent(dc);
}

void eOdeWorld::draw(eDrawContext* dc)
{
    eOdeWorldBase::draw(dc);
    if (theTrash.modes & 0x20)
        for (int i = 0; i < triMeshes.count; ++i)
            triMeshes[i].draw(dc);
}

// ---------------------------------------------------------------------------
// Stepping

int eOdeWorld::quantCount(float dt)
{
    // The slower the frame, the more quanta: 60 frames a second take 1, 30 take 2, 20 take 3 and
    // 15 take 4, which is also the limit for longer frames.
    const float f = 1.0f / dt;
    if (f >= 48.0f)
        return 1;
    if (f >= 23.0f)
        return 2;
    if (f >= 17.5f)
        return 3;
    return 4;
}

void eOdeWorld::step(float dt)
{
    const auto start = std::chrono::steady_clock::now();
    const int n = quantCount(dt);
    lastQuantCount = 0;
    // The switches are read again for each quantum, so a pause that comes during one stops the
    // rest of the frame. lastQuantCount tells how many really ran.
    for (int i = 0; i < n; ++i)
        if (enabled && !paused)
        {
            quant(dt, n);
            ++lastQuantCount;
        }
    g_collisionDebug.lastOdeTime = float(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void allocOdeWorldStepMemory()
{
    if (!tempArea_start())
        tempArea_init();
    tempArea_lock("ode");
    g_odeStepMemory.start = static_cast<char*>(tempArea_alloc(ODE_MEM_BUFFER_SIZE));
    g_odeStepMemory.end = g_odeStepMemory.start + ODE_MEM_BUFFER_SIZE;
    g_odeStepMemory.cursor = g_odeStepMemory.start;
    // The high-water mark starts at 512 kB, so use below that never raises the warning in
    // invokeOdeWorldStep.
    if (g_odeStepMemory.max == 0)
        g_odeStepMemory.max = 512 * 1024;
}

void freeOdeWorldStepMemory()
{
    g_odeStepMemory.start = g_odeStepMemory.end = g_odeStepMemory.cursor = nullptr;
    tempArea_unlock("ode");
}

void invokeOdeWorldStep(float dt)
{
    if (!theOdeWorld.world)
        return;
    allocOdeWorldStepMemory();
    // Read after the allocation, which may just have set the starting mark; otherwise the first
    // step would warn every time.
    const long before = g_odeStepMemory.max;
    theOdeWorld.step(dt);
    // ODE keeps its working memory between steps; it lives in the scratch
    // area only for this step, so it is given back here.
    if (theOdeWorld.world)
        dWorldCleanupWorkingMemory(theOdeWorld.world);
    if (g_odeStepMemory.max > before)
    {
        dcolorRed();
        dprintf("WARNING: OdeMem: %6.1f kB (%.1f%%)\n", double(g_odeStepMemory.max) / 1024.0,
                100.0 * double(g_odeStepMemory.max) / double(ODE_MEM_BUFFER_SIZE));
        dcolorNormal();
    }
    // Must follow the cleanup above. Once start is null, stepFree takes every block for a heap
    // block and would pass scratch memory to std::free.
    freeOdeWorldStepMemory();
}

void* odeMemAlloca(int size)
{
    // Blocks are handed out in multiples of 16 from the cursor up: from an empty buffer, 100 bytes
    // and then 20 leave the cursor at 112 and then 144.
    const long raised = (long(size) + 15) & ~15L;
    char* block = g_odeStepMemory.cursor;
    if (!block || raised > g_odeStepMemory.end - block)
        errorf("OdeMem: buffer overrun... ODE_MEM_BUFFER_SIZE=%i, sz=%i.", int(ODE_MEM_BUFFER_SIZE), int(raised));
    g_odeStepMemory.cursor = block + raised;
    if (g_odeStepMemory.cursor - g_odeStepMemory.start > g_odeStepMemory.max)
        g_odeStepMemory.max = g_odeStepMemory.cursor - g_odeStepMemory.start;
    return block;
}

// Moves the cursor back to p, which releases p and everything allocated after it, so blocks must
// be freed in reverse order. A pointer at or above the cursor has already been released and is
// ignored.
void odeMemUnalloca(void* p)
{
    if (g_odeStepMemory.cursor && p >= static_cast<void*>(g_odeStepMemory.start) && p < static_cast<void*>(g_odeStepMemory.cursor))
        g_odeStepMemory.cursor = static_cast<char*>(p);
}

// ---------------------------------------------------------------------------
// The contact filter

void eOdeWorld::checkCollisions()
{
    // All that nearCallback gathers is cleared before the base's pass starts; cleared afterwards,
    // the results would be lost.
    std::memset(sensorMaterials, 0, sizeof sensorMaterials);
    std::memset(static_cast<void*>(sensorContacts), 0, sizeof sensorContacts);
    std::memset(static_cast<void*>(sensorSecondContacts), 0, sizeof sensorSecondContacts);
    std::memset(static_cast<void*>(sensorBodyContacts), 0, sizeof sensorBodyContacts);
    // The largest float lets the first contact count as the smallest depth so far.
    for (eSensorContact& c : sensorContacts)
        c.minDepth = c.minDepth2 = FLT_MAX;
    sideRight = sideLeft = false;
    contactJointCount = 0;
    lastContactJoint = ContactJoint();
    eOdeWorldBase::checkCollisions();
}

void eOdeWorld::nearCallback(dxGeom* o1, dxGeom* o2)
{
    // Disabled bodies and disabled mesh nodes do not collide.
    auto collides = [this](dxGeom* g) {
        dBodyID b = dGeomGetBody(g);
        if (b && !dBodyIsEnabled(b))
            return false;
        const int mesh = getMeshID(g);
        if (mesh >= 0 && mesh < triMeshes.count && triMeshes[mesh].mesh && !triMeshes[mesh].mesh->isEnabled())
            return false;
        return true;
    };
    if (!collides(o1) || !collides(o2))
        return;
    dContact contacts[MAX_CONTACTS];
    // ODE writes only the geom part of each contact; the stride of a whole dContact makes it step
    // over the surface and friction fields.
    const int n = dCollide(o1, o2, MAX_CONTACTS, &contacts[0].geom, sizeof(dContact));
    if (n <= 0)
        return;

    const unsigned int s1 = getSensorID(o1), s2 = getSensorID(o2);
    const unsigned int m1 = getMaterialBits(o1), m2 = getMaterialBits(o2);
    // Each side notes the other's material before any filter below, so a contact that is skipped
    // later still shows in sensorMaterials.
    sensorMaterials[s1] |= m2;
    sensorMaterials[s2] |= m1;
    // The higher id owns the records of the pair. Its low four bits are the type that picks the
    // rules below, so 0x13 and 0x23 are both type 3 but keep separate records.
    const unsigned int s = s1 > s2 ? s1 : s2;
    const unsigned int t = s & 15;
    const unsigned int m = m1 | m2;
    eSensorContact& sc = sensorContacts[s];
    eSensorSecondContact& second = sensorSecondContacts[s];
    eSensorBodyContact& bodyContact = sensorBodyContacts[s];
    // ODE's normal points into the first geom. When the owning sensor is the second, take can turn
    // the normal so that it points towards the sensor's side.
    const bool flip = s == s2;
    const bool ray1 = dGeomGetClass(o1) == kRayClass, ray2 = dGeomGetClass(o2) == kRayClass;
    dBodyID b1 = dGeomGetBody(o1), b2 = dGeomGetBody(o2);
    dBodyID b = b1 ? b1 : b2;

    for (int i = 0; i < n; ++i)
    {
        dContact& c = contacts[i];
        const ePoint3 normal = toPoint(c.geom.normal);
        const ePoint3 position = toPoint(c.geom.pos);
        const float depth = float(c.geom.depth);
        auto take = [&](eSensorContact& into, bool negate) {
            into.normal = negate ? -normal : normal;
            into.position = position;
            into.depth = depth;
            into.geom1 = c.geom.g1;
            into.geom2 = c.geom.g2;
        };

        if (ray1 && ray2)
            continue;
        // Materials without response are dropped here except for types 4 and 9, which go on to be
        // recorded but are stopped before a joint is made.
        if ((m & MAT_NO_RESPONSE) && t != 4 && t != 9)
            continue;
        if ((t == 5 || t == 7) && (m & (MAT_WATER | MAT_SWAMP_SLOW | MAT_NO_RESPONSE)))
            continue;
        if (t == 12 && depth < sc.minDepth)
        {
            sc.minDepth = depth;
            sc.normal = normal;
            sc.position = position;
            sc.depth = depth;
            type12Normal = normal;
        }
        if (b)
        {
            const ePoint3 d = frictionDir(b, c.geom);
            setFdir(c, d);
            sc.frameDir = d;
            take(sc, flip);
        }
        resetSurface(c);
        if (t == 11 && (m & MAT_SOLID))
        {
            c.surface.mu = 0.1;
            c.surface.bounce = 0.2;
        }
        else if (t == 10 && (m & MAT_WATER))
        {
            c.surface.mu = 0.01;
            c.surface.bounce = 0.0;
        }
        // For these types minDepth tracks the smallest depth of the check, across all the pairs
        // that share the id.
        if (t == 3 || t == 4 || t == 5 || t == 7 || t == 8 || t == 13)
        {
            if (t != 4)
            {
                if (depth < sc.minDepth)
                {
                    sc.minDepth = depth;
                    take(sc, flip);
                }
            }
            else if (depth < sc.minDepth2)
            {
                // Type 4 tracks the two smallest depths. Depths 5, 3 and 4 in turn leave minDepth
                // at 3 and minDepth2 at 4: the 3 pushes the 5 down to second place, then the 4
                // replaces it.
                sc.minDepth2 = depth;
                second.normal = normal;
                second.position = position;
                second.depth = depth;
                second.geom1 = c.geom.g1;
                second.geom2 = c.geom.g2;
                if (depth < sc.minDepth)
                {
                    sc.minDepth2 = sc.minDepth;
                    second.normal = sc.normal;
                    second.position = sc.position;
                    second.depth = sc.depth;
                    second.geom1 = sc.geom1;
                    second.geom2 = sc.geom2;
                    sc.minDepth = depth;
                    take(sc, false);
                }
            }
        }
        // A type 2 contact with just one body is recorded above but makes no joint.
        if (t == 2 && ((b1 != nullptr) != (b2 != nullptr)))
            continue;
        if (t == 6)
        {
            // This looks at all that id 6 has touched so far in this check, not only at the
            // present pair, so the outcome can depend on the order in which pairs arrive.
            if (!(sensorMaterials[6] & MAT_SOLID))
                continue;
            c.surface.mu = 0.9;
            c.surface.bounce = 0.6;
        }
        if (b1 && b2)
        {
            // Between two bodies the friction and bounce chosen by type are discarded: a type 6
            // contact that had just been given 0.9 and 0.6 goes on with 0 and 0.
            resetSurface(c);
            const ePoint3 d = frictionDir(b1, c.geom);
            setFdir(c, d);
            bodyContact.frameDir = d;
            bodyContact.normal = normal;
            bodyContact.position = position;
            bodyContact.depth = depth;
        }
        if (t == 9)
        {
            sc.minDepth = depth;
            take(sc, false);
            // A side sensor without a body has no sides to tell.
            if (b)
            {
                const dReal* r = dBodyGetRotation(b);
                const dReal* p = dBodyGetPosition(b);
                const dReal dx = c.geom.pos[0] - p[0], dy = c.geom.pos[1] - p[1], dz = c.geom.pos[2] - p[2];
                // The contact's offset from the body, measured along the body's own x axis. For an
                // unrotated body at x = 10, a contact at x = 12 gives 2 and sets sideRight;
                // exactly 0 sets neither side. Both flags can end up set in one check.
                const dReal localX = r[0] * dx + r[4] * dy + r[8] * dz;
                if (localX > 0.0)
                    sideRight = true;
                else if (localX < 0.0)
                    sideLeft = true;
            }
        }
        // Rays and materials without response only report; they never push.
        if (ray1 || ray2 || (m & MAT_NO_RESPONSE))
            continue;
        // On slow swamp a body whose object has no flag set gets no joint and passes through. A
        // body with no object found, or a pair with no body at all, is held as usual.
        if (m & MAT_SWAMP_SLOW)
            if (const eOdeObject* o = b ? findBody(b) : nullptr; o && !o->flag)
                continue;
        ++contactJointCount;
        lastContactJoint = {c.surface.mode, c.surface.mu, c.surface.bounce, b1 != nullptr, b2 != nullptr};
        dJointID j = dJointCreateContact(world, contactGroup, &c);
        // A null body stands for the static environment, so a geom without a body acts as an
        // immovable obstacle.
        dJointAttach(j, b1, b2);
    }
}
