#include "levels/Grooming.h"
#include "shared/DiscWriter.h"

#include "assets/FrontEnd.h"
#include "assets/Layouts.h"
#include "levels/gallery/Meshes.h"
#include "shared/Emitters.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{

// The horse's body: the mesh the dirt layer and the bank's coat groups name.
const ePoint3 kBodyAt(0.0f, 0.0f, 70.0f);
const float kBodyHalf[3] = {90.0f, 28.0f, 30.0f};

eRecordedMesh* boxMesh(Actor* model, const char* name, const ePoint3& at, float hx, float hy, float hz,
                       eMaterial* material)
{
    eGeoSet* g = buildBoxGeoSet(hx, hy, hz);
    e3fXArray* points = g->getPointArray();
    for (int i = 0; i < points->count; ++i)
        points->items[i] = points->items[i] + at;
    eRecordedMesh* m = new eRecordedMesh(name, model, material);
    m->setGeoSet(g);
    return m;
}

eMaterial* striped()
{
    return buildStripedMaterial(eColor4ub{200, 200, 200, 255}, eColor4ub{90, 90, 90, 255});
}

// The grooming horse: the dressing horse's boxes with its body named as the
// grooming activities look for it, and the collision mesh the hose's drops
// hit, the body's box again, not drawn, with the body's texture coordinates.
eRef<eScene> horseModel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/groominghorse.scene";
    Actor* a = new Actor();
    a->setName("groomingHorse");
    a->attachTo(scene, -1);
    // The body is only drawn: the collision mesh in the same place answers
    // every trace, so that a trace naming it never meets the body first.
    eRecordedMesh* body =
        boxMesh(a, "Rivuz / new_body", kBodyAt, kBodyHalf[0], kBodyHalf[1], kBodyHalf[2], striped());
    body->setALBox(nullptr);
    body->setNoCollisionFlags(eNode::NO_COLLIDE);
    boxMesh(a, "horse_mane", ePoint3(85.0f, 0.0f, 125.0f), 12.0f, 10.0f, 28.0f, striped())->setALBox(nullptr);
    boxMesh(a, "horse_tail", ePoint3(-98.0f, 0.0f, 60.0f), 8.0f, 6.0f, 30.0f, striped())->setALBox(nullptr);
    boxMesh(a, "horse_eyes", ePoint3(112.0f, -20.0f, 170.0f), 5.0f, 3.0f, 5.0f, striped())->setALBox(nullptr);
    eRecordedMesh* hit = boxMesh(a, "+kolizja / 13 - Default", kBodyAt, kBodyHalf[0], kBodyHalf[1], kBodyHalf[2],
                                 striped());
    hit->setVisible(false);
    // The drops' trace walks the mesh's box tree.
    hit->getGeoSet()->buildAB();
    hit->setNoCollisionFlags(eNode::COLLIDE_ALL);
    // Four points on the near flank where the dirt is worst: the grooming
    // screen marks them with its brush spots.
    for (int i = 0; i < 4; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "brushSpot%d", i + 1);
        addBone(a, name, ePoint3(-60.0f + 40.0f * float(i), -kBodyHalf[1], kBodyAt.z + (i % 2 ? 4.0f : 8.0f)));
    }
    return scene;
}

