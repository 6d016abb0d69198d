// Format conversion and resampling of bitmaps.
#include "engine/render/Bitmap.h"
#include "engine/render/Dxt1.h"

#include "engine/core/Log.h"
#include "engine/render/Quantizer.h"

#include <squish.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// DXT1 with the fast range fit and the perceptual colour weights.
// (libsquish takes the colour metric as weights.)
const int SQUISH_FLAGS = squish::kDxt1 | squish::kColourRangeFit;
constexpr float kPerceptualMetric[3] = {0.2126f, 0.7152f, 0.0722f};

long long pixelsOf(const eBitmap* b)
{
    return (long long)(b->storedWidth > 0 ? b->storedWidth : 0) * (b->storedHeight > 0 ? b->storedHeight : 0);
}

// width x height, but never more than the stored pixels.
long long logicalPixels(const eBitmap* b)
{
    long long n = (long long)(b->width > 0 ? b->width : 0) * (b->height > 0 ? b->height : 0);
    long long stored = pixelsOf(b);
    return n < stored ? n : stored;
}

unsigned char* newImage(long long bytes)
{
    unsigned char* p = eBitmap::allocBuffer(bytes);
    if (p)
        std::memset(p, 0, size_t(bytes));
    return p;
}

} // namespace

void eBitmap::quantize(BitmapFormat)
{
    long long n = pixelsOf(this);
    std::vector<unsigned char> rgba(size_t(n) * 4, 0);
    if (image && n > 0)
        std::memcpy(rgba.data(), image, size_t(n) * 4);
    eQuantizer q(rgba.data(), storedWidth > 0 ? storedWidth : 0, storedHeight > 0 ? storedHeight : 0);
    q.run();
    unsigned char* indices = newImage(n);
    if (n > 0)
        std::memcpy(indices, q.getIndexImage().data(), size_t(n));
    setImage(indices);
    unsigned char* pal = allocBuffer(PALETTE_SIZE);
    std::memcpy(pal, q.getPalette(), PALETTE_SIZE);
    setPalette(pal);
}

void eBitmap::convertToDXT1()
{
    int levels = usableMipCount();
    long long slot[MAX_MIP_LEVELS + 1];
    long long total = 0;
    for (int k = 0; k <= levels; ++k)
    {
        int w = storedWidth >> k, h = storedHeight >> k;
        slot[k] = total;
        total += (squish::GetStorageRequirements(w, h, SQUISH_FLAGS) + 31) & ~31;
    }
    unsigned char* blocks = newImage(total);
    for (int k = 0; k <= levels && image; ++k)
    {
        int w = storedWidth >> k, h = storedHeight >> k;
        compressRgbaToDXT1(image + getLevelOffset(k), w, h, blocks + slot[k]);
    }
    setImage(blocks);
    format = DXT1;
    mipLevelCount = levels;
    // The compressed levels after the top one.
    mipDataSize = levels > 0 ? int(total - getImageSize()) : 0;
}

