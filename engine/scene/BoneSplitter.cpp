/*
 * Splits each skinned mesh that has more bones than the limit into meshes that stay within it.
 * Every triangle starts as a group, a set of bones with a list of triangle numbers; groups are
 * folded together where one bone set contains another, and the largest is then grown by the
 * cheapest partner until nothing more fits and it is finished. Each finished group becomes a mesh
 * with its own vertices, indices and bone numbers, put at the source mesh's place among its
 * siblings before the source is detached. The code after an errorf counts on that call not
 * returning.
 */
#include "engine/scene/BoneSplitter.h"

#include "engine/core/Log.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <bit>

namespace {

constexpr int kMaxBones = 60;
constexpr int kMaxBonesPerPrimitive = 60;
// The number of bones the two 64-bit words of an AssignBitmap can tell apart; boneMap in buildMesh
// has the same size.
constexpr int kTableBones = 128;

} // namespace

// ---------------------------------------------------------------------------
// Groups

void AssignBitmap::add(int b)
{
    // The test keeps numBones equal to the number of set bits when a bone comes up twice. Bone 70
    // is bit 6 of word 1; b must lie in 0 to 127.
    if (!has(b))
    {
        bones[b >> 6] |= uint64_t(1) << (b & 63);
        ++numBones;
    }
}

bool AssignBitmap::containsIn(const AssignBitmap& other) const
{
    // A larger set cannot be contained in a smaller one, so the count settles many cases before
    // the bits are looked at.
    if (other.numBones < numBones)
        return false;
    return (bones[0] & ~other.bones[0]) == 0 && (bones[1] & ~other.bones[1]) == 0;
}

void AssignBitmap::transferTriIDs(const AssignBitmap& other)
{
    // No check for duplicates: each triangle starts in exactly one group, and the group given up
    // here is then dropped by the caller.
    triIDs.insert(triIDs.end(), other.triIDs.begin(), other.triIDs.end());
}

int AssignBitmap::missingFrom(const AssignBitmap& other) const
{
    // Counts the bones this group would gain by taking in the other. The direction matters: {1, 2}
    // lacks two bones of {2, 3, 4}, which in turn lacks only one of {1, 2}.
    return std::popcount(other.bones[0] & ~bones[0]) + std::popcount(other.bones[1] & ~bones[1]);
}

// Needs an index array holding a plain triangle list, which action sees to beforehand. A remainder
// of one or two indices is ignored.
void CountBonesToEachTri::processAll(eGeoSet* g, const char* meshName)
{
    const eIndexArray* idx = g->getIndexArray();
    const eGeoArray<ePhyVertex>* assign = g->getAssignArray();
    const int numBones = skin->getNumBones();
    const int tris = idx->count / 3;
    groups.reserve(size_t(tris));
    for (int t = 0; t < tris; ++t)
    {
        AssignBitmap group;
        for (int c = 0; c < 3; ++c)
        {
            const int v = idx->items[3 * t + c];
            if (!assign || v >= assign->count)
                errorf("BoneSplitter: vertex %i has no bone assignment.\n(mesh: %s.)", v, meshName);
            const ePhyVertex& pv = assign->items[v];
            for (int k = 0; k < pv.numBones && k < 3; ++k)
            {
                // A bone outside the skin would index past the palette.
                if (pv.bones[k] >= numBones)
                    errorf("BoneSplitter: vertex %i uses bone %i of %i.\n(mesh: %s.)", v, pv.bones[k], numBones,
                           meshName);
                group.add(pv.bones[k]);
            }
        }
        // The number has to be the triangle's place in the index array, because buildMesh reads
        // its corners from 3 * t on. It is kept as a short, hence the limit of 32767 triangles in
        // action.
        group.triIDs.push_back(short(triangleCount++));
        // Three corners with at most three bones each, so this cannot pass 9.
        if (group.numBones > maxBonesPerTri)
            maxBonesPerTri = group.numBones;
        groups.push_back(std::move(group));
    }
}

