/*
 * Runs one operation over each node of a loaded tree, and chains several of them in compileScene
 * to make the tree ready to draw. Nearly all passes hand a lambda to walk, or to walk2 where nodes
 * held outside the plain child lists count too, and both accept a null root. Edits to materials
 * and geo sets are made in place, so other users of the same object see them. The order in
 * compileScene matters, because each stage works on what the one before left.
 */
#include "engine/scene/ScenePasses.h"
#include "engine/core/Log.h"

#include "engine/core/Cloner.h"
#include "engine/core/MemoryTracker.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TexCoordNormalize.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <cstring>
#include <iostream>

// Unset counts as false, and compileScene then leaves out its PS2 stages.
bool (*_IsPS2OrSim)() = nullptr;

namespace {

const eTypeInfo* zoneType()
{
    // The lookup runs once and its result is kept, a null one included; the type therefore has to
    // be registered before the first call.
    static const eTypeInfo* t = eTypeInfo::getTypeInfoByName("eZone");
    return t;
}


bool isZone(eNode* n)
{
    return zoneType() && n->instanceOf(zoneType());
}

eTriMesh* asMesh(eNode* n)
{
    return n->instanceOf(&eTriMesh::_TypeInfo) ? static_cast<eTriMesh*>(n) : nullptr;
}

eGeometry* asGeometry(eNode* n)
{
    return n->instanceOf(&eGeometry::_TypeInfo) ? static_cast<eGeometry*>(n) : nullptr;
}

// A plain walk with a function per node.
template <class F>
class Walk : public eTraverseAction
{
public:
    explicit Walk(F f) : fn(f) {}
    int action(eNode* node) override
    {
        fn(node);
        return CONTINUE;
    }
    F fn;
};

template <class F>
void walk(eNode* root, F f)
{
    if (!root)
        return;
    // The functor is copied into the walker, so a lambda that has to hand back a result, such as a
    // running total, captures it by reference.
    Walk<F> w(f);
    root->traverse(w);
}

// The same over the tree, the actors' states and the gadgets' own nodes.
template <class F>
class Walk2 : public eTraverseAction2
{
public:
    explicit Walk2(F f) : fn(f) {}
    int action(eNode* node) override
    {
        // The base action runs first to take in the extra nodes; its return value is dropped, and
        // the walk goes on regardless.
        eTraverseAction2::action(node);
        fn(node);
        return CONTINUE;
    }
    using eTraverseAction2::action;
    F fn;
};

template <class F>
void walk2(eNode* root, F f)
{
    if (!root)
        return;
    Walk2<F> w(f);
    root->traverse(w);
}

unsigned char toByte(float c)
{
    // The value is clamped, then cut off rather than rounded: 0.5 gives 127.5 and so 127, while
    // 1.0 and above give 255.
    const float v = c * 255.0f;
    return v <= 0.0f ? 0 : (v >= 255.0f ? 255 : (unsigned char)v);
}

} // namespace

void turnCollisionOff(eNode* root, bool skipRoot, bool dropMeshBoxTrees)
{
    // The flag is captured by reference and cleared at the first node visited, so only that one is
    // left out and its descendants are still handled.
    bool skip = skipRoot;
    walk(root, [&](eNode* n) {
        if (skip)
        {
            skip = false;
            return;
        }
        // Only the zone itself is passed over; the walk still goes on to its children.
        if (isZone(n))
            return;
        n->setNoCollisionFlags(eNode::NO_COLLIDE);
        n->setALBox(nullptr);
        if (dropMeshBoxTrees)
            if (eTriMesh* m = asMesh(n); m && m->getGeoSet())
                m->getGeoSet()->setABArray(nullptr);
    });
}

void convertDrawPass1ToDrawPass2(eNode* root)
{
    walk(root, [](eNode* n) {
        // Nodes without D1 are untouched. One with both D1 and D2 ends with D2 alone.
        if (n->flags & eNode::D1)
            n->setDrawPassMask(((n->flags & eNode::DRAW_PASSES) & ~eNode::D1) | eNode::D2);
    });
}

