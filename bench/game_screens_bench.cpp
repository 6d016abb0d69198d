// The save-slot chooser's reading of five full slots, as its "loadStates"
// does it: each 819,200-byte slot loaded and validated through the save
// device into the level list, its rider dressed from the save's "My_Avatar"
// selection by a final customisation of a whole demo rider, then a fresh
// new game (ms for all five). The screen's own work around it (five text
// and actor switches) is left out. The saves go to a temporary folder that
// is removed at the end.
#include "assets/Banks.h"
#include "core/Box.h"
#include "game/camera/Camera.h"
#include "game/custom/CustomisationAssetManager.h"
#include "game/custom/Customizator.h"
#include "game/screens/UISlotSelection.h"
#include "game/shell/Autosaver.h"
#include "game/shell/LevelList.h"
#include "game/shell/MemoryCard.h"
#include "platform/save/save.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "scene/TriMesh.h"
#include "script/actor/Actor.h"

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
} // namespace