void compressRgbaToDXT1(const unsigned char* rgba, int w, int h, unsigned char* out)
{
    // libsquish takes the weights through a pointer to non-const.
    float metric[3] = {kPerceptualMetric[0], kPerceptualMetric[1], kPerceptualMetric[2]};
    // Blocks packed before on this thread, by a hash of their pixels and
    // mask: a block's bytes depend on those alone, and the pictures repeat
    // blocks (flat areas, the small mip levels, the same part customised on
    // two actors), so a block met again takes the bytes packed the first
    // time. A set holds the last two blocks hashed to it, the later used
    // first: two blocks that keep coming back in turn (two flat colours of
    // one picture) do not put each other out.
    struct Packed
    {
        unsigned char block[16 * 4];
        int mask; // 0: the slot is empty
        unsigned char bytes[8];
    };
    const int kBits = 10;
    static thread_local std::vector<Packed> kept(size_t(2) << kBits);
    Packed* packed = kept.data();
    // Block by block on the calling thread: the library's whole-image call
    // hands the rows of blocks to a team of OpenMP threads, which on a busy
    // machine spend many times the packing itself waiting for each other
    // (and hold the caller for as long). Each block is packed from the same
    // pixels and mask (the pixels past the picture's edge left out), so the
    // bytes are the whole-image call's.
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4)
        {
            unsigned char block[16 * 4];
            int mask = 0;
            if (x + 4 <= w && y + 4 <= h)
            {
                // A whole block: its four rows of four texels.
                for (int py = 0; py < 4; ++py)
                    std::memcpy(block + 16 * py, rgba + 4 * ((long long)(y + py) * w + x), 16);
                mask = 0xFFFF;
            }
            else
            {
                std::memset(block, 0, sizeof block);
                for (int py = 0; py < 4 && y + py < h; ++py)
                    for (int px = 0; px < 4 && x + px < w; ++px)
                    {
                        std::memcpy(block + 4 * (4 * py + px), rgba + 4 * ((long long)(y + py) * w + x + px), 4);
                        mask |= 1 << (4 * py + px);
                    }
            }
            uint64_t hash = uint64_t(mask);
            for (int k = 0; k < 8; ++k)
            {
                uint64_t word;
                std::memcpy(&word, block + 8 * k, 8);
                hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
            }
            Packed* set = packed + 2 * (hash >> (64 - kBits));
            auto holds = [&](const Packed& p) { return p.mask == mask && std::memcmp(p.block, block, sizeof block) == 0; };
            if (!holds(set[0]))
            {
                // The other one, or a new block in place of the one used
                // longer ago; either way the block is used first from now.
                if (holds(set[1]))
                    std::swap(set[0], set[1]);
                else
                {
                    set[1] = set[0];
                    squish::CompressMasked(block, mask, set[0].bytes, SQUISH_FLAGS, metric);
                    std::memcpy(set[0].block, block, sizeof block);
                    set[0].mask = mask;
                }
            }
            std::memcpy(out, set[0].bytes, 8);
            out += 8;
        }
}

void eBitmap::decompressDXT1()
{
    int w = storedWidth > 0 ? storedWidth : 0, h = storedHeight > 0 ? storedHeight : 0;
    long long need = (long long)((w + 3) / 4) * ((h + 3) / 4) * 8;
    long long have = image ? getImageSize() + (mipDataSize > 0 ? mipDataSize : 0) : 0;
    std::vector<unsigned char> padded;
    const unsigned char* blocks = image;
    if (have < need)
    {
        // A picture whose sides are no multiples of 4 keeps fewer bytes than
        // its blocks take; the missing ones read as zero.
        padded.assign(size_t(need), 0);
        if (image && have > 0)
            std::memcpy(padded.data(), image, size_t(have));
        blocks = padded.data();
    }
    unsigned char* rgba = newImage((long long)w * h * 4);
    if (rgba)
        squish::DecompressImage(rgba, w, h, blocks, SQUISH_FLAGS);
    setImage(rgba);
    format = RGBX8;
}

void eBitmap::convertTo(BitmapFormat target)
{
    if (target == format)
        return;
    int from = format;
    int key = int(target) + 100 * from;
    if (!(target == DXT1 || key == 4 || key == 400 || key == 203 || key == 302))
    {
        mipLevelCount = 0;
        mipDataSize = 0;
    }
    long long n = pixelsOf(this);
    switch (key)
    {
    case 4:   // RGBA8 -> RGBX8
    case 400: // RGBX8 -> RGBA8
        if (image)
            for (long long i = 0, m = logicalPixels(this); i < m; ++i)
                image[4 * i + 3] = 255;
        break;
    case 203:
    case 302:
        if (palette)
            for (int i = 0; i < 256; ++i)
                palette[4 * i + 3] = 255;
        break;
    case 100:
    case 104:
    {
        unsigned char* out = newImage(n * 4);
        if (image)
            for (long long i = 0, m = logicalPixels(this); i < m; ++i)
            {
                out[4 * i] = image[3 * i];
                out[4 * i + 1] = image[3 * i + 1];
                out[4 * i + 2] = image[3 * i + 2];
                out[4 * i + 3] = 255;
            }
        setImage(out);
        break;
    }
    case 1:
    case 401:
    {
        unsigned char* out = newImage(n * 3);
        if (image)
            for (long long i = 0; i < n; ++i)
            {
                out[3 * i] = image[4 * i];
                out[3 * i + 1] = image[4 * i + 1];
                out[3 * i + 2] = image[4 * i + 2];
            }
        setImage(out);
        break;
    }
    case 201:
    case 301:
    case 200:
    case 204:
    case 300:
    case 304:
    {
        int bytes = (key == 201 || key == 301) ? 3 : 4;
        unsigned char* out = newImage(n * bytes);
        if (image && palette)
            for (long long i = 0; i < n; ++i)
                std::memcpy(out + bytes * i, palette + 4 * image[i], size_t(bytes));
        setImage(out);
        setPalette(nullptr);
        break;
    }
    case 2:
    case 3:
    case 402:
    case 403:
        quantize(target);
        break;
    case 102:
    case 103:
        convertTo(RGBX8);
        quantize(target);
        break;
    case 78:
    case 278:
    case 378:
    case 478:
        convertTo(RGBA8);
        convertToDXT1();
        break;
    case 7800:
    case 7802:
    case 7803:
    case 7804:
        decompressDXT1();
        if (target != RGBX8)
            convertTo(target);
        break;
    case 502:
    case 603:
        dprintf("WARNING: not supported: eBitmap::convertTo: unknown combination (%i -> %i)\n", from, int(target));
        break;
    default:
        errorf("eBitmap::convertTo: unknown combination (%i -> %i)", from, int(target));
    }
    format = target;
}

