/*
 * Builds the grass layers by cloning meshes under new transforms, then marks geometries for the
 * manual draw pass. begin passes the current scene to replicate, which copies only the first time
 * but repeats the marking on each call. The marking comes last so that it also reaches the freshly
 * attached copies.
 */
#include "game/riding/GrassReplicator.h"

#include "engine/core/Array.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <cstdio>

E_TYPE_IMPL(eGrassReplicator, Gadget, 0x393e634, TYPE_CLASS, eGrassReplicator::handler, nullptr, 0)

namespace
{
// Geometries named with "@" are drawn by hand in pass 1.
class SetManualDP1ToOrderedNodes : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        // The "@" may stand anywhere in the name, the first character included.
        if (node->instanceOf(&eGeometry::_TypeInfo) && node->getName().findChar('@') >= 0)
        {
            node->setDrawPassMask(eGrassReplicator::MANUAL_DP1_MASK);
            static_cast<eGeometry*>(node)->setManualDrawPass(true);
        }
        return CONTINUE;
    }
};
} // namespace

eGrassReplicator::eGrassReplicator() : step(0.0f), numReplicatedLayers(0), replicated(false) {}

int eGrassReplicator::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoIProp3("numReplicatedLayers", E_OFFSETOF(eGrassReplicator, numReplicatedLayers), 5);
        e->enumAutoFProp3("step", E_OFFSETOF(eGrassReplicator, step), 10.0f);
    }
    return Gadget::handler(self, msg);
}

void eGrassReplicator::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    replicate(eScene::current());
}

void eGrassReplicator::replicate(eScene* scene)
{
    if (!scene)
        return;
    if (!replicated)
    {
        // Set only once a scene is there, so a call without one leaves the copying to a later
        // begin.
        replicated = true;
        // Collected first: the copies join the tree being searched.
        eArray<eNode*> grass;
        collectNodesByNameStartsWith(grass, scene, eString("+trawa"), &eTriMesh::_TypeInfo);
        for (int i = 0; i < grass.length(); ++i)
        {
            eNode* m = grass[i];
            eGroup* parent = m->getParent();
            // Collision goes before the cloning, so the mesh is copied with it already off. A mesh
            // without a parent loses its collision too but gets no layers.
            turnCollisionOff(m, false, false);
            if (!parent)
                continue;
            // Counting starts at 1 because the mesh itself is the bottom layer. Five layers with a
            // step of 10 stand at 10, 20, 30, 40 and 50; a count of zero or less adds none.
            for (int k = 1; k <= numReplicatedLayers; ++k)
            {
                const float h = float(k) * step;
                eCloner cloner(eCloner::CLONE_DEFAULT);
                eNode* copy = static_cast<eNode*>(cloner.cloneObject(m));
                // The height is formatted alone: a '%' in a level's mesh name
                // stays text.
                char height[64];
                // The width of 6 pads with spaces, so 10 becomes "  10.0" in the layer's name.
                std::snprintf(height, sizeof height, "%6.1f", double(h));
                eTransform* t = new eTransform();
                t->setName(m->getName() + " - layer +" + height);
                // Only the height is set, so the layer is shifted along the z axis of the mesh's
                // parent and the copy keeps its own placement below.
                t->localSRP = eSRP(eCtorIDENTITY);
                t->localSRP.position = ePoint3(0.0f, 0.0f, h);
                t->attachChild(copy, -1);
                parent->attachChild(t, -1);
            }
        }
    }
    SetManualDP1ToOrderedNodes dp1;
    scene->traverse(dp1);
}
