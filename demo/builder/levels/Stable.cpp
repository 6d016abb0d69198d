#include "levels/Stable.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"
#include "levels/gallery/Meshes.h"

#include "engine/render/Bitmap.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"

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
    // The stroke on the horse's back hangs under this place on top of the
    // horse's body; the rider behind the horse reaches over to it.
    eTransform* back = new eTransform(eString("horseBack"), lit);
    back->localSRP.position = ePoint3(0.0f, 0.0f, 130.0f);
    back->commit();
    addObjectProxy(lit, "rider", "scripts/demo/stablerider.def", ePoint3(-20.0f, 75.0f, 0.0f), eWorldPlace::FromLocal);
    addObjectProxy(lit, "breeder", "scripts/demo/stablebreeder.def", ePoint3(0.0f), eWorldPlace::FromLocal);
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

// A horse of the horse bank's meshes (body, mane, tail, eyes) at `scale` of
// the dressing level's horse: the foal, and the second parent the
// crossbreeding menu stages beside it. The foal's body is also a hidden
// collision mesh, which the pointer's trace in the foal-care corner hits.
eRef<eScene> horseFigure(const char* source, const char* name, float scale, bool touchable)
{
    const struct
    {
        const char* mesh;
        ePoint3 at;
        float hx, hy, hz;
    } pieces[] = {{"horse_body", ePoint3(0.0f, 0.0f, 70.0f), 90.0f, 28.0f, 30.0f},
                  {"horse_mane", ePoint3(85.0f, 0.0f, 125.0f), 12.0f, 10.0f, 28.0f},
                  {"horse_tail", ePoint3(-98.0f, 0.0f, 60.0f), 8.0f, 6.0f, 30.0f},
                  {"horse_eyes", ePoint3(112.0f, -20.0f, 170.0f), 5.0f, 3.0f, 5.0f}};
    eRef<eScene> scene = new eScene();
    scene->sourceName = source;
    Actor* a = new Actor();
    a->setName(name);
    a->attachTo(scene, -1);
    for (const auto& p : pieces)
    {
        eGeoSet* g = buildBoxGeoSet(p.hx * scale, p.hy * scale, p.hz * scale);
        e3fXArray* points = g->getPointArray();
        for (int i = 0; i < points->count; ++i)
            points->items[i] = points->items[i] + p.at * scale;
        eRecordedMesh* m = new eRecordedMesh(
            p.mesh, a, buildStripedMaterial(eColor4ub{200, 200, 200, 255}, eColor4ub{90, 90, 90, 255}));
        m->setGeoSet(g);
        m->setALBox(nullptr);
    }
    if (touchable)
    {
        const auto& body = pieces[0];
        eGeoSet* g = buildBoxGeoSet(body.hx * scale, body.hy * scale, body.hz * scale);
        e3fXArray* points = g->getPointArray();
        for (int i = 0; i < points->count; ++i)
            points->items[i] = points->items[i] + body.at * scale;
        eRecordedMesh* hit = new eRecordedMesh("+kolizja / 13 - Default", a,
                                               buildStripedMaterial(eColor4ub{200, 200, 200, 255},
                                                                    eColor4ub{90, 90, 90, 255}));
        hit->setGeoSet(g);
        hit->setVisible(false);
        hit->getGeoSet()->buildAB();
        hit->setNoCollisionFlags(eNode::COLLIDE_ALL);
    }
    return scene;
}

// The rider: legs, body and head in a blue coat, and the stroking hand, a
// hand and its sleeve on the transform "arm" that the stroke moves;
// "hand_goal" under it is the hand's own goal.
eRef<eScene> riderModel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/stablerider.scene";
    Actor* a = new Actor();
    a->setName("stableRider");
    a->attachTo(scene, -1);
    addColourBox(a, "rider_legs", ePoint3(0.0f), 14.0f, 9.0f, 0.0f, 85.0f, eRGBAColor{70, 60, 50, 255});
    addColourBox(a, "rider_body", ePoint3(0.0f), 18.0f, 11.0f, 85.0f, 60.0f, eRGBAColor{60, 90, 170, 255});
    addColourBox(a, "rider_head", ePoint3(0.0f), 11.0f, 11.0f, 145.0f, 24.0f, eRGBAColor{235, 190, 150, 255});
    addColourBox(a, "rider_hair", ePoint3(0.0f, 2.0f, 0.0f), 12.0f, 11.0f, 165.0f, 9.0f, eRGBAColor{120, 70, 30, 255});
    eTransform* arm = new eTransform(eString("arm"), a);
    arm->localSRP.position = ePoint3(0.0f, -40.0f, 130.0f);
    arm->commit();
    // The sleeve reaches back over the horse to the rider behind it.
    addColourBox(arm, "rider_hand", ePoint3(0.0f), 11.0f, 9.0f, 0.0f, 12.0f, eRGBAColor{250, 225, 195, 255});
    addColourBox(arm, "rider_sleeve", ePoint3(0.0f, 32.0f, 0.0f), 8.0f, 24.0f, 2.0f, 12.0f,
                 eRGBAColor{60, 90, 170, 255});
    eTransform* goal = new eTransform(eString("hand_goal"), arm);
    goal->commit();
    return scene;
}

