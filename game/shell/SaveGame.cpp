#include "game/shell/SaveGame.h"

#include "engine/core/Log.h"
#include "game/shell/MemoryCard.h"
#include "engine/render/Bitmap.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstring>

// In static storage: the image is too large for a stack and lives the
// whole run.
eSaveGame theSaveGame;

const unsigned char eSaveGame::kMagic[8] = {'q', '7', 's', 'g', '.', '3', 0x0A, 0x0D};

namespace
{
bool sizesValid(long long fileSize, unsigned int headerSize)
{
    if (theMC)
        return theMC->isSaveSizeValid(fileSize, headerSize);
    return eMemoryCard::isSaveSizeValidRule(fileSize, headerSize);
}

// At most the 8 magic bytes, up to the first zero, with every byte that is
// not plain text escaped.
eString printableMagic(const unsigned char* p)
{
    eString s;
    for (int i = 0; i < 8 && p[i]; ++i)
    {
        if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '\\')
        {
            const char c[2] = {char(p[i]), 0};
            s += c;
        }
        else
        {
            eString e;
            e.printf("\\x%02X", p[i]);
            s += e;
        }
    }
    return s;
}
// The header lies outside the checksum, so its values are held to their
// ranges instead: the profile name is its units up to the first zero (at
// most 20, no control characters, no half of a surrogate pair) with zeros
// after it, and each progress value is finite and at most 2^24 either way
// (counts, levels and shares: beyond 2^24 a float no longer counts by ones).
// The reason of a refusal in text; true when the header holds.
bool headerValuesValid(const unsigned char* img, eString& text)
{
    const unsigned char* name = img + eSaveGame::PROFILE_NAME_AT;
    bool ended = false;
    for (int i = 0; i < eSaveGame::PROFILE_NAME_LENGTH; ++i)
    {
        const unsigned u = getBE16(name + 2 * i);
        const unsigned next = i + 1 < eSaveGame::PROFILE_NAME_LENGTH ? getBE16(name + 2 * i + 2) : 0;
        const unsigned prev = i > 0 ? getBE16(name + 2 * i - 2) : 0;
        const char* fault = nullptr;
        if (ended && u != 0)
            fault = "a unit after the name's end";
        else if (!ended && u != 0 && u < 0x20)
            fault = "a control character";
        else if (u >= 0xD800 && u < 0xDC00 && (next < 0xDC00 || next >= 0xE000))
            fault = "half of a surrogate pair";
        else if (u >= 0xDC00 && u < 0xE000 && (prev < 0xD800 || prev >= 0xDC00))
            fault = "half of a surrogate pair";
        if (fault)
        {
            text.printf("WARNING: invalid savegame: profile name unit %i is 0x%04X, %s.\n", i, u, fault);
            return false;
        }
        ended = ended || u == 0;
    }
    const float limit = eSaveGame::kProgressLimit;
    for (int i = 0; i < eSaveGame::NUM_PROGRESS_FIELDS; ++i)
    {
        const unsigned int u = getBE32(img + eSaveGame::PROGRESS_AT + 4 * i);
        float v;
        std::memcpy(&v, &u, 4);
        if (!std::isfinite(v) || v > limit || v < -limit)
        {
            text.printf("WARNING: invalid savegame: progress value %i is %g (0x%08X), outside -%.0f..%.0f.\n", i,
                        double(v), u, double(limit), double(limit));
            return false;
        }
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Writing and reading

void eSaveGame::beginSave()
{
    std::memset(image, 0, HEADER_SIZE);
    pos = HEADER_SIZE;
    size = DATA_END;
    loading = false;
}

void eSaveGame::swap(void* p, int n)
{
    if (!loading)
    {
        if (n < 0 || (long long)pos + n > size)
            errorf("eSaveGame::swap: buffer overrun. (_pos=%i + sz=%i > _size=%i).\n", pos, n, size);
        std::memcpy(image + pos, p, size_t(n));
        pos += n;
        return;
    }
    if (ok)
    {
        ok = n >= 0 && (long long)pos + n <= size;
        if (!ok)
            warningf("eSaveGame::swap: FAILED: end of stream reached. (_pos=%i + sz=%i > _size=%i).\n", pos, n, size);
    }
    if (ok)
        std::memcpy(p, image + pos, size_t(n));
    // Later reads keep their places even after a failure; the cursor stays
    // far from overflowing since sizes come from the serialisers' layout.
    pos += n > 0 ? n : 0;
}

void eSaveGame::skip(long long n)
{
    if (!loading)
        return;
    if (ok)
    {
        ok = n >= 0 && pos + n <= size;
        if (!ok)
            warningf("eSaveGame::swap: FAILED: end of stream reached. (_pos=%i + sz=%lli > _size=%i).\n", pos, n, size);
    }
    if (ok)
        pos += int(n);
    else
        pos = size + 1;
}

void eSaveGame::swapU8(unsigned char& v)
{
    swap(&v, 1);
}

void eSaveGame::swapU16(unsigned short& v)
{
    unsigned char b[2];
    putBE16(b, v);
    swap(b, 2);
    if (loading && ok)
        v = getBE16(b);
}

void eSaveGame::swapU32(unsigned int& v)
{
    unsigned char b[4];
    putBE32(b, v);
    swap(b, 4);
    if (loading && ok)
        v = getBE32(b);
}

void eSaveGame::swapI32(int& v)
{
    unsigned int u = (unsigned int)v;
    swapU32(u);
    v = int(u);
}

void eSaveGame::swapF32(float& v)
{
    unsigned int u;
    std::memcpy(&u, &v, 4);
    swapU32(u);
    std::memcpy(&v, &u, 4);
}

void eSaveGame::swapChars16(char16_t* p, int n)
{
    for (int i = 0; i < n; ++i)
    {
        unsigned short u = (unsigned short)p[i];
        swapU16(u);
        p[i] = char16_t(u);
    }
}

void eSaveGame::endSave()
{
    unsigned char zero = 0;
    while (pos & 3)
        swap(&zero, 1);
    std::memcpy(image + MAGIC_AT, kMagic, sizeof kMagic);
    putBE32(image + SIZE_AT, (unsigned int)pos);
    putBE32(image + CHKSUM_AT, computeChksum((unsigned int)pos));
}

bool eSaveGame::checkImage(const unsigned char* img, long long fileSize, eString* why)
{
    eString text;
    const unsigned int headSize = getBE32(img + SIZE_AT);
    if (std::memcmp(img + MAGIC_AT, kMagic, sizeof kMagic) != 0)
        text.printf("WARNING: invalid savegame: bad magic <%s>.\n", printableMagic(img + MAGIC_AT).c_str());
    else if (fileSize & 3)
        text = "WARNING: invalid savegame: size & 3.\n";
    else if (!sizesValid(fileSize, headSize))
        text.printf("WARNING: invalid savegame: wrong save size (fileSize=%lli, head.size=%i, "
                    "eSaveGame::TOTAL_SAVE_SIZE=%i).\n",
                    fileSize, int(headSize), int(TOTAL_SAVE_SIZE));
    else if (headSize & 3)
        // The checksum sums whole words: bytes of a last part word would
        // lie outside it.
        text.printf("WARNING: invalid savegame: head.size=%u is not a multiple of 4.\n", headSize);
    else
    {
        const unsigned int stored = getBE32(img + CHKSUM_AT);
        const unsigned int actual = computeChksum(img, headSize);
        if (stored != actual)
            text.printf("WARNING: invalid savegame: wrong checksum (head.chksum=0x%08X, chksum of data=0x%08X).\n",
                        stored, actual);
        else
            headerValuesValid(img, text);
    }
    if (why)
        *why = text;
    return text.isEmpty();
}

bool eSaveGame::beginLoad(long long fileSize)
{
    ok = true;
    eString why;
    if (!checkImage(image, fileSize, &why))
    {
        warningf("%s", why.c_str());
        ok = false;
        return false;
    }
    pos = HEADER_SIZE;
    size = int(getBE32(image + SIZE_AT));
    loading = true;
    return true;
}

bool eSaveGame::endLoad()
{
    unsigned char pad = 0;
    while (pos & 3)
        swap(&pad, 1);
    if (!ok)
        return false;
    if (pos != size)
    {
        warningf("WARNING: eSaveGame::endLoad(): Extra data present (%i bytes), _pos=%i, _size=%i.\n", size - pos, pos,
                 size);
        return false;
    }
    return true;
}

unsigned int eSaveGame::computeChksum(const unsigned char* img, unsigned int sz)
{
    if (sz > DATA_END)
        sz = DATA_END;
    unsigned int sum = 0;
    const long long n = ((long long)sz - HEADER_SIZE) / 4;
    for (long long i = 0; i < n; ++i)
        sum += getBE32(img + HEADER_SIZE + 4 * i);
    return sum;
}

unsigned int eSaveGame::computeChksum(unsigned int sz) const
{
    return computeChksum(image, sz);
}

// ---------------------------------------------------------------------------
// Header fields

void eSaveGame::setProfileName(const char16_t* name)
{
    unsigned char* p = image + PROFILE_NAME_AT;
    std::memset(p, 0, 2 * PROFILE_NAME_LENGTH);
    int n = 0;
    while (name && n < PROFILE_NAME_LENGTH && name[n])
        ++n;
    for (int i = 0; i < n; ++i)
    {
        // What a load would refuse is written as the replacement character:
        // a control character, half of a surrogate pair (also one cut by
        // the length).
        char16_t u = name[i];
        const bool high = u >= 0xD800 && u < 0xDC00, low = u >= 0xDC00 && u < 0xE000;
        if (u < 0x20 || (high && (i + 1 >= n || name[i + 1] < 0xDC00 || name[i + 1] >= 0xE000)) ||
            (low && (i == 0 || name[i - 1] < 0xD800 || name[i - 1] >= 0xDC00)))
            u = 0xFFFD;
        putBE16(p + 2 * i, u);
    }
}

eStringW eSaveGame::getProfileName() const
{
    char16_t units[PROFILE_NAME_LENGTH];
    int n = 0;
    for (; n < PROFILE_NAME_LENGTH; ++n)
    {
        units[n] = char16_t(getBE16(image + PROFILE_NAME_AT + 2 * n));
        if (!units[n])
            break;
    }
    eStringW s;
    s.create(units, n);
    return s;
}

void eSaveGame::setProgress(const GameProgress& progress)
{
    for (int i = 0; i < NUM_PROGRESS_FIELDS; ++i)
    {
        // A value a load would refuse is saved at the nearest end of the
        // range (not a number as 0), so that the save stays loadable.
        float v = progress.values[i];
        if (!(v >= -kProgressLimit && v <= kProgressLimit))
        {
            const float kept = std::isnan(v) ? 0.0f : v > 0 ? kProgressLimit : -kProgressLimit;
            warningf("WARNING: eSaveGame::setProgress: progress value %i (%g) saved as %g.\n", i, double(v),
                     double(kept));
            v = kept;
        }
        unsigned int u;
        std::memcpy(&u, &v, 4);
        putBE32(image + PROGRESS_AT + 4 * i, u);
    }
}

eSaveGame::GameProgress eSaveGame::getProgress() const
{
    GameProgress progress;
    for (int i = 0; i < NUM_PROGRESS_FIELDS; ++i)
    {
        const unsigned int u = getBE32(image + PROGRESS_AT + 4 * i);
        std::memcpy(&progress.values[i], &u, 4);
    }
    return progress;
}

// ---------------------------------------------------------------------------
// Photos

namespace
{
bool isPhotoIndex(int i)
{
    return i >= 0 && i < eSaveGame::NUM_PHOTOS;
}
} // namespace

eBitmap* eSaveGame::loadPhoto(int i) const
{
    if (!isPhotoIndex(i))
    {
        warningf("WARNING: eSaveGame::loadPhoto: no photo %i.\n", i);
        return nullptr;
    }
    eBitmap* b = new eBitmap(PHOTO_WIDTH, PHOTO_HEIGHT, eBitmap::DXT1);
    b->addRef();
    std::memcpy(b->getImage(), image + PHOTO_OFFSET + i * PHOTO_SIZE, PHOTO_SIZE);
    return b;
}

bool eSaveGame::savePhoto(int i, eBitmap* b)
{
    if (!isPhotoIndex(i) || !b || b->getWidth() != PHOTO_WIDTH || b->getHeight() != PHOTO_HEIGHT ||
        b->getFormat() != eBitmap::DXT1 || !b->getImage() || b->getImageSize() < PHOTO_SIZE)
    {
        warningf("WARNING: eSaveGame::savePhoto: photo %i refused (a photo is %ix%i in format %i).\n", i,
                 int(PHOTO_WIDTH), int(PHOTO_HEIGHT), int(eBitmap::DXT1));
        return false;
    }
    std::memcpy(image + PHOTO_OFFSET + i * PHOTO_SIZE, b->getImage(), PHOTO_SIZE);
    return true;
}

bool eSaveGame::isPhotoExist(int i) const
{
    if (!isPhotoIndex(i))
        return false;
    const unsigned char* p = image + PHOTO_OFFSET + i * PHOTO_SIZE;
    for (int k = 0; k < PHOTO_SIZE; ++k)
        if (p[k])
            return true;
    return false;
}

void eSaveGame::clearPhotos()
{
    std::memset(image + PHOTO_OFFSET, 0, size_t(NUM_PHOTOS) * PHOTO_SIZE);
}
