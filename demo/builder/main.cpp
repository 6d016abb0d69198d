// Builds the demo disc: demo_builder <demo source folder> <disc folder>.
//
// One function per family of assets. Each reads its sources under
// <source>/media and writes the disc's files under <disc>/media (the common
// path), through the engine's own readers and writers where the disc's
// format differs from the source.
#include "Banks.h"
#include "Dressing.h"
#include "AnimatedNodes.h"
#include "Ball.h"
#include "CameraShake.h"
#include "Flow.h"
#include "Fonts.h"
#include "LevelLoad.h"
#include "Levels.h"
#include "GameplayNodes.h"
#include "Lights.h"
#include "Looker.h"
#include "Hero.h"
#include "Boot.h"
#include "Arcs.h"
#include "ArcsLevel.h"
#include "Effects.h"
#include "Weather.h"
#include "Pond.h"
#include "Cutscene.h"
#include "ScreenFx.h"
#include "Hud.h"
#include "JumpingLevel.h"
#include "Career.h"
#include "Dialogs.h"
#include "Dressage.h"
#include "Extras.h"
#include "CourseYard.h"
#include "Layouts.h"
#include "Menus.h"
#include "Mount.h"
#include "Meshes.h"
#include "Puppet.h"
#include "Riding.h"
#include "Meadow.h"
#include "TrainingLevel.h"
#include "CatchLevel.h"
#include "SceneParts.h"
#include "RidingFollow.h"
#include "RidingCamera.h"
#include "RidingProps.h"
#include "RidingLookout.h"
#include "Saves.h"
#include "Scripts.h"
#include "Shadows.h"
#include "Sounds.h"
#include "Music.h"
#include "Star.h"
#include "Talk.h"
#include "Subtitles.h"
#include "Cinema.h"
#include "TitleMenu.h"
#include "Trails.h"

#include "core/IniFile.h"
#include "engine/Services.h"
#include "app/InputMapper.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "core/lang.h"
#include "scene/Environment.h"
#include "scene/Scene.h"
#include "render/ImageLoad.h"
#include "render/Texture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path g_source; // <demo>/media
fs::path g_disc;   // <disc>/media

std::string readSource(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        errorf("demo_builder: cannot read '%s'.", path.c_str());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeDisc(const fs::path& relative, const void* data, size_t size)
{
    fs::path out = g_disc / relative;
    fs::create_directories(out.parent_path());
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), std::streamsize(size));
    if (!f)
        errorf("demo_builder: cannot write '%s'.", out.c_str());
}

// Files whose source is already the disc's form.
void copyAsIs(const fs::path& relative)
{
    std::string text = readSource(g_source / relative);
    writeDisc(relative, text.data(), text.size());
}

// UTF-8 text to little-endian UTF-16 bytes; malformed sequences are fatal.
std::vector<unsigned char> utf8ToUtf16le(const std::string& s, const fs::path& name)
{
    std::vector<unsigned char> out;
    auto put = [&out](unsigned c) {
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>(c >> 8));
    };
    for (size_t i = 0; i < s.size();)
    {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0))
            errorf("demo_builder: '%s': bad UTF-8 at byte %i.", name.c_str(), int(i));
        unsigned c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((n & 0xC0) != 0x80)
                errorf("demo_builder: '%s': bad UTF-8 at byte %i.", name.c_str(), int(i));
            c = (c << 6) | (n & 0x3F);
        }
        i += size_t(extra) + 1;
        if (c >= 0x10000)
        {
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        }
        else
            put(c);
    }
    return out;
}

// A language table: its source is the table's text in UTF-8 (<name>.txt); it
// is read with the engine's table reader, which checks it, and written as the
// disc's UTF-16 table (<name>.ini).
void buildLanguageTable(const fs::path& source)
{
    fs::path relative = fs::relative(source, g_source);
    std::vector<unsigned char> utf16 = utf8ToUtf16le(readSource(source), relative);
    eLang table;
    // The tables' variables and buttons are checked against the disc's own.
    std::string variables = readSource(g_source / "localization/variables.ini");
    eIniFile ini("localization/variables.ini", variables.data(), unsigned(variables.size()));
    table.variables.parseIni(ini);
    table.parseTable(relative.c_str(), utf16.data(), unsigned(utf16.size()));
    eArray<unsigned char> bytes = eLang::formatTable(table.entries, true);
    writeDisc(fs::path(relative).replace_extension(".ini"), bytes.items, size_t(bytes.count));
}

// The options file read at start-up.
void buildOptions()
{
    copyAsIs("morlakin2.ini");
}

// The language list, the language variables, the button names and every
// language table under localization/.
void buildLocalization()
{
    copyAsIs("localization/langs.cfg");
    copyAsIs("localization/variables.ini");
    copyAsIs("localization/input.xml");
    std::string input = readSource(g_source / "localization/input.xml");
    theInputMapper.loadInputXml("localization/input.xml", input.data(), unsigned(input.size()));
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(g_source / "localization"))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            buildLanguageTable(e.path());
}

