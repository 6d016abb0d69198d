// eOdeWorld: the main rigid-body world of the running scene (theOdeWorld).
//
// On top of eOdeWorldBase it converts the level's collision meshes into ODE
// triangle meshes when the first object that needs them registers, tags
// every ODE geom with a 32-bit word, filters the contacts of each sub-step by
// sensor type and material (nearCallback) while recording what every sensor
// touched, chooses one to four sub-steps a step, keeps the attached mini
// worlds and gives ODE a 1 MiB scratch area for the memory of one step.
//
// The geom tag word (ODE user data):
//   bits 0-9    sensor id (0 for level meshes); its low four bits are the
//               sensor type, which selects the contact rules;
//   bits 10-22  material bits (surface and sound of the touched material);
//   bits 23-31  mesh id + 1 (0: no mesh).
#pragma once

#include "engine/collision/OdeWorldBase.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"

class eTriMesh;
class eTransform;
class eSRP;
class eQuat;
template <class T>
class eGeoArray;
struct dxTriMeshData;
struct dContact;

// One level mesh converted for ODE.
struct eOdeTriMesh
{
    eTriMesh* mesh = nullptr;
    dxTriMeshData* data = nullptr;
    int* indices = nullptr; // three vertex numbers a triangle
    eRef<eGeoArray<ePoint3>> vertices;
    int triangleCount = 0;

    void destroy();
    void draw(eDrawContext* dc);
};

// What a sensor touched in the current sub-step.
struct eSensorContact
{
    ePoint3 frameDir;
    ePoint3 normal;
    ePoint3 position;
    float depth;
    float minDepth;
    float minDepth2;
    dxGeom* geom1;
    dxGeom* geom2;
};

struct eSensorSecondContact
{
    ePoint3 frameDir;
    ePoint3 normal;
    ePoint3 position;
    float depth;
    dxGeom* geom1;
    dxGeom* geom2;
};

struct eSensorBodyContact
{
    ePoint3 frameDir;
    ePoint3 normal;
    ePoint3 position;
    float depth;
};

class eOdeWorld : public eOdeWorldBase
{
public:
    enum : unsigned int
    {
        // The per-sensor tables cover the whole 10-bit id, so that no tagged
        // geom can index past them.
        SENSOR_TABLE_SIZE = 1024,
        MAX_MESHES = 511, // mesh ids 0 to 510 fit the 9-bit field
        // Material bits.
        MAT_SAND = 0x400,
        MAT_GRASS = 0x800,
        MAT_WOOD = 0x4000,
        MAT_METAL = 0x8000,
        MAT_STONE = 0x10000,
        MAT_SNOW = 0x20000,
        MAT_SOLID = 0x40000,
        MAT_NO_RESPONSE = 0x80000, // never makes contact joints
        MAT_HURT = 0x100000,
        MAT_WATER = 0x200000,
        MAT_SWAMP_SLOW = 0x400000
    };

    eOdeWorld();
    ~eOdeWorld() override;

    void drawContent(eDrawContext* dc) override;
    void draw(eDrawContext* dc) override;
    void registerPhysicable(ePhysicableObject* p) override;
    void onFirstPhysicableRegistered() override;
    void onLastPhysicableUnregistered() override;
    void checkCollisions() override;
    void nearCallback(dxGeom* o1, dxGeom* o2) override;

    // --- Geom tags ---
    static void setSensorID(dxGeom* g, unsigned int id);
    static unsigned int getSensorID(dxGeom* g);
    static void setMeshID(dxGeom* g, unsigned int id);
    static int getMeshID(dxGeom* g);
    static void setMaterialBits(dxGeom* g, unsigned int bits);
    static unsigned int getMaterialBits(dxGeom* g);
    static unsigned int convertPpToMaterialBits(unsigned int surface);
    static unsigned int convertSstToMaterialBits(unsigned int sound);
    static unsigned int convertMaterialBitsToSst(unsigned int bits);
    static unsigned int getTag(dxGeom* g);
    static void setTag(dxGeom* g, unsigned int word);

    // --- Bodies ---
    static void setBodyPos(dxBody* b, const ePoint3& p);
    // The engine's (x, y, z, w) goes to ODE as (-w, x, y, z).
    static void setBodyRot(dxBody* b, const eQuat& q);
    // The node's local and world placement from the body; the body's ODE
    // quaternion (w, x, y, z) comes back as (x, y, z, -w). The velocity,
    // when asked for, in units per frame of 1/30 s.
    static void copyXformFromBody(eTransform* node, dxBody* b, ePoint3* velocity);
    // The world placement of a transform, composed from the local ones up
    // to the root.
    static eSRP computeWorldSRP(eTransform* t);

    // --- Meshes ---
    dxGeom* buildOdeTriMesh(eTriMesh* mesh, const eSRP& xform, bool inPlace);
    void buildAllOdeTriMeshes();

    // --- Mini worlds ---
    // The small private worlds of some gadgets: stepped by their owners,
    // counted here as registrations.
    void addMiniOdeWorld(eOdeWorldBase* w);
    void removeMiniOdeWorld(eOdeWorldBase* w);

    // One step of dt seconds in one to four sub-steps.
    void step(float dt);
    // Sub-steps a step of dt takes.
    static int quantCount(float dt);

    eArray<eOdeTriMesh> triMeshes;
    bool worldMeshesBuilt;
    unsigned int sensorMaterials[SENSOR_TABLE_SIZE];
    eSensorContact sensorContacts[SENSOR_TABLE_SIZE];
    eSensorSecondContact sensorSecondContacts[SENSOR_TABLE_SIZE];
    eSensorBodyContact sensorBodyContacts[SENSOR_TABLE_SIZE];
    ePoint3 clearedVector;
    ePoint3 type12Normal;
    bool enabled;
    bool paused;
    eArray<eOdeWorldBase*> miniWorlds;
    bool sideRight;
    bool sideLeft;
    // Sub-steps run by the last step (for tests and statistics).
    int lastQuantCount;

    // What the contact filter joined since the collision pass began
    // (checkCollisions): how many contact joints, and the surface and bodies
    // of the latest one (for statistics, tests and debugging).
    struct ContactJoint
    {
        int mode = 0;
        double mu = 0.0, bounce = 0.0;
        bool body1 = false, body2 = false;
    };
    int contactJointCount = 0;
    ContactJoint lastContactJoint;
};

extern eOdeWorld theOdeWorld;

// Steps theOdeWorld by dt seconds inside the 1 MiB scratch area (nothing
// when it has no ODE world).
void invokeOdeWorldStep(float dt);
// The scratch area for callers that step a mini world themselves.
void allocOdeWorldStepMemory();
void freeOdeWorldStepMemory();

// ODE's step memory: a stack in the scratch area, 16-byte blocks; an
// overrun is fatal.
void* odeMemAlloca(int size);
void odeMemUnalloca(void* p);

enum
{
    ODE_MEM_BUFFER_SIZE = 0x100000
};
// The buffer lives from allocOdeWorldStepMemory to freeOdeWorldStepMemory;
// the cursor goes up and down with each step.
struct OdeStepMemoryState
{
    char* start = nullptr;
    char* end = nullptr;
    char* cursor = nullptr;
    // The most of the buffer ever used, in bytes.
    long max = 0;
};
extern OdeStepMemoryState g_odeStepMemory;
