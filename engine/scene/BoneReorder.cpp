/*
 * Sorts the vertices of skinned geo sets by bone assignment. The traversal hands the geo set of
 * each mesh with a skin modifier to reorderBones, which sorts a list of vertex numbers and not the
 * vertices, then applies that one permutation to all per-vertex arrays and its inverse to the
 * indices. The checks come before the first array is replaced, so a rejected geo set is left
 * whole. The comparison reads its data from a file-wide variable, so two sorts must not run at the
 * same time.
 */
#include "engine/scene/BoneReorder.h"

#include "engine/core/Log.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <cstdlib>
#include <vector>

namespace
{
// The assignments being sorted, set for the length of one sort (how the
// comparison reaches them).
struct BoneSortState
{
    // Null except during a sort, so boneCmp can be called only from within one.
    const ePhyVertex* phyVert = nullptr;
};
BoneSortState g_boneSort;
} // namespace

bool bonesEquals(const ePhyVertex& a, const ePhyVertex& b)
{
    // All three slots are compared whatever numBones says, so bytes in unused slots count:
    // one-bone vertices with {5, 0, 0} and {5, 7, 0} are not equal.
    return a.numBones == b.numBones && a.bones[0] == b.bones[0] && a.bones[1] == b.bones[1] &&
           a.bones[2] == b.bones[2];
}

int boneCmp(const void* a, const void* b)
{
    const int ia = *static_cast<const int*>(a);
    const int ib = *static_cast<const int*>(b);
    const ePhyVertex& va = g_boneSort.phyVert[ia];
    const ePhyVertex& vb = g_boneSort.phyVert[ib];
    // With two bones each, {4, 2, 0} gives the key (2, 0, 2, 4) and sorts before {1, 3, 0} with
    // (2, 0, 3, 1): the first bone decides last.
    const unsigned char ka[4] = {va.numBones, va.bones[2], va.bones[1], va.bones[0]};
    const unsigned char kb[4] = {vb.numBones, vb.bones[2], vb.bones[1], vb.bones[0]};
    for (int i = 0; i < 4; ++i)
        if (ka[i] != kb[i])
            return ka[i] < kb[i] ? -1 : 1;
    // Equal keys keep their order, so that every host gives the same result.
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

namespace {

template <class A>
bool lengthFits(const A* array, int n)
{
    // An absent array fits, as there is nothing in it to reorder.
    return !array || array->count == n;
}

// A new array of the same class with element i taken from element perm[i].
template <class A>
eRef<A> permuted(A* array, const std::vector<int>& perm)
{
    // Null in, null out, so that an array the geo set lacks is still lacking afterwards.
    if (!array)
        return eRef<A>();
    eRef<A> out(new A());
    out->resize(int(perm.size()));
    for (size_t i = 0; i < perm.size(); ++i)
        out->items[i] = array->items[perm[i]];
    return out;
}

} // namespace

void reorderBones(eGeoSet* g)
{
    if (!g || g->getVertexDataFormat() != 0 || !g->getAssignArray())
        return;
    const int n = g->getAssignArray()->count;
    // Arrays of another length, or indices past the vertices, come only from
    // a damaged file: such a geo set keeps its order.
    bool fits = lengthFits(g->getPointArray(), n) && lengthFits(g->getNormalArray(), n) &&
                lengthFits(g->getBindPosePointArray(), n) && lengthFits(g->getBindPoseNormalArray(), n) &&
                lengthFits(g->getBinormalArray(), n) && lengthFits(g->getTangentArray(), n) &&
                lengthFits(g->getColorArray(), n);
    for (int i = 0; i < g->getNumTexCoordArrays() && i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
        fits = fits && lengthFits(g->getTexCoordArray(i), n);
    if (eIndexArray* idx = g->getIndexArray())
        for (int k = 0; k < idx->count && fits; ++k)
            fits = idx->items[k] < n;
    if (!fits)
    {
        warningf("reorderBones: per-vertex arrays do not match %i vertices; order kept.", n);
        return;
    }

    std::vector<int> perm(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i)
        perm[size_t(i)] = i;
    g_boneSort.phyVert = g->getAssignArray()->items;
    if (n > 1)
        std::qsort(perm.data(), perm.size(), sizeof(int), &boneCmp);
    // Cleared before setAssignArray below can free the array it points to.
    g_boneSort.phyVert = nullptr;

    g->setAssignArray(permuted(g->getAssignArray(), perm));
    g->updateBonesCount();
    g->setPointArray(permuted(g->getPointArray(), perm));
    g->setNormalArray(permuted(g->getNormalArray(), perm));
    g->setBindPosePointArray(permuted(g->getBindPosePointArray(), perm));
    g->setBindPoseNormalArray(permuted(g->getBindPoseNormalArray(), perm));
    g->setBinormalArray(permuted(g->getBinormalArray(), perm));
    g->setTangentArray(permuted(g->getTangentArray(), perm));
    for (int i = 0; i < g->getNumTexCoordArrays() && i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
        g->setTexCoordArray(i, permuted(g->getTexCoordArray(i), perm));
    g->setColorArray(permuted(g->getColorArray(), perm));

    if (eIndexArray* idx = g->getIndexArray())
    {
        // perm gives the old number for a new place, but the indices hold old numbers and need the
        // new ones. With perm {2, 0, 1}, inverse is {1, 2, 0}: an index of 2 becomes 0, the place
        // vertex 2 moved to.
        std::vector<int> inverse(perm.size());
        for (int i = 0; i < n; ++i)
            inverse[size_t(perm[size_t(i)])] = i;
        // Written to a new array, so that no index is translated twice and other holders of the
        // old array keep their numbers.
        eRef<eIndexArray> fresh(new eIndexArray(idx->count));
        for (int k = 0; k < idx->count; ++k)
            fresh->items[k] = (unsigned short)inverse[idx->items[k]];
        g->setIndexArray(fresh);
    }
}

namespace {

class eBoneReorder : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        if (node->instanceOf(&eTriMesh::_TypeInfo))
        {
            eTriMesh* m = static_cast<eTriMesh*>(node);
            // A geo set reached through two meshes is sorted twice without harm: it is already in
            // order, and ties keep their places, so the second permutation changes nothing.
            if (m->getModifier() && m->getModifier()->instanceOf(&ePhyTriMesh::_TypeInfo))
                reorderBones(m->getGeoSet());
        }
        return CONTINUE;
    }
};

} // namespace

void runBoneReorder(eNode* root)
{
    if (!root)
        return;
    eBoneReorder a;
    root->traverse(a);
}
