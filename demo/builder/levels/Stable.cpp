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
#include "ui/UIArrayArea.h"
#include "ui/UIAsset.h"
#include "ui/UIEffects.h"
#include "ui/UIImage.h"

#include <cmath>
#include <cstdlib>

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
    addObjectProxy(lit, "foal", "scripts/demo/stablefoal.def", ePoint3(330.0f, 450.0f, 0.0f), eWorldPlace::FromLocal);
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

eUIArrayArea* corner(const char* name, const ePoint2& at, const ePoint2& space)
{
    eUIArrayArea* a = new eUIArrayArea();
    a->setName(name);
    a->setAlignment(eUINode::LEFT_TOP);
    a->setLocalPosition(at);
    a->setMaxSpace(space);
    return a;
}

// The foal-care corner: the big heart that fills as the small hearts
// arrive, an arrow shown while the pointer is on the foal, and the small
// hearts. A heart flies from where it starts up and to the left, to
// negative offsets of its own place; its mark sits at the far corner of the
// heart's space and the hearts' layer holds the whole flight, so no part of
// it is clipped.
eUIAsset* foalCareLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* root = corner("root", ePoint2(0.0f, 0.0f), ePoint2(640.0f, 480.0f));
    eUIArrayArea* big = corner("heart", ePoint2(480.0f, 8.0f), ePoint2(90.0f, 90.0f));
    eUIImage* fill = layoutImage("heart.fill", namedPicture("ui/stable/heart.tga", 90, 90), eUINode::LEFT_TOP,
                                 ePoint2(0.0f, 0.0f));
    // The empty heart under the fill. The fill is cropped from the top and
    // moved down by as much (90 units at the most), so the heart is 90
    // tall and fills from its tip.
    eUIImage* back = layoutImage("heart.back", namedPicture("ui/stable/heart.tga", 90, 90), eUINode::LEFT_TOP,
                                 ePoint2(0.0f, 0.0f));
    back->setBlend(0.3f);
    big->addCell(back);
    big->addCell(fill);
    root->addCell(big);
    eUIImage* arrow = layoutImage("arrow", namedPicture("ui/stable/arrow.tga", 24, 24), eUINode::LEFT_TOP,
                                  ePoint2(560.0f, 90.0f));
    root->addCell(arrow);
    const ePoint2 flight(300.0f, 200.0f);
    eUIArrayArea* small = corner("small_hearts", ePoint2(260.0f, 10.0f), flight);
    eUIArrayArea* heart = corner("small_heart0", ePoint2(0.0f, 0.0f), flight);
    heart->addCell(layoutImage("mark", namedPicture("ui/stable/small_heart.tga", 16, 16), eUINode::LEFT_TOP,
                               ePoint2(flight.x - 20.0f, flight.y - 20.0f)));
    small->addCell(heart);
    root->addCell(small);
    a->addNode(root);
    const struct
    {
        const char* name;
        eUINode* node;
    } effects[] = {{"show_heart", big}, {"loop_arrow", arrow}, {"show_arrow", arrow}, {"show_small_heart0", heart}};
    for (const auto& e : effects)
    {
        eUIBlendEffect* b = new eUIBlendEffect(nullptr, e.node, 0.1f, 0.0f, 1.0f);
        b->setName(e.name);
        a->addEffect(b);
    }
    heart->setStartInvisible(true);
    arrow->setStartInvisible(true);
    a->setFileName("ui/stable/foalcare.exui");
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
    const auto heartShape = [](int x, int y, int n) {
        const float u = (float(x) + 0.5f) / float(n) * 2.0f - 1.0f, v = 1.0f - (float(y) + 0.5f) / float(n) * 2.0f;
        const float w = 1.2f * u, z = 1.3f * v - std::sqrt(std::fabs(w)) * 0.6f + 0.2f;
        return w * w + z * z < 1.0f;
    };
    writeGeneratedPicture(disc, "ui/stable/heart.tga", 90, 90, [&](int x, int y) {
        return heartShape(x, y, 90) ? eColor4ub{220, 30, 60, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeGeneratedPicture(disc, "ui/stable/small_heart.tga", 16, 16, [&](int x, int y) {
        return heartShape(x, y, 16) ? eColor4ub{255, 120, 160, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeGeneratedPicture(disc, "ui/stable/arrow.tga", 24, 24, [](int x, int y) {
        // An arrow pointing down, at the foal.
        const bool head = y >= 12 && std::abs(x - 12) <= 23 - y;
        const bool shaft = y < 12 && std::abs(x - 12) <= 3;
        return head || shaft ? eColor4ub{250, 240, 120, 255} : eColor4ub{0, 0, 0, 0};
    });
    eRef<eUIAsset> foal = foalCareLayout();
    writeLayout(disc, foal.get());
    disc.copy("scripts/demo/stablefoal.def");
    disc.copy("scripts/demo/stablehorse.def");
    disc.copy("levels/stable/misc.ini");
}
