// The demo disc's UI layouts and their pictures: the loading screen
// ("ui/loadingScreen.exui" with its level, logo and caption pictures), and a
// panel layout ("ui/panel.exui") that a menu layout ("ui/menu.exui") embeds
// twice. Layouts are built as objects and written with the engine's XML
// object writer; the pictures are generated and written as TGA files with
// their archived forms beside them.
#pragma once

#include <cstddef>
#include <filesystem>

class eUIAsset;

typedef void (*eWriteDiscFn)(const std::filesystem::path&, const void*, size_t);

void buildDemoLayouts(eWriteDiscFn writeDisc);

class eBitmap;
// A generated picture written as the layouts' pictures are: the TGA under
// its name in lower case and its archived form beside it.
void writeLayoutPicture(eWriteDiscFn writeDisc, eBitmap* picture);

// The layouts as the builder makes them (no file read); their pictures are
// named, not loaded.
eUIAsset* makeLoadingScreenLayout();
eUIAsset* makePanelLayout();
eUIAsset* makeMenuLayout();
