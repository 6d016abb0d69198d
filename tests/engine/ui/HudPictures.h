// Pictures on the test disc for the HUD tests, as the disc holds them: the
// TGA and its archived form, which the game reads by default.
#pragma once

#include "engine/core/Archive.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{
// name without extension, lower case, relative to media.
inline void writeHudBitmap(const std::string& media, const std::string& name, eBitmap* source)
{
    std::vector<unsigned char> tga = tgaEncode(source);
    ASSERT_TRUE(writeTestFile(media + "/" + name + ".tga", tga.data(), tga.size()));
    eRef<eBitmap> read = tgaParse((name + ".tga").c_str(), tga.data(), unsigned(tga.size()));
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1;
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = read.get();
    ar.serializeObject(root);
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    ASSERT_TRUE(writeTestFile(media + "/" + name + ".ebt", ar.data(), size_t(ar.length())));
}

inline void writeHudPicture(const std::string& media, const std::string& name, int w, int h)
{
    eRef<eBitmap> source = new eCheckerboard(w, h, 8, 8, eBitmap::RGBA8, 0xFF2080E0u, 0xFFF0F0F0u);
    writeHudBitmap(media, name, source.get());
}
} // namespace
