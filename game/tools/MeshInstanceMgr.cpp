#include "game/tools/MeshInstanceMgr.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "game/shell/Gamelet.h"
#include "engine/render/Skinning.h"
#include "engine/render/TriSet.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/XRef.h"

E_TYPE_IMPL(eMeshInstanceMgr, Gadget, 0x7082214, TYPE_CLASS, eMeshInstanceMgr::handler, nullptr, 0)

eMeshInstanceMgr theMeshInstanceMgr;

eMeshInstanceMgr::eMeshInstanceMgr() { setName("theMeshInstanceMgr"); }

eMeshInstanceMgr::~eMeshInstanceMgr()
{
    for (int i = 0; i < records.count; ++i)
        delete records[i];
    records.empty();
}

int eMeshInstanceMgr::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eMeshInstanceMgr::attach>(static_cast<eEnumMsg*>(msg), "attach", &_TypeInfo);
    return Gadget::_TypeInfo.handler(self, msg);
}

eRef<eGeoSet> eMeshInstanceMgr::createFakeGeoSet(eTriMesh* mesh)
{
    eRef<eGeoSet> g(new eGeoSet());
    eGeoSet* src = mesh->getGeoSet();
    if (!src)
        return g;
    g->numVerts = src->getNumVerts();
    g->flags = src->getFlags() & (eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS |
                                  eGeoSet::HAS_COLORS | eGeoSet::COLOR_CLIP_FIX);
    g->setIndexArray(src->getIndexArray());
    g->setStripLength(src->getStripLength());
    g->setPointArray(src->getPointArray());
    g->setNormalArray(src->getNormalArray());
    g->setColorArray(src->getColorArray());
    g->numTexCoordArrays = src->getNumTexCoordArrays();
    for (int i = 0; i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
    {
        g->setTexCoordArray(i, src->getTexCoordArray(i));
        g->setTexGenMode(i, src->getTexGenMode(i));
    }
    return g;
}

eMeshInstanceInfo& eMeshInstanceMgr::uploadScene(const eString& name)
{
    for (int i = 0; i < records.count; ++i)
        if (records[i]->name == name)
            return *records[i];
    eMeshInstanceInfo* r = new eMeshInstanceInfo();
    r->name = name;
    r->scene = loadXrefScene("build/actors/" + name + ".ar");
    eArray<eNode*> found;
    collectNodesByNameStartsWith(found, r->scene, eString(), &eTriMesh::_TypeInfo);
    for (int i = 0; i < found.count; ++i)
    {
        eTriMesh* mesh = static_cast<eTriMesh*>(found[i]);
        // Every mesh hangs from the scene's root: the skinning places its
        // vertices from the bones, wherever the mesh stands.
        eRef<eNode> keep(mesh);
        mesh->detach();
        mesh->attachTo(r->scene, -1);
        r->meshes.add(mesh);
        r->geoSets.add(createFakeGeoSet(mesh));
    }
    records.add(r);
    // A script attaching a new name once the level runs gets its record
    // ready at once: nothing else would begin or compile it.
    if (mgrCompiled)
        compileRecord(*r);
    return *r;
}

void eMeshInstanceMgr::attach(eGroup* group, const eString& name)
{
    if (!group)
        return;
    eMeshInstanceInfo& r = uploadScene(name);
    for (int i = 0; i < r.meshes.count; ++i)
    {
        eTriMesh* src = r.meshes[i];
        // No axis-list box: copies never collide.
        eTriMesh* copy = new eTriMesh();
        copy->setName(src->getName());
        copy->setBoxBound(src->getBoxBound());
        copy->setMaterial(src->getMaterial());
        copy->setGeoSet(r.geoSets[i]);
        copy->setNoCollisionFlags(eNode::NO_COLLIDE);
        copy->attachTo(group, -1);
    }
}

namespace
{
e3fXArray* copyOf(const e3fXArray* a)
{
    e3fXArray* c = new e3fXArray(a->count);
    for (int i = 0; i < a->count; ++i)
        c->items[i] = a->items[i];
    return c;
}
} // namespace

void eMeshInstanceMgr::writeSkinnedVerts(eGeoSet* g, const void* skinned)
{
    e3fXArray* points = g->getPointArray();
    e3fXArray* normals = g->getNormalArray();
    // The current arrays become the skinned pose: a recompiled tri-set must
    // still build its skinning input from the rest pose.
    if (points && !g->getBindPosePointArray())
        g->setBindPosePointArray(copyOf(points));
    if (normals && !g->getBindPoseNormalArray())
        g->setBindPoseNormalArray(copyOf(normals));
    const int n = g->getNumVerts();
    const auto* out = static_cast<const eWiiSkinningOutVertPN*>(skinned);
    for (int i = 0; i < n; ++i)
    {
        if (points && i < points->count)
            points->items[i] = ePoint3(out[i].pos[0] / 16.0f, out[i].pos[1] / 16.0f, out[i].pos[2] / 16.0f);
        if (normals && i < normals->count)
            normals->items[i] = ePoint3(out[i].nrm[0] / 256.0f, out[i].nrm[1] / 256.0f, out[i].nrm[2] / 256.0f);
    }
}

void eMeshInstanceMgr::preFrame(eDrawContext* dc)
{
    ++frames;
    eScene* remembered = eScene::current();
    const float step = remembered ? remembered->anim.getDelta() : 0.0f;
    const bool frozen = eApplication::_Current && eApplication::_Current->getFrozenMask() != 0;
    for (int i = 0; i < records.count; ++i)
    {
        eMeshInstanceInfo& r = *records[i];
        if (!r.scene)
            continue;
        r.scene->setAsCurrent();
        if (!frozen)
            r.scene->update(step, r.scene->getTime() + step);
        for (int m = 0; m < r.meshes.count; ++m)
            if (eModifier* mod = r.meshes[m]->getModifier())
            {
                // The host's skinner leaves its output waiting for the next
                // tri-set draw, which here would be a level mesh drawn with
                // the instance's vertices. The copies draw the shared arrays
                // instead, so the output is written back into them.
                eGeoSet* g = r.meshes[m]->getGeoSet();
                const void* waiting = g_triSet.skinnedVertsActiveBuffer;
                g_triSet.skinnedVertsActiveBuffer = nullptr;
                mod->updateGeometry(g, dc);
                if (g_triSet.skinnedVertsActiveBuffer)
                    writeSkinnedVerts(g, g_triSet.skinnedVertsActiveBuffer);
                g_triSet.skinnedVertsActiveBuffer = waiting;
            }
    }
    eScene::currentScene = remembered;
}

void eMeshInstanceMgr::compileRecord(eMeshInstanceInfo& r)
{
    if (r.compiled || !r.scene)
        return;
    // The passes work on the current scene's services (its collision
    // manager, its event system): the instance scene's own, not the level's.
    eScene* remembered = eScene::current();
    r.scene->setAsCurrent();
    beginScene(r.scene);
    compileScene(r.scene);
    for (int i = 0; i < r.geoSets.count; ++i)
        r.geoSets[i]->compileDList(r.meshes[i], nullptr);
    r.scene->restart(&r.scene->anim);
    launchScene(r.scene);
    r.compiled = true;
    eScene::currentScene = remembered;
}

void eMeshInstanceMgr::compileMgr()
{
    for (int i = 0; i < records.count; ++i)
        compileRecord(*records[i]);
    mgrCompiled = true;
}

void eMeshInstanceMgr::purge()
{
    for (int i = 0; i < records.count; ++i)
        if (records[i]->scene && records[i]->compiled)
            endScene(records[i]->scene);
    for (int i = 0; i < records.count; ++i)
        delete records[i];
    records.empty();
    mgrCompiled = false;
}

// The players' frame is bracketed by the instanced meshes; the level loader
// compiles and purges them.
void installMeshInstanceFrame()
{
    eMPGame::_Hooks.preFrame = [](eDrawContext* dc) { theMeshInstanceMgr.preFrame(dc); };
    eMPGame::_Hooks.postFrame = [](eDrawContext* dc) { theMeshInstanceMgr.postFrame(dc); };
    eDod2Gamelet::_Hooks.compileMeshInstances = [] { theMeshInstanceMgr.compileMgr(); };
    eDod2Gamelet::_Hooks.purgeMeshInstances = [] { theMeshInstanceMgr.purge(); };
}