eRef<eScene> makeLevel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/grooming.scene";
    scene->backgroundColor[0] = 0.6f;
    scene->backgroundColor[1] = 0.65f;
    scene->backgroundColor[2] = 0.75f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, 0.5f, -0.81f), ePoint4(0.9f, 0.9f, 0.85f, 1.0f));
    // The washing place: a floor of concrete flags.
    addColourBox(lit, "floor", ePoint3(0.0f), 2000.0f, 2000.0f, -20.0f, 20.0f, eRGBAColor{150, 150, 140, 255});
    addObjectProxy(lit, "horse", "scripts/demo/groominghorse.def", ePoint3(0.0f), eWorldPlace::FromLocal);
    // The hose's washing box round the horse, and the hose's nozzle in front
    // of the horse's near flank, pointing at it (a nozzle sprays along its -y).
    addObjectProxy(lit, "+washingAlbox", "scripts/demo/washingalbox.def", kBodyAt, eWorldPlace::FromLocal);
    // The groom, who holds the grooming screen.
    addObjectProxy(lit, "groom", "scripts/demo/groom.def", ePoint3(190.0f, -110.0f, 0.0f), eWorldPlace::FromLocal);
    eTransform* nozzle = addBone(world, "+sikawka", ePoint3(-30.0f, -170.0f, 110.0f));
    nozzle->localSRP.rotation = eQuat(0.0f, 0.0f, 1.0f, 0.0f); // half a turn about z
    nozzle->worldSRP = nozzle->localSRP;
    addHeroStart(world, ePoint3(0.0f, -900.0f, 0.0f));
    addDefaultCamera(world, 0.9f, ePoint3(0.0f, -420.0f, 160.0f), ePoint3(0.0f, 0.0f, 80.0f));
    return scene;
}

// A soft round sprite of `size` pixels, white, its alpha falling off to
// the rim.
eBitmap* roundDrop(int size)
{
    eBitmap* b = new eBitmap(size, size, eBitmap::RGBA8);
    const float c = 0.5f * float(size - 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float d = std::hypot(float(x) - c, float(y) - c) / (c + 0.5f);
            const float a = d >= 1.0f ? 0.0f : 1.0f - d * d;
            b->setPixel(x, y, eColor4ub{235, 245, 255, (unsigned char)(255.0f * a)});
        }
    return b;
}

// A one-shot burst of small sprites of `colour`, thrown up and falling back.
void writeBurst(eDiscWriter& disc, const char* file, const char* name, const ePoint3& colour, float size)
{
    eRef<ePointEmiter> e = new ePointEmiter();
    e->setName(name);
    cycle(e.get(), 20.0f, false);
    e->setPausedDefault(true);
    e->setSpreadX(40.0f);
    e->setSpreadY(360.0f);
    eTexture* t = new eTexture(roundDrop(16));
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(eMaterial::TM_BLEND);
    eParticleSet* s = new eParticleSet();
    s->setName("droplets");
    e->attachChild(s, -1);
    s->setMaterial(m);
    s->rate = 10.0f;
    s->lifetime = 18.0f;
    s->maxCount = 10;
    s->continuous = false;
    s->setTotalCount(10);
    s->speedVariation = 0.4f;
    ramp(s->posCtrl->speedCurve, {{0.0f, 3.0f}, {1.0f, 0.5f}});
    ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, -2.0f}});
    ramp(s->posCtrl->sizeCurve, {{0.0f, size}, {1.0f, 0.6f * size}});
    s->colorCtrl->colorCurve.addKey(e3fKey{0.0f, colour});
    s->colorCtrl->colorCurve.addKey(e3fKey{1.0f, colour * 0.8f});
    ramp(s->colorCtrl->alphaCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    eObject* top = e.get();
    writeArchive(disc, file, top);
}


// --- The grooming screen's layout --------------------------------------------

template <class E>
E* named(E* e, const char* name)
{
    e->setName(name);
    return e;
}

eUIArrayArea* area(const char* name, std::initializer_list<eUINode*> cells, const ePoint2& at = ePoint2(0.0f, 0.0f))
{
    eUIArrayArea* a = named(new eUIArrayArea(), name);
    a->setAlignment(eUINode::LEFT_TOP);
    a->setLocalPosition(at);
    for (eUINode* c : cells)
        a->addCell(c);
    return a;
}

// A button of the menus: pressed "<name>Pressed", released "<name>Released".
eUINode* button(eUINode* n)
{
    n->_pressedAction = n->getName() + "Pressed";
    n->_depressedAction = n->getName() + "Released";
    return n;
}

