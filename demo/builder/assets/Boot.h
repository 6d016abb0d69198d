// The demo disc's start-up pictures: the publisher's and the maker's logos
// and, for six languages, the two wrist-strap pictures (each naming the key
// that skips them), each a generated picture with its text rendered in
// DejaVu Sans through FreeType, written in the archived form the game loads;
// and the save banner and icon ("misc/savebanner/en/", BMP files) that the
// save device puts beside the saves.
#pragma once

#include "assets/Layouts.h"

class eDiscWriter;

void buildBootPictures(eDiscWriter& disc);

class eBitmap;
// The archived form the game loads a ".bmp" name from (".ebb" beside it).
void writeArchived(eDiscWriter& disc, eBitmap* picture, const std::string& name);

// One line of UTF-8 text for drawCaptions: its size in pixels, its left end
// at x and its baseline at y, in colour (r, g, b).
struct eCaptionLine
{
    const char* text;
    int pixels;
    int x, y;
    unsigned char r, g, b;
};
// Draws the lines onto picture in DejaVu Sans (the start-up pictures' font).
void drawCaptions(eBitmap* picture, const eCaptionLine* lines, int count);
