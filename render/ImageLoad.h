// Image files: the TGA, BMP and DDS readers, the TGA writer, and what loading
// a bitmap by name reads of the global settings.
//
// Files are read whole through the file system and parsed by a bounded
// reader: a read past the end of the file is the fatal
// "%s: reading failure at %i (requested size is %i).", and sizes are checked
// against the bytes present before any image is allocated.
#pragma once

#include "core/Ref.h"

#include <vector>

class eBitmap;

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

// Image lists (".ifl" names) are made by the image-list code, which installs
// this; without it an ".ifl" name is not a loadable bitmap name.
extern eBitmap* (*eIflBitmapFactory)(const char* name);

