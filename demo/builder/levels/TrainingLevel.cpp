/*
 * Takes the riding level's scene, adapts it into a training course and writes it to the disc with
 * the models, arrow and scripts it needs. The builder moves the start, hangs obstacles, a star
 * path, checkpoints, a rival and a camera on nodes it looks up by name, and only then saves the
 * scene. The course runs towards -y. Heights come from ridingGroundZ at each object's own y, so
 * that they follow the riding ground.
 */
#include "levels/TrainingLevel.h"
#include "shared/DiscWriter.h"
#include "shared/Shapes.h"
#include "levels/Riding.h"
#include "shared/SceneParts.h"

#include "engine/app/GlobalSettings.h"
#include "game/camera/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <string>

namespace
{
// The course begins at this y and descends: obstacles at 300 and -500, the last checkpoint at
// -700.
constexpr float kStartY = 1300.0f;
// The rival's lane, 500 to the side of the player's at x = 0; the checkpoints lie within 50 of it.
constexpr float kRivalX = 500.0f;

eProxy* addObject(eGroup* parent, const char* name, const char* script, const ePoint3& at)
{
    // Each scripted object added to the course comes through here, so that none misses the
    // FromLocal placement.
    return addObjectProxy(parent, name, script, at, eWorldPlace::FromLocal);
}

// The obstacles are the jumping level's oxer and upright, posts only: the
// arrows lead to them.
void addObstacles(eGroup* lit)
{
    struct Obstacle
    {
        const char* name;
        const char* script;
        float y;
    } obstacles[] = {{"oxer", "gpobjects/obstacle_100_300_20_oxer/_scripts/oxer.def", 300.0f},
                     {"stacja", "gpobjects/obstacle_120_300_20_stacja/_scripts/stacja.def", -500.0f}};
    for (const Obstacle& o : obstacles)
    {
        eProxy* proxy = addObject(lit, o.name, o.script, ePoint3(0.0f, o.y, ridingGroundZ(o.y)));
        // Posts 40 wide centred at x = -170 and 170 leave an opening of 300, from -150 to 150.
        // They start 10 below the ground and end 160 above it.
        for (float side : {-1.0f, 1.0f})
            addColourBox(proxy, "post", ePoint3(170.0f * side, 0.0f, 0.0f), 20.0f, 20.0f, -10.0f, 170.0f,
                         eRGBAColor{240, 240, 235, 255});
    }
}

// The stars' spline: straight down the course from just before the start
// to before the first obstacle, 60 above the ground.
void addStarsSpline(eGroup* world)
{
    eBezierSplineNode* node = new eBezierSplineNode();
    node->setName("+training1");
    eSpline3D* path = new eSpline3D();
    const ePoint3 a(0.0f, 1250.0f, ridingGroundZ(1250.0f) + 60.0f), b(0.0f, 550.0f, ridingGroundZ(550.0f) + 60.0f);
    // Handles a third of the way along the chord keep the curve straight and evenly paced: from y
    // = 1250 to 550 they lie near 1017 and 783. The outer handle of each end knot is the knot
    // itself.
    path->addKnot(a, a, a + (b - a) * (1.0f / 3.0f), eString("first"));
    path->addKnot(b, b - (b - a) * (1.0f / 3.0f), b, eString("last"));
    // Comes after both knots, as the length depends on them.
    path->calculateSplineLength();
    node->addSpline(path);
    world->attachChild(node, -1);
}

void addCheckpoints(eGroup* world)
{
    const struct
    {
        const char* name;
        float x, y;
    } points[] = {{"trainingcp1", 550.0f, 600.0f}, {"trainingcp2", 450.0f, 0.0f}, {"trainingcp3", 500.0f, -700.0f}};
    for (const auto& p : points)
    {
        eTransform* t = new eTransform(eString(p.name), world);
        t->setPos(ePoint3(p.x, p.y, ridingGroundZ(p.y)));
        // The world place is copied by hand, which holds only while the parent adds no offset of
        // its own.
        t->worldSRP = t->localSRP;
        // The flag is a child of world, not of the checkpoint, so its position repeats the
        // checkpoint's x and y, shifted by 120.
        addColourBox(world, "checkpointFlag", ePoint3(p.x + 120.0f, p.y, ridingGroundZ(p.y)), 6.0f, 6.0f, 0.0f, 220.0f,
                     eRGBAColor{40, 90, 200, 255});
    }
}

// A model scene: one actor holding the given boxes.
eRef<eScene> makeModel(const char* source, const char* name, eGroup* (*fill)(Actor*))
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = source;
    Actor* a = new Actor();
    a->setName(name);
    a->attachTo(scene, -1);
    // The boxes hang on the actor passed in; the returned group is not used.
    fill(a);
    return scene;
}