eUINode* icon(const char* name, const char* picture, const ePoint2& at, int alignment = eUINode::LEFT_TOP)
{
    // The navigation selects a node over its whole space: only the picture.
    eUINode* n = layoutImage(name, namedPicture(picture, 32, 32), alignment, at);
    n->setMaxSpace(ePoint2(32.0f, 32.0f));
    return button(n);
}

// An item of a list: the screen stacks the items about the list's middle
// at x 0, so they hang from the right edge of the "actions" area.
eUINode* item(const char* name, const char* picture)
{
    return icon(name, picture, ePoint2(0.0f, 0.0f), eUINode::RIGHT);
}

// The dragged copy of an item: the screen puts it at the pointer measured
// from the screen's right edge and middle, its left-top half its width left
// of the pointer, so it hangs under the pointer.
eUINode* carried(const char* name, const char* picture)
{
    eUINode* n = icon(name, picture, ePoint2(0.0f, 0.0f), eUINode::RIGHT);
    n->setPivot(eUINode::LEFT_TOP);
    return n;
}

// A treat: the treat layout, which shows how many are left.
eUINode* treat(const char* name, eUIAsset* treatLayout)
{
    eUIXrefNode* x = named(new eUIXrefNode(), name);
    x->setAsset(treatLayout);
    x->setAlignment(eUINode::RIGHT);
    x->setLocalPosition(ePoint2(0.0f, 0.0f));
    x->setMaxSpace(ePoint2(32.0f, 32.0f));
    return button(x);
}

eUIBlendEffect* blend(const char* name, eUINode* node, float seconds = 0.3f)
{
    return named(new eUIBlendEffect(nullptr, node, seconds, 0.0f, 1.0f), name);
}

eUIAsset* treatLayout()
{
    eUIAsset* a = new eUIAsset();
    eUITextArea* count = named(new eUITextArea(), "count");
    count->setAlignment(eUINode::LEFT_TOP);
    count->setLocalPosition(ePoint2(22.0f, 18.0f));
    count->_fontColor = ePoint4(1.0f, 1.0f, 0.8f, 1.0f);
    count->setFontSize(0.6f);
    eUIArrayArea* root = area("treat", {count});
    a->addNode(root);
    a->addNode(layoutImage("picture", namedPicture("ui/grooming/treat.tga", 32, 32), eUINode::LEFT_TOP,
                           ePoint2(0.0f, 0.0f)));
    a->addEffect(blend("fade", root));
    a->addEffect(blend("activate", root));
    a->addEffect(blend("targeteff", root));
    a->setFileName("ui/grooming/treat.exui");
    return a;
}

// The activities' names over their circles. The screen lines the offered
// activities up from the left of their row, each in a cell of 75 units with
// 5 between: the labels take the same places, and come and go with them.
eUIArrayArea* activityLabels()
{
    eUIArrayArea* labels = area("labels", {}, ePoint2(20.0f, 348.0f));
    const char* const tags[3] = {"groom_brush", "groom_feed", "groom_stroke"};
    for (int i = 0; i < 3; ++i)
    {
        eUITextArea* t = named(new eUITextArea(), tags[i]);
        t->_tag = tags[i];
        t->setAlignment(eUINode::LEFT_TOP);
        t->setLocalPosition(ePoint2(21.0f + 80.0f * float(i), 0.0f));
        t->setMaxSpace(ePoint2(75.0f, 20.0f));
        t->setTextAlignment(eUITextArea::CENTER);
        t->setForceFitInOneLine(true);
        t->_fontColor = ePoint4(1.0f, 0.97f, 0.85f, 1.0f);
        t->setFontSize(0.45f);
        labels->addCell(t);
    }
    return labels;
}

