// eBitmap: the engine's image.
//
// A counted object holding a width x height picture in one of a fixed set of
// pixel formats, with an optional 256-entry palette, optional mip levels after
// the top level in the same buffer, an optional alpha sub-bitmap and, once it
// has been handed to the graphics processor, its native texture record.
//
// Linear layout: rows from top to bottom, pixels left to right, row length =
// stored width, no padding. A palette is 256 entries of R, G, B, A. DXT1
// images are 8-byte S3TC blocks of 4x4 texels in rows of ceil(w / 4) blocks.
// Level k >= 1 of a mipmapped image has size (w >> k, h >> k) and starts at
// the next 32-byte boundary after level k - 1.
//
// Buffers live in the graphics-usable heap, 32-byte aligned. A buffer that
// lies inside the temp area belongs to the area and is never freed here.
//
// Archived and loaded bitmaps are outside data: every size read from a file
// is checked against the bytes present before anything is allocated, and
// the mip fields are only trusted as far as the image buffer holds them
// (usableMipCount).
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include <cstdint>

class eDrawContext;
struct eGCNativeTexture;

struct eColor4ub
{
    unsigned char r, g, b, a;

    bool operator==(const eColor4ub& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const eColor4ub& o) const { return !(*this == o); }
};

class eBitmap : public eRefCounter
{
    E_TYPE(eBitmap)
public:
    enum BitmapFormat : int
    {
        RGBA8 = 0,
        RGB8 = 1,
        PAL8_RGBA8 = 2,
        PAL8_RGBX8 = 3,
        RGBX8 = 4,
        PAL8_RGBA8_IDTEX8 = 5,
        PAL8_RGBX8_IDTEX8 = 6,
        RGBA8_SWIZZLED = 44,
        RGBX8_SWIZZLED = 45,
        PAL8_46 = 46, // one index per pixel with a palette; no name of its own
        PAL8_47 = 47,
        DXT1 = 78,
        DDS_FILE = 79 // the whole DDS file kept in the file buffer
    };

    enum : int
    {
        PALETTE_SIZE = 1024,
        MAX_EXTEND = 2048,
        MAX_MIP_LEVELS = 11 // levels below the top one that a 2048 image can have
    };

    static int _InstanceCount;
    // 0: a named bitmap is archived by its name only (the short record).
    static unsigned char _ImageSerializationMode;

    eBitmap();
    eBitmap(int width, int height, BitmapFormat format);
    // Adopts data (an OSMem1Alloc block, or one inside the temp area) as the
    // image; no palette.
    eBitmap(int width, int height, unsigned char* data, BitmapFormat format);
    eBitmap(eBitmap& source, eCloner& cloner);
    ~eBitmap() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    eString toString() override;

    virtual bool isValid();
    virtual void restart();
    virtual void copyFrom(const eBitmap* source);
    virtual void upload();
    virtual void unload();
    virtual eBitmap* getSubBitmap(eDrawContext* dc);

    // --- Queries -----------------------------------------------------------
    static int getTexelSize(BitmapFormat format);
    static long long getImageSize(BitmapFormat format, long long width, long long height);
    static bool hasPalette(BitmapFormat format);
    static const char* getTypeNameOf(BitmapFormat format);

    int getTexelSize() const { return getTexelSize(format); }
    // Of the format and the stored dimensions (64-bit: sizes come from files).
    long long getImageSize() const;
    bool hasPalette() const { return hasPalette(format); }
    eString getTypeName() const { return eString(getTypeNameOf(format)); }

    static bool isValidExtend(int n);
    bool isPow2() const { return isValidExtend(width) && isValidExtend(height); }

    const eString& getName() const { return name; }
    void setName(const eString& n) { name = n; }
    eRef<eBitmap> getAlphaSubBitmap() const { return alphaSubBitmap; }
    void setAlphaSubBitmap(eBitmap* b) { alphaSubBitmap = b; }

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    BitmapFormat getFormat() const { return format; }
    unsigned char* getImage() const { return image; }
    unsigned char* getPalette() const { return palette; }
    unsigned char* getFileBuffer() const { return fileBuffer; }
    int getFileBufferSize() const { return fileBufferSize; }
    eGCNativeTexture* getNativeTexture() const { return nativeTexture; }
    bool isUploaded() const { return uploaded; }

