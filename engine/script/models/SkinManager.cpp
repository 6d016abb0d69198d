/*
 * Gives an actor switchable skins by cloning the materials that use replaceable textures and
 * swapping the clones on its meshes. The base class does the walk, the cloning and the switch;
 * eSkinManager decides which textures count and how a skin's bitmap is named. begin() has to run
 * first: it calls collectMaterials(), which traverses the actor with the gadget itself as the
 * action and fills meshInfos. changeMaterials() and the "traverse" message then work from that
 * list, whose mesh pointers are not counted and must still be valid at that time.
 */
#include "engine/script/models/SkinManager.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cctype>
#include <cstddef>
#include <strings.h>

E_TYPE_IMPL(eSkinManagerBase, Gadget, 0x5012116, TYPE_ABSTRACT, eSkinManagerBase::handler, nullptr, 0)
E_TYPE_IMPL(eSkinManager, eSkinManagerBase, 0x5012117, TYPE_CLASS, eSkinManager::handler, nullptr, 0)

namespace
{
// The position of "\skin", optional digits and "\" in path (any letter
// case), and the length of that run; -1 when there is none.
int findSkinFolder(const eString& path, int& length)
{
    const char* s = path.c_str();
    const int n = path.length();
    for (int i = 0; i + 5 <= n; ++i)
    {
        // In "models\Skin12\body.tga" the match starts at 6 and is 8 characters long, both
        // backslashes included. "\skin\" without digits matches too, but "\skins\" does not,
        // because only digits may stand before the closing backslash.
        if (s[i] != '\\' || strncasecmp(s + i + 1, "skin", 4) != 0)
            continue;
        int j = i + 5;
        while (j < n && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        if (j < n && s[j] == '\\')
        {
            length = j + 1 - i;
            return i;
        }
    }
    return -1;
}

eString bitmapName(eTexture* t)
{
    eBitmap* b = t ? t->getBitmap() : nullptr;
    return b ? b->getName() : eString();
}
} // namespace

// ---------------------------------------------------------------------------
// eSkinManagerBase

void eSkinManagerBase::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    collectMaterials();
}

void eSkinManagerBase::collectMaterials()
{
    // The traversal calls action() for the nodes it visits, and that is what fills meshInfos.
    if (actor)
        actor->traverse(*this);
    // Finding nothing is reported as an error, after the actor's tree has gone to the log that the
    // message points to.
    if (meshInfos.count == 0)
    {
        esetKeyToggleCount('T', 1);
        esetKeyToggleCount('A', 1);
        if (actor)
            actor->dump(logStream(), 0);
        error("skin texture not found. see 'actor dump' in log for details.");
    }
}

int eSkinManagerBase::action(eNode* node)
{
    if (!node->instanceOf(&eTriMesh::_TypeInfo))
        return CONTINUE;
    eTriMesh* mesh = static_cast<eTriMesh*>(node);
    eMaterial* material = mesh->getMaterial();
    if (!material)
        return CONTINUE;
    for (int i = 0; i < meshInfos.count; ++i)
        if (meshInfos[i].materials[0].get() == material)
        {
            // The copied entry refers to the same material clones as the one found; only the mesh
            // pointer differs.
            MeshInfo info = meshInfos[i];
            info.mesh = mesh;
            meshInfos.add(info);
            return CONTINUE;
        }
    if (isMaterialReplacable(material))
    {
        MeshInfo info;
        info.mesh = mesh;
        // The array has MAX_SKINS slots, so further skins get no clone. Slots past the skin count
        // stay null, and changeMaterials() skips null slots.
        const int n = getNumSkins();
        for (int i = 0; i < n && i < MAX_SKINS; ++i)
            info.materials[i] = cloneMaterial(eRef<eMaterial>(material), i);
        meshInfos.add(info);
    }
    return CONTINUE;
}

bool eSkinManagerBase::isMaterialReplacable(eMaterial* material)
{
    // One replaceable map is enough to give the whole material a clone for each skin.
    for (int i = 0; i < material->getNumMaps(); ++i)
        if (eTexture* t = material->getMap(i); t && isTextureReplacable(t))
            return true;
    return false;
}

eRef<eMaterial> eSkinManagerBase::cloneMaterial(eRef<eMaterial> material, int skin)
{
    eCloner cloner;
    // Works on a clone so that the mesh's own material keeps its textures. Maps that are not
    // replaceable stay as the cloner made them.
    eRef<eMaterial> copy(static_cast<eMaterial*>(cloner.cloneObject(material.get())));
    for (int i = 0; i < material->getNumMaps() && i < copy->getNumMaps(); ++i)
    {
        eTexture* t = material->getMap(i);
        if (!t || !isTextureReplacable(t))
            continue;
        // A new bitmap is needed for each skin, since renaming the existing one would change it
        // for its other users. Only its name is set here.
        eRef<eBitmap> b = new eBitmap();
        b->setName(convertName(bitmapName(t), skin));
        eRef<eTexture> tc(static_cast<eTexture*>(cloner.cloneObject(t)));
        tc->setBitmap(b.get());
        copy->maps[i] = tc;
    }
    return copy;
}

