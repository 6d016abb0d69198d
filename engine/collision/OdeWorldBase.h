// eOdeWorldBase: one rigid-body world of ODE with its collision space, a
// joint group for the contact joints of a sub-step, a table of named bodies
// and the simulated objects registered with it.
//
// The ODE objects exist only while something is registered: the first
// registration creates them, the last unregistration destroys them. One
// sub-step (quant) collides, lets the objects apply their loads, integrates,
// copies the bodies back to the objects and empties the contacts. Objects
// receive time in frames of 1/30 s, ODE in seconds; the world is z-up with a
// gravity of (0, 0, -1000).
//
// ODE here is built in double precision: values are converted to and from
// the engine's floats at this wrapper's boundary.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

struct dxWorld;
struct dxSpace;
struct dxJointGroup;
struct dxBody;
struct dxGeom;
class eDrawContext;
class eOdeWorldBase;

// What a world asks of the objects registered with it. The simulated-object
// gadget (ePhysicable) implements it; keeping the world's side to this
// interface lets the physics world sit below the gadget layer.
class ePhysicableObject
{
public:
    virtual ~ePhysicableObject() = default;
    // Before every ODE sub-step, with its length in frames of 1/30 s.
    virtual void calcLoads(float frames, eOdeWorldBase* world);
    // After every ODE sub-step.
    virtual void copyPositionFromOdeToMorlakin(float frames, eOdeWorldBase* world);
    virtual void updateJoints(eOdeWorldBase* world);
    virtual void debugDraw(eDrawContext* dc, eOdeWorldBase* world);
    // True: registering this object makes the main world convert the
    // level's collision meshes.
    virtual bool isWorldMeshesNeeded();
    // True: the gadget registers with the main world between begin and end.
    virtual bool canAutoAttachToMainOdeWorld();
};

// One entry of the named body table.
struct eOdeObject
{
    dxBody* body = nullptr;
    dxGeom* geom = nullptr;
    eString name; // empty in a free entry
    bool flag = false;
};

class eOdeWorldBase
{
public:
    enum
    {
        MAX_BODIES = 256,
        MAX_CONTACTS = 12 // contact points asked of one geom pair
    };

    eOdeWorldBase();
    virtual ~eOdeWorldBase();
    eOdeWorldBase(const eOdeWorldBase&) = delete;
    eOdeWorldBase& operator=(const eOdeWorldBase&) = delete;

    // --- In slot order ---
    virtual void drawContent(eDrawContext* dc);
    virtual void draw(eDrawContext* dc);
    virtual void registerPhysicable(ePhysicableObject* p);
    virtual void unregisterPhysicable(ePhysicableObject* p);
    virtual void updateJoints();
    virtual void onFirstPhysicableRegistered();
    virtual void onLastPhysicableUnregistered();
    virtual void calcAllLoads(float frames);
    virtual void copyAllPositionsFromOdeToMorlakin(float frames);
    virtual void checkCollisions();
    virtual void nearCallback(dxGeom* o1, dxGeom* o2);

    // The counting of an attached mini world: the first registration creates
    // the ODE objects, the last one destroys them.
    void preAddElement();
    void postDeleteElement();

    // Gives the geom to the body and enters both in the body table.
    void addBody(dxBody* body, dxGeom* geom, const eString& name, bool flag);
    void setStaticSpaceID(dxSpace* s) { staticSpace = s; }
    // One sub-step of the length dt / n.
    void quant(float dt, int n);
    // The ODE near callback; data is the world.
    static void staticNearCallback(void* data, dxGeom* o1, dxGeom* o2);

    // The body table's entry of a body, or null.
    const eOdeObject* findBody(dxBody* body) const;
    bool hasWorld() const { return world != nullptr; }

    dxWorld* world;
    dxSpace* space;
    dxJointGroup* contactGroup;
    dxSpace* staticSpace; // geoms never collided with each other
    eArray<ePhysicableObject*> physicables;
    int registrations; // registered objects and attached mini worlds
    int bodyCount;
    eOdeObject bodies[MAX_BODIES];

    // ODE worlds currently created by all instances; ODE is shut down when
    // it drops to zero.
    static int _NumRegisteredPhysicables;
    // A shared object released when a world is torn down.
    static eRef<eRefCounter> _mtl;

private:
    void clearBodies();
};