void removeALBoxes(eGroup* root, bool skipRoot)
{
    bool skip = skipRoot;
    walk(root, [&](eNode* n) {
        if (skip)
        {
            skip = false;
            return;
        }
        if (!isZone(n))
            n->setALBox(nullptr);
    });
}

void setWSCDirty(eGroup* root)
{
    walk(root, [](eNode* n) { n->flags |= eNode::WORLD_MOVED; });
}

void stripify(eGroup* root)
{
    walk(root, [](eNode* n) {
        if (eTriMesh* m = asMesh(n))
            m->stripify();
    });
}

void deindexGeometry(eNode* root)
{
    walk(root, [](eNode* n) {
        if (eTriMesh* m = asMesh(n))
            m->deindex();
    });
}

int computeNumTrisInSubScene(eNode* root)
{
    // Triangles are counted per mesh, so a geo set used by two meshes counts twice. Meshes without
    // a geo set add nothing.
    int total = 0;
    walk(root, [&](eNode* n) {
        if (eTriMesh* m = asMesh(n); m && m->getGeoSet())
            total += m->getGeoSet()->computeNumTris();
    });
    return total;
}

void validateTriMeshes(eNode* root)
{
    walk(root, [](eNode* n) {
        // The cached value is cleared first so that getParentTransform() has to search again
        // instead of handing back the old one.
        n->setParentTransform(nullptr);
        n->setParentTransform(n->getParentTransform());
    });
}

void makeMaterialsTwoSided(eNode* root)
{
    walk(root, [](eNode* n) {
        if (eGeometry* g = asGeometry(n); g && g->getMaterial())
            g->getMaterial()->flags |= eMaterial::TWO_SIDED;
    });
}

void unloadMaterials(eNode* root)
{
    walk(root, [](eNode* n) {
        if (eGeometry* g = asGeometry(n))
        {
            // The display list goes before the material it was built with is unloaded.
            g->deleteDList();
            if (g->getMaterial())
                g->getMaterial()->unload();
        }
    });
}

void combineTextures(eNode*, bool) {}

void convertOverallColorToPerVertexColor(eNode* root, const ePoint4&)
{
    walk2(root, [](eNode* n) {
        eTriMesh* m = asMesh(n);
        eGeoSet* g = m ? m->getGeoSet() : nullptr;
        // Meshes that already have colours are left alone, so running the pass again changes
        // nothing.
        if (!g || g->getVertexDataFormat() != 0 || g->getColorArray())
            return;
        ePoint4 c;
        eMaterial* mat = m->getMaterial();
        if (mat && mat->getMaterialState())
        {
            const ePoint4& d = mat->getMaterialState()->diffuse;
            c = ePoint4(d.x, d.y, d.z, 1.0f);
        }
        else
        {
            // The overall colour holds red in its low byte: 0x00FF8040 gives red 64/255, green
            // 128/255 and blue 1. Its top byte is ignored and alpha is set to 1.
            const unsigned int w = n->overallColor;
            c = ePoint4((w & 0xFF) / 255.0f, ((w >> 8) & 0xFF) / 255.0f, ((w >> 16) & 0xFF) / 255.0f, 1.0f);
        }
        g->beginEdit(eGeoSet::HAS_COLORS);
        // The array was null before beginEdit, so it has to be fetched again after it.
        eColorArray* colours = g->getColorArray();
        if (!colours)
            return;
        const eRGBAColor b = {toByte(c.x), toByte(c.y), toByte(c.z), toByte(c.w)};
        for (int i = 0; i < colours->count; ++i)
            colours->items[i] = b;
    });
}

