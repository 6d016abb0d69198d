// ePhyTriMesh: the skinning modifier of a mesh whose bones are transform
// nodes of the same tree. Every vertex of the mesh's geo set names up to
// three palette entries (its ePhyVertex); each evaluation turns the bones'
// current world placements into the palette of matrices that the vertex
// skinner applies to the bind-pose vertices.
//
// The palette maps bind-pose vertices into the frame of the mesh's parent
// transform, where the mesh is drawn: entry i is
//   inverse(parent world) x bone world x offset(i).
//
// The bones and the mesh reference each other through the tree, so a tree's
// owner calls unrefPhysiqueBones before releasing it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Matrix.h"
#include "engine/core/Ref.h"
#include "engine/scene/GeoSet.h"

class eNode;
class eTransform;

// One palette entry: the bone node and its offset (bind pose to bone space).
struct ePhyBone
{
    eRef<eTransform> bone;
    eMatrix4 offset;
};

class ePhyTriMesh : public eModifier
{
    E_TYPE(ePhyTriMesh)
public:
    enum
    {
        // The skinner's matrix table and the model skins' table hold this many.
        MAX_BONES = 128
    };

    ePhyTriMesh() : mesh(nullptr) {}
    explicit ePhyTriMesh(eTriMesh* m) : mesh(m) {}
    ePhyTriMesh(ePhyTriMesh& source, eCloner& cloner);
    ~ePhyTriMesh() override;

    eObject* clone(eCloner& cloner) override;
    void serialize(eArchive& ar) override;

    // Builds the palette from the bones' world placements and skins the
    // geo set (after the pre-modifier, when there is one).
    void evalState(eGeoSet* g) override;
    void deindex(const eIndexArray* indices) override;
    // Clones share the geo set: the skinned vertices go to the per-frame
    // buffer, never into the geo set's arrays.
    bool canReuseGeoSet() override { return true; }
    void preGeoSetCompile(eGeoSet*) override {}
    void postGeoSetCompile(eGeoSet*) override {}
    void postDraw(eGeoSet*) override {}
    virtual int computeSize() { return 0; }

    // Appends a bone (one more reference to it); returns its palette index.
    int addBone(eTransform* bone, const eMatrix4& offset);
    void removeAllBones();
    int getNumBones() const { return bones.length(); }

    // Skins the geo set's compiled input with matrices[0..count) into this
    // frame's skinning buffer (nothing for a geo set not compiled yet).
    static void skinning(eGeoSet* g, const eMatrix4* matrices, int count);
    // Empties the palette of every skinned mesh of the subtree.
    static void unrefPhysiqueBones(eNode* root);
    // The palette of the last evaluation (the skinner's matrix table).
    static eMatrix4 _Palette[MAX_BONES];

    eTriMesh* mesh; // not counted: the mesh owns this modifier
    eArray<ePhyBone> bones;
    eRef<eModifier> preModifier;
};

extern unsigned int ePhyTriMesh_ClassID;
