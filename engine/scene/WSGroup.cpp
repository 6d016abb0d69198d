/*
 * Defers the meshes of world-space groups to two sorted runs. While the tree is drawn, a group
 * stores its cull state and enters itself in g_wsGroups; the control node with D1 then turns the
 * listed groups into mesh entries, sorts both buffers and flushes buffer 0, and the node without
 * D1 flushes buffer 1. All data between these steps lives in g_wsGroups, so the sort has to follow
 * the drawing of the groups and precede both flushes. postBegin sets up the control nodes
 * beforehand.
 */
#include "engine/scene/WSGroup.h"

#include "engine/core/Archive.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GCTexture.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/TevRegisters.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSetDraw.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <algorithm>

E_TYPE_IMPL(eWSGroup, eGroup, 0x754, TYPE_CLASS, &eGroup::handler, nullptr, 0)
E_TYPE_IMPL(eWSGroupCtrl, eNode, 0x7546, TYPE_CLASS, &eNode::handler, nullptr, 0)

int eWSGroup::_InstanceCount = 0;

// Initialised at compile time, so the lists are ready before the constructor of any other static
// object runs.
constinit WSGroupsState g_wsGroups;

namespace {

const unsigned int kWaterSurface = 0x10000000;

// The low 13 bits of the serial of the texture object that the map's bitmap
// holds after upload; 0 while it is not uploaded.
int textureKey(eMaterial* m, int map)
{
    eTexture* t = m->getMap(map);
    eBitmap* b = t ? t->getBitmap() : nullptr;
    eGCNativeTexture* native = b && b->isUploaded() ? b->getNativeTexture() : nullptr;
    // The mask keeps the value within the 13 bits of a key slot. Serials that differ by 8192 share
    // a key, which merely affects the sorting, as the flush sets the material for each mesh.
    return native ? int(native->serial & 0x1FFF) : 0;
}

// Marks the geo sets of the meshes of world-space groups for the colour-clip
// fix; the subtrees of transforms other than the scene are left alone.
struct SetupColorClipBugFix : eTraverseAction
{
    int action(eNode* node) override
    {
        if (node->instanceOf(&eWSGroup::_TypeInfo))
        {
            eWSGroup* g = static_cast<eWSGroup*>(node);
            // Direct children are enough, because eDrawContext_sortWS gathers no deeper either.
            for (int i = 0; i < g->numChildren(); ++i)
            {
                eNode* c = g->getIthChild(i);
                if (c->instanceOf(&eTriMesh::_TypeInfo))
                    if (eGeoSet* gs = static_cast<eTriMesh*>(c)->getGeoSet())
                        gs->enableColorClipBugFix();
            }
            return CONTINUE;
        }
        if (node->instanceOf(&eTransform::_TypeInfo) && !node->instanceOf(&eScene::_TypeInfo))
            return SKIP;
        return CONTINUE;
    }
};

// Both flags must be set and the visibility masks must share a bit. The test is made here because
// a scheduled group does not pass the draw on to its children.
bool isGathered(eNode* c)
{
    return (c->flags & (eNode::VISIBLE | eNode::ENABLED)) == (eNode::VISIBLE | eNode::ENABLED) &&
           (c->visMask & theVisMask) != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// eWSGroup

eWSGroup::eWSGroup() : savedCullState(0), drawPassSum(0)
{
    ++_InstanceCount;
    flags |= D1;
}

eWSGroup::~eWSGroup()
{
    --_InstanceCount;
    // A group freed while scheduled (a level dropped between its drawing
    // and the next gathering) leaves the list.
    int kept = 0;
    // Compacts the list in place: kept never runs ahead of i, and the remaining groups keep their
    // order.
    for (int i = 0; i < g_wsGroups.numGroups; ++i)
        if (g_wsGroups.groups[i] != this)
            g_wsGroups.groups[kept++] = g_wsGroups.groups[i];
    g_wsGroups.numGroups = kept;
}

void eWSGroup::serialize(eArchive& ar)
{
    eGroup::serialize(ar);
    // Follows the group's own data; changing the order changes the archive layout.
    ar << drawPassSum;
}

void eWSGroup::notifyChildDrawPassChanged()
{
    drawPassSum = computeChildrenDrawPassSum();
}

void eWSGroup::innerDraw(eDrawContext* dc)
{
    // By the time the batch is sorted, the context's cull state belongs to another node, so the
    // group's own is kept here.
    savedCullState = unsigned(dc->cullState);
    if (eisKeyToggled('R'))
    {
        eGroup::innerDraw(dc);
        return;
    }
    eDrawContext_scheduleWS(this);
}

// Needs the scene to be current. It does not look for control nodes from an earlier call, so each
// call attaches another pair.
void eWSGroup::postBegin()
{
    // Counts all living groups, not just those in the current scene.
    if (_InstanceCount == 0)
        return;
    eScene* scene = eScene::current();
    if (!scene)
        return;
    eGroup* parentNode = scene;
    if (eNode* env = findNodeByNameAndType(scene, eString("global_env"), &eEnvironment::_TypeInfo))
        parentNode = static_cast<eGroup*>(env);
    // The references hold both nodes until the parent has taken them.
    eRef<eWSGroupCtrl> first = new eWSGroupCtrl();
    eRef<eWSGroupCtrl> second = new eWSGroupCtrl();
    first->flags |= D1 | HAS_DRAW_PASS;
    // eWSGroupCtrl::innerDraw tells the two nodes apart by D1 alone, so clearing it makes this one
    // flush buffer 1.
    second->flags &= ~unsigned(D1);
    second->flags |= D2 | HAS_DRAW_PASS;
    first->flags &= ~unsigned(UPDATABLE);
    second->flags &= ~unsigned(UPDATABLE);
    eNode* shadows = parentNode->getChild(eString("$ShadowManager"));
    // The shadow manager's index must be used before the second node goes in at place 0 and shifts
    // the children.
    parentNode->attachChild(first, shadows ? parentNode->indexOfChild(shadows) : -1);
    parentNode->attachChild(second, 0);
    SetupColorClipBugFix mark;
    scene->traverse(mark);
    second = nullptr;
    first = nullptr;
}

// ---------------------------------------------------------------------------
// eWSGroupCtrl

eWSGroupCtrl::eWSGroupCtrl()
{
    flags |= D1 | HAS_DRAW_PASS;
    flags &= ~unsigned(UPDATABLE);
}

eWSGroupCtrl::~eWSGroupCtrl() = default;

void eWSGroupCtrl::serialize(eArchive& ar)
{
    eNode::serialize(ar);
}

void eWSGroupCtrl::innerDraw(eDrawContext* dc)
{
    // Sorting fills both buffers, so the D1 node has to draw before the other one in a frame.
    if (flags & D1)
    {
        eDrawContext_sortWS(dc);
        eDrawContext_flushWS(dc, 0);
    }
    else
        eDrawContext_flushWS(dc, 1);
}

// ---------------------------------------------------------------------------
// The batching

void eDrawContext_scheduleWS(eWSGroup* group)
{
    if (g_wsGroups.numGroups >= WS_MAX_GROUPS)
        errorf("WSGroup buffer overrun.");
    g_wsGroups.groups[g_wsGroups.numGroups++] = group;
}

// The material must not be null; insertMesh checks that first. A non-water material with two
// uploaded maps of serials 3 and 5, and no clip, alpha test or transparency bits, gives 0x40000000
// + 0x60000 + 0x50 = 0x40060050.
int eWSMeshInfo_key(eTriMesh* mesh, int clip)
{
    eMaterial* m = mesh->getMaterial();
    int key = 0;
    if (!(m->physicProp.surface & kWaterSurface))
        key |= 1 << 30;
    const int maps = m->getNumMaps();
    if (maps >= 2)
    {
        key |= textureKey(m, 0) << 17;
        key |= textureKey(m, 1) << 4;
    }
    else if (maps == 1)
        key |= textureKey(m, 0) << 4;
    key |= (clip & 1) << 3;
    if (m->flags & eMaterial::ALPHA_TEST)
        key |= 1 << 2;
    key |= int((m->flags & eMaterial::TRANSP_MASK) >> 1);
    return key;
}

void insertMesh(eTriMesh* mesh, int clip)
{
    // Collision-only meshes draw nothing; a mesh without a material has no
    // state to sort by (and no way to draw).
    if (mesh->isCollisionOnly() || !mesh->getMaterial())
        return;
    // The mesh's own pass bit decides, not the group's; a mesh with D1 goes to buffer 0 even if it
    // has other pass bits too.
    const int buffer = (mesh->flags & eNode::D1) ? 0 : 1;
    if (g_wsGroups.numMeshes[buffer] >= WS_MAX_MESHES)
        errorf(buffer == 0 ? "WS mesh buffer DP1 overrun." : "WS mesh buffer DP2 overrun.");
    eWSMeshInfo& e = g_wsGroups.meshes[buffer][g_wsGroups.numMeshes[buffer]];
    e.mesh = mesh;
    e.key = eWSMeshInfo_key(mesh, clip);
    e.order = g_wsGroups.numMeshes[buffer];
    ++g_wsGroups.numMeshes[buffer];
}

// Gives 0 only for an entry compared with itself, since order is unique within a buffer.
int eWSMeshInfo_compare(const void* pa, const void* pb)
{
    const eWSMeshInfo& a = *static_cast<const eWSMeshInfo*>(pa);
    const eWSMeshInfo& b = *static_cast<const eWSMeshInfo*>(pb);
    if (a.key != b.key)
        return a.key < b.key ? -1 : 1;
    return a.order < b.order ? -1 : a.order > b.order ? 1 : 0;
}

void eDrawContext_sortWS(eDrawContext* dc)
{
    for (int g = 0; g < g_wsGroups.numGroups; ++g)
    {
        eWSGroup* group = g_wsGroups.groups[g];
        const int n = group->numChildren();
        // A group wholly inside the frustum vouches for its children, so they skip the culling and
        // get clip 0.
        if ((group->savedCullState & 0xC0) == CULL_INSIDE)
        {
            for (int i = 0; i < n; ++i)
            {
                eNode* c = group->getIthChild(i);
                if (isGathered(c) && c->instanceOf(&eTriMesh::_TypeInfo))
                    insertMesh(static_cast<eTriMesh*>(c), 0);
            }
            continue;
        }
        // The box test below runs with the mesh's sphere result in the context; the value from
        // before is put back after the last child.
        const int saved = dc->cullState;
        for (int i = 0; i < n; ++i)
        {
            eNode* c = group->getIthChild(i);
            if (!isGathered(c) || !c->instanceOf(&eTriMesh::_TypeInfo))
                continue;
            eTriMesh* mesh = static_cast<eTriMesh*>(c);
            // Bounds are refreshed on demand, right before the test that needs them, and the dirty
            // bit is cleared by hand.
            if (mesh->flags & eNode::SPH_DIRTY)
            {
                mesh->recomputeSphBound();
                mesh->flags &= ~unsigned(eNode::SPH_DIRTY);
            }
            // The cheaper sphere test comes first, and the box is tested only when the sphere
            // crosses a plane.
            const int sph = dc->vfSphereCull(mesh->getSphBound()) & 0xC0;
            if (sph == CULL_OUTSIDE)
                continue;
            if (sph == CULL_INSIDE)
            {
                insertMesh(mesh, 0);
                continue;
            }
            dc->cullState = sph;
            if (mesh->flags & eNode::BOX_DIRTY)
            {
                mesh->recomputeBoxBound();
                mesh->flags &= ~unsigned(eNode::BOX_DIRTY);
            }
            const int box = dc->vfBoxCull(mesh->getBoxBound()) & 0xC0;
            if (box == CULL_OUTSIDE)
                continue;
            // The box has the last word: a sphere that crosses while its box lies inside still
            // gives clip 0.
            insertMesh(mesh, box == CULL_CROSSING ? 1 : 0);
        }
        dc->cullState = saved;
    }
    // Keys with the gathering order as tie-break make a total order: the
    // result is the stable sort's, without a scratch buffer.
    for (int b = 0; b < 2; ++b)
        std::sort(g_wsGroups.meshes[b], g_wsGroups.meshes[b] + g_wsGroups.numMeshes[b],
                  [](const eWSMeshInfo& x, const eWSMeshInfo& y) { return eWSMeshInfo_compare(&x, &y) < 0; });
    // Groups enter the list again when they are next drawn. The mesh counts stay, as each flush
    // resets its own.
    g_wsGroups.numGroups = 0;
}

void eDrawContext_flushWS(eDrawContext* dc, int buffer)
{
    ets_setColorClipBugFix(true);
    // The vertices are already in world coordinates, so the scene's transform serves the whole run
    // and no mesh sets one.
    dc->currentTransform = eScene::current();
    dc->syncTransform();
    for (int i = 0; i < g_wsGroups.numMeshes[buffer]; ++i)
    {
        eTriMesh* mesh = g_wsGroups.meshes[buffer][i].mesh;
        eGeoSet* gs = mesh->getGeoSet();
        dc->setMaterial(mesh->getMaterial(), 0);
        if (!gs)
            continue;
        // The modifier changes the geo set first, so that the counts and the draw below see the
        // updated vertices.
        if (eModifier* mod = mesh->getModifier())
            mod->updateGeometry(gs, dc);
        dc->stats[STAT_TRIANGLES] += gs->computeNumTris();
        if (gs->getIndexArray())
            dc->stats[STAT_INDICES] += gs->getIndexArray()->count;
        dc->stats[STAT_VERTICES] += gs->getNumVerts();
        if (gs->getNumVerts() != 0)
            drawGeoSet(dc, gs, 0);
    }
    // Only the count is reset; the old pointers stay in the array but are not read before new
    // entries overwrite them.
    g_wsGroups.numMeshes[buffer] = 0;
    ets_setColorClipBugFix(false);
}
