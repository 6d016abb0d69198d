// One preview of the customisation element screen, the work it does in the
// frame it renders: a fast customisation of a whole demo rider (256-pixel
// bank), the off-screen render of the rider into a 128 x 128 bitmap of the
// shared media and the copy into that bitmap, in milliseconds; a frame has
// 16.7 ms, and the screen renders at most one preview a frame.
#include "assets/Banks.h"
#include "engine/app/RenderToBitmap.h"
#include "engine/core/Box.h"
#include "engine/core/FS.h"
#include "game/custom/CustomisationController.h"
#include "game/custom/CustomizationBank.h"
#include "platform/gfx/gfx.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/scene/Observer.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_OneCustomisationPreview(benchmark::State& state)
{
    gfxInit();
    drawInit();
    eRef<eCustomizationBank> bank = makeDemoBank(DEMO_BANK_GIRL, 256);
    bank->name = eFS::standardizeFilePath(eString(demoBankFolder(DEMO_BANK_GIRL)), eFS::LCO_LOWER);
    eRef<Actor> rider(new Actor());
    rider->setName("rider");
    for (const char* m : {"rider_hair", "rider_jacket", "rider_top", "rider_bottom", "rider_boots"})
    {
        eRef<eBitmap> b(new eBitmap(8, 8, eBitmap::RGBA8));
        eRef<eMaterial> mat(new eMaterial(b.get()));
        new eTriMesh(eString(m), rider.get(), mat, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    }
    eCustomisationController controller;
    controller.useDxt1 = true;
    controller.setProjectPath(bank->name);
    controller.makeMeshesList(rider);
    int selection[CUSTOMIZATION_SELECTION_SIZE];
    for (int i = 0; i < CUSTOMIZATION_SELECTION_SIZE; ++i)
        selection[i] = i < 5 ? 0 : -1;
    eRef<eRenderToBitmapHelper> target = createRenderToBitmapHelper();
    target->create(18, 128, 128);
    eRef<eDrawContext> dc = new eDrawContext();
    eRef<eObserver> camera = new eObserver(eString("C_jacket"), ePoint3(0.0f, -6.0f, 1.0f), 0.0f, 0.0f);
    camera->setRange(4.0f, 600.0f);
    camera->setPersp(40.0f);
    int k = 0;
    for (auto _ : state)
    {
        selection[1] = k % 3;
        target->clear(0.2f, 0.2f, 0.2f, 0.0f);
        controller.customize(bank, rider, selection, CUSTOMIZATION_SELECTION_SIZE, true, false);
        target->render(dc, rider, camera);
        target->present(k % 18);
        ++k;
    }
}
BENCHMARK(BM_OneCustomisationPreview)->Unit(benchmark::kMillisecond);
} // namespace
