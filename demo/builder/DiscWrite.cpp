/*
 * Turns scenes, objects and pictures into file bytes and hands them to the caller's writeDisc.
 * Scene names go through the global settings and onDisc, and writeArchive does the serialising for
 * both scenes and pictures.
 */
#include "DiscWrite.h"

#include "app/GlobalSettings.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "render/Bitmap.h"
#include "render/ImageLoad.h"
#include "core/String.h"
#include "scene/Scene.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// For example, "\Levels\Yard.TGA" becomes "levels/yard.tga".
std::string onDisc(const eString& gameName)
{
    std::string name = gameName.c_str();
    for (char& c : name)
        c = c == '\\' ? '/' : char(std::tolower((unsigned char)c));
    // A leading slash would make the name absolute, and joining it to a disc folder would then
    // discard the folder.
    while (!name.empty() && name[0] == '/')
        name.erase(0, 1);
    return name;
}

void writeArchive(eWriteDiscFn writeDisc, const std::string& name, eObject* root)
{
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    ar.serializeObject(root);
    ar.saveClose();
    // The archive owns these bytes, so they are written before ar goes out of scope.
    writeDisc(name, ar.data(), ar.length());
}

void writeSceneAs(eWriteDiscFn writeDisc, eScene* scene, const char* base)
{
    writeArchive(writeDisc, onDisc(theGlobalSettings.getOutputARName(eString(base))), scene);
}

// Copies the bytes without parsing them, so the gallery must be on the disc before this is called.
void copyGalleryScene(eWriteDiscFn writeDisc, const std::filesystem::path& disc, const char* base)
{
    const std::string gallery = onDisc(theGlobalSettings.getOutputARName(eString("levels\\gallery")));
    std::ifstream in(disc / gallery, std::ios::binary);
    const std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators set no flags on the stream: !in reports a failed open, and the empty
    // test covers a file without content.
    if (!in || scene.empty())
        errorf("demo_builder: cannot read the gallery's scene '%s'.", gallery.c_str());
    writeDisc(onDisc(theGlobalSettings.getOutputARName(eString(base))), scene.data(), scene.size());
}

// Only a plain pointer is kept, so the earlier scene must be held elsewhere meanwhile.
eKeepCurrentScene::eKeepCurrentScene() : before(eScene::currentScene)
{
}

eKeepCurrentScene::~eKeepCurrentScene()
{
    eScene::currentScene = before;
}

void writeMadeScene(eWriteDiscFn writeDisc, eRef<eScene> (*make)(), const char* base)
{
    // Declared before scene, so it is destroyed after it: the old current scene returns once the
    // local reference is gone.
    eKeepCurrentScene keep;
    eRef<eScene> scene = make();
    writeSceneAs(writeDisc, scene.get(), base);
}

// A picture the game reads through the bitmap cache: the TGA and, beside
// it, its archived form (.ebt), which the game reads by default.
void writePicture(eWriteDiscFn writeDisc, const char* name, eBitmap* picture)
{
    eRef<eBitmap> keep(picture);
    std::vector<unsigned char> bytes = tgaEncode(picture);
    if (bytes.empty())
        errorf("demo_builder: cannot encode %s.", name);
    const std::string tga = std::string(name) + ".tga";
    writeDisc(onDisc(eString(tga.c_str())), bytes.data(), bytes.size());
    // The archived picture is parsed back from the encoded TGA, so both files come from the same
    // bytes.
    eRef<eBitmap> read = tgaParse(tga.c_str(), bytes.data(), unsigned(bytes.size()));
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1; // the pixels, not only the name
    writeArchive(writeDisc, onDisc(eString((std::string(name) + ".ebt").c_str())), read.get());
    // The mode is a static shared by all bitmaps, so the earlier value is put back.
    eBitmap::_ImageSerializationMode = mode;
}
