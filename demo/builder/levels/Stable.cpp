#include "levels/Stable.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "render/Bitmap.h"
#include "scene/Environment.h"
#include "scene/GeoArray.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "ui/UIAsset.h"
#include "ui/UIEffects.h"
#include "ui/UIImage.h"

#include <cmath>

namespace
{

eRef<eScene> makeLevel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/stable.scene";
    scene->backgroundColor[0] = 0.45f;
    scene->backgroundColor[1] = 0.38f;
    scene->backgroundColor[2] = 0.3f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("lamplight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "lamp", ePoint3(-0.3f, 0.5f, -0.81f), ePoint4(0.9f, 0.85f, 0.7f, 1.0f));
    // The stable's straw floor.
    addColourBox(lit, "floor", ePoint3(0.0f), 2000.0f, 2000.0f, -20.0f, 20.0f, eRGBAColor{190, 160, 90, 255});
    addObjectProxy(lit, "horse", "scripts/demo/stablehorse.def", ePoint3(0.0f), eWorldPlace::FromLocal);
    addHeroStart(world, ePoint3(0.0f, -900.0f, 0.0f));
    addDefaultCamera(world, 0.9f, ePoint3(0.0f, -420.0f, 160.0f), ePoint3(0.0f, 0.0f, 80.0f));
    return scene;
}

// The calm-down panel: a sign (a horseshoe on a disc) in the top left
// corner that shakes about its middle; "show" fades it in, "pulsate" (its
// "pulsator") swells it, lasting the longer the calmer the horse.
eUIAsset* calmDownLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIImage* sign = layoutImage("calm_down", namedPicture("ui/stable/calm.tga", 64, 64), eUINode::LEFT_TOP,
                                 ePoint2(40.0f, 40.0f));
    sign->setMaxSpace(ePoint2(64.0f, 64.0f));
    a->addNode(sign);
    eUIBlendEffect* show = new eUIBlendEffect(nullptr, sign, 0.3f, 0.0f, 1.0f);
    show->setName("show");
    a->addEffect(show);
    eUIBlendEffect* pulse = new eUIBlendEffect(nullptr, sign, 0.5f, 1.0f, 0.6f);
    pulse->setName("pulsate");
    a->addEffect(pulse);
    eUIBlendEffect* pulsator = new eUIBlendEffect(nullptr, sign, 0.5f, 1.0f, 0.6f);
    pulsator->setName("pulsator");
    a->addEffect(pulsator);
    a->setFileName("ui/stable/calmdown.exui");
    return a;
}

} // namespace

void buildStableLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeLevel, "levels\\stable");
    writeGeneratedPicture(disc, "ui/stable/calm.tga", 64, 64, [](int x, int y) {
        const float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
        // A horseshoe: the upper part of a ring, open at the bottom.
        const bool shoe = d > 14.0f && d < 22.0f && !(y > 36 && std::fabs(float(x) - 31.5f) < 10.0f);
        if (d > 30.0f)
            return eColor4ub{0, 0, 0, 0};
        return shoe ? eColor4ub{90, 90, 100, 255} : eColor4ub{240, 230, 200, 255};
    });
    eRef<eUIAsset> layout = calmDownLayout();
    writeLayout(disc, layout.get());
    disc.copy("scripts/demo/stablehorse.def");
    disc.copy("levels/stable/misc.ini");
}
