#include "levels/Course.h"
#include "shared/DiscWriter.h"

#include "levels/CourseYard.h"
#include "levels/Goal.h"
#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/collision/ALBox.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Zone.h"
#include "engine/script/actor/Actor.h"

#include <cctype>
#include <string>

const char* const kCourseLevel = "course";

namespace
{
const unsigned int kPoolWater = 0x1000000Au; // deep water: a character under it swims

eMaterial* surface(float r, float g, float b, unsigned int word)
{
    eMaterial* m = plain(r, g, b);
    m->physicProp.surface = word;
    return m;
}

// A mesh of the geo set under parent, on the broad phase with a box of
// world bounds `b` (the parent's placement is static, or the box covers
// every place the parent takes).
eRecordedMesh* collide(eGroup* parent, const char* name, eGeoSet* g, eMaterial* m, const eBox3& b)
{
    g->buildAB();
    eRecordedMesh* mesh = new eRecordedMesh(name, parent, m);
    mesh->setGeoSet(g);
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    mesh->getALBox()->set(b);
    return mesh;
}

// A block of half sizes hx, hy from z0 to z1 round (x, y).
eRecordedMesh* block(eGroup* parent, const char* name, float x, float y, float hx, float hy, float z0, float z1,
                     eRGBAColor colour, eMaterial* m)
{
    eGeoSet* g = colourBoxAt(ePoint3(x, y, 0.0f), hx, hy, z0, z1 - z0, colour);
    return collide(parent, name, g, m, eBox3(ePoint3(x - hx, y - hy, z0), ePoint3(x + hx, y + hy, z1)));
}

eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// The course, along -y from the start point at the origin.
eRef<eScene> makeCourse()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/course.scene";
    scene->backgroundColor[0] = 0.45f;
    scene->backgroundColor[1] = 0.6f;
    scene->backgroundColor[2] = 0.75f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("sunlight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(0.5f, -0.3f, 0.8f).normalize(), ePoint4(0.6f, 0.6f, 0.55f, 1.0f));

    eMaterial* ground = surface(0.55f, 0.75f, 0.45f, 0u);
    const eRGBAColor grass{90, 150, 70, 255}, stone{150, 150, 160, 255}, brick{170, 90, 60, 255};
    // The ground, with the pool's basin cut out between y -2150 and -2650.
    block(lit, "ground", 0.0f, -975.0f, 400.0f, 1175.0f, -40.0f, 0.0f, grass, ground);
    block(lit, "farGround", 0.0f, -2900.0f, 400.0f, 250.0f, -40.0f, 0.0f, grass, ground);

    // The ramp: up 80 over 300 from y -200, then a ledge to -700 and the
    // drop back to the ground.
    {
        eGeoSet* g = colourBox(150.0f, 150.0f, 0.0f, 80.0f, stone);
        for (int i = 0; i < g->pointArray->count; ++i)
        {
            ePoint3& p = g->pointArray->items[i];
            if (p.z > 1.0f)
                p.z = 80.0f * (150.0f - p.y) / 300.0f; // 0 at the near end, 80 at the far one
            p.y -= 350.0f;
        }
        collide(lit, "ramp", g, plain(0.6f, 0.6f, 0.65f),
                eBox3(ePoint3(-150.0f, -500.0f, 0.0f), ePoint3(150.0f, -200.0f, 80.0f)));
    }
    block(lit, "ledge", 0.0f, -600.0f, 150.0f, 100.0f, 0.0f, 80.0f, stone, plain(0.6f, 0.6f, 0.65f));
    // A step of 20 on the ground.
    block(lit, "step", 0.0f, -1000.0f, 150.0f, 150.0f, 0.0f, 20.0f, stone, plain(0.6f, 0.6f, 0.65f));
    // The wall along the left of the way.
    block(lit, "wall", -110.0f, -1350.0f, 15.0f, 200.0f, 0.0f, 160.0f, brick, plain(0.7f, 0.4f, 0.3f));

    // The platform: 10 high, moving 150 either way across the way every 4
    // seconds, on a pivot whose track gives its placement.
    {
        ePivot* track = new ePivot(eString("platformTrack"), lit);
        track->flags &= ~ePivot::DELTA_MODE;
        track->setPos(ePoint3(0.0f, -1800.0f, 0.0f));
        track->setInitialSRP(track->localSRP);
        track->anim.tracks.add(eRef<eTrack>(new eTrack(eString("toAndFro"), 0.0f, 120.0f, ANIM_REPEAT)));
        eFloatLeafCtrl* x = new eFloatLeafCtrl();
        x->ortBefore = x->ortAfter = ORT_CYCLE;
        x->addKey(eFloatKey(0.0f, 0.0f, 0.0f, 0.0f));
        x->addKey(eFloatKey(30.0f, 150.0f, 0.0f, 0.0f));
        x->addKey(eFloatKey(90.0f, -150.0f, 0.0f, 0.0f));
        x->addKey(eFloatKey(120.0f, 0.0f, 0.0f, 0.0f));
        eXYZPoint3Ctrl* position = new eXYZPoint3Ctrl();
        position->xCtrl = x;
        position->yCtrl = constant(-1800.0f);
        position->zCtrl = constant(0.0f);
        eSRPCombineCtrl* toAndFro = new eSRPCombineCtrl();
        toAndFro->positionCtrl = position;
        eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
        tracks->addTrack(toAndFro);
        track->setSRPCtrl(tracks);
        // The platform's box covers its whole way.
        eGeoSet* g = colourBox(120.0f, 120.0f, 0.0f, 10.0f, eRGBAColor{200, 170, 60, 255});
        collide(track, "platform", g, plain(0.9f, 0.8f, 0.3f),
                eBox3(ePoint3(-271.0f, -1921.0f, -1.0f), ePoint3(271.0f, -1679.0f, 11.0f)));
    }

    // The pool: a basin 150 deep with a water surface 20 below the ground.
    block(lit, "poolFloor", 0.0f, -2400.0f, 400.0f, 250.0f, -190.0f, -150.0f, stone, plain(0.6f, 0.6f, 0.65f));
    block(lit, "poolNear", 0.0f, -2160.0f, 400.0f, 10.0f, -150.0f, 0.0f, stone, plain(0.6f, 0.6f, 0.65f));
    block(lit, "poolFar", 0.0f, -2640.0f, 400.0f, 10.0f, -150.0f, 0.0f, stone, plain(0.6f, 0.6f, 0.65f));
    eMaterial* water = surface(0.3f, 0.5f, 0.9f, kPoolWater);
    addWaterMaps(water, eRGBAColor{60, 110, 200, 255});
    block(lit, "water", 0.0f, -2400.0f, 390.0f, 230.0f, -22.0f, -20.0f, eRGBAColor{60, 110, 200, 255}, water);

    addCourseYard(lit);

    // Below everything: a hero that walks off an edge falls into this zone,
    // which tells it so; its script has the level restarted.
    eBoxZone* fall = new eBoxZone();
    fall->setName(eString("fallZone"));
    fall->box = eBox3(ePoint3(-6000.0f, -8000.0f, -3000.0f), ePoint3(6000.0f, 5000.0f, -400.0f));
    static_cast<eALZoneSensor*>(fall->getSensor())->actorClass = "CourseHero";
    fall->attachTo(world, -1);
    eAction fell(nullptr, eString("fellOut"), nullptr, 0.0f, false);
    fell.setTargetName(eString("$hero"));
    fall->enterActions.add(fell);

    addHeroStart(world, ePoint3(0.0f, 0.0f, 0.0f));
    addCourseGoal(world);

    const ePoint3 target(0.0f, -1300.0f, 0.0f);
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(4000.0f, 0.0f, 2300.0f), target);
    return scene;
}