void eSkinManagerBase::changeMaterials(int skin)
{
    // Skins past the count have no materials: a mesh would lose its own.
    if (skin < 0 || skin >= getNumSkins() || skin >= MAX_SKINS)
        return;
    for (int i = 0; i < meshInfos.count; ++i)
        if (eMaterial* m = meshInfos[i].materials[skin].get())
            meshInfos[i].mesh->setMaterial(m);
}

void eSkinManagerBase::processTraverseMsg(eTraverseMsg* msg)
{
    if (!msg->action)
        return;
    // The action sees each mesh once for each skin, wearing that skin's material, so that a pass
    // from outside also reaches materials not in use now. Three meshes with four skins make twelve
    // calls.
    for (int i = 0; i < meshInfos.count; ++i)
    {
        eTriMesh* mesh = meshInfos[i].mesh;
        // The reference keeps the current material alive while others take its place. It may be
        // the mesh's original, which meshInfos does not hold.
        eRef<eMaterial> kept(mesh->getMaterial());
        for (int j = 0; j < getNumSkins() && j < MAX_SKINS; ++j)
        {
            if (eMaterial* m = meshInfos[i].materials[j].get())
                mesh->setMaterial(m);
            msg->action->action(mesh);
        }
        mesh->setMaterial(kept.get());
    }
}

int eSkinManagerBase::handler(eObject* self, eMsg* msg)
{
    // The message still goes on to the handler below after the recorded meshes have been passed to
    // the action.
    if (msg->equals("traverse") && msg->instanceOf(&eTraverseMsg::_TypeInfo))
        static_cast<eSkinManagerBase*>(self)->processTraverseMsg(static_cast<eTraverseMsg*>(msg));
    return eObject::handler(self, msg);
}

// ---------------------------------------------------------------------------
// eSkinManager

void eSkinManager::begin(Actor* a, State* state)
{
    eSkinManagerBase::begin(a, state);
    // The viewport index serves directly as the skin number. A negative one leaves the meshes with
    // their own materials.
    const int viewport = theMPGame.convertActorNameToMPViewportIndex(a);
    if (viewport >= 0)
        changeMaterials(viewport);
}

void eSkinManager::collectMaterials()
{
    // With a single skin there is nothing to switch. Returning here also avoids the base class's
    // error about a missing skin texture.
    if (numSkins <= 1)
        return;
    if (numSkins > MAX_SKINS)
        error("Too many skins - %i (max %i).", numSkins, int(MAX_SKINS));
    eSkinManagerBase::collectMaterials();
}

bool eSkinManager::isTextureReplacable(eTexture* texture)
{
    const eString path = eFS::standardizeFilePath(bitmapName(texture), eFS::LCO_KEEP);
    // Two ways to choose: without a textureName, a texture counts when it lies in a numbered or
    // plain skin folder; with one, when its path ends in that name.
    if (textureName.isEmpty())
    {
        int length = 0;
        return findSkinFolder(path, length) >= 0;
    }
    // The pattern "*" + textureName: the path ends with the name.
    const int n = path.length(), k = textureName.length();
    return n >= k && strcasecmp(path.c_str() + (n - k), textureName.c_str()) == 0;
}

eString eSkinManager::convertName(eString name, int skin)
{
    eString number;
    // Skins count from 0 but their files from 1, so skin 0 uses number 1.
    number.printf("%i", skin + 1);
    if (textureName.isEmpty())
    {
        const eString path = eFS::standardizeFilePath(name, eFS::LCO_KEEP);
        int length = 0;
        const int at = findSkinFolder(path, length);
        if (at < 0)
            return path;
        // The folder is replaced and the rest kept: for skin 2, "models\skin1\body.tga" becomes
        // "models\skin3\body.tga".
        return path.left(at) + "\\skin" + number + "\\" + path.mid(at + length, path.length() - at - length);
    }
    const int dot = name.findChar('.');
    if (dot < 0)
        error("<%s> is invalid bitmap name.", name.c_str());
    // The number goes in before the dot, so "body.tga" for skin 0 becomes "body1.tga".
    return name.left(dot) + number + name.mid(dot, name.length() - dot);
}

int eSkinManager::handler(eObject* self, eMsg* msg)
{
    eSkinManager* s = static_cast<eSkinManager*>(self);
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // Offsets of the two fields inside the gadget, as the script
        // properties address them.
        static eSkinManager probe;
        const int textureOffset = int(reinterpret_cast<char*>(&probe.textureName) - reinterpret_cast<char*>(&probe));
        const int countOffset = int(reinterpret_cast<char*>(&probe.numSkins) - reinterpret_cast<char*>(&probe));
        e->enumAutoSProp3("textureName", textureOffset, "");
        e->enumAutoIProp3("numSkins", countOffset, 4);
        enumMethod<&eSkinManagerBase::changeMaterials>(e, "changeMaterials", &_TypeInfo);
        // A script's number travels boxed as a float.
        e->enumMsg("setModel", &eFloat::_TypeInfo);
    }
    // Unlike the "enum" branch, this one needs an object to act on. The message ends here with -1
    // even when no number can be read from it.
    if (self && msg->equals("setModel"))
    {
        if (int index = 0; eGetMessageInt(msg, index))
            s->changeMaterials(index);
        return -1;
    }
    return eSkinManagerBase::handler(self, msg);
}