eUIImage* fitted(const char* name, const char* file, int w, int h, const ePoint2& at, const ePoint2& space)
{
    eUIImage* i = layoutImage(name, namedPicture(file, w, h), eUINode::LEFT_TOP, at);
    i->setMaxSpace(space);
    i->setFitToMaxSpace(true);
    return i;
}

eUIButton* breedingButton(const char* name, const char* file, const ePoint2& at)
{
    eUIButton* b = new eUIButton();
    b->setName(name);
    b->setAlignment(eUINode::LEFT_TOP);
    b->setLocalPosition(at);
    b->setMaxSpace(ePoint2(96.0f, 48.0f));
    b->_size = ePoint2(96.0f, 48.0f);
    b->_normal = namedPicture(file, 64, 32);
    b->_fitToMaxSpace = true;
    b->_pressedAction = name;
    return b;
}

// The crossbreeding menu: a stall panel at the bottom left holding "next"
// (an arrow: another second horse) and "ok" (a tick: keep the foal). The
// staged figures are drawn before the screens, so the panel keeps clear of
// them at the right.
eUIAsset* breedingLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* root = corner("breeding", ePoint2(0.0f, 0.0f), ePoint2(640.0f, 480.0f));
    root->addCell(fitted("stall", "ui/stable/stall.tga", 64, 64, ePoint2(30.0f, 270.0f), ePoint2(136.0f, 170.0f)));
    root->addCell(breedingButton("next", "ui/stable/next.tga", ePoint2(50.0f, 300.0f)));
    root->addCell(breedingButton("ok", "ui/stable/ok.tga", ePoint2(50.0f, 370.0f)));
    a->addNode(root);
    a->setFileName("ui/stable/breeding.exui");
    return a;
}

} // namespace

void buildStableLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        writeSceneAs(disc, riderModel().get(), "/stablerider");
        writeSceneAs(disc, horseFigure("demo/stablefoal.scene", "stableFoal", 0.45f, true).get(), "/stablefoal");
        writeSceneAs(disc, horseFigure("demo/stablemare.scene", "stableMare", 0.55f, false).get(), "/stablemare");
    }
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
    writeGeneratedPicture(disc, "ui/stable/stall.tga", 64, 64, [](int x, int y) {
        // Planks of a stall wall, their seams dark, a frame round them.
        const bool frame = x < 3 || y < 3 || x > 60 || y > 60;
        const bool seam = y % 12 == 0;
        const unsigned char v = (unsigned char)(150 + 6 * ((x / 5 + y / 12) % 4));
        return frame ? eColor4ub{80, 50, 25, 255}
                     : (seam ? eColor4ub{100, 70, 40, 255} : eColor4ub{v, (unsigned char)(v - 40), 70, 255});
    });
    writeGeneratedPicture(disc, "ui/stable/next.tga", 64, 32, [](int x, int y) {
        // A round plate with an arrow pointing right.
        const float dx = (float(x) - 31.5f) / 30.0f, dy = (float(y) - 15.5f) / 14.0f;
        if (dx * dx + dy * dy > 1.0f)
            return eColor4ub{0, 0, 0, 0};
        const bool shaft = x >= 16 && x < 38 && y >= 13 && y < 19;
        const bool head = x >= 38 && x < 50 && std::abs(y - 16) <= 49 - x;
        return shaft || head ? eColor4ub{255, 255, 255, 255} : eColor4ub{60, 110, 190, 255};
    });
    writeGeneratedPicture(disc, "ui/stable/ok.tga", 64, 32, [](int x, int y) {
        // A round plate with a tick.
        const float dx = (float(x) - 31.5f) / 30.0f, dy = (float(y) - 15.5f) / 14.0f;
        if (dx * dx + dy * dy > 1.0f)
            return eColor4ub{0, 0, 0, 0};
        const bool down = x >= 20 && x < 30 && std::abs((y - 14) - (x - 20)) <= 2;
        const bool up = x >= 28 && x < 46 && std::abs((y - 22) + (x - 28)) <= 2;
        return down || up ? eColor4ub{255, 255, 255, 255} : eColor4ub{50, 150, 70, 255};
    });
    eRef<eUIAsset> breeding = breedingLayout();
    writeLayout(disc, breeding.get());
    disc.copy("scripts/demo/stablefoal.def");
    disc.copy("scripts/demo/stablebreeder.def");
    disc.copy("scripts/demo/stablerider.def");
    disc.copy("characters/horse/_scripts/horseEventsSelection.def");
    disc.copy("characters/horse/_scripts/secondHorseSelection.def");
    disc.copy("characters/horseriding/stablehero.def");
    disc.copy("scripts/demo/stablehorse.def");
    disc.copy("levels/stable/misc.ini");
}
