// eCustomisationController: applies a selection of one customisation bank
// to one actor's scene graph. It shows the meshes of the chosen groups,
// composes one texture per textured mesh from the chosen layers (the merge
// arithmetic is below: two lookup tables, a full-resolution merge, a
// half-resolution fast merge for live previews, an in-place mip-map builder
// and the DXT1 packing), binds the textures to private copies of the
// meshes' materials and scales the mover, pelvis and head bones.
//
// Every customiser gadget embeds one. Final textures are kept in a cache
// and overwritten in place by the next final customisation of the same
// size; preview textures get memory of their own, freed at the next
// customisation (never the scratch area, which is unlocked when the call
// ends). The long texture work runs on the main thread and yields to the
// music, the UI drawer and the controllers every 0.01 s.
//
// Bank layers are outside data: a layer that does not fit inside its
// output (x or y below 0 included) is skipped, a mask of another size than
// its layer is ignored, a customisation binds at most 100 textured meshes
// and stacks at most 10 layers on one mesh (the rest is dropped with one
// warning naming the actor).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include <cstdint>

class Actor;
class eBitmap;
class eNode;
class eTransform;
class eTriMesh;
class eCustomizationBank;
class eCustomizationBitmap;
class eCustomizationHLS;

// One layer ready to merge: the bank's layer, its palettised image (one
// index byte a pixel; palette entries hold hue, saturation, value, alpha)
// and the colour shift turned into table rows.
struct eMergeBitmapInfo
{
    eCustomizationBitmap* cbitmap;
    eBitmap* bitmap;
    const unsigned char* pixels;
    unsigned char hueShift;
    unsigned char lightness;
    unsigned char saturation;

    // The shift in single precision, truncated toward zero, low 8 bits;
    // lightness and saturation are taken within 0 to 200 percent first.
    void setShift(const eCustomizationHLS* hls);
};

class eCustomisationController : public eRefCounter
{
    E_TYPE(eCustomisationController)
public:
    enum
    {
        MAX_MERGE_LAYERS = 10, // layers of one texture
        MAX_CONNECTIONS = 100  // textured meshes of one customisation
    };

    // Called after the merges of a final customisation, before packing and
    // upload. Nothing here installs one. While it runs, getPreUploadImage
    // answers the merged RGBA image of each textured mesh: on the DXT1 path
    // the output bitmaps still hold the previous look until they are packed.
    class IPreUploadTexturesCallback
    {
    public:
        virtual void preUploadTextures() = 0;

    protected:
        ~IPreUploadTexturesCallback() = default;
    };

    eCustomisationController();
    ~eCustomisationController() override;

    void setProjectPath(eString path) { projectPath = path; }
    // The actor's customisable meshes, gathered with meshNamePrefix.
    void makeMeshesList(Actor* actor);
    // Every triangle mesh below root (not inside proxies) whose name starts
    // with prefix and not, in any letter case, with "+collision",
    // "collision", "+kolizja" or "kolizja", in walking order.
    static void collectCustomisableTriMeshes(eArray<eNode*>& out, eNode* root, const eString& prefix);

    // Applies count values of a selection. fast: half-resolution merge;
    // final: lasting (cached, on the console platform DXT1 with mip-maps)
    // textures instead of previews.
    void customize(eCustomizationBank* bank, Actor* actor, const int* values, int count, bool fast, bool final);
    // Hides or shows the meshes of every group of the parts whose names
    // start with name (any letter case); hidden meshes stay hidden through
    // later customisations.
    void enablePart(Actor* actor, eCustomizationBank* bank, eString name, bool enable);
    // Bone scales in percent; nothing on an actor never scaled while both
    // are 100.
    void applyScales(Actor* actor, int bodyScale, int headScale);
    // Prints the statistics line and resets the statistics.
    static void dumpProcessingTime();
    void detachAllBitmapsFromCache();
    // The merged RGBA image of mesh while the pre-upload callback runs; null
    // outside it or for a mesh this customisation did not texture.
    eBitmap* getPreUploadImage(const eTriMesh* mesh) const;

