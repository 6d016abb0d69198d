// Builds the demo disc: demo_builder <demo source folder> <disc folder>.
//
// One builder per family of files, each `void build...(eDiscWriter&)`. Each
// reads its sources under <source>/media and writes the disc's files under
// <disc>/media (the common path), through the engine's own readers and
// writers where the disc's format differs from the source. The builders
// live in rooms: levels/ (one file a level, levels/gallery/ the parts of
// the first), assets/ (the files that are no level's own) and shared/ (what
// the builders share).
#include "assets/Arcs.h"
#include "assets/Banks.h"
#include "assets/Basics.h"
#include "assets/Boot.h"
#include "assets/CameraShake.h"
#include "assets/Crosshair.h"
#include "assets/FrontEnd.h"
#include "assets/Fonts.h"
#include "assets/Layouts.h"
#include "assets/Menus.h"
#include "assets/Music.h"
#include "assets/Puppet.h"
#include "assets/ScriptFiles.h"
#include "assets/Sounds.h"
#include "assets/Subtitles.h"
#include "assets/TitleMenu.h"
#include "levels/ArcsLevel.h"
#include "levels/Career.h"
#include "levels/ContestHud.h"
#include "levels/QuizPictures.h"
#include "levels/QuizDemo.h"
#include "levels/CatchLevel.h"
#include "levels/Cinema.h"
#include "levels/CrossCountry.h"
#include "levels/Cutscene.h"
#include "levels/Dialogs.h"
#include "levels/Dressage.h"
#include "levels/Dressing.h"
#include "levels/gallery/NewRider.h"
#include "levels/Grooming.h"
#include "levels/Stable.h"
#include "assets/SlotChooser.h"
#include "levels/Effects.h"
#include "levels/Extras.h"
#include "levels/Flow.h"
#include "levels/Hud.h"
#include "levels/JumpingLevel.h"
#include "levels/Levels.h"
#include "levels/Meadow.h"
#include "levels/MeadowHud.h"
#include "levels/Navlab.h"
#include "levels/Orchard.h"
#include "levels/Mount.h"
#include "levels/Pond.h"
#include "levels/Quests.h"
#include "levels/Riding.h"
#include "levels/RidingCamera.h"
#include "levels/RidingFollow.h"
#include "levels/RidingLookout.h"
#include "levels/RidingProps.h"
#include "levels/Instances.h"
#include "levels/LookAt.h"
#include "levels/Workshop.h"
#include "levels/Sentries.h"
#include "levels/Ambush.h"
#include "levels/Pack.h"
#include "levels/Companions.h"
#include "levels/Melee.h"
#include "levels/Throwing.h"
#include "levels/Eggs.h"
#include "levels/Cannon.h"
#include "levels/Throwing2.h"
#include "levels/Party.h"
#include "levels/Yardwork.h"
#include "levels/Route.h"
#include "levels/ScreenFx.h"
#include "levels/Talk.h"
#include "levels/Trails.h"
#include "levels/TrainingLevel.h"
#include "levels/Weather.h"
#include "levels/gallery/Gallery.h"
#include "levels/Arena.h"
#include "shared/SceneParts.h"
#include "shared/DiscWriter.h"

#include "root/Services.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    registerEngineServices();
    // --builtin=FILE also writes the source of the fonts built into the
    // program (see assets/Fonts.cpp).
    fs::path builtin;
    if (argc == 4 && std::strncmp(argv[3], "--builtin=", 10) == 0)
        builtin = argv[3] + 10;
    else if (argc != 3)
    {
        std::fprintf(stderr, "usage: demo_builder <demo source folder> <disc folder> [--builtin=FILE]\n");
        return 2;
    }
    eDiscWriter disc(fs::path(argv[1]) / "media", fs::path(argv[2]) / "media");
    disc.builtinFonts = builtin;
    fs::create_directories(fs::path(argv[2]) / "media");

    // The files that are no level's own: what every level reads first, then
    // the scripts, sounds, fonts, layouts, pictures and models.
    buildOptions(disc);
    buildLocalization(disc);
    buildTextures(disc);
    buildScriptFiles(disc);
    buildMenuScripts(disc);
    buildDemoSamples(disc);
    buildDemoMusic(disc);
    buildDemoSubtitles(disc);
    buildFonts(disc);
    buildDemoLayouts(disc);
    buildTitleMenu(disc);
    buildFrontEnd(disc);
    buildSlotChooser(disc);
    buildNewRider(disc);
    buildBootPictures(disc);
    buildPuppet(disc);
    buildCameraAssets(disc);
    buildCrosshair(disc);
    buildCustomisationBanks(disc);

    // The levels. The gallery comes first (with the level table, the yard
    // and the walking course): the levels that play over the gallery's
    // scene read it from the disc.
    buildGalleryLevel(disc);
    buildHudLevel(disc);
    buildDialogsLevel(disc);
    buildCareerLevel(disc);
    buildCatchLevel(disc);
    buildQuestsLevel(disc);
    buildRidingLevel(disc);
    buildRidingFollowLevel(disc);
    buildRidingCameraLevel(disc);
    buildRidingPropsLevel(disc);
    buildRidingLookoutLevel(disc);
    buildLookAtLevel(disc);
    buildWorkshopLevel(disc);
    buildSentriesLevel(disc);
    buildRouteLevel(disc);
    buildYardworkLevel(disc);
    buildJumpingLevel(disc);
    buildCrossCountryLevel(disc);
    buildTrainingLevel(disc);
    buildContestHud(disc);
    buildQuizPictures(disc);
    buildMeadowLevel(disc);
    buildMeadowHudLevel(disc);
    buildMountLevel(disc);
    buildDressageLevel(disc);
    buildDressingLevel(disc);
    buildTalkLevel(disc);
    buildQuizDemo(disc);
    buildFlowLevel(disc);
    buildCinemaLevel(disc);
    buildCutsceneLevel(disc);
    buildNavlabLevel(disc);
    buildAmbushLevel(disc);
    buildMeleeLevel(disc);
    buildThrowingLevel(disc);
    buildPackLevel(disc);
    buildEggsLevel(disc);
    buildCannonLevel(disc);
    buildThrowing2Level(disc);
    buildPartyLevel(disc);

    // The particle effects last, in this order: every emitter made draws its
    // first update from the engine's one random sequence, so an effect's
    // file depends on how many emitters were made before it.
    buildEffectsLevel(disc);
    buildArcAssets(disc);
    buildTrailsLevel(disc);
    buildArcsLevel(disc);
    buildWeatherLevel(disc);
    buildPondLevel(disc);
    buildScreenFxLevel(disc);
    buildExtrasLevel(disc);
    buildInstancesLevel(disc);
    buildOrchardLevel(disc);
    buildGroomingLevel(disc);
    buildStableLevel(disc);
    buildArenaLevel(disc);
    buildCompanionsLevel(disc);
    return 0;
}
