// The skinning modifier: the palette it builds from its bones, its archive
// record across versions and limits, its clones and the release of its bones.
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Quat.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/SRP.h"
#include "engine/scene/Transform.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <vector>

namespace {

eMatrix4 offsetOf(float dx)
{
    eMatrix4 m = eMatrix4::identityMatrix;
    m.m[12] = dx;
    m.m[13] = 2.0f * dx;
    return m;
}

void expectNear(const eMatrix4& a, const eMatrix4& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << "element " << i;
}

// A mesh with a skin of n bones, the bones under root, the mesh under parent.
struct SkinnedTree
{
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eTriMesh* mesh = nullptr;
    ePhyTriMesh* skin = nullptr;

    SkinnedTree(int n, eGroup* meshParent = nullptr)
    {
        mesh = new eRecordedMesh("body", meshParent ? meshParent : root.get(), nullptr);
        mesh->setGeoSet(new eGeoSet());
        skin = new ePhyTriMesh(mesh);
        mesh->setModifier(skin);
        for (int i = 0; i < n; ++i)
        {
            eTransform* bone = new eTransform(eString("bone"), root);
            const float a = 0.1f * float(i + 1);
            bone->worldSRP = eSRP(eQuat(0.0f, std::sin(a), 0.0f, std::cos(a)), ePoint3(float(i), 1.0f, -2.0f), 1.5f);
            skin->addBone(bone, offsetOf(float(i)));
        }
    }
};

} // namespace

TEST(PhyTriMesh, PaletteIsBoneWorldTimesOffsetInTheMeshParentsFrame)
{
    // Under the root (no parent transform): palette = bone world x offset.
    SkinnedTree t(3);
    t.skin->evalState(t.mesh->getGeoSet());
    for (int i = 0; i < 3; ++i)
        expectNear(ePhyTriMesh::_Palette[i], t.skin->bones[i].bone->worldSRP.toMatrix4() * offsetOf(float(i)));

    // Under a placed transform: the palette maps into that transform's frame.
    eRef<eGroup> holder = new eGroup(eString("holder"), nullptr);
    eTransform* place = new eTransform(eString("place"), holder);
    place->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.6f, 0.8f), ePoint3(5.0f, 0.0f, 3.0f), 2.0f);
    SkinnedTree u(2, place);
    u.skin->evalState(u.mesh->getGeoSet());
    for (int i = 0; i < 2; ++i)
    {
        const eMatrix4 world = u.skin->bones[i].bone->worldSRP.toMatrix4() * offsetOf(float(i));
        expectNear(place->worldSRP.toMatrix4() * ePhyTriMesh::_Palette[i], world);
    }
}

// A skin saved as the root of an archive at one version and loaded back. Its
// mesh and bones sit in no tree: archives before version 158 keep a mesh's
// modifier out of the mesh's own record. (The mesh, which nothing owns
// here, is freed by the load; its name still reaches the messages.)
eRef<ePhyTriMesh> reloadedSkin(ePhyTriMesh* skin, int version)
{
    return loadRootAs<ePhyTriMesh>(saveRoot(skin, version), 0, 177);
}

ePhyTriMesh* detachedSkin(int n, eRef<eTriMesh>& mesh, eArray<eRef<eTransform>>& bones)
{
    mesh = new eRecordedMesh("body", nullptr, nullptr);
    mesh->setGeoSet(new eGeoSet());
    ePhyTriMesh* skin = new ePhyTriMesh(mesh);
    mesh->setModifier(skin);
    for (int i = 0; i < n; ++i)
    {
        bones.add(new eTransform(eString("bone"), nullptr));
        skin->addBone(bones[i], offsetOf(float(i)));
    }
    return skin;
}