    // --- Compositing -----------------------------------------------------------
    // Both tables are built by the first controller and never change.
    static void buildLookupTables();
    static unsigned char LookupHS[128][128][4];
    static unsigned char LookupL[64][64];
    // The colour of palette entry (H, S, V) under a layer's shift.
    static void shiftedColour(const unsigned char* entry, const eMergeBitmapInfo& info, unsigned char* rgb);
    // Full-resolution merge of layers first to n - 1 into the RGBA image.
    static void mergeBitmap(eBitmap* output, const eMergeBitmapInfo* layers, int n, int first);
    // Whether mergeBitmap's first layer, base, writes every texel of output.
    static bool baseCoversOutput(const eBitmap* output, const eMergeBitmapInfo& base);
    // Half-resolution merge into an RGBA image of half the texture's size.
    static void mergeBitmapFast(eBitmap* output, const eMergeBitmapInfo* layers, int n, int first);
    // Extra mip levels of a w x h texture: halvings while both sides exceed 16.
    static int mipLevelsFor(int w, int h);
    // Byte offset of level l of an image with bytesPerPixel-scaled levels,
    // each after the previous one on a 32-byte boundary.
    static long long levelOffset(int w, int h, int l, int bytesPerPixelTimes2);
    // Builds the levels after the base image of an RGBA working image whose
    // buffer has room for them; returns their count.
    static int buildRgbaMipMapsInsitu(unsigned char* rgba, int w, int h);
    // Packs levels 0 to levels of the working image into DXT1 at out.
    // Packs each level in bands of block rows; between two bands it calls
    // between(ctx) when given, so a long packing can yield (the bytes are
    // those of packing each level whole: DXT1 blocks are independent).
    static void compressMipmappedRgbaToDxt1(const unsigned char* rgba, int w, int h, int levels, unsigned char* out,
                                            void (*between)(void*) = nullptr, void* ctx = nullptr);

    // --- Statistics, shared by every controller ----------------------------------
    static int _NumCustomizations;
    static float _ProcessingTimeSeconds;
    static float _BuildMipsTimeSeconds;
    static float _ConvertToDxt1TimeSeconds;
    static float _BitmapUploadTimeSeconds;
    static float _PreUploadTexturesTimeSeconds;
    // The longest stretch of work between two yields so far (for the
    // benchmarks; never reset by dumpProcessingTime).
    static float _LongestYieldStretchSeconds;

    // --- Fields ------------------------------------------------------------------
    eString meshNamePrefix;
    bool scalesApplied;
    eString projectPath;
    bool useDxt1;
    eArray<eNode*> customisableMeshes;
    eArray<eTriMesh*> hiddenMeshes;
    IPreUploadTexturesCallback* preUploadCallback;
    // Filled only for the length of the pre-upload callback.
    struct PreUploadImage
    {
        const eTriMesh* mesh;
        eBitmap* image;
    };
    eArray<PreUploadImage> preUploadImages;
    eArray<eRef<eTriMesh>> shownMeshes;
    struct BitmapCacheEntry
    {
        eRef<eBitmap> bitmap;
        bool inUse;
    };
    eArray<BitmapCacheEntry> bitmapCache;
    // Preview outputs of the last customisation, released at the next.
    eArray<eRef<eBitmap>> previewBitmaps;
    uint64_t yieldClock;

    // The layer's image from the bank; fatal when it would have to be loaded.
    eBitmap* getBitmap(eCustomizationBitmap* cbitmap);
    // Binds the bitmap as the first texture of the mesh's material, cloning a
    // shared material or texture first.
    static void setBitmapToMesh(eTriMesh* mesh, eBitmap* bitmap);
    // The scale node above a bone, made on first use; null without the bone.
    static eTransform* getSubScaleTranform(Actor* actor, const char* bone, const char* scaleName);
    // Allocations of outputs and working images.
    eBitmap* allocOutBitmap(int w, int h);
    eBitmap* allocTempBitmap(int w, int h, bool withMips);
    eBitmap* getBitmapFromCache(int w, int h);
    void putBitmapIntoCache(eBitmap* b);
    void recycleBitmapCache();
    // Yields when forced or when 0.01 s passed since the last yield.
    void yieldCheck(bool force);

private:
    struct MeshesList;
    int createMaterialsForMeshes(MeshesList& list, bool fast, bool final, Actor* actor);
};

extern unsigned int eCustomisationController_ClassID;

// Installs the statistics line the game shell prints after a level load.
void installCustomisationStatistics();
