/*
 * Walks scene nodes and replaces empty named bitmaps with loaded ones. The process functions start
 * the traversal, action picks out geometries and reference managers, and processMaterial swaps the
 * bitmaps through uniqueBitmapAction. One action object serves a whole pass, so uniqueBitmaps
 * collects across the scene, its shared sub-scenes and the models.
 */
#include "engine/render/ReloadTextures.h"

#include "engine/core/Factory.h"
#include "engine/render/ImageLoad.h"
#include "engine/core/FS.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"

#include <cstring>

eReloadTextures::eReloadTextures(bool skipActors, bool second) : skipActors(skipActors), second(second) {}

eReloadTextures::~eReloadTextures() = default;

void (*eReloadTextures::_LoadImageList)(eGeometry*) = nullptr;

int eReloadTextures::action(eNode* node)
{
    // A null actor type means that no node counts as an actor, so nothing is skipped.
    const eTypeInfo* actor = eActorType();
    if (skipActors && actor && node->instanceOf(actor))
        return SKIP;
    // An actor's states, and the nodes its gadgets keep.
    eTraverseAction2::action(node);
    if (node->instanceOf(&eGeometry::_TypeInfo))
    {
        eGeometry* geometry = static_cast<eGeometry*>(node);
        if (_LoadImageList)
            _LoadImageList(geometry);
        // File errors name the node whose texture they are.
        const eString previous = eFS::getOpenContext();
        eFS::setOpenContext(node->getFullName());
        processMaterial(geometry->getMaterial());
        eFS::setOpenContext(previous);
    }
    else if (node->instanceOf(&eXRefManager::_TypeInfo))
    {
        // Shared sub-scenes hang below no node of the level.
        eXRefManager* m = static_cast<eXRefManager*>(node);
        // Passing this same action on keeps the skip setting and the bitmap list for the
        // sub-scene.
        for (int i = 0; i < m->numTargets(); ++i)
            if (eXRefTarget* t = m->getTarget(i); t && t->getScene())
                t->getScene()->traverse(*this);
    }
    return CONTINUE;
}

void eReloadTextures::processMaterial(eMaterial* material)
{
    if (!material)
        return;
    for (int i = 0; i < material->getNumMaps(); ++i)
    {
        eTexture* t = material->getMap(i);
        eBitmap* b = t ? t->getBitmap() : nullptr;
        // A zero in either dimension marks a bitmap still to be loaded. An unnamed one comes back
        // unchanged, so setting it again leaves the texture with the same bitmap.
        if (b && (b->width == 0 || b->height == 0))
        {
            eRef<eBitmap> loaded = uniqueBitmapAction(b);
            t->setBitmap(loaded);
        }
    }
}

eRef<eBitmap> eReloadTextures::uniqueBitmapAction(eBitmap* bitmap)
{
    if (bitmap->getName().isEmpty())
        return eRef<eBitmap>(bitmap);
    eString name = bitmap->getName();
    // Customisation layers are not shipped as files; a plain texture stands in.
    if (std::strstr(name.c_str(), "\\_customization\\"))
        name = "ui\\gadgets\\green.tga";
    eRef<eRefCounter> r = theFactory.get(name, &theFactory_loadBitmap);
    eRef<eBitmap> loaded(static_cast<eBitmap*>(r.get()));
    bool known = false;
    for (const eRef<eBitmap>& u : uniqueBitmaps)
        known = known || u.get() == loaded.get();
    if (!known)
        uniqueBitmaps.add(loaded);
    return loaded;
}

void (*reloadTextures_modelPass)(eReloadTextures& action) = nullptr;

void reloadTextures_process(bool skipActors, bool second)
{
    eReloadTextures action(skipActors, second);
    // Without a current scene the model pass still runs.
    if (eScene* scene = eScene::current())
        scene->traverse(action);
    if (reloadTextures_modelPass)
        reloadTextures_modelPass(action);
}

// Covers just this subtree; the model hook is not called, and a null node does nothing.
void reloadTextures_process(eNode* node)
{
    eReloadTextures action(false, true);
    if (node)
        node->traverse(action);
}

void reloadTextures_freeReloadData() {}
void reloadTextures_gcReloadData() {}
void reloadTextures_showReloadPrompt() {}
void reloadTextures_enableSpaceToReload() {}