// The hero's actor: a block 60 wide and 115 high, red with a yellow front.
eRef<eScene> makeHeroActor()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/coursehero.scene";
    Actor* env = new Actor();
    env->setName("courseHero");
    env->attachTo(scene, -1);
    eRecordedMesh* body = new eRecordedMesh("body", env, plain(1.0f, 1.0f, 1.0f));
    body->setGeoSet(colourBox(30.0f, 30.0f, 0.0f, 115.0f, eRGBAColor{200, 40, 40, 255}));
    eRecordedMesh* front = new eRecordedMesh("front", env, plain(1.0f, 1.0f, 1.0f));
    eGeoSet* g = colourBoxAt(ePoint3(0.0f, -30.0f, 0.0f), 20.0f, 8.0f, 60.0f, 40.0f, eRGBAColor{240, 210, 40, 255});
    front->setGeoSet(g);
    body->setALBox(nullptr);
    front->setALBox(nullptr);
    return scene;
}
} // namespace

void buildCourseLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> course = makeCourse();
        writeSceneAs(disc, course.get(), "levels\\course");
        eRef<eScene> hero = makeHeroActor();
        writeSceneAs(disc, hero.get(), "/coursehero");
    }

    disc.copy("characters/horseriding/coursehero.def");
    disc.copy("levels/course/misc.ini");
}
