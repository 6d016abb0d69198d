/*
 * Puts a texture-projecting group between the actor and its children, then gives the meshes below
 * it a second texture. The steps in doWork depend on their order: the children must have moved
 * under the switcher before the meshes are walked, and the colour texture is requested before
 * materials take it as their second map. Materials and geo sets are cloned rather than changed, so
 * other users of the originals keep their look.
 */
#include "game/tools/CastShadowMapToTrees.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Property.h"
#include "game/fx/TexGenSwitcher.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eCastShadowMapToTrees, eGrassScatter, 0x8092216, TYPE_CLASS, eCastShadowMapToTrees::handler, nullptr, 0)

eCastShadowMapToTrees::eCastShadowMapToTrees() : bitmapName("<unspecified property .bitmapName>") {}

int eCastShadowMapToTrees::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoSProp3("bitmapName", E_OFFSETOF(eCastShadowMapToTrees, bitmapName),
                                                    "<unspecified property .bitmapName>");
    // The message goes on to the base handler in either case, so the inherited properties are
    // enumerated as well.
    return eGrassScatter::_TypeInfo.handler(self, msg);
}

void eCastShadowMapToTrees::doWork()
{
    Actor* a = getActor();
    // One corner and two edges describe the rectangle. Width 200 and height 100 give the corner
    // (-100, 0, 50) and the edges (200, 0, 0) and (0, 0, -100), which span x from -100 to 100 and
    // z from 50 to -50.
    setFrame(ePoint4(-width / 2.0f, 0.0f, height / 2.0f, 1.0f), ePoint4(width, 0.0f, 0.0f, 0.0f),
             ePoint4(0.0f, 0.0f, -height, 0.0f));
    eRef<eTexGenSwitcher> switcher = new eTexGenSwitcher();
    switcher->setTexGen(frameO, frameA, frameB);
    if (a)
    {
        // The children move before the switcher is attached; attached first, it would itself be
        // among the children to move.
        reattachChildren(switcher, a);
        a->attachChild(switcher, -1);
    }
    createTexture(300.0f, a, 0.0f);
    reconfigureMeshes(switcher);
}

eRef<eBitmap> eCastShadowMapToTrees::sampleToBitmap(float)
{
    return eBitmap::load(bitmapName.c_str());
}

eColor4ub eCastShadowMapToTrees::generateTextureSample(float, eColor4ub base, ePoint4&)
{
    return base;
}

void eCastShadowMapToTrees::reconfigureMeshes(eGroup* group)
{
    // The record lasts for one walk, so sharing is kept within a single call only.
    Conversions done;
    reconfigureMeshesR(group, done);
}

void eCastShadowMapToTrees::reconfigureMeshesR(eNode* node, Conversions& done)
{
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->numChildren(); ++i)
            reconfigureMeshesR(g->getIthChild(i), done);
        return;
    }
    if (!node->instanceOf(&eTriMesh::_TypeInfo))
        return;
    eTriMesh* mesh = static_cast<eTriMesh*>(node);
    eMaterial* source = mesh->getMaterial();
    if (!source)
        errorf("%s: Mesh musi mie\xe6 materia\xb3.", mesh->getFullName().c_str());
    auto m = done.materials.find(source);
    if (m == done.materials.end())
    {
        // The source must have exactly one map, so that the shadow becomes the second and pairs
        // with texture coordinate array 1. Later meshes with the same material find its copy and
        // skip this test.
        if (source->getNumMaps() != 1)
            errorf("%s: Mesh musi mie\xe6 materia\xb3 z jedn\xb9 tekstur\xb9 (teraz ma %i).", mesh->getFullName().c_str(),
                   source->getNumMaps());
        eCloner cloner;
        eMaterial* copy = static_cast<eMaterial*>(cloner.cloneObject(source));
        copy->addMap(colorTexture);
        copy->flags |= 0x100u;
        m = done.materials.emplace(source, eRef<eMaterial>(copy)).first;
        done.sources.push_back(eRef<eRefCounter>(source));
    }
    mesh->setMaterial(m->second.get());

    eGeoSet* g = mesh->getGeoSet();
    // A mesh without a geo set keeps its new material and needs no coordinates.
    if (!g)
        return;
    auto s = done.geoSets.find(g);
    if (s == done.geoSets.end())
    {
        eCloner cloner;
        eGeoSet* copy = static_cast<eGeoSet*>(cloner.cloneObject(g));
        // The second map starts from the coordinates of the first, and the count of 2 makes both
        // arrays part of the set. Ten meshes sharing one geo set cause a single clone.
        copy->setTexCoordArray(1, copy->getTexCoordArray(0));
        copy->setNumTexCoordArrays(2);
        s = done.geoSets.emplace(g, eRef<eGeoSet>(copy)).first;
        done.sources.push_back(eRef<eRefCounter>(g));
    }
    mesh->setGeoSet(s->second.get());
}