    // Byte offset of mip level k (0 = the top level) in the linear image.
    long long getLevelOffset(int k) const;
    // Bytes of level k in the linear image.
    long long getLevelSize(int k) const;
    // The mip levels below the top that the image buffer really holds: at
    // most the mip count, at most MAX_MIP_LEVELS, none of size 0 and none
    // past image size + mip data size.
    int usableMipCount() const;

    // --- Pixels ------------------------------------------------------------
    eColor4ub getPixel(int x, int y, bool wrapX, bool wrapY) const;
    eColor4ub getPixel(float u, float v, bool wrapX, bool wrapY) const;
    // Callers pass coordinates inside the bitmap.
    void setPixel(int x, int y, eColor4ub c);
    void clear(eColor4ub c);
    void clear(unsigned char r, unsigned char g, unsigned char b, unsigned char a);

    // --- Buffers and settings ------------------------------------------------
    void setFormat(BitmapFormat f) { format = f; }
    void setImage(unsigned char* data);
    void setPalette(unsigned char* data);
    void setFileBuffer(unsigned char* data, unsigned int size);
    void setDimensions(int w, int h);
    void setStoredDimensions(int w, int h)
    {
        storedWidth = w;
        storedHeight = h;
    }
    void setMipLevels(int count, int dataSize)
    {
        mipLevelCount = count;
        mipDataSize = dataSize;
    }
    static void copyMemory(unsigned char*& dst, unsigned char* src, unsigned long n);
    // Frees a buffer unless it lies inside the temp area.
    static void freeBuffer(unsigned char*& p);
    // A new image buffer (graphics heap, 32-byte aligned).
    static unsigned char* allocBuffer(long long n);

    void enableDynamicUsage() { dynamicUsage = true; }
    void setDynamicUsageReadWrite(bool on) { dynamicReadWrite = on; }
    bool isDynamicReadWrite() const { return dynamicUsage && dynamicReadWrite; }
    void beginEdit() { editing = true; }
    void endEdit();
    void makeAllDirty() { dirtyFlags = 0xFFFFFFFFu; }
    void clearDirtyFlags() { dirtyFlags = 0; }
    void disableMipmaps(bool on) { mipmapsDisabled = on; }

    // --- Conversion and resampling ------------------------------------------
    void convertTo(BitmapFormat target);
    void scale(int newWidth, int newHeight, unsigned char* scratch);

    // --- Loading by name -------------------------------------------------------
    static eRef<eBitmap> load(const char* name);
    static void applySaturation(eBitmap* bitmap);
    static void applySaturation(eBitmap* bitmap, float brightness, float saturation, float hue, float offsetR,
                                float offsetG, float offsetB);

    // --- Fields ----------------------------------------------------------------
    int width, height;
    int storedWidth, storedHeight;
    eGCNativeTexture* nativeTexture;
    unsigned char* image;
    unsigned char* palette;
    BitmapFormat format;
    eString name;
    bool uploaded;
    bool dynamicUsage;
    bool dynamicReadWrite;
    unsigned int dirtyFlags;
    bool mipmapsDisabled;
    int mipLevelCount;
    int mipDataSize;
    eRef<eBitmap> alphaSubBitmap;
    unsigned char* fileBuffer;
    int fileBufferSize;
    bool editing;

private:
    bool readingAlpha; // while its record reads the alpha sub-bitmap
    eColor4ub dxt1Texel(int x, int y) const;
    void convertToDXT1();
    void decompressDXT1();
    void quantize(BitmapFormat target);
};

extern unsigned int eBitmap_ClassID;
// True only while a destructor unloads its bitmap.
extern bool g_isKillingBitmap;

// Decodes texel (x & 3, y & 3) of one standard-order DXT1 block.
eColor4ub decodeDXT1Texel(const unsigned char* block, int x, int y);
