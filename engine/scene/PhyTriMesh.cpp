/*
 * Skins a mesh from the world placements of its bone nodes. evalState runs the pre-modifier, fills
 * the shared static palette from the bone list and passes it to the skinner, so the bones' world
 * placements must be up to date before it is called. Cloning and loading rebuild the bone list in
 * its order, because a vertex names its bones by palette index. The list holds counted references
 * to the bones, which unrefPhysiqueBones drops for a whole subtree.
 */
#include "engine/scene/PhyTriMesh.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/render/Skinning.h"
#include "engine/render/TriSet.h"
#include "engine/scene/SRP.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

E_TYPE_IMPL(ePhyTriMesh, eModifier, 0x3003, TYPE_CLASS, &eObject::handler, nullptr, 0)

eMatrix4 ePhyTriMesh::_Palette[ePhyTriMesh::MAX_BONES];

ePhyTriMesh::ePhyTriMesh(ePhyTriMesh& source, eCloner& cloner) : eModifier(source, cloner), mesh(nullptr)
{
    bones.grow(source.bones.length());
    for (int i = 0; i < source.bones.length(); ++i)
    {
        ePhyBone b;
        // Bones and mesh go through the cloner, so the copy refers to what the cloner returns for
        // them and not directly to the source's nodes. Offsets are plain values and are copied.
        b.bone = static_cast<eTransform*>(cloner.cloneObject(source.bones[i].bone.get()));
        b.offset = source.bones[i].offset;
        bones.add(b);
    }
    mesh = static_cast<eTriMesh*>(cloner.cloneObject(source.mesh));
    preModifier = cloner.clone(source.preModifier);
}

ePhyTriMesh::~ePhyTriMesh()
{
    preModifier = nullptr;
    removeAllBones();
}

eObject* ePhyTriMesh::clone(eCloner& cloner)
{
    return new ePhyTriMesh(*this, cloner);
}

int ePhyTriMesh::addBone(eTransform* bone, const eMatrix4& offset)
{
    ePhyBone b;
    b.bone = bone;
    b.offset = offset;
    return bones.add(b);
}

void ePhyTriMesh::removeAllBones()
{
    bones.empty();
}

void ePhyTriMesh::deindex(const eIndexArray* indices)
{
    if (preModifier)
        preModifier->deindex(indices);
}

void ePhyTriMesh::skinning(eGeoSet* g, const eMatrix4* matrices, int count)
{
    if (!g)
        return;
    skinGeoSet(g, exdc_getSkinningInputBufferPNA(g->listID), matrices, count);
}

// Each call overwrites _Palette from entry 0, so the table must be used before another skinned
// mesh is evaluated.
void ePhyTriMesh::evalState(eGeoSet* g)
{
    if (preModifier)
        preModifier->evalState(g);
    eMatrix4 toParent = eMatrix4::identityMatrix;
    // Without a mesh or a parent transform the palette stays in world space.
    if (eTransform* parent = mesh ? mesh->getParentTransform() : nullptr)
        toParent = parent->worldSRP.toInverseMatrix4();
    // Only the first MAX_BONES entries fit the table; the loaders keep
    // palettes within it, and the skinner refuses indices beyond the count.
    const int n = bones.length() < MAX_BONES ? bones.length() : MAX_BONES;
    for (int i = 0; i < n; ++i)
    {
        const ePhyBone& b = bones[i];
        // A null bone still fills its slot, as if it stood at the world origin, so the indices of
        // later bones don't shift.
        const eMatrix4 world = b.bone ? b.bone->worldSRP.toMatrix4() : eMatrix4::identityMatrix;
        // Applied right to left. With pure translations along x, offset -2, bone at 10 and parent
        // at 4, a vertex at 3 goes to 1, then 11, then 7.
        _Palette[i] = toParent * (world * b.offset);
    }
    skinning(g, _Palette, n);
}

void ePhyTriMesh::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    int n = bones.length();
    ar << n;
    if (ar.isLoading())
    {
        // A bone record is at least a reference tag and 16 floats: a count
        // the file cannot hold is refused before anything is allocated.
        ar.checkCount(n, 4 + 64);
        // Loading replaces the bones already held instead of appending, which would shift the
        // palette indices.
        removeAllBones();
        bones.grow(n);
        for (int i = 0; i < n; ++i)
        {
            ePhyBone b;
            eTransform* t = nullptr;
            ar.serializeObject(t);
            b.bone = t;
            for (float& f : b.offset.m)
                ar << f;
            bones.add(b);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            eTransform* t = bones[i].bone.get();
            ar.serializeObject(t);
            for (float& f : bones[i].offset.m)
                ar << f;
        }
    }
    // A reserved reference: written null; what a file holds here is dropped
    // (the archive frees what it made and nothing owns).
    eObject* reserved = nullptr;
    ar.serializeObject(reserved);
    ar.serializeObject(mesh);
    // The mesh is a raw pointer without a reference of its own, and the archive has to be told so.
    ar.noteUncounted(this, mesh);
    // Only reported: all n bones stay in the list, and evalState uses the first 128.
    if (ar.isLoading() && n > MAX_BONES)
        errorf("%s: too many matrices %i [max %i]", mesh ? mesh->getName().c_str() : "", n, int(MAX_BONES));
    // Archives before version 123 have no pre-modifier field, so loading one clears the member
    // without reading anything.
    if (ar.getVersion() >= 123)
        ar << preModifier;
    else if (ar.isLoading())
        preModifier = nullptr;
}

// ---------------------------------------------------------------------------

namespace {

struct UnrefBonesAction : eTraverseAction
{
    int action(eNode* node) override
    {
        if (node->instanceOf(eTriMesh::getClassType()))
        {
            eModifier* m = static_cast<eTriMesh*>(node)->getModifier();
            if (m && m->instanceOf(ePhyTriMesh::getClassType()))
                static_cast<ePhyTriMesh*>(m)->removeAllBones();
        }
        return CONTINUE;
    }
};

} // namespace

// The modifiers stay attached to their meshes with an empty palette, and only the references to
// the bones go. A null root is allowed.
void ePhyTriMesh::unrefPhysiqueBones(eNode* root)
{
    if (!root)
        return;
    UnrefBonesAction a;
    root->traverse(a);
}