// The gallery, the demo's first level: a scene archive written by the
// engine's own writer, with its background colour, a small tree of groups,
// transforms and pivots, textured meshes and the camera the game looks
// through.
void buildDemoScene()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/demo.scene";
    scene->backgroundColor[0] = 0.25f;
    scene->backgroundColor[1] = 0.35f;
    scene->backgroundColor[2] = 0.55f;
    // Everything of the level stands in its global environment, where the
    // game also puts the hero.
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    world->setPos(ePoint3(0.0f, 0.0f, 0.0f));
    eGroup* props = new eGroup(eString("props"), world);
    for (int i = 0; i < 3; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "post%i", i);
        eTransform* post = new eTransform(eString(name), props);
        post->setPos(ePoint3(float(i) * 4.0f, 10.0f, 0.0f));
    }
    ePivot* turntable = new ePivot(eString("turntable"), world);
    turntable->setPos(ePoint3(0.0f, 20.0f, 0.0f));
    turntable->setInitialSRP(turntable->localSRP);
    buildDemoMeshes(world);
    buildAnimatedNodes(world);
    buildDemoBall(world);
    buildDemoLights(world);
    buildPuppetSpots(world);
    buildDemoHero(world, &writeDisc);
    buildDemoLevelLoad(world, &writeDisc);
    buildGameplayNodes(world);
    buildDemoScripts(world, g_source, &writeDisc);
    buildDemoStar(world);
    buildDemoSaves(world);
    buildDemoLooker(world, &writeDisc);
    buildDemoShadows(world);
    buildDemoSoundEmitters(world);

    // The camera stands back and above the gallery, looking down at its
    // middle box.
    const ePoint3 target(0.0f, 0.0f, 0.8f);
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(3.0f, -13.0f, 6.2f) * 2.4f, target);
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = scene.get();
    ar.serializeObject(root);
    ar.saveClose();
    // The gallery's scene also keeps its old file, which tools and tests
    // read on their own.
    writeDisc("levels/demo.ar", ar.data(), ar.length());
    buildDemoLevels(&writeDisc, scene.get());
}

// The textures: generated pictures written with the engine's TGA writer.
// The level names textures/checker.tga for its checker box; the game reads
// bitmaps from their archived form by default, so beside the TGA goes
// textures/checker.ebt: an object archive of the bitmap that the TGA reader
// makes of the file written.
void buildTextures()
{
    eRef<eBitmap> checker = new eCheckerboard(64, 64, 8, 8, eBitmap::RGBA8, 0xFF2080E0u, 0xFFF0F0F0u);
    std::vector<unsigned char> bytes = tgaEncode(checker);
    if (bytes.empty())
        errorf("demo_builder: cannot encode textures/checker.tga.");
    writeDisc("textures/checker.tga", bytes.data(), bytes.size());

    eRef<eBitmap> read = tgaParse(kCheckerTexture, bytes.data(), unsigned(bytes.size()));
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1; // the pixels, not only the name
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = read.get();
    ar.serializeObject(root);
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    writeDisc("textures/checker.ebt", ar.data(), ar.length());
}

} // namespace

int main(int argc, char** argv)
{
    registerEngineServices();
    // --builtin=FILE also writes the source of the fonts built into the
    // program (see Fonts.cpp).
    fs::path builtin;
    if (argc == 4 && std::strncmp(argv[3], "--builtin=", 10) == 0)
        builtin = argv[3] + 10;
    else if (argc != 3)
    {
        std::fprintf(stderr, "usage: demo_builder <demo source folder> <disc folder> [--builtin=FILE]\n");
        return 2;
    }
    g_source = fs::path(argv[1]) / "media";
    g_disc = fs::path(argv[2]) / "media";
    fs::create_directories(g_disc);

    buildOptions();
    buildLocalization();
    buildTextures();
    buildDemoSamples(&writeDisc);
    buildDemoMusic(&writeDisc);
    buildDemoScene();
    buildRidingLevel(&writeDisc);
    buildRidingFollowLevel(&writeDisc);
    buildRidingCameraLevel(&writeDisc);
    buildRidingPropsLevel(&writeDisc);
    buildTalkLevel(&writeDisc);
    buildPuppet([](const char* relative, const void* data, unsigned long size) { writeDisc(relative, data, size); });
    buildFonts(&writeDisc, builtin);
    buildDemoLayouts(&writeDisc);
    buildTitleMenu(&writeDisc);
    buildBootPictures(&writeDisc);
    buildEffectsLevel(&writeDisc);
    buildArcAssets(&writeDisc);
    buildHudLevel(&writeDisc, g_disc);
    buildDialogsLevel(&writeDisc, g_disc);
    buildCareerLevel(&writeDisc, g_disc);
    buildFlowLevel(&writeDisc, g_source);
    buildTrailsLevel(&writeDisc);
    buildCameraAssets(&writeDisc);
    buildMenuScripts(&writeDisc, g_source);
    buildArcsLevel(&writeDisc);
    buildWeatherLevel(&writeDisc);
    buildPondLevel(&writeDisc);
    buildScreenFxLevel(&writeDisc);
    buildMeadowLevel(&writeDisc);
    writeCourseYardScripts(&writeDisc);
    buildJumpingLevel(&writeDisc);
    buildMountLevel(&writeDisc);
    buildExtrasLevel(&writeDisc, g_disc);
    buildDressageLevel(&writeDisc);
    buildTrainingLevel(&writeDisc);
    buildDemoSubtitles(&writeDisc);
    buildCinemaLevel(&writeDisc);
    buildCatchLevel(&writeDisc, g_disc);
    buildRidingLookoutLevel(&writeDisc);
    buildCutsceneLevel(&writeDisc);
    buildCustomisationBanks(&writeDisc);
    buildDressingLevel(&writeDisc);
    return 0;
}