// Every node the grooming screen looks up: the three activities along the
// bottom edge, their item lists at the right, the three meters (hearts
// filling from the bottom) at the lower right, the small hearts that fly from
// the horse into the stroking meter, four brush spots (placed by the screen
// over points on the horse's flank) and the apple's drop target at the
// horse's head.
eUIAsset* groomingLayout(eUIAsset* treats)
{
    eUIAsset* a = new eUIAsset();
    const char* heart = "ui/grooming/heart.tga";
    eUINode* hearts[3];
    for (int i = 0; i < 3; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "heart%d.fill", i + 1);
        hearts[i] = layoutImage(name, namedPicture(heart, 48, 48), eUINode::LEFT_TOP, ePoint2(0.0f, 0.0f));
    }
    eUIArrayArea* meters =
        area("meters", {area("m1", {hearts[0]}, ePoint2(400.0f, 280.0f)), area("m2", {hearts[1]}, ePoint2(455.0f, 280.0f)),
                        area("m3", {hearts[2]}, ePoint2(510.0f, 280.0f))});
    eUIArrayArea* activities = area("activities",
                                    {icon("brush", "ui/grooming/brush.tga", ePoint2(590.0f, 120.0f)),
                                     icon("feed", "ui/grooming/feed.tga", ePoint2(590.0f, 160.0f)),
                                     icon("stroke", "ui/grooming/stroke.tga", ePoint2(590.0f, 200.0f))},
                                    // The screen gives the row 100 of height and
                                    // centres the buttons in it: 370 keeps them
                                    // whole above the screen's bottom edge.
                                    ePoint2(20.0f, 370.0f));
    // The item lists at the right edge, in the middle: the screen gives
    // "actions" its size (100 wide, as tall as the open list).
    const char* back = "ui/grooming/back.tga";
    eUIArrayArea* actions = area(
        "actions",
        {area("brushing_actions", {item("brush1", "ui/grooming/brush.tga"), item("back", back)}),
         area("feeding_actions", {treat("apple", treats), treat("carrot", treats), treat("oats", treats), item("back", back)}),
         area("petting_actions", {item("petting_1", "ui/grooming/stroke.tga"), item("petting_2", "ui/grooming/stroke.tga"),
                                  item("petting_3", "ui/grooming/stroke.tga"), treat("sugar", treats), item("back", back)})},
        ePoint2(-10.0f, 0.0f));
    actions->setAlignment(eUINode::RIGHT);
    // The dragged copies: their areas span the screen, so a copy carried
    // anywhere on it is drawn.
    eUIArrayArea* moving = area(
        "actionsMoving",
        {area("brushing_moving", {carried("brush1m", "ui/grooming/brush.tga")}),
         area("feeding_moving", {carried("applem", "ui/grooming/treat.tga"), carried("carrotm", "ui/grooming/treat.tga"),
                                 carried("oatsm", "ui/grooming/treat.tga")}),
         area("petting_moving", {carried("sugarm", "ui/grooming/treat.tga")})});
    const ePoint2 screen(448.0f * 4.0f / 3.0f, 448.0f);
    moving->setMaxSpace(screen);
    for (int i = 0; i < moving->getNumCells(); ++i)
        moving->getCell(i)->setMaxSpace(screen);
    eUINode* mark = layoutImage("mark", namedPicture("ui/grooming/small_heart.tga", 16, 16), eUINode::LEFT_TOP,
                                ePoint2(0.0f, 0.0f));
    eUIArrayArea* small = area("small_heart0", {mark});
    eUIArrayArea* smallHearts = area("small_hearts", {small}, ePoint2(300.0f, 230.0f));
    // The hearts fly down and to the right, to the meters: the layer's
    // space holds their whole flight (an area clips what lies outside it).
    smallHearts->setMaxSpace(ePoint2(340.0f, 250.0f));
    std::initializer_list<eUINode*> none = {};
    eUIArrayArea* spots = area("targets_brushing", none);
    for (int i = 1; i <= 4; ++i)
    {
        char name[16], select[48], deselect[48];
        std::snprintf(name, sizeof name, "spot%d", i);
        std::snprintf(select, sizeof select, "brush1_target%d_selected", i);
        std::snprintf(deselect, sizeof deselect, "brush1_target%ddeselected", i);
        // The screen places it over the horse's point of the same number.
        eUINode* spot = layoutImage(name, namedPicture("ui/grooming/spot.tga", 24, 24), eUINode::LEFT_TOP,
                                    ePoint2(0.0f, 0.0f));
        spot->setMaxSpace(ePoint2(24.0f, 24.0f));
        spot->_selectAction = select;
        spot->_deselectAction = deselect;
        spots->addCell(spot);
    }
    eUINode* appleTarget = layoutImage("apple_target", namedPicture("ui/grooming/spot.tga", 24, 24),
                                       eUINode::LEFT_TOP, ePoint2(440.0f, 160.0f));
    appleTarget->setMaxSpace(ePoint2(24.0f, 24.0f));
    appleTarget->_selectAction = "apple_target_selected";
    appleTarget->_deselectAction = "apple_targetdeselected";
    eUIArrayArea* root = area(
        "root", {activities, layoutImage("target", namedPicture("ui/grooming/spot.tga", 24, 24), eUINode::LEFT_TOP,
                                         ePoint2(560.0f, 120.0f)),
                 actions, moving, smallHearts, meters,
                 layoutImage("arrow", namedPicture("ui/grooming/back.tga", 32, 32), eUINode::LEFT_TOP,
                             ePoint2(500.0f, 260.0f)),
                 spots, area("empty_spots", none), appleTarget,
                 layoutImage("brush1_target", namedPicture("ui/grooming/spot.tga", 24, 24), eUINode::LEFT_TOP,
                             ePoint2(300.0f, 250.0f)),
                 layoutImage("exclamationIcon", namedPicture("ui/grooming/back.tga", 32, 32), eUINode::LEFT_TOP,
                             ePoint2(0.0f, 0.0f)),
                 layoutImage("postExclamation", namedPicture("ui/grooming/back.tga", 32, 32), eUINode::LEFT_TOP,
                             ePoint2(0.0f, 0.0f))});
    eUIArrayArea* labels = activityLabels();
    root->addCell(labels);
    // What the keys do here, at the top.
    root->addCell(makeHintNode("grooming_hint", ePoint2(40.0f, 8.0f), ePoint2(518.0f, 68.0f)));
    // What the screen shows only when it is asked to.
    for (eUINode* n : {static_cast<eUINode*>(spots), appleTarget, root->getCell(1),
                       root->getCell(6), root->getCell(10), root->getCell(11), root->getCell(12)})
        n->setStartInvisible(true);
    a->addNode(root);
    a->addEffect(blend("show_small_heart0", small, 0.1f));
    eUIParallelEffect* showAll = named(new eUIParallelEffect(), "show_all");
    new eUIBlendEffect(showAll, activities, 0.3f, 0.0f, 1.0f);
    new eUIBlendEffect(showAll, labels, 0.3f, 0.0f, 1.0f);
    a->addEffect(showAll);
    a->addEffect(blend("show_menu", actions));
    a->addEffect(blend("show_icon", root->getCell(10)));
    a->addEffect(blend("highlightExclamation", root->getCell(10)));
    a->addEffect(blend("show_small_hearts", smallHearts));
    a->addEffect(blend("heart_bonus", meters));
    a->addEffect(blend("disable_actions", moving));
    a->addEffect(blend("show_targets_brushing", spots));
    a->addEffect(blend("show_targets_feeding", appleTarget));
    const char* const places[3][2] = {{"place_heart_brushing", "show_heart_brushing"},
                                      {"place_heart_feeding", "show_heart_feeding"},
                                      {"place_heart_stroking", "show_heart_stroking"}};
    for (int i = 0; i < 3; ++i)
    {
        a->addEffect(blend(places[i][0], meters));
        a->addEffect(blend(places[i][1], meters));
    }
    a->setFileName("ui/grooming/grooming.exui");
    return a;
}