eGroup* fillStar(Actor* a)
{
    const eRGBAColor gold{250, 210, 40, 255};
    // Two crossed slabs, 44 by 12 and 12 by 44, reach from -22 to 22 in height, so the model's
    // origin is its centre.
    addColourBox(a, "star", ePoint3(0.0f), 22.0f, 6.0f, -22.0f, 44.0f, gold);
    addColourBox(a, "star", ePoint3(0.0f), 6.0f, 22.0f, -22.0f, 44.0f, gold);
    return a;
}
} // namespace

void buildTrainingLevel(eDiscWriter& disc)
{
    {
        // Declared first, so it is destroyed last, after the scenes and the arrow of this block
        // are released.
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/training.scene";
        if (eProxy* start = static_cast<eProxy*>(level->findNode(eString("zun01"))))
        {
            start->setPos(ePoint3(0.0f, kStartY, ridingGroundZ(kStartY) + 150.0f));
            start->worldSRP = start->localSRP;
        }
        eGroup* lit = static_cast<eGroup*>(level->findNode(eString("sunlight")));
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        // Without both groups the additions are skipped, yet the scene is still written.
        if (lit && world)
        {
            addObstacles(lit);
            addStarsSpline(world);
            addCheckpoints(world);
            addObject(world, "trainingCourse", "scripts/demo/trainingcourse.def", ePoint3(-600.0f, 1300.0f, 0.0f));
            addObject(world, "rival", "characters/horseriding/trainingrival.def",
                      ePoint3(kRivalX, 1400.0f, ridingGroundZ(1400.0f) + 150.0f));
            // Above and behind the start, looking down the course.
            const ePoint3 at(250.0f, 2200.0f, ridingGroundZ(2200.0f) + 650.0f);
            const ePoint3 look(200.0f, 500.0f, ridingGroundZ(500.0f));
            // The angle is 55 degrees in radians.
            placedCamera(world, "trainingCamera", at, look, 0.95993109f);
        }
        writeSceneAs(disc, level.get(), "levels\\training");

        eRef<eScene> star = makeModel("demo/trainingstar.scene", "trainingStar", &fillStar);
        writeSceneAs(disc, star.get(), "/trainingstar");

        // The arrow lying on the ground, its point towards -y (the way the
        // indicator lays its arrows along the course).
        eRef<eGroup> arrow = new eGroup(eString("$"), nullptr);
        const eRGBAColor orange{250, 130, 30, 255};
        // The shaft spans y from -12 to 32 and the head from -22 to -10, overlapping by 2 so that
        // no gap shows.
        addColourBox(arrow.get(), "shaft", ePoint3(0.0f, 10.0f, 0.0f), 6.0f, 22.0f, 0.0f, 3.0f, orange);
        addColourBox(arrow.get(), "head", ePoint3(0.0f, -16.0f, 0.0f), 18.0f, 6.0f, 0.0f, 3.0f, orange);
        const std::string name =
            onDisc(theGlobalSettings.getOutputARName(eString("fx\\Jumping_Ground_Indicator_Arrow")));
        writeArchive(disc, name, arrow.get());
    }

    // Both horses carry the riding levels' rider, tail and forelock, and each
    // links its rider as its first state starts.
    disc.text("characters/horseriding/traininghorse.def", {{"tag", "training"}});
    disc.text("characters/horseriding/trainingrival.def");
    disc.copy("gpobjects/trainingstar/_scripts/trainingstar.def");
    disc.copy("levels/training/misc.ini");
}
