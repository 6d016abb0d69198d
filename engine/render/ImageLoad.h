// Image files: the TGA, BMP and DDS readers, the TGA writer, and what loading
// a bitmap by name reads of the global settings.
//
// Files are read whole through the file system and parsed by a bounded
// reader: a read past the end of the file is the fatal
// "%s: reading failure at %i (requested size is %i).", and sizes are checked
// against the bytes present before any image is allocated.
#pragma once

#include "engine/core/Ref.h"

#include <vector>

class eBitmap;
class eString;

eBitmap* bmpLoad(const char* name);
eBitmap* tgaLoad(const char* name);
eBitmap* ddsLoad(const char* name, bool warn);
// Writes a TGA file on the host (a path of the host's). Returns false, with a
// warning, when the file cannot be opened or the format cannot be written.
bool tgaSave(const char* name, eBitmap* bitmap);
// The bytes tgaSave writes; empty for a format it cannot write.
std::vector<unsigned char> tgaEncode(eBitmap* bitmap);
void convertShadowMapGrayImageIntoAlpha(eBitmap* bitmap);

// The parsers behind the readers, on a file already in memory (the buffer
// stays the caller's). name is used in messages and as the bitmap's name.
eBitmap* bmpParse(const char* name, const unsigned char* data, unsigned int size);
eBitmap* tgaParse(const char* name, const unsigned char* data, unsigned int size);
// Takes a copy of the file as the bitmap's file buffer.
eBitmap* ddsParse(const char* name, const unsigned char* data, unsigned int size, bool warn);

// Loading through the resource cache (theFactory).
// The factory's loader of bitmaps (eBitmap::load): entries made with it are
// the bitmaps every user of a file name shares.
eRef<eRefCounter> theFactory_loadBitmap(const char* name);
// The bitmap of a name, loaded once (eBitmap::load) and shared; an animated
// image list is handed out as a copy of its own, so every user animates it
// separately.
eRef<eBitmap> theFactory_getBitmap(eString name);

// What loading by name reads of the application's settings and of the
// level's "misc.ini" (the colour shift). The application layer sits above
// the renderer and installs these before main runs; without them bitmaps are
// read as plain files at full quality with no colour shift.
struct eBitmapLoadSettings
{
    bool archivedBitmaps = false;
    bool xboxOrSim = false;
    bool pcOrSim = false;
    bool ps2OrSim = false;
    bool textureLowQuality = false;
};
struct eBitmapLoadHooks
{
    void (*settings)(eBitmapLoadSettings& settings) = nullptr;
    // The level setting of key, or defaultValue when there is none.
    const char* (*levelSetting)(const char* key, const char* defaultValue) = nullptr;
};
extern eBitmapLoadHooks eBitmapLoad_Hooks;