// The layout's pictures: a red heart, a pale heart for the flying ones,
// the activities' and items' icons and a ring for the spots.
void writeGroomingPictures(eDiscWriter& disc)
{
    auto heartShape = [](int x, int y, int n) {
        const float u = (float(x) + 0.5f) / float(n) * 2.0f - 1.0f, v = 1.0f - (float(y) + 0.5f) / float(n) * 2.0f;
        const float w = 1.2f * u, z = 1.3f * v - std::sqrt(std::fabs(w)) * 0.6f + 0.2f;
        return w * w + z * z < 1.0f;
    };
    writeGeneratedPicture(disc, "ui/grooming/heart.tga", 48, 48, [&](int x, int y) {
        return heartShape(x, y, 48) ? eColor4ub{220, 30, 60, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeGeneratedPicture(disc, "ui/grooming/small_heart.tga", 16, 16, [&](int x, int y) {
        return heartShape(x, y, 16) ? eColor4ub{255, 120, 160, 255} : eColor4ub{0, 0, 0, 0};
    });
    const struct
    {
        const char* name;
        eColor4ub colour;
    } icons[] = {{"ui/grooming/brush.tga", {150, 100, 50, 255}},
                 {"ui/grooming/feed.tga", {90, 170, 60, 255}},
                 {"ui/grooming/stroke.tga", {240, 170, 190, 255}},
                 {"ui/grooming/back.tga", {200, 200, 210, 255}},
                 {"ui/grooming/treat.tga", {200, 40, 40, 255}}};
    for (const auto& i : icons)
    {
        const eColor4ub c = i.colour;
        writeGeneratedPicture(disc, i.name, 32, 32, [c](int x, int y) {
            const float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f);
            return d < 14.0f ? c : d < 15.5f ? eColor4ub{30, 30, 30, 255} : eColor4ub{0, 0, 0, 0};
        });
    }
    writeGeneratedPicture(disc, "ui/grooming/spot.tga", 24, 24, [](int x, int y) {
        const float d = std::hypot(float(x) - 11.5f, float(y) - 11.5f);
        return std::fabs(d - 9.0f) < 1.5f ? eColor4ub{255, 240, 120, 255} : eColor4ub{0, 0, 0, 0};
    });
}

} // namespace

void buildGroomingLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        writeSceneAs(disc, horseModel().get(), "/groominghorse");
    }
    writeMadeScene(disc, &makeLevel, "levels\\grooming");
    // The dirt: mud browns in blotches, which the layer shades with the
    // horse's own coat.
    eBitmap* dirt = new eBitmap(64, 64, eBitmap::RGBA8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float v = 0.5f + 0.25f * std::sin(float(x) * 0.45f) + 0.25f * std::cos(float(y) * 0.37f + float(x) * 0.1f);
            dirt->setPixel(x, y, eColor4ub{(unsigned char)(60 + 60 * v), (unsigned char)(40 + 40 * v),
                                           (unsigned char)(20 + 20 * v), 255});
        }
    writePicture(disc, "levels\\grooming\\dirt", dirt);
    // The hose's drop and its splashes: on the horse, dripping off it and
    // the mud it washes off.
    writePicture(disc, "particle\\textures\\szlauf_woda_01", roundDrop(16));
    writeBurst(disc, "particle/characters/watertest.ar", "waterTest", ePoint3(0.85f, 0.9f, 1.0f), 6.0f);
    writeBurst(disc, "particle/characters/wateronhorse.ar", "waterOnHorse", ePoint3(0.7f, 0.8f, 0.95f), 4.0f);
    writeBurst(disc, "particle/characters/dirtonhorse.ar", "dirtOnHorse", ePoint3(0.45f, 0.32f, 0.2f), 4.0f);
    writeGroomingPictures(disc);
    {
        eRef<eUIAsset> treats = treatLayout();
        writeLayout(disc, treats.get());
        eRef<eUIAsset> screen = groomingLayout(treats.get());
        writeLayout(disc, screen.get());
    }
    disc.copy("scripts/demo/groominghorse.def");
    disc.copy("scripts/demo/washingalbox.def");
    disc.copy("scripts/demo/groom.def");
    disc.copy("levels/grooming/misc.ini");
}