void CountBonesToEachTri::combineButDoNotMerge()
{
    // Removed groups are marked and the list closed up after each pass, so
    // that a pass over many groups does not move the list at every removal;
    // the order of the survivors is the same.
    bool absorbed = true;
    std::vector<char> removed;
    // Repeated because a group can grow after it was compared. With {1}, {2} and {1, 2}, the first
    // group finds nothing in {2}, then becomes {1, 2} through the third; only the next pass
    // absorbs {2}.
    while (absorbed)
    {
        absorbed = false;
        removed.assign(groups.size(), 0);
        for (size_t i = 0; i < groups.size(); ++i)
        {
            if (removed[i])
                continue;
            for (size_t j = i + 1; j < groups.size(); ++j)
            {
                if (removed[j])
                    continue;
                AssignBitmap& a = groups[i];
                AssignBitmap& b = groups[j];
                if (b.numBones <= a.numBones && b.containsIn(a))
                {
                    a.transferTriIDs(b);
                    removed[j] = 1;
                    absorbed = true;
                }
                else if (a.numBones <= b.numBones && a.containsIn(b))
                {
                    // Here the later group is the larger one: it takes the triangles and moves
                    // into the earlier place, so the rest of the pass compares against the wider
                    // set.
                    b.transferTriIDs(a);
                    groups[i] = std::move(b);
                    removed[j] = 1;
                    absorbed = true;
                }
            }
        }
        size_t kept = 0;
        for (size_t i = 0; i < groups.size(); ++i)
            if (!removed[i])
            {
                // Skips moving a group onto itself, which could lose its triangle list.
                if (kept != i)
                    groups[kept] = std::move(groups[i]);
                ++kept;
            }
        groups.resize(kept);
    }
}

// Does one merge and returns, so that the caller can fold in the groups which the grown set now
// contains. Along the way it finishes groups that nothing fits. The list must not be empty on
// entry; within the loop a group is erased only when at least two are there.
void CountBonesToEachTri::mergeToLargestOne(int limit)
{
    for (;;)
    {
        if (groups.size() == 1)
        {
            finished.push_back(std::move(groups[0]));
            groups.clear();
            return;
        }
        size_t l = 0;
        for (size_t i = 1; i < groups.size(); ++i)
            if (groups[i].numBones > groups[l].numBones)
                l = i;
        AssignBitmap& large = groups[l];
        long best = -1;
        int bestAdded = 0;
        for (size_t i = 0; i < groups.size(); ++i)
        {
            if (i == l)
                continue;
            const int added = large.missingFrom(groups[i]);
            // Picks the partner that adds the fewest bones, the earliest one on a tie. At a limit
            // of 60, a group of 58 can take one that adds 2 but not one that adds 3.
            if (added < kTableBones && added + large.numBones <= limit && (best < 0 || added < bestAdded))
            {
                best = long(i);
                bestAdded = added;
            }
        }
        if (best < 0)
        {
            // Nothing can join the largest group any more, so it is final, and the search starts
            // over with the next largest.
            finished.push_back(std::move(large));
            groups.erase(groups.begin() + long(l));
            continue;
        }
        AssignBitmap& p = groups[size_t(best)];
        large.bones[0] |= p.bones[0];
        large.bones[1] |= p.bones[1];
        // Counted from the bits, as adding the two counts would take shared bones twice: {1, 2, 3}
        // and {3, 4} make 4 bones, not 5.
        large.numBones = std::popcount(large.bones[0]) + std::popcount(large.bones[1]);
        // Marks the triangles the large group already has, so that none is listed twice and drawn
        // twice.
        std::vector<char> held(size_t(triangleCount > 0 ? triangleCount : 1), 0);
        for (short own : large.triIDs)
            if (own >= 0 && own < triangleCount)
                held[size_t(own)] = 1;
        for (short id : p.triIDs)
            if (id < 0 || id >= triangleCount || !held[size_t(id)])
            {
                large.triIDs.push_back(id);
                if (id >= 0 && id < triangleCount)
                    held[size_t(id)] = 1;
            }
        // Comes last because large and p refer into the list, and erasing moves its elements.
        groups.erase(groups.begin() + best);
        return;
    }
}

// ---------------------------------------------------------------------------
// Building the split meshes

