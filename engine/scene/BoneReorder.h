// Bone reordering: the vertices of a skinned geo set renumbered so that all
// vertices with the same bone assignment sit together (the skinning input is
// packed in runs of equal bones, and fewer runs mean fewer matrix loads).
// Every per-vertex array follows, and the index array is renumbered so that
// the triangles stay the same.
#pragma once

struct ePhyVertex;
class eGeoSet;
class eNode;

// Same bone count and the same three bone index bytes (weights aside).
bool bonesEquals(const ePhyVertex& a, const ePhyVertex& b);
// Orders two vertex numbers (pointers to int) by the sort key of their
// vertices in the assignments reorderBones is sorting: bone count, then the
// third, second and first bone.
int boneCmp(const void* a, const void* b);
void reorderBones(eGeoSet* geoSet);
// reorderBones on every skinned mesh of the subtree.
void runBoneReorder(eNode* root);
