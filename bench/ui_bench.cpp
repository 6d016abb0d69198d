// The UI: node draws per second in a tree eight deep (the layout queries walk
// the parent chain uncached), the time to read a layout of 500 nodes and 100
// effects, effect updates per second with 200 leaves playing, and text
// layout per 1,000 characters; the screens: one input check with 200
// observed nodes under the pointer, one drawer frame with 30 screens, and
// one screen update with 20 registered effects playing.
#include "ScreenSetup.h"

#include "engine/core/Ref.h"
#include "engine/core/XmlDeserializer.h"
#include "engine/core/XmlSerializer.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIRoot.h"
#include "engine/scene/Scene.h"
#include "engine/app/InputManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// A chain of areas eight deep, each holding a share of images, 500 nodes in
// all, with the effects an asset of this size would carry.
eRef<eUIAsset> makeTree(eMaterial* material, int effects)
{
    eRef<eUIAsset> a = new eUIAsset();
    // The total includes the eight areas, so 492 images are added below.
    const int depth = 8, total = 500;
    eUIArrayArea* level[depth];
    for (int d = 0; d < depth; ++d)
    {
        level[d] = new eUIArrayArea();
        // Offset and scale add up along the chain: at the eighth level the scale is 0.98 to the
        // power of 8, about 0.85.
        level[d]->setLocalPosition(ePoint2(4.0f, 3.0f));
        level[d]->setScale(ePoint2(0.98f, 0.98f));
        if (d == 0)
            a->addNode(level[d]);
        else
            level[d - 1]->addCell(level[d]);
    }
    // Starting at depth keeps i % depth in step with the levels: image 8 goes to level 0, image 15
    // to level 7. The first four levels get 62 images and the others 61.
    for (int i = depth; i < total; ++i)
    {
        eUIImage* image = material ? new eUIImage(material) : new eUIImage();
        image->setName("image");
        image->setSize(ePoint2(8.0f, 8.0f), true);
        image->setAlignment(i % 9);
        image->setLocalPosition(ePoint2(float(i % 40), float(i % 30)));
        level[i % depth]->addCell(image);
    }
    for (int e = 0; e < effects; ++e)
    {
        eUIParallelEffect* p = new eUIParallelEffect();
        p->setName("effect");
        // Cell 0 is the next area in the chain for levels 0 to 6, because the areas were linked
        // before the images came; only level 7 has an image there. So effect 0 moves a whole
        // subtree, while effect 7 moves one image. Effects 8 apart share a target.
        eUINode* target = level[e % depth]->getCell(0);
        new eUIBlendEffect(p, target, 1.0f, 0.0f, 1.0f);
        new eUIMoveEffect(p, target, 1.0f, ePoint2(0.0f, 0.0f), ePoint2(10.0f, 0.0f));
        a->addEffect(p);
    }
    return a;
}

void BM_DrawNodes(benchmark::State& state)
{
    setUpBenchScreen();
    drawInit();
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(nullptr);
    dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    eRef<eMaterial> material = new eMaterial();
    // The tree is built without effects, so only drawing is measured.
    eRef<eUIAsset> a = makeTree(material, 0);
    const ePoint4 screen(0.0f, 0.0f, ORTHO_W, ORTHO_H);
    for (auto _ : state)
        a->draw(dc, screen, 1.0f);
    dc->endOrtho2D();
    dc->endFrame();
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_DrawNodes)->Unit(benchmark::kMicrosecond);

void BM_LoadLayout(benchmark::State& state)
{
    // The text is made once, before the loop, and the tree it came from is released at the end of
    // this statement.
    const std::string text = eXmlSerializer::toText(makeTree(nullptr, 50));
    for (auto _ : state)
    {
        // The reference ends with each iteration, so freeing the loaded tree is timed along with
        // reading it.
        eRef<eRefCounter> a =
            eXmlDeserializer::loadFromText("bench.exui", text.data(), text.size(), &eUIAsset::_TypeInfo);
        benchmark::DoNotOptimize(a.get());
    }
    state.SetLabel("500 nodes, 100 leaf effects in 50 composites");
}
BENCHMARK(BM_LoadLayout)->Unit(benchmark::kMillisecond);

