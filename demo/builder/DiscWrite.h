// What every level builder needs to put a scene on the demo disc: the
// disc's form of a name the game asks for, and a scene written as the
// level archive the game will open.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

class eBitmap;
class eObject;
class eString;
class eScene;
template <class T>
class eRef;

typedef void (*eWriteDiscFn)(const std::filesystem::path&, const void*, size_t);

// The name the game asks for, in the disc's lower-case, slash-separated form
// without a leading slash.
std::string onDisc(const eString& gameName);

// Writes root, and everything it holds, as an archive named `name` on the disc.
void writeArchive(eWriteDiscFn writeDisc, const std::string& name, eObject* root);

// Writes the scene as the archive the game opens for `base` ("levels\\x").
void writeSceneAs(eWriteDiscFn writeDisc, eScene* scene, const char* base);

// Writes the gallery's scene, as already written on the disc in the folder
// `disc`, again as the archive of `base` ("levels\\x"): levels that only
// bring a hero script of their own over the gallery.
void copyGalleryScene(eWriteDiscFn writeDisc, const std::filesystem::path& disc, const char* base);

// Puts back, when it goes, the scene that was current when it was made:
// every scene a builder makes becomes the current one.
class eKeepCurrentScene
{
public:
    eKeepCurrentScene();
    ~eKeepCurrentScene();
    eKeepCurrentScene(const eKeepCurrentScene&) = delete;
    eKeepCurrentScene& operator=(const eKeepCurrentScene&) = delete;

private:
    eScene* before;
};

// Makes a scene with make, writes it as `base` ("levels\\x") and drops it;
// the scene current before stays the current one.
void writeMadeScene(eWriteDiscFn writeDisc, eRef<eScene> (*make)(), const char* base);

// Writes "<name>.tga" and, beside it, the archived form the game reads by
// default ("<name>.ebt"). Keeps a fresh picture alive only for the call.
void writePicture(eWriteDiscFn writeDisc, const char* name, eBitmap* picture);
