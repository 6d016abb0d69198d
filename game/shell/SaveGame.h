// eSaveGame: the in-memory image of one save file, a fixed 819,200-byte
// block: a 120-byte header (magic, profile name, data size, checksum, the
// game-progress summary), the data area the level list serialises the game
// into (up to byte 32,768), nine photo slots and an unused tail. The one
// instance, theSaveGame, carries every slot save and load and the
// high-score record; the save device writes and reads it byte for byte.
//
// Every number in the file is big-endian: serialisers move each field
// through a typed swap (swapU32, swapF32, ...) that reads or writes those
// bytes at the cursor, never a host structure. A loaded image is outside
// data: beginLoad checks magic, length, sizes and checksum before anything
// is read, and reads past the data end stop copying and mark the image bad.
// The header lies outside the checksum, so its values are held to their
// ranges (a profile name of plain units with zeros after its end, progress
// values finite within kProgressLimit); the writer keeps to the same rules.
#pragma once

#include "engine/core/String.h"

#include <cstddef>
#include <cstring>

class eBitmap;

class eSaveGame
{
public:
    enum
    {
        TOTAL_SAVE_SIZE = 819200,
        HEADER_SIZE = 120,
        DATA_END = 32768, // the header and the data area end here
        MAX_DATA_SIZE = DATA_END - HEADER_SIZE,
        NUM_PHOTOS = 9,
        PHOTO_WIDTH = 512,
        PHOTO_HEIGHT = 336,
        PHOTO_SIZE = 86016, // 4 bits a pixel
        PHOTO_OFFSET = DATA_END,
        PROFILE_NAME_LENGTH = 20,
        NUM_PROGRESS_FIELDS = 16
    };
    // Header offsets.
    enum
    {
        MAGIC_AT = 0,
        PROFILE_NAME_AT = 8,
        SIZE_AT = 48,
        CHKSUM_AT = 52,
        PROGRESS_AT = 56
    };
    static const unsigned char kMagic[8];
    // A progress value lies in -kProgressLimit..kProgressLimit (2^24, beyond
    // which a float no longer counts by ones); a load refuses others.
    static constexpr float kProgressLimit = 16777216.0f;

    // The game-progress summary kept in the header; its meaning is the level
    // list's.
    struct GameProgress
    {
        float values[NUM_PROGRESS_FIELDS] = {};
    };

    // Writing: zeroes the header and starts the cursor at the data area.
    void beginSave();
    // Pads the data to a multiple of 4 and fills the header.
    void endSave();
    // Checks a freshly read image whose file was fileSize bytes long; on
    // success the cursor stands at the data area for reading.
    bool beginLoad(long long fileSize);
    // True when the whole data area was read and nothing failed.
    bool endLoad();

    // Moves n bytes between p and the image at the cursor (image <- p while
    // writing, p <- image while reading) and advances the cursor.
    void swap(void* p, int n);
    // The same for one big-endian field.
    void swapU8(unsigned char& v);
    void swapU16(unsigned short& v);
    void swapU32(unsigned int& v);
    void swapI32(int& v);
    void swapF32(float& v);
    // n UTF-16 units, each big-endian.
    void swapChars16(char16_t* p, int n);
    // Advances the cursor over n bytes while reading (they are not copied).
    void skip(long long n);

    // The sum of the big-endian words of the data area ending at size.
    unsigned int computeChksum(unsigned int size) const;
    static unsigned int computeChksum(const unsigned char* image, unsigned int size);
    // The checks of beginLoad over bytes in a buffer; the reason of a refusal
    // in why (the warning's text) when given.
    static bool checkImage(const unsigned char* image, long long fileSize, eString* why);

    void setProfileName(const char16_t* name);
    // At most 20 units: a full-length name has no terminator in the file.
    eStringW getProfileName() const;
    void setProgress(const GameProgress& p);
    GameProgress getProgress() const;

    // Photos 0 to 8 of 512 x 336 pixels in the 4-bit block format. A slot
    // outside that range or a bitmap of another size or format is refused.
    eBitmap* loadPhoto(int i) const;
    bool savePhoto(int i, eBitmap* b);
    bool isPhotoExist(int i) const;
    void clearPhotos();

    unsigned char* bytes() { return image; }
    const unsigned char* bytes() const { return image; }
    int getSize() const { return size; }
    int getPos() const { return pos; }
    bool isLoading() const { return loading; }
    bool isOk() const { return ok; }

private:
    int size = DATA_END;
    int pos = HEADER_SIZE;
    bool loading = false;
    bool ok = true;
    alignas(32) unsigned char image[TOTAL_SAVE_SIZE] = {};
};

extern eSaveGame theSaveGame;