TEST(PhyTriMesh, ArchiveRecordAcrossVersionsAndTheBoneLimit)
{
    eRef<eTriMesh> mesh;
    eArray<eRef<eTransform>> bones;
    ePhyTriMesh* skin = detachedSkin(2, mesh, bones);
    skin->preModifier = new ePhyTriMesh();
    for (int version : {123, 177})
    {
        eRef<ePhyTriMesh> back = reloadedSkin(skin, version);
        ASSERT_EQ(back->getNumBones(), 2);
        expectNear(back->bones[1].offset, offsetOf(1.0f));
        EXPECT_TRUE(back->bones[0].bone && back->bones[0].bone != back->bones[1].bone);
        EXPECT_TRUE(back->preModifier);
    }
    // Version 122 has no pre-modifier: it loads without one, and with none
    // to write the two versions differ by that one null reference.
    eRef<ePhyTriMesh> old = reloadedSkin(skin, 122);
    EXPECT_FALSE(old->preModifier);
    EXPECT_EQ(old->getNumBones(), 2);
    skin->preModifier = nullptr;
    EXPECT_EQ(saveRoot(skin, 123).size(), saveRoot(skin, 122).size() + 4);

    // Exactly 128 bones load; 129 stop naming the mesh.
    eRef<eTriMesh> fullMesh, overMesh;
    eArray<eRef<eTransform>> fullBones, overBones;
    EXPECT_EQ(reloadedSkin(detachedSkin(128, fullMesh, fullBones), 177)->getNumBones(), 128);
    EXPECT_FATAL(reloadedSkin(detachedSkin(129, overMesh, overBones), 177), "body: too many matrices 129 [max 128]");
}

TEST(PhyTriMesh, ClonesFollowTheClonedBonesAndShareTheGeoSet)
{
    SkinnedTree t(2);
    eCloner cloner;
    eRef<eGroup> copy = static_cast<eGroup*>(cloner.cloneObject(t.root));
    eTriMesh* mesh = static_cast<eTriMesh*>(copy->getIthChild(0));
    ePhyTriMesh* skin = static_cast<ePhyTriMesh*>(mesh->getModifier());
    ASSERT_NE(skin, t.skin);
    EXPECT_EQ(skin->mesh, mesh);
    EXPECT_EQ(mesh->getGeoSet(), t.mesh->getGeoSet());
    EXPECT_EQ(skin->bones[0].bone.get(), copy->getIthChild(1));
    EXPECT_EQ(skin->bones[1].bone.get(), copy->getIthChild(2));
}

TEST(PhyTriMesh, UnrefPhysiqueBonesEmptiesEveryPaletteOfTheTree)
{
    SkinnedTree t(2);
    eTransform* bone = t.skin->bones[0].bone;
    const int held = bone->getRefCount();
    ePhyTriMesh::unrefPhysiqueBones(t.root);
    EXPECT_EQ(t.skin->getNumBones(), 0);
    EXPECT_EQ(bone->getRefCount(), held - 1);
}

// A skinned mesh under one of its own bones: bone -> mesh -> skin -> bone.
// The pivot or scene that holds the bone frees the whole loop when it goes.
TEST(PhyTriMesh, APivotOrSceneGoingFreesTheBoneLoopBelowIt)
{
    for (bool scene : {false, true})
    {
        const int before = eTransform::_InstanceCount;
        {
            eRef<ePivot> owner = scene ? new eScene() : new ePivot(eString("pivot"), nullptr);
            eTransform* bone = new eTransform(eString("bone"), owner);
            eTriMesh* mesh = new eRecordedMesh("skin", bone, nullptr);
            mesh->setGeoSet(new eGeoSet());
            ePhyTriMesh* skin = new ePhyTriMesh(mesh);
            mesh->setModifier(skin);
            skin->addBone(bone, offsetOf(1.0f));
            EXPECT_EQ(eTransform::_InstanceCount, before + 2);
        }
        EXPECT_EQ(eTransform::_InstanceCount, before) << (scene ? "scene" : "pivot");
    }
}