void eBitmap::scale(int newWidth, int newHeight, unsigned char* scratch)
{
    if (newWidth == 0 && newHeight == 0)
    {
        freeBuffer(image);
        freeBuffer(palette);
        return;
    }
    if (newWidth == storedWidth && newHeight == storedHeight)
        return;
    if (newWidth <= 0 || newHeight <= 0)
        return;
    if (format == DXT1)
    {
        // Blocks cannot be resampled byte by byte: through RGBA and back.
        decompressDXT1();
        format = RGBA8;
        mipLevelCount = 0;
        mipDataSize = 0;
        scale(newWidth, newHeight, nullptr);
        convertTo(DXT1);
        return;
    }
    int t = getTexelSize();
    long long bytes = (long long)newWidth * newHeight * t;
    int sw = width < storedWidth ? width : storedWidth;
    int sh = height < storedHeight ? height : storedHeight;
    // Pixels that cannot be resampled (no texel size, an empty source) keep
    // their sizes: the buffer still holds the old ones, and a caller that
    // trusted the new sizes would read past it.
    if (image && (t <= 0 || sw <= 0 || sh <= 0))
        return;
    if (image)
    {
        bool useScratch = scratch && bytes <= getImageSize();
        unsigned char* dst = useScratch ? scratch : newImage(bytes);
        const unsigned char* src = image;
        long long stride = storedWidth;
        if (t == 1 || newWidth > sw || newHeight > sh)
        {
            for (int y = 0; y < newHeight; ++y)
                for (int x = 0; x < newWidth; ++x)
                {
                    long long sx = (long long)x * sw / newWidth, sy = (long long)y * sh / newHeight;
                    std::memcpy(dst + ((long long)y * newWidth + x) * t, src + (sy * stride + sx) * t, size_t(t));
                }
        }
        else
        {
            int cw = sw / newWidth, ch = sh / newHeight;
            if (cw < 1)
                cw = 1;
            if (ch < 1)
                ch = 1;
            unsigned area = unsigned(cw * ch);
            for (int y = 0; y < newHeight; ++y)
                for (int x = 0; x < newWidth; ++x)
                    for (int c = 0; c < t; ++c)
                    {
                        unsigned sum = 0;
                        for (int j = 0; j < ch; ++j)
                            for (int i = 0; i < cw; ++i)
                                sum += src[(((long long)y * ch + j) * stride + (long long)x * cw + i) * t + c];
                        dst[((long long)y * newWidth + x) * t + c] = static_cast<unsigned char>(sum / area);
                    }
        }
        if (useScratch)
            std::memcpy(image, scratch, size_t(bytes));
        else
            setImage(dst);
    }
    width = storedWidth = newWidth;
    height = storedHeight = newHeight;
    // The resampled image has the top level only.
    mipLevelCount = 0;
    mipDataSize = 0;
}
