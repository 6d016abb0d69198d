// The demo disc's UI layouts and their pictures: the loading screen
// ("ui/loadingScreen.exui" with its level, logo and caption pictures), and a
// panel layout ("ui/panel.exui") that a menu layout ("ui/menu.exui") embeds
// twice. Layouts are built as objects and written with the engine's XML
// object writer; the pictures are generated and written as TGA files with
// their archived forms beside them.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/render/Bitmap.h"

#include <functional>

class eUIAsset;
class eUIImage;
class eDiscWriter;

void buildDemoLayouts(eDiscWriter& disc);

class eBitmap;
// A generated picture written as the layouts' pictures are: the TGA under
// its name in lower case and its archived form beside it.
void writeLayoutPicture(eDiscWriter& disc, eBitmap* picture);

// The layouts as the builder makes them (no file read); their pictures are
// named, not loaded.
eUIAsset* makeLoadingScreenLayout();
eUIAsset* makePanelLayout();
eUIAsset* makeMenuLayout();

// What the demo's layout builders share: a picture of w x h pixels coloured
// by fn(x, y); a picture a layout names (only its name and size are
// written); an image node; a layout written as the engine's XML object file
// under its name.
eRef<eBitmap> generatedPicture(const char* name, int w, int h, const std::function<eColor4ub(int, int)>& fn);
// A generated picture written at once as a layout's picture, and a colour
// channel from a float, clamped to 0..255.
void writeGeneratedPicture(eDiscWriter& disc, const char* name, int w, int h,
                           const std::function<eColor4ub(int, int)>& fn);
unsigned char colourByte(float v);
eBitmap* namedPicture(const char* name, int w, int h);
eUIImage* layoutImage(const char* name, eBitmap* bitmap, int alignment, const ePoint2& leftTop);
void writeLayout(eDiscWriter& disc, eUIAsset* layout);