void BM_UpdateEffects(benchmark::State& state)
{
    eRef<eUIAsset> a = makeTree(nullptr, 100); // 200 leaves
    for (int i = 0; i < a->getNumEffects(); ++i)
        a->playEffect(a->getEffectAt(i), true, true);
    float step = 0.5f;
    for (auto _ : state)
    {
        a->update(step);
        // Back and forth, so nothing ends.
        if (a->getEffectAt(0)->searchEffectByType(&eUIBlendEffect::_TypeInfo))
        {
            // The first effect's time speaks for all, since they start together and take the same
            // steps. At 29 the step turns to -0.5 and at 1 back to 0.5, so the time swings between
            // the two. The search by type is what makes the cast valid, and it is part of the
            // measured time.
            const float t = static_cast<eUIEffectWithDuration*>(a->getEffectAt(0)->searchEffectByType(
                                                                    &eUIBlendEffect::_TypeInfo))
                                ->getTime();
            if (t >= 29.0f || t <= 1.0f)
                step = t >= 29.0f ? -0.5f : 0.5f;
        }
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_UpdateEffects)->Unit(benchmark::kMicrosecond);

void BM_TextLayout(benchmark::State& state)
{
    createTheFont(FONT_BUILT_IN);
    std::string text;
    // The phrase has 32 characters, so the loop stops at 1,024 and resize cuts the text to exactly
    // 1,000.
    while (text.size() < 1000)
        text += "Riding through the green hills, ";
    text.resize(1000);
    const eStringW wide(text.c_str());
    eRef<eUITextArea> t = new eUITextArea();
    t->setMaxSpace(ePoint2(300.0f, 400.0f));
    for (auto _ : state)
        t->setText(wide);
    state.SetLabel("per 1,000 characters");
    // The text area is released before the font it was laid out with is deleted.
    t = nullptr;
    deleteTheFont();
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMicrosecond);

} // namespace

namespace
{
// A screen with n buttons in a grid, each observed.
eRef<eUIRoot> makeScreen(int n)
{
    eRef<eUIRoot> r = new eUIRoot();
    for (int i = 0; i < n; ++i)
    {
        eUIButton* b = new eUIButton();
        b->_pressedAction = "press";
        b->_selectAction = "select";
        b->_deselectAction = "deselect";
        // Rows of 20 buttons, with steps of 30 and 40 and a gap of 2 between neighbours: button 45
        // sits at (150, 80).
        r->addNode(b, ePoint2(float(i % 20) * 30.0f, float(i / 20) * 40.0f), ePoint2(28.0f, 38.0f));
    }
    // Called once all buttons are in; the effect benchmark below takes its targets from the
    // observed nodes by index.
    r->collectAssetsAndNamedNodes();
    return r;
}
} // namespace

void BM_ScreenInputCheck(benchmark::State& state)
{
    eRef<eUIRoot> r = makeScreen(200);
    float x = 0.0f;
    for (auto _ : state)
    {
        // The pointer sweeps the grid, so selections change.
        x = x > 0.98f ? 0.0f : x + 0.01f;
        // The cursor is a fraction of the screen: x goes up by 0.01 a check and starts again once
        // past 0.98, while y stays at 0.3.
        eInputManager::pad[0].cur.cursor = ePoint2(x, 0.3f);
        r->checkObserved(nullptr);
    }
    // The pad state is global, so the cursor is cleared for whatever runs next.
    eInputManager::pad[0].cur.clear();
}
BENCHMARK(BM_ScreenInputCheck)->Unit(benchmark::kMicrosecond);

void BM_DrawerFrame(benchmark::State& state)
{
    setUpBenchScreen();
    drawInit();
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(nullptr);
    dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    scene->update(1.0f, 1.0f);
    eArray<eRef<eUIRoot>> screens;
    for (int i = 0; i < 30; ++i)
    {
        eRef<eUIRoot> r = makeScreen(5);
        // Priorities run from 0 to 6. Those of 0 and 1 lie below the limit of 2 used further down,
        // which is 10 of the 30 screens, so the drawer has both hidden and visible ones to go
        // through. The drawer is global, so the hiding is undone after the loop.
        r->priority = float(i % 7);
        theUIDrawer.registerRoot(r.get(), r->priority);
        screens.add(r);
    }
    theUIDrawer.hideAllBelow(2.0f);
    for (auto _ : state)
        theUIDrawer.draw(dc);
    theUIDrawer.revealAllBelow(2.0f);
    screens.empty();
    dc->endOrtho2D();
    dc->endFrame();
    // The scene is held by a local reference and goes away on return, so the global pointer is
    // cleared first.
    eScene::currentScene = nullptr;
}
BENCHMARK(BM_DrawerFrame)->Unit(benchmark::kMicrosecond);

void BM_ScreenUpdateEffects(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    scene->update(1.0f, 1.0f);
    eRef<eUIRoot> r = makeScreen(20);
    for (int i = 0; i < 20; ++i)
    {
        eUIParallelEffect* p = new eUIParallelEffect();
        // Twenty effects for twenty buttons, so the index stays in range.
        eUINode* target = r->getObservedNodes()[i];
        // The huge duration keeps the effects from ending however many iterations are run, so no
        // turning back and forth is needed here.
        new eUIBlendEffect(p, target, 1.0e9f, 0.0f, 1.0f);
        new eUIMoveEffect(p, target, 1.0e9f, ePoint2(0.0f, 0.0f), ePoint2(10.0f, 0.0f));
        r->addEffect("fx", p, "", "", false);
    }
    for (int i = 0; i < r->getNumEffectInfos(); ++i)
        r->playEffect(r->getEffectInfo(i).name, eUIRoot::FORWARD, true);
    for (auto _ : state)
        r->update(scene->getAnimate());
    eScene::currentScene = nullptr;
}
BENCHMARK(BM_ScreenUpdateEffects)->Unit(benchmark::kMicrosecond);
