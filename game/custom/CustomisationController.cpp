/*
 * Dresses an actor from a customisation bank. customize hides the actor's customisable meshes,
 * collects for each chosen mesh the layers its predefs bring, and createMaterialsForMeshes merges
 * those layers into images and binds them to the meshes. Previews get images of their own, while
 * final results go into cached bitmaps, which a later final customisation may write over unless
 * detachAllBitmapsFromCache was called between. Working images come from a scratch area locked for
 * the length of the merge, and yieldCheck keeps music and input served meanwhile. enablePart and
 * applyScales change the actor without merging anything.
 */
#include "game/custom/CustomisationController.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/Cloner.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/System.h"
#include "engine/core/TempArea.h"
#include "engine/core/Timer.h"
#include "game/custom/CustomizationBank.h"
#include "game/shell/Gamelet.h"
#include "game/shell/ScreenShower.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIDrawer.h"

#include <algorithm>
#include <cstring>
#include <vector>

E_TYPE_IMPL(eCustomisationController, eRefCounter, 0x9031114, TYPE_CLASS, nullptr, nullptr, 0)

int eCustomisationController::_NumCustomizations = 0;
// Totals over all controllers since the last dumpProcessingTime. This one is taken round the work
// of customize and so contains the mip, DXT1, upload and callback times.
float eCustomisationController::_ProcessingTimeSeconds = 0.0f;
float eCustomisationController::_BuildMipsTimeSeconds = 0.0f;
float eCustomisationController::_ConvertToDxt1TimeSeconds = 0.0f;
float eCustomisationController::_BitmapUploadTimeSeconds = 0.0f;
float eCustomisationController::_PreUploadTexturesTimeSeconds = 0.0f;
float eCustomisationController::_LongestYieldStretchSeconds = 0.0f;

namespace {

const char kScratchOwner[] = "customization";

// One layer of a mesh's stack, for one customisation.
struct Layer
{
    eCustomizationBitmap* cbitmap;
    eCustomizationHLS* hls;
    int mapChannel;
    bool showsMeshes;
};

// The images of one mesh, at the same index as its item in the list. The mesh shows output, and
// the layers are merged into work; they are the same bitmap unless output is DXT1. Meshes with the
// same base share both, and owner marks the one connection that finishes and uploads them.
struct Connection
{
    eBitmap* base = nullptr; // the first layer's image
    eRef<eBitmap> output;
    eRef<eBitmap> work;
    bool owner = false;
};

bool isCollisionName(const eString& name)
{
    const char* n = name.c_str();
    return stristarts(n, "+collision") || stristarts(n, "collision") || stristarts(n, "+kolizja") ||
           stristarts(n, "kolizja");
}

class CollectMeshes : public eTraverseAction
{
public:
    CollectMeshes(eArray<eNode*>& out_, const eString& prefix_) : out(out_), prefix(prefix_) {}
    int action(eNode* node) override
    {
        if (node->instanceOf(&eProxy::_TypeInfo))
            return SKIP;
        if (node->instanceOf(&eTriMesh::_TypeInfo))
        {
            const eString name = node->getName();
            if (name.startsWith(prefix) && !isCollisionName(name))
                out.add(node);
        }
        return CONTINUE;
    }
    eArray<eNode*>& out;
    const eString& prefix;
};

eTriMesh* findTriMesh(Actor* actor, const eString& name)
{
    return static_cast<eTriMesh*>(findNodeByNameAndType(actor, name, &eTriMesh::_TypeInfo));
}

// DXT1 stores blocks of 4 by 4 pixels, so both sides must be multiples of 4; sides below 8 are
// refused too. 256 by 128 passes, 12 by 10 fails on the 10, and 4 by 4 is too small.
bool fitsDxt1(int w, int h)
{
    return w >= 8 && h >= 8 && w % 4 == 0 && h % 4 == 0;
}

} // namespace

