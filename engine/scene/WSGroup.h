// World-space mesh batching. Level geometry already expressed in world
// coordinates lives in world-space groups (eWSGroup). Such a group does not
// draw its meshes where it stands in the tree: in the first draw pass it only
// enters itself in a per-frame list. Two control nodes (eWSGroupCtrl), placed
// into the scene once after a level has begun, do the drawing: the first-pass
// node gathers the meshes of every listed group, culls each against the view
// frustum, sorts them all by a render-state key and draws them in one run
// under the scene's transform; the second-pass node draws, at the start of
// the second pass, the gathered meshes that belong to it.
//
// The lists are fixed arrays (256 groups, 8192 meshes per pass) that hold
// plain pointers: meshes and groups must live from their scheduling to the
// drawing of the frame.
//
// Sort key (bit 31 always 0):
//   bit 30     0 for water surfaces (drawn first), else 1
//   bits 17-29 the first texture's key when the material has two or more maps
//   bits 4-16  the second texture's key with two or more maps, the only one's
//              with one map, else 0
//   bit 3      the mesh crosses the near or far plane or the guard band
//   bit 2      alpha test
//   bits 0-1   transparency mode
// Equal keys keep the order in which the meshes were gathered.
#pragma once

#include "engine/scene/Group.h"

class eTriMesh;

class eWSGroup : public eGroup
{
    E_TYPE(eWSGroup)
public:
    static int _InstanceCount;

    eWSGroup();
    ~eWSGroup() override;

    void serialize(eArchive& ar) override;
    // A world-space group is never copied: no object.
    eObject* clone(eCloner&) override { return nullptr; }
    // Schedules the group (or, with the debug toggle 'R', draws it as a
    // plain group).
    void innerDraw(eDrawContext* dc) override;
    // Keeps the children's passes in drawPassSum only: the group's own pass
    // bits stay as made or loaded.
    void notifyChildDrawPassChanged() override;

    // The set-up after a level has begun: the two control nodes and the
    // colour-clip marks of the batched geo sets. Nothing without groups.
    static void postBegin();

    unsigned int savedCullState;
    unsigned int drawPassSum;
};

class eWSGroupCtrl : public eNode
{
    E_TYPE(eWSGroupCtrl)
public:
    // A first-pass control node: D1 and has-a-draw-pass, not updated.
    eWSGroupCtrl();
    ~eWSGroupCtrl() override;

    void serialize(eArchive& ar) override;
    void innerDraw(eDrawContext* dc) override;
    // Never culled.
    int vfCull(eDrawContext*) override { return 0xC0; }
};

struct eWSMeshInfo
{
    eTriMesh* mesh;
    int key;
    int order; // place in the gathering: the tie-break of equal keys
};

enum
{
    WS_MAX_GROUPS = 256,
    WS_MAX_MESHES = 8192
};

// The registered groups and the meshes gathered for the two buffers. The
// groups live from their registration to their release; the meshes from
// one buffer's gathering to its flush.
struct WSGroupsState
{
    eWSGroup* groups[WS_MAX_GROUPS] = {};
    int numGroups = 0;
    eWSMeshInfo meshes[2][WS_MAX_MESHES] = {};
    int numMeshes[2] = {0, 0};
};
extern WSGroupsState g_wsGroups;

void eDrawContext_scheduleWS(eWSGroup* group);
void eDrawContext_sortWS(eDrawContext* dc);
void insertMesh(eTriMesh* mesh, int clip);
// The sort key of a mesh with the clip flag.
int eWSMeshInfo_key(eTriMesh* mesh, int clip);
int eWSMeshInfo_compare(const void* a, const void* b);
void eDrawContext_flushWS(eDrawContext* dc, int buffer);

extern unsigned int eWSGroup_ClassID;
extern unsigned int eWSGroupCtrl_ClassID;
