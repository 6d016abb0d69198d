// eAR: the command-line options for previewing and inspecting a loaded
// scene: a checkerboard plane through the origin or a huge flat
// checkerboard box, a grey or black background, a black or grey global
// ambient, an eye-space light that moves with the camera, a dump of the
// scene tree, a key press after loading, and saving the scene's textures.
// The game application offers it every option it does not take itself and
// calls its hooks at fixed points of each level load; without options they
// do nothing except the eye-space light, which a level's misc.ini can ask
// for.
//
// "-savetex" writes files named after bitmaps of the scene, that is after
// outside data: each name is reduced to a safe base name and created
// exclusively in a folder of the host save folder, never through a link.
#pragma once

#include "engine/core/String.h"

#include <iosfwd>

class eGameApplication;
class eNode;
class eScene;

class eAR
{
public:
    eAR() = default;

    // True when the whole option text is one of these options.
    bool parseOption(const eString& option);
    void init(eGameApplication* app) { _app = app; }
    void preLoadLevel(const char*) {}
    void postLoadLevel(const char* levelName);
    void preCompileScene();
    void postCompileScene();
    void attachEyeSpaceLight();

    // Writes each distinct bitmap of the scene's materials once as a TGA
    // file into the folder (a path of the host); the number written.
    static int saveTextures(eScene* scene, const char* folder);
    // The file name a bitmap of that name gets: letters, digits, '_', '-'
    // and '.' kept, other characters '_', any folder part dropped, no
    // leading '.'; empty when nothing usable is left.
    static eString safeBaseName(const eString& name);
    // The folder "-savetex" writes into: "textures" in the host save folder.
    static eString textureFolder();
    // The file name of a bitmap's texture before its serial: the name with
    // '\\', '/' and '.' as '_', then made safe; empty when nothing is left.
    static eString textureFileName(const eString& name);

    // What "-d" needs of the tools above the game shell: the text dump of a
    // tree. Unset, the scene's own short dump is written.
    struct Hooks
    {
        void (*dumpScene)(eNode* root, std::ostream& os) = nullptr;
    };
    static Hooks _Hooks;

    eGameApplication* _app = nullptr;
    bool _plane = false;
    bool _tri = false;
    bool _bgGrey = false;
    bool _bgBlack = false;
    bool _dumpScene = false;
    bool _keyU = false;
    bool _eyeSpaceLight = false;
    bool _ambientBlack = false;
    bool _ambientGrey = false;
    bool _saveTextures = false;
};