// A mesh and the layers of its texture, in ascending map channel.
struct eCustomisationController::MeshesList
{
    struct Item
    {
        eTriMesh* mesh;
        std::vector<Layer> layers;
        bool buildTexture = false;
    };
    std::vector<Item> items;
};

eCustomisationController::eCustomisationController()
    : scalesApplied(false), useDxt1(theGlobalSettings.isWiiOrSim()), preUploadCallback(nullptr), yieldClock(0)
{
    // The lookup tables are shared by all controllers, so only the first one constructed builds
    // them.
    static bool tablesBuilt = false;
    if (!tablesBuilt)
    {
        buildLookupTables();
        tablesBuilt = true;
    }
}

eCustomisationController::~eCustomisationController() = default;

// ---------------------------------------------------------------------------
// Meshes

void eCustomisationController::collectCustomisableTriMeshes(eArray<eNode*>& out, eNode* root, const eString& prefix)
{
    if (!root)
        return;
    CollectMeshes walk(out, prefix);
    root->traverse(walk);
}

// Saves customize the walk through the actor's tree. The list holds plain pointers, so it has to
// be made again when the actor or its meshes are replaced.
void eCustomisationController::makeMeshesList(Actor* actor)
{
    customisableMeshes.empty();
    collectCustomisableTriMeshes(customisableMeshes, actor, meshNamePrefix);
}

