// Also the photo camera's capture of a 640 x 480 frame (172,032 bilinear
// samples, the DXT1 conversion and the store into a slot: the frame-time
// spike a photo makes, on top of that frame's own work) and the album's
// "start" with nine stored photos (nine loads, conversions and uploads), on
// the console's setting (DXT1 as stored) and on the others (RGBA8 in a
// power-of-two texture).
//
// The save-slot chooser's reading of five full slots, as its "loadStates"
// does it: each 819,200-byte slot loaded and validated through the save
// device into the level list, its rider dressed from the save's "My_Avatar"
// selection by a final customisation of a whole demo rider, then a fresh
// new game (ms for all five). The screen's own work around it (five text
// and actor switches) is left out. The saves go to a temporary folder that
// is removed at the end.
#include "assets/Banks.h"
#include "engine/core/Box.h"
#include "game/camera/Camera.h"
#include "game/custom/CustomisationAssetManager.h"
#include "game/custom/Customizator.h"
#include "ScreenSetup.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/TempArea.h"
#include "game/screens/PhotoCamera.h"
#include "game/screens/UIPhotoViewer.h"
#include "game/screens/UISlotSelection.h"
#include "game/shell/SaveGame.h"
#include "game/shell/Autosaver.h"
#include "game/shell/LevelList.h"
#include "game/shell/MemoryCard.h"
#include "platform/save/save.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
struct SlotSetup
{
    std::string folder;
    eRef<eMemoryCard> savedMC = theMC;
    eRef<eMemoryCardWII> device;
    eRef<Actor> rider;
    eRef<eCustomizator> look;

    SlotSetup()
    {
        char pattern[] = "/tmp/slots_bench_XXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "slots_bench";
        saveSetRoot(folder.c_str());
        for (eDemoBankKind k : {DEMO_BANK_GIRL, DEMO_BANK_BOY})
            if (!theCustomisationManager.lookup(eString(demoBankFolder(k))))
                theCustomisationManager.addBank(makeDemoBank(k, 256).get(), eString(demoBankFolder(k)));
        device = new eMemoryCardWII();
        theMC = device.get();
        device->init();
        const char levels[] = "menu\nhub\n";
        theGame.parseText("levels.ini", levels, sizeof levels - 1, "level");
        for (int n = 0; n < eUISlotSelection::NUM_SLOTS; ++n)
        {
            theGame.newGame();
            theGame.gameTick(600.0f * float(n + 1));
            theGame.setPersistentFloat(8, n % 2 ? 0.0f : 1.0f);
            int selection[CUSTOMIZATION_SELECTION_SIZE];
            for (int i = 0; i < CUSTOMIZATION_SELECTION_SIZE; ++i)
                selection[i] = i < 5 ? (i + n) % 2 : -1;
            eCustomizator::storeSelection(eString("My_Avatar"), selection);
            theAutosaver.saveGame(unsigned(n), true);
        }
        theGame.newGame();
        rider = new Actor();
        rider->setName("slot0");
        for (const char* m : {"rider_hair", "rider_jacket", "rider_top", "rider_bottom", "rider_boots"})
        {
            eRef<eBitmap> b(new eBitmap(8, 8, eBitmap::RGBA8));
            eRef<eMaterial> mat(new eMaterial(b.get()));
            new eTriMesh(eString(m), rider.get(), mat, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        }
        // The rider banks' elements are previewed through the model's cameras.
        for (const char* part : {"hair", "jacket", "Outfit.Top", "Outfit.Bottom", "boots"})
        {
            eCamera* c = new eCamera();
            c->setName(eString("C_") + part);
            rider->attachChild(c, -1);
        }
        look = new eCustomizator();
        look->bankName = "characters\\Boy_avatar";
        look->begin(rider.get(), nullptr);
    }
    ~SlotSetup()
    {
        look->end(rider.get(), nullptr);
        theMC = savedMC;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_ReadFiveDressedSlots(benchmark::State& state)
{
    static SlotSetup setup;
    for (auto _ : state)
    {
        int girls = 0;
        theMC->beginSearch();
        for (int n = 0; n < eUISlotSelection::NUM_SLOTS; ++n)
            if (theMC->isSlotExist(n) && theMC->loadSlotAndDeserialize(n))
                girls += eUISlotSelection::dressAsSavedRider(setup.look.get()) ? 1 : 0;
        theMC->setActiveProfile(-1);
        theGame.newGame();
        benchmark::DoNotOptimize(girls);
    }
}
BENCHMARK(BM_ReadFiveDressedSlots)->Unit(benchmark::kMillisecond);

// A save device in a temporary folder and a 640 x 480 frame of a gradient.
struct PhotoSetup
{
    std::string folder;
    eRef<eMemoryCard> savedMC = theMC;
    eRef<eMemoryCardWII> device;
    eRef<eBitmap> frame;

    PhotoSetup()
    {
        char pattern[] = "/tmp/photo_bench_XXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "photo_bench";
        saveSetRoot(folder.c_str());
        device = new eMemoryCardWII();
        theMC = device.get();
        device->init();
        frame = new eBitmap(640, 480, eBitmap::RGBX8);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                frame->setPixel(x, y, eColor4ub{(unsigned char)(x / 3), (unsigned char)(y / 2),
                                                (unsigned char)((x + y) / 5), 255});
        tempArea_init();
        setUpBenchScreen();
    }
    ~PhotoSetup()
    {
        theSaveGame.clearPhotos();
        tempArea_free();
        theMC = savedMC;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_OnePhotoCapture(benchmark::State& state)
{
    static PhotoSetup setup;
    eRef<ePhotoCamera> camera = new ePhotoCamera();
    for (auto _ : state)
    {
        theSaveGame.clearPhotos();
        tempArea_lock("photoBench");
        camera->shut();
        camera->capture(setup.frame.get(), 16.0f / 9.0f);
        tempArea_unlock("photoBench");
    }
    benchmark::DoNotOptimize(theMC->isPhotoExist(0));
}
BENCHMARK(BM_OnePhotoCapture)->Unit(benchmark::kMillisecond);

// Arg 1: the console's setting; 0: the others.
void BM_AlbumStartNinePhotos(benchmark::State& state)
{
    static PhotoSetup setup;
    const bool savedWii = theGlobalSettings.wiiSim;
    theGlobalSettings.wiiSim = state.range(0) != 0;
    theSaveGame.clearPhotos();
    {
        tempArea_lock("photoBench");
        eRef<eBitmap> photo = ePhotoCamera::takePicture(setup.frame.get(), 4.0f / 3.0f);
        tempArea_unlock("photoBench");
        for (int k = 0; k < 9; ++k)
            theSaveGame.savePhoto(k, photo.get());
    }
    eRef<eUIPhotoViewer> viewer = new eUIPhotoViewer();
    for (auto _ : state)
    {
        viewer->start();
        state.PauseTiming();
        viewer->nullBitmaps();
        state.ResumeTiming();
    }
    theGlobalSettings.wiiSim = savedWii;
}
BENCHMARK(BM_AlbumStartNinePhotos)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
} // namespace
