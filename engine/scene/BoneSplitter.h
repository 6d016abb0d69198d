// Bone splitting: a skinned mesh whose skin uses more bones than one draw may
// address is split at load time into several skinned meshes of at most 60
// bones each that together draw the same triangles. Triangles are grouped by
// the set of bones they touch; groups are merged greedily while the merged
// set stays within the limit; each final group becomes a mesh of its own.
#pragma once

#include <cstdint>
#include <vector>

class eNode;
class eGeoSet;
class ePhyTriMesh;

// One triangle group: its triangles and the set of skin bones they use.
struct AssignBitmap
{
    std::vector<short> triIDs;
    uint64_t bones[2] = {0, 0}; // bone b is bit b % 64 of word b / 64 (0..127)
    int numBones = 0;

    bool has(int b) const { return (bones[b >> 6] >> (b & 63)) & 1; }
    void add(int b);
    // True when every bone of this group is one of other's.
    bool containsIn(const AssignBitmap& other) const;
    void transferTriIDs(const AssignBitmap& other);
    // Bones of other that this group lacks.
    int missingFrom(const AssignBitmap& other) const;
};

// The grouping of one skin's triangles.
class CountBonesToEachTri
{
public:
    explicit CountBonesToEachTri(ePhyTriMesh* s) : skin(s) {}
    // One group per triangle, in index order.
    void processAll(eGeoSet* g, const char* meshName);
    void combineButDoNotMerge();
    void mergeToLargestOne(int limit);

    ePhyTriMesh* skin;
    std::vector<AssignBitmap> groups;
    std::vector<AssignBitmap> finished;
    int triangleCount = 0;
    int maxBonesPerTri = 0;
};

// Splits every skinned mesh of the subtree that uses more than 60 bones.
void runDirectxBoneSplitter(eNode* root);
