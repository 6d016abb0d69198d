// Skin managers: gadgets that give one actor several interchangeable skins,
// texture sets for the same meshes (one per player of a shared screen, for
// example). At begin the gadget records every mesh whose material uses a
// skinnable texture and makes one copy of that material per skin, its
// textures pointing at the skin's own bitmap files; switching skins swaps the
// recorded meshes' materials.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/scene/Traverse.h"

class eMaterial;
class eTexture;
class eTriMesh;
class eTraverseMsg;

class eSkinManagerBase : public Gadget, public eTraverseAction
{
    E_TYPE(eSkinManagerBase)
    E_HANDLER(eSkinManagerBase)
public:
    enum
    {
        MAX_SKINS = 8
    };
    struct MeshInfo
    {
        eTriMesh* mesh = nullptr; // not counted: a node of the actor
        eRef<eMaterial> materials[MAX_SKINS];
    };

    void begin(Actor* actor, State* state) override;
    int action(eNode* node) override;
    virtual void collectMaterials();
    virtual bool isTextureReplacable(eTexture* texture) = 0;
    virtual eString convertName(eString name, int skin) = 0;
    virtual int getNumSkins() = 0;

    // Every recorded mesh takes the material of that skin; a skin outside
    // 0..getNumSkins()-1 changes nothing.
    void changeMaterials(int skin);
    void processTraverseMsg(eTraverseMsg* msg);
    bool isMaterialReplacable(eMaterial* material);
    eRef<eMaterial> cloneMaterial(eRef<eMaterial> material, int skin);

    eArray<MeshInfo> meshInfos;
};

class eSkinManager : public eSkinManagerBase
{
    E_TYPE(eSkinManager)
    E_HANDLER(eSkinManager)
public:
    eSkinManager() : numSkins(4) {}

    void begin(Actor* actor, State* state) override;
    void collectMaterials() override;
    bool isTextureReplacable(eTexture* texture) override;
    eString convertName(eString name, int skin) override;
    int getNumSkins() override { return numSkins; }

    eString textureName; // when set, the name ending of the one texture skins replace
    int numSkins;
};