namespace {

template <class A>
void copyElement(A* to, const A* from, int w, int v)
{
    // A missing array or a number past either end leaves the target element as it was.
    if (to && from && v < from->count && w < to->count)
        to->items[w] = from->items[v];
}

eRef<eTriMesh> buildMesh(eTriMesh* m, const AssignBitmap& group, int k)
{
    eGeoSet* g = m->getGeoSet();
    ePhyTriMesh* skin = static_cast<ePhyTriMesh*>(m->getModifier());
    const eString fullName = m->getFullName();
    // Old vertex number to new, -1 while unused; firstUse is the way back.
    std::vector<int> vertexMap(size_t(g->getNumVerts() > 0 ? g->getNumVerts() : 0), -1);
    int boneMap[kTableBones];
    for (int& b : boneMap)
        b = -1;

    const eIndexArray* oldIdx = g->getIndexArray();
    eRef<eIndexArray> indices(new eIndexArray(int(group.triIDs.size()) * 3));
    std::vector<int> firstUse;
    int next = 0;
    int w = 0;
    for (short t : group.triIDs)
        for (int c = 0; c < 3; ++c)
        {
            const int v = oldIdx->items[3 * t + c];
            if (v >= int(vertexMap.size()))
                errorf("BoneSplitter: vertex %i past the geo set.\n(mesh: %s.)", v, fullName.c_str());
            // Vertices are numbered in the order they are first met, so only those the group uses
            // are kept. Triangles (7, 9, 4) and (4, 9, 2) become (0, 1, 2) and (2, 1, 3), with
            // firstUse {7, 9, 4, 2}.
            if (vertexMap[size_t(v)] < 0)
            {
                vertexMap[size_t(v)] = next++;
                firstUse.push_back(v);
            }
            indices->items[w++] = (unsigned short)vertexMap[size_t(v)];
        }
    // The indices are 16 bits wide, so 65535 is the last vertex number they can hold.
    if (next > 65536)
        errorf("BoneSplitter: a split mesh would hold %i vertices (65536 at most).\n(mesh: %s.)", next,
               fullName.c_str());

    eRef<eTriMesh> n(new eTriMesh());
    if (m->getALBox())
        errorf("%s: albox with skinning.", fullName.c_str());
    n->setNoCollisionFlags(m->noCollisionFlags);

    eRef<eGeoSet> gs(new eGeoSet());
    gs->setNumTexCoordArrays(g->getNumTexCoordArrays());
    gs->beginEdit(g->getFlags() & 0x1F);
    gs->setVertexCount(next);
    gs->setIndexArray(indices);
    if (g->getTangentArray())
        gs->setTangentArray(new eGeoArray<ePoint3>(next));
    if (g->getBinormalArray())
        gs->setBinormalArray(new eGeoArray<ePoint3>(next));
    for (int i = 0; i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
        gs->setTexGenMode(i, g->getTexGenMode(i));

    eRef<ePhyTriMesh> ns(new ePhyTriMesh(n));
    eRef<eGeoArray<ePhyVertex>> assign(new eGeoArray<ePhyVertex>(next));
    for (int i = 0; i < next; ++i)
        assign->items[i].numBones = 1;
    gs->setAssignArray(assign);
    gs->setBindPosePointArray(new e3fXArray(next));
    gs->setBindPoseNormalArray(new e3fXArray(next));
    // Only the group's bones enter the new skin, in rising order of their old numbers; boneMap
    // keeps the number addBone gives each.
    for (int b = 0; b < kTableBones; ++b)
        if (group.has(b))
            boneMap[b] = ns->addBone(skin->bones[b].bone, skin->bones[b].offset);
    n->setGeoSet(gs);
    n->setModifier(ns);

    for (int nw = 0; nw < next; ++nw)
    {
        const int v = firstUse[size_t(nw)];
        copyElement(gs->getPointArray(), g->getPointArray(), nw, v);
        copyElement(gs->getNormalArray(), g->getNormalArray(), nw, v);
        copyElement(gs->getTangentArray(), g->getTangentArray(), nw, v);
        copyElement(gs->getBinormalArray(), g->getBinormalArray(), nw, v);
        copyElement(gs->getColorArray(), g->getColorArray(), nw, v);
        for (int i = 0; i < g->getNumTexCoordArrays() && i < eGeoSet::MAX_TEX_COORD_ARRAYS; ++i)
            copyElement(gs->getTexCoordArray(i), g->getTexCoordArray(i), nw, v);
        copyElement(gs->getBindPoseNormalArray(), g->getBindPoseNormalArray(), nw, v);
        copyElement(gs->getBindPosePointArray(), g->getBindPosePointArray(), nw, v);
        copyElement(assign.get(), g->getAssignArray(), nw, v);
        ePhyVertex& pv = assign->items[nw];
        // The copied assignment still has the old skin's bone numbers. Each of them has an entry
        // in boneMap, since processAll put the bones of every corner into the triangle's group and
        // merging only adds bones.
        for (int b = 0; b < pv.numBones && b < 3; ++b)
            pv.bones[b] = (unsigned char)boneMap[pv.bones[b]];
    }
    gs->updateBonesCount();
    gs->endEdit();
    gs->stripify(nullptr);

    eString name;
    name.printf("%s/%i", m->getName().c_str(), k);
    n->setName(name);
    n->setMaterial(m->getMaterial());
    // Brought up to date first, as each piece takes over the box of the whole mesh and not one of
    // its own.
    if (m->isBoxBoundDirty())
        m->refreshBoxBound();
    n->setBoxBound(m->getBoxBound());
    n->setBoxBoundStatic((m->flags & eNode::BOX_STATIC) != 0);
    return n;
}

class BoneSplitter : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        if (!node->instanceOf(&eTriMesh::_TypeInfo))
            return CONTINUE;
        eTriMesh* m = static_cast<eTriMesh*>(node);
        // Meshes whose name starts with "shadow" are hidden and left unsplit, whatever their bone
        // count.
        if (m->getName().startsWith("shadow"))
        {
            m->setCollisionOnly(false);
            m->setVisible(false);
            return CONTINUE;
        }
        eModifier* mod = m->getModifier();
        if (!mod || !mod->instanceOf(&ePhyTriMesh::_TypeInfo))
            return CONTINUE;
        ePhyTriMesh* skin = static_cast<ePhyTriMesh*>(mod);
        if (skin->getNumBones() <= maxBones)
            return CONTINUE;
        eGeoSet* g = m->getGeoSet();
        const eString name = m->getFullName();
        if (skin->preModifier)
            errorf("BoneSplitter: pre modifier not supported.\n(mesh: %s, preMod: %s).", name.c_str(),
                   skin->preModifier->getType()->name);
        if (!g || !g->getIndexArray())
            errorf("BoneSplitter: linear geosets are not supported.\n(mesh: %s.)", name.c_str());
        if (skin->getNumBones() > kTableBones)
            errorf("BoneSplitter: something went wrong: skinMod->numBones() = %i.\n(mesh: %s.)",
                   skin->getNumBones(), name.c_str());
        // The geo set is changed in place below, which another holder would notice.
        if (g->getRefCount() > 1)
            errorf("BoneSplitter: something went wrong: gs->getRefCount() = %i.\n(mesh: %s.)", g->getRefCount(),
                   name.c_str());
        // The mesh is stripped of its bones and detached at the end, so nobody else may still be
        // using it.
        if (m->getRefCount() > 1)
            errorf("BoneSplitter: something went wrong: mesh->getRefCount() = %i.\n(mesh: %s.)", m->getRefCount(),
                   name.c_str());
        // Both processAll and buildMesh read three indices per triangle, which a strip does not
        // have. The triangle count below is right only after this step.
        g->destripify();
        if (g->getListID() != 0)
            errorf("BoneSplitter: compiled.\n(mesh: %s.)", name.c_str());
        if (g->getIndexArray()->count / 3 > 32767)
            errorf("BoneSplitter: %i triangles (32767 at most).\n(mesh: %s.)", g->getIndexArray()->count / 3,
                   name.c_str());

        CountBonesToEachTri count(skin);
        count.processAll(g, name.c_str());
        if (count.maxBonesPerTri > maxBonesPerPrimitive)
            errorf("%s: mesh has max %i bones per primitive, limit is %i.", name.c_str(), count.maxBonesPerTri,
                   maxBonesPerPrimitive);
        count.combineButDoNotMerge();
        // Ends because every call of mergeToLargestOne takes at least one group off the list. A
        // mesh without triangles never enters the loop, yields no pieces and is just detached.
        while (!count.groups.empty())
        {
            count.mergeToLargestOne(maxBones);
            count.combineButDoNotMerge();
        }
        eGroup* parent = m->getParent();
        const int p = parent ? parent->indexOfChild(m) : 0;
        for (size_t k = 0; k < count.finished.size(); ++k)
        {
            eRef<eTriMesh> piece = buildMesh(m, count.finished[k], int(k));
            // Piece k goes in at p + k, which keeps the pieces in order where the mesh stood: for
            // a mesh at place 4, three pieces take 4, 5 and 6.
            if (parent)
                parent->attachChild(piece, p + int(k));
        }
        // Only after the last piece, because buildMesh reads each bone and its offset from this
        // skin.
        skin->removeAllBones();
        // Should the traversal come to the new pieces, they hold no more than maxBones bones and
        // pass through unchanged.
        return DETACH;
    }

    int maxBones = kMaxBones;
    int maxBonesPerPrimitive = kMaxBonesPerPrimitive;
};

} // namespace

void runDirectxBoneSplitter(eNode* root)
{
    if (!root)
        return;
    BoneSplitter a;
    root->traverse(a);
}