void dumpPhysiqueAndRemoveColorArrays(eNode* root)
{
    walk(root, [](eNode* n) {
        eTriMesh* m = asMesh(n);
        eGeoSet* g = m ? m->getGeoSet() : nullptr;
        if (!g || !g->getColorArray() || !m->getModifier() ||
            !m->getModifier()->instanceOf(&ePhyTriMesh::_TypeInfo))
            return;
        logStream() << m->getName() << " -- " << static_cast<ePhyTriMesh*>(m->getModifier())->getNumBones() << ": ";
        eColorArray* colours = g->getColorArray();
        ePoint4 average(0.0f, 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < colours->count; ++i)
        {
            const eRGBAColor& c = colours->items[i];
            average.x += c.r / 255.0f;
            average.y += c.g / 255.0f;
            average.z += c.b / 255.0f;
            average.w += c.a / 255.0f;
        }
        // With no entries the average stays zero in all four parts and the division is avoided.
        // Two entries with red 255 and 0 give red 0.5.
        if (colours->count > 0)
            average = ePoint4(average.x / colours->count, average.y / colours->count, average.z / colours->count,
                              average.w / colours->count);
        eMaterial* mat = m->getMaterial();
        if (mat)
        {
            // These meshes keep their material as it is, but still lose their colour array below.
            if (std::strstr(m->getName().c_str(), "Zun-shadow"))
            {
                logStream() << m->getName() << " HACK" << std::endl;
            }
            else
            {
                // The material is cloned so that other meshes sharing it keep their look. The
                // clone gets a new state that takes only the A3D setting from the old one.
                eCloner cloner(eCloner::CLONE_DEFAULT);
                eRef<eMaterial> copy(static_cast<eMaterial*>(mat->clone(cloner)));
                eMaterialState* state = new eMaterialState();
                eMaterialState* old = mat->getMaterialState();
                if (old)
                    state->setA3DEnabled(old->isA3DEnabled());
                const ePoint4 before = old ? old->diffuse : state->diffuse;
                copy->setMaterialState(state);
                logStream() << "new color: (" << average.x << ", " << average.y << ", " << average.z << ", "
                            << average.w << "), old color: (" << before.x << ", " << before.y << ", " << before.z
                            << ", " << before.w << ")" << std::endl;
                state->diffuse = average;
                m->setMaterial(copy);
            }
        }
        g->setColorArray(nullptr);
    });
}

void compileScene(eNode* root)
{
    const bool ps2 = _IsPS2OrSim && _IsPS2OrSim();
    // This must run before the colour pass. Meshes of vertex format 0 that lose their colours here
    // get a flat array there, filled from the averaged diffuse colour with alpha 1.
    if (ps2)
        dumpPhysiqueAndRemoveColorArrays(root);
    {
        static eMemoryTracker::Entry* cache = nullptr;
        eMemoryTrackerScope scope("convertOverallColorToPerVertexColor", cache);
        convertOverallColorToPerVertexColor(root, ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    if (ps2)
    {
        static eMemoryTracker::Entry* cache = nullptr;
        eMemoryTrackerScope scope("deindex/normalize", cache);
        // Vertices are put in plain order before the texture coordinates are rewritten.
        deindexGeometry(root);
        unscaleTexCoords(root);
        normalizeTexCoords(root);
        unscaleTexCoords(root);
        normalizeTexCoords(root);
    }
    {
        static eMemoryTracker::Entry* cache = nullptr;
        eMemoryTrackerScope scope("uploadTextures", cache);
        // walk2 is used so that nodes of actor states and gadgets are uploaded as well, not only
        // those in the tree.
        walk2(root, [](eNode* n) {
            if (eGeometry* g = asGeometry(n))
            {
                if (g->getMaterial())
                    g->getMaterial()->upload();
            }
            else if (n->instanceOf(&eMultiTransform::_TypeInfo))
            {
                static_cast<eMultiTransform*>(n)->compileMaterials();
            }
        });
    }
    {
        static eMemoryTracker::Entry* cache = nullptr;
        eMemoryTrackerScope scope("dlistScene", cache);
        // Display lists come last, since they record the geometry as it stands; colours or
        // coordinates changed later would not show in them.
        walk2(root, [](eNode* n) {
            if (eGeometry* g = asGeometry(n))
                g->compileDList();
        });
    }
}
