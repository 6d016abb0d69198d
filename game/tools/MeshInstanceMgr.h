// theMeshInstanceMgr: lets many places of a level show one animated mesh
// whose vertices are computed once per frame. A script attaches, by name, an
// instance of a prepared archive ("build/actors/" + name + ".ar") to one of
// its groups: the archive loads once as a private instance scene, and every
// attach adds light meshes that share that scene's vertex arrays and
// materials. Before each drawn frame the manager advances every instance
// scene and lets each mesh's modifier (skinning) rewrite the shared arrays,
// which all copies then draw (the host's skinner leaves its output in a
// per-frame buffer, which the manager writes back into those arrays). The level loader compiles the records before
// the level scene and purges them when the level is freed. It is one of the
// engine's global gadgets.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eDrawContext;
class eGeoSet;
class eGroup;
class eScene;
class eTriMesh;

// One uploaded archive.
struct eMeshInstanceInfo
{
    eString name;                  // as given to attach, compared exactly
    eRef<eScene> scene;            // the instance scene
    eArray<eTriMesh*> meshes;      // every mesh of the scene, in walking order
    eArray<eRef<eGeoSet>> geoSets; // the shared geo set of each mesh
    bool compiled = false;         // begun, compiled and launched
};

class eMeshInstanceMgr : public Gadget
{
    E_TYPE(eMeshInstanceMgr)
    E_HANDLER(eMeshInstanceMgr)
public:
    eMeshInstanceMgr();
    ~eMeshInstanceMgr() override;

    // Copies of the named archive's meshes at the end of the group; a null
    // group does nothing.
    void attach(eGroup* group, const eString& name);
    // The record of the name, loaded on first use.
    eMeshInstanceInfo& uploadScene(const eString& name);
    // A geo set that shares the mesh's vertex and index arrays.
    static eRef<eGeoSet> createFakeGeoSet(eTriMesh* mesh);

    // Advances every instance scene (unless the application is frozen) and
    // refreshes the modifiers' geometry; called before the players' views
    // are drawn.
    virtual void preFrame(eDrawContext* dc);
    virtual void postFrame(eDrawContext*) {}
    // Begins, compiles and launches the records (before the level scene).
    void compileMgr();
    // Ends every scene, then drops every record.
    void purge();

    int numRecords() const { return records.count; }
    int frames = 0; // frames begun
    eMeshInstanceInfo& record(int i) { return *records[i]; }

    // Writes the skinner's output for g (one 12-byte vertex per vertex of
    // g) into g's current point and normal arrays, which the copies share;
    // the rest pose is kept first as the bind-pose arrays.
    static void writeSkinnedVerts(eGeoSet* g, const void* skinned);

private:
    void compileRecord(eMeshInstanceInfo& r);

    eArray<eMeshInstanceInfo*> records;
    bool mgrCompiled = false; // compileMgr ran since the last purge
};

extern eMeshInstanceMgr theMeshInstanceMgr;
extern unsigned int eMeshInstanceMgr_ClassID;