// Two lists take part: hiddenMeshes remembers the choice for later customisations, and shownMeshes
// limits the immediate change to meshes the last customisation shows, so enabling a part does not
// reveal a mesh of an unchosen predef.
void eCustomisationController::enablePart(Actor* actor, eCustomizationBank* bank, eString name, bool enable)
{
    if (!actor || !bank)
        return;
    for (int p = 0; p < bank->parts.count; ++p)
    {
        eCustomizationPart* part = bank->parts[p];
        if (!part || !part->name.istartsWith(name))
            continue;
        for (int g = 0; g < part->groups.count; ++g)
        {
            eCustomizationGroup* group = part->groups[g];
            if (!group)
                continue;
            for (int m = 0; m < group->meshes.count; ++m)
            {
                if (!group->meshes[m])
                    continue;
                eTriMesh* mesh = findTriMesh(actor, group->meshes[m]->name);
                if (!mesh)
                    continue;
                int at = -1;
                for (int i = 0; i < hiddenMeshes.count; ++i)
                    if (hiddenMeshes[i] == mesh)
                        at = i;
                if (enable && at >= 0)
                {
                    // The last entry fills the gap, since the order of hiddenMeshes does not
                    // matter. With 4 entries and at = 1, entry 3 moves to 1 and the count becomes
                    // 3.
                    hiddenMeshes[at] = hiddenMeshes[hiddenMeshes.count - 1];
                    hiddenMeshes.count--;
                }
                else if (!enable && at < 0)
                    hiddenMeshes.add(mesh);
                for (int i = 0; i < shownMeshes.count; ++i)
                    if (shownMeshes[i] == mesh)
                        mesh->setEnable(enable);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Customisation

void eCustomisationController::customize(eCustomizationBank* bank, Actor* actor, const int* values, int count,
                                         bool fast, bool final)
{
    if (!bank || !actor || !values)
        return;
    const uint64_t start = timerStart();
    eArray<eNode*> found;
    const eArray<eNode*>* reset = &customisableMeshes;
    if (customisableMeshes.count == 0)
    {
        collectCustomisableTriMeshes(found, actor, meshNamePrefix);
        reset = &found;
    }
    // Everything starts hidden; createMaterialsForMeshes enables again what the choice shows, so a
    // mesh of the former choice does not stay visible.
    for (int i = 0; i < reset->count; ++i)
    {
        (*reset)[i]->setEnable(false);
        (*reset)[i]->commit();
    }

    MeshesList list;
    bool warnedMeshes = false, warnedLayers = false;
    for (int i = 0; i < bank->parts.count; ++i)
    {
        if (i >= count)
            return;
        // values runs parallel to the bank's parts and holds the uid of the predef chosen for
        // each; a negative value means no choice for that part.
        const int value = values[i];
        eCustomizationPart* part = bank->parts[i];
        if (value < 0 || !part)
            continue;
        eCustomizationGroup* group = nullptr;
        eCustomizationPredef* predef = nullptr;
        // The first group holding the uid wins and the loop stops there, so group and predef
        // belong together.
        for (int g = 0; g < part->groups.count && !predef; ++g)
            if (part->groups[g] && (predef = part->groups[g]->getPredefByUid(value)))
                group = part->groups[g];
        if (!predef)
            continue;
        for (int m = 0; m < group->meshes.count; ++m)
        {
            if (!group->meshes[m])
                continue;
            eTriMesh* mesh = findTriMesh(actor, meshNamePrefix + group->meshes[m]->name);
            auto it = std::find_if(list.items.begin(), list.items.end(),
                                   [mesh](const MeshesList::Item& item) { return item.mesh == mesh; });
            if (it == list.items.end())
            {
                if (list.items.size() >= MAX_CONNECTIONS)
                {
                    if (!warnedMeshes)
                        warningf("WARNING: customization of '%s': more than %i textured meshes; the first %i are "
                                 "kept.\n",
                                 actor->getName().c_str(), int(MAX_CONNECTIONS), int(MAX_CONNECTIONS));
                    warnedMeshes = true;
                    continue;
                }
                list.items.push_back(MeshesList::Item{mesh, {}, false});
                it = list.items.end() - 1;
            }
            // Once the limit is reached the layers that came first stay, so a later part loses its
            // layer even when its map channel is lower. The bound matches the infos array in
            // createMaterialsForMeshes.
            if (it->layers.size() >= MAX_MERGE_LAYERS)
            {
                if (!warnedLayers)
                    warningf("WARNING: customization of '%s': more than %i layers on one mesh; the first %i are "
                             "kept.\n",
                             actor->getName().c_str(), int(MAX_MERGE_LAYERS), int(MAX_MERGE_LAYERS));
                warnedLayers = true;
                continue;
            }
            const Layer layer{predef->bitmap, predef->hls, group->mapChannel, part->showsMeshes};
            // Goes in before the first layer of a higher channel and behind those of an equal one:
            // a new 3 put into 1, 3, 5 lands between the old 3 and the 5.
            auto at = std::find_if(it->layers.begin(), it->layers.end(),
                                   [&](const Layer& l) { return l.mapChannel > layer.mapChannel; });
            it->layers.insert(at, layer);
        }
    }
    for (MeshesList::Item& item : list.items)
        item.buildTexture = true;
    createMaterialsForMeshes(list, fast, final, actor);
    ++_NumCustomizations;
    _ProcessingTimeSeconds += timerStop(start);
}

// Returns the number of layers merged. The order of the stages matters: all meshes are merged
// first, then the callback sees the finished working images, and only then are the outputs
// compressed and uploaded, because a later mesh may still add layers to an image shared with an
// earlier one.
int eCustomisationController::createMaterialsForMeshes(MeshesList& list, bool fast, bool final, Actor*)
{
    if (!tempArea_start())
        tempArea_init();
    tempArea_lock(kScratchOwner);
    // Forced, so the clock starts afresh and the time since an earlier customisation does not
    // count as a stretch.
    yieldCheck(true);
    recycleBitmapCache();
    shownMeshes.empty();
    previewBitmaps.empty();
    std::vector<Connection> connections(MAX_CONNECTIONS);

    for (MeshesList::Item& item : list.items)
        std::stable_sort(item.layers.begin(), item.layers.end(),
                         [](const Layer& a, const Layer& b) { return a.mapChannel < b.mapChannel; });
    auto topChannel = [](const MeshesList::Item& item) {
        int top = 1;
        for (const Layer& l : item.layers)
            top = std::max(top, l.mapChannel);
        return top;
    };
    // Meshes with the lower top channel come first, so they create the shared image and later ones
    // draw over it. With mesh A on channel 1 and mesh B on 1 and 2 over the same base, A draws the
    // base and B adds only its layer 2, so merged ends as 2.
    std::stable_sort(list.items.begin(), list.items.end(),
                     [&](const MeshesList::Item& a, const MeshesList::Item& b) { return topChannel(a) < topChannel(b); });

    int merged = 0;
    for (size_t k = 0; k < list.items.size() && k < connections.size(); ++k)
    {
        MeshesList::Item& item = list.items[k];
        connections[k] = Connection();
        if (!item.mesh || item.layers.empty())
            continue;
        eMergeBitmapInfo infos[MAX_MERGE_LAYERS];
        int n = 0;
        for (const Layer& layer : item.layers)
        {
            if (layer.showsMeshes)
            {
                shownMeshes.add(eRef<eTriMesh>(item.mesh));
                // A mesh switched off by enablePart stays disabled but is still listed in
                // shownMeshes, so that enablePart can switch it on later without a new
                // customisation.
                if (std::find(hiddenMeshes.items, hiddenMeshes.items + hiddenMeshes.count, item.mesh) ==
                    hiddenMeshes.items + hiddenMeshes.count)
                {
                    item.mesh->setEnable(true);
                    item.mesh->commit();
                }
            }
            if (item.buildTexture && layer.cbitmap && n < MAX_MERGE_LAYERS)
            {
                eMergeBitmapInfo& info = infos[n++];
                info.cbitmap = layer.cbitmap;
                info.bitmap = getBitmap(layer.cbitmap);
                info.pixels = info.bitmap->image;
                info.setShift(layer.hls);
            }
        }
        // With no image to build, the mesh may be shown but keeps the texture it has.
        if (!item.buildTexture || n == 0)
            continue;

        Connection& c = connections[k];
        c.base = infos[0].bitmap;
        int first = 0;
        // A mesh whose first layer uses the same image as an earlier one joins its output. first =
        // 1 then skips that base layer, which is already in the working image and would otherwise
        // be drawn over the layers merged so far.
        for (size_t e = 0; e < k; ++e)
            if (connections[e].base == c.base && connections[e].output)
            {
                c.output = connections[e].output;
                c.work = connections[e].work;
                first = 1;
                break;
            }
        if (first == 0)
        {
            int w = infos[0].cbitmap->width, h = infos[0].cbitmap->height;
            // A fast image has a quarter of the pixels: 512 by 256 becomes 256 by 128. A side of 1
            // becomes 0 and is refused below.
            if (fast)
            {
                w /= 2;
                h /= 2;
            }
            if (w <= 0 || h <= 0 || w > eBitmap::MAX_EXTEND || h > eBitmap::MAX_EXTEND)
            {
                c.base = nullptr;
                continue;
            }
            if (final)
            {
                eBitmap* out = getBitmapFromCache(w, h);
                if (!out)
                {
                    out = allocOutBitmap(w, h);
                    putBitmapIntoCache(out);
                }
                // An uploaded texture may have been rearranged for the
                // graphics processor; it is written in linear order again.
                out->unload();
                c.output = out;
                // Layers are merged as plain pixels, not as DXT1 blocks, so a DXT1 output gets an
                // RGBA8 working image with room for the mip levels.
                c.work = out->getFormat() == eBitmap::DXT1 ? allocTempBitmap(w, h, true) : out;
            }
            else
            {
                // Previews keep memory of their own: they stay bound after
                // the scratch area is unlocked.
                c.output = new eBitmap(w, h, eBitmap::RGBA8);
                c.work = c.output;
                previewBitmaps.add(c.output);
            }
            // What the first layer does not write starts clear.
            if (fast || !baseCoversOutput(c.work, infos[0]))
                std::memset(c.work->image, 0, size_t(w) * size_t(h) * 4);
            if (c.output->getFormat() != eBitmap::DXT1)
                c.output->setMipLevels(0, 0);
            c.output->setName(eString("Customization"));
            c.owner = true;
        }
        if (fast)
            mergeBitmapFast(c.work, infos, n, first);
        else
            mergeBitmap(c.work, infos, n, first);
        merged += n - first;
        setBitmapToMesh(item.mesh, c.output);
        yieldCheck(false);
    }

    if (final && preUploadCallback)
    {
        const uint64_t t = timerStart();
        for (size_t k = 0; k < list.items.size() && k < connections.size(); ++k)
            if (connections[k].work && list.items[k].mesh)
                preUploadImages.add(PreUploadImage{list.items[k].mesh, connections[k].work.get()});
        preUploadCallback->preUploadTextures();
        preUploadImages.empty();
        _PreUploadTexturesTimeSeconds += timerStop(t);
    }
    for (Connection& c : connections)
    {
        // A shared image is finished once, by the connection that created it.
        if (!c.owner)
            continue;
        if (final && c.output->getFormat() == eBitmap::DXT1)
        {
            const int w = c.output->width, h = c.output->height;
            uint64_t t = timerStart();
            // The smaller levels go into the same memory as the full image, which is why
            // allocTempBitmap was asked for room for them.
            const int levels = buildRgbaMipMapsInsitu(c.work->image, w, h);
            _BuildMipsTimeSeconds += timerStop(t);
            yieldCheck(false);
            t = timerStart();
            c.output->beginEdit();
            compressMipmappedRgbaToDxt1(c.work->image, w, h, levels, c.output->image,
                                        [](void* self) { static_cast<eCustomisationController*>(self)->yieldCheck(false); },
                                        this);
            c.output->endEdit();
            _ConvertToDxt1TimeSeconds += timerStop(t);
        }
        const uint64_t t = timerStart();
        c.output->upload();
        _BitmapUploadTimeSeconds += timerStop(t);
        yieldCheck(false);
    }
    // The working images may lie in the scratch area, so they are released before it is unlocked.
    connections.clear();
    tempArea_unlock(kScratchOwner);
    return merged;
}

// Finds an image only while preUploadTextures runs, since the list is emptied right after it. What
// it gives is the uncompressed working image, without mip levels built yet.
eBitmap* eCustomisationController::getPreUploadImage(const eTriMesh* mesh) const
{
    for (int i = 0; i < preUploadImages.count; ++i)
        if (preUploadImages[i].mesh == mesh)
            return preUploadImages[i].image;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Layer images, outputs and the cache

eBitmap* eCustomisationController::getBitmap(eCustomizationBitmap* cbitmap)
{
    const eString path = eFS::standardizeFilePath(projectPath + "\\_customization\\" + cbitmap->name, eFS::LCO_LOWER);
    eBitmap* source = cbitmap->sourceBitmap;
    if (source && eFS::standardizeFilePath(source->getName(), eFS::LCO_LOWER) == path &&
        cbitmap->useMask == (cbitmap->maskBitmap != nullptr))
        return source;
    eCustomizationBitmap::loadBitmap(path, true, cbitmap->useMask);
}

eBitmap* eCustomisationController::allocOutBitmap(int w, int h)
{
    if (!useDxt1 || !fitsDxt1(w, h))
        return new eBitmap(w, h, eBitmap::RGBA8);
    const int m = mipLevelsFor(w, h);
    // The offset of the level after the last is the size of all levels together. The last argument
    // is 1 for DXT1 here and 8 for RGBA8 in allocTempBitmap, the same ratio as 4 to 32 bits a
    // pixel.
    const long long total = levelOffset(w, h, m + 1, 1);
    unsigned char* blocks = eBitmap::allocBuffer(total);
    std::memset(blocks, 0, size_t(total));
    eBitmap* b = new eBitmap(w, h, blocks, eBitmap::DXT1);
    b->setMipLevels(m, int(total - b->getImageSize()));
    b->enableDynamicUsage();
    b->setDynamicUsageReadWrite(false);
    return b;
}

eBitmap* eCustomisationController::allocTempBitmap(int w, int h, bool withMips)
{
    const int m = withMips ? mipLevelsFor(w, h) : 0;
    const long long bytes = levelOffset(w, h, m + 1, 8);
    // The scratch area holds a few working images; a customisation that
    // needs more takes the rest from the heap.
    unsigned char* p = nullptr;
    if ((long long)tempArea_freeBytes() >= bytes + 32)
        p = static_cast<unsigned char*>(tempArea_alloc((unsigned long)bytes));
    else
        p = eBitmap::allocBuffer(bytes);
    eBitmap* b = new eBitmap(w, h, p, eBitmap::RGBA8);
    if (!withMips)
        b->setMipLevels(0, 0);
    return b;
}

// Takes a free bitmap of exactly this size and marks it, so two images of one customisation do not
// get the same one. On null the caller allocates one and adds it with putBitmapIntoCache.
eBitmap* eCustomisationController::getBitmapFromCache(int w, int h)
{
    for (int i = 0; i < bitmapCache.count; ++i)
    {
        BitmapCacheEntry& e = bitmapCache[i];
        if (!e.inUse && e.bitmap->width == w && e.bitmap->height == h)
        {
            e.inUse = true;
            return e.bitmap;
        }
    }
    return nullptr;
}

// Enters as in use, because the caller is about to write to it.
void eCustomisationController::putBitmapIntoCache(eBitmap* b)
{
    bitmapCache.add(BitmapCacheEntry{eRef<eBitmap>(b), true});
}

void eCustomisationController::recycleBitmapCache()
{
    for (int i = 0; i < bitmapCache.count; ++i)
        bitmapCache[i].inUse = false;
}

// Drops the cache's references, so the next final customisation allocates new outputs and leaves
// the bitmaps given out so far as they are.
void eCustomisationController::detachAllBitmapsFromCache()
{
    bitmapCache.empty();
}

// ---------------------------------------------------------------------------
// Binding

void eCustomisationController::setBitmapToMesh(eTriMesh* mesh, eBitmap* bitmap)
{
    eMaterial* material = mesh->getMaterial();
    if (!material)
        return;
    // A material used elsewhere is cloned first, so that other meshes keep their look. The mesh
    // holds the copy once setMaterial has run, which is why the plain pointer may outlive the
    // local reference.
    if (material->getRefCount() > 1)
    {
        eCloner cloner;
        eRef<eMaterial> copy(static_cast<eMaterial*>(cloner.cloneObject(material)));
        mesh->setMaterial(copy);
        material = copy;
    }
    if (material->getNumMaps() == 0 || !material->getMap(0))
        return;
    eTexture* texture = material->getMap(0);
    if (texture->getRefCount() > 1)
    {
        eCloner cloner;
        eRef<eTexture> copy(static_cast<eTexture*>(cloner.cloneObject(texture)));
        material->maps[0] = copy;
        texture = copy;
    }
    texture->setBitmap(bitmap);
}

// ---------------------------------------------------------------------------
// Bone scales

eTransform* eCustomisationController::getSubScaleTranform(Actor* actor, const char* bone, const char* scaleName)
{
    eNode* b = findNodeByNameAndType(actor, eString(bone), &eTransform::_TypeInfo);
    if (!b)
    {
        warningf("WARNING: '%s' not found.\n", bone);
        return nullptr;
    }
    // A scale node from an earlier call is reused, so repeated calls do not stack up nodes.
    if (eNode* existing = findNodeByNameAndType(actor, eString(scaleName), &eTransform::_TypeInfo))
        return static_cast<eTransform*>(existing);
    eGroup* parent = b->getParent();
    if (!parent)
        return nullptr;
    // Moving the bone under the new node may take it from its old parent and drop the last
    // reference; keep holds it meanwhile.
    eRef<eNode> keep(b);
    eRef<eTransform> scale(new eTransform(eString(scaleName), nullptr));
    // The scale node takes the bone's place among its parent's children and the bone then goes
    // below it, so the scale reaches the bone and all under it while the bone's own transform is
    // not written.
    parent->attachChild(scale, parent->indexOfChild(b));
    scale->attachChild(b, -1);
    return scale;
}

void eCustomisationController::applyScales(Actor* actor, int bodyScale, int headScale)
{
    // With 100 and 100 before any scaling, no nodes are inserted. Once scales were applied, 100
    // must go through as well, or the nodes would keep their former scale.
    if (!actor || (!scalesApplied && bodyScale == 100 && headScale == 100))
        return;
    scalesApplied = true;
    struct Bone
    {
        const char* bone;
        const char* scale;
        int percent;
    };
    const Bone bones[] = {{"xform of E_ctrl_supermover", "#xform of E_ctrl_supermover.scale", bodyScale},
                          {"E_B_pelvis", "#E_B_pelvis.scale", bodyScale},
                          {"E_B_head", "#E_B_head.scale", headScale}};
    for (const Bone& b : bones)
        if (eTransform* t = getSubScaleTranform(actor, b.bone, b.scale))
        {
            // Percent to factor: 120 gives 1.2.
            t->setScl(float(b.percent) * 0.01f);
            t->dirtySphBound();
        }
}

// ---------------------------------------------------------------------------
// Yields and statistics

void eCustomisationController::yieldCheck(bool force)
{
    // A clock of 0 was never started and counts as no time passed. Unforced calls return until
    // more than 0.01 s has gone by: after 0.004 s nothing happens, after 0.015 s the stretch is
    // recorded and the yield is made.
    const float stretch = yieldClock ? timerStop(yieldClock) : 0.0f;
    if (!force && stretch <= 0.01f)
        return;
    if (!force)
        _LongestYieldStretchSeconds = std::max(_LongestYieldStretchSeconds, stretch);
    eSystem::microSleep(1);
    if (eScreenShower::_UpdateMusic)
        eScreenShower::_UpdateMusic();
    theUIDrawer.updateVibration(0.3f);
    eInputManager::update();
    // Restarted last, so the time spent here is not part of the next stretch.
    yieldClock = timerStart();
}

void eCustomisationController::dumpProcessingTime()
{
    // The callback's time is part of the processing total, so it is taken out and printed apart:
    // 1.2 s in all with 0.2 s in the callback prints 1.000s and +0.200s.
    dprintf("INFO: eCustomisationController.dumpProcessingTime(): %i customizations, %.3fs (w/%.3fs for mips, "
            "w/%.3fs for dxt1, w/%.3fs for upload) (+%.3fs for preUploadTexturesCB).\n",
            _NumCustomizations, double(_ProcessingTimeSeconds - _PreUploadTexturesTimeSeconds),
            double(_BuildMipsTimeSeconds), double(_ConvertToDxt1TimeSeconds), double(_BitmapUploadTimeSeconds),
            double(_PreUploadTexturesTimeSeconds));
    _NumCustomizations = 0;
    _ProcessingTimeSeconds = _BuildMipsTimeSeconds = _ConvertToDxt1TimeSeconds = _BitmapUploadTimeSeconds =
        _PreUploadTexturesTimeSeconds = 0.0f;
}

// The shell prints the statistics through this pointer and needs no controller for it, since the
// method and its totals are static.
void installCustomisationStatistics()
{
    eDod2Gamelet::_Hooks.dumpCustomisationTimes = &eCustomisationController::dumpProcessingTime;
}
