#include "levels/Cannon.h"

#include "assets/Layouts.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <string>

namespace
{
const eRGBAColor kGround{110, 140, 100, 255};
const eRGBAColor kArrow{230, 120, 0, 255};
const eRGBAColor kArrowTip{200, 20, 20, 255};
const eRGBAColor kHero{40, 90, 200, 255};
const eRGBAColor kHeroFront{240, 210, 40, 255};
const eRGBAColor kSleeve{30, 60, 150, 255};
const eRGBAColor kHand{200, 110, 60, 255};
const eRGBAColor kEgg{140, 60, 160, 255};
const eRGBAColor kEnergy{20, 160, 40, 255};
const eRGBAColor kSight{230, 30, 30, 255};
const eRGBAColor kTarget{170, 120, 60, 255};
const eRGBAColor kFountain{150, 150, 170, 255};

eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// A still pose of a bone: at `at`, turned about x by `pitch` radians.
eSRPCombineCtrl* pose(const ePoint3& at, float pitch)
{
    eXYZPoint3Ctrl* position = new eXYZPoint3Ctrl();
    position->xCtrl = constant(at.x);
    position->yCtrl = constant(at.y);
    position->zCtrl = constant(at.z);
    eXYZEulerRotation* rotation = new eXYZEulerRotation();
    rotation->xCtrl = constant(pitch);
    rotation->yCtrl = constant(0.0f);
    rotation->zCtrl = constant(0.0f);
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    c->positionCtrl = position;
    c->rotationCtrl = rotation;
    return c;
}

// A bone with one pose per track of the hero: "idle" (0) and "fire_pos"
// (1), and a box hanging from it along -z.
eTransform* bone(const char* name, eGroup* parent, const ePoint3& at, float idlePitch, float firePitch, float length,
                 float half, eRGBAColor colour)
{
    eTransform* t = new eTransform(eString(name), parent);
    t->setPos(at);
    eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
    tracks->addTrack(pose(at, idlePitch));
    tracks->addTrack(pose(at, firePitch));
    t->setSRPCtrl(tracks);
    eRecordedMesh* box = new eRecordedMesh((std::string(name) + "Box").c_str(), t, plain(1.0f, 1.0f, 1.0f));
    box->setGeoSet(colourBox(half, half, -length, length, colour));
    box->setALBox(nullptr);
    return t;
}

// The hero: a blue block 60 wide and 115 high with a yellow front (it faces
// -y), and a right arm (on its -x side) of three bones that hangs down in
// the idle track and points forward in the fire pose.
eRef<eScene> makeHero()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/cannonhero.scene";
    Actor* hero = new Actor();
    hero->setName("cannonHero");
    hero->attachTo(scene, -1);
    hero->getAnimate()->tracks.add(eRef<eTrack>(new eTrack(eString("idle"), 0.0f, 30.0f, ANIM_REPEAT)));
    hero->getAnimate()->tracks.add(eRef<eTrack>(new eTrack(eString("fire_pos"), 0.0f, 30.0f, ANIM_REPEAT)));
    eRecordedMesh* body = new eRecordedMesh("body", hero, plain(1.0f, 1.0f, 1.0f));
    body->setGeoSet(colourBox(30.0f, 30.0f, 0.0f, 115.0f, kHero));
    body->setALBox(nullptr);
    eRecordedMesh* front = new eRecordedMesh("front", hero, plain(1.0f, 1.0f, 1.0f));
    front->setGeoSet(colourBoxAt(ePoint3(0.0f, -30.0f, 0.0f), 20.0f, 8.0f, 60.0f, 40.0f, kHeroFront));
    front->setALBox(nullptr);
    const float forward = -1.5707964f;
    eTransform* arm = bone("RightArm", hero, ePoint3(-40.0f, 0.0f, 105.0f), 0.0f, forward, 45.0f, 9.0f, kSleeve);
    eTransform* fore = bone("RightForeArm", arm, ePoint3(0.0f, 0.0f, -45.0f), 0.0f, 0.0f, 35.0f, 8.0f, kSleeve);
    bone("RightHand", fore, ePoint3(0.0f, 0.0f, -35.0f), 0.0f, 0.0f, 12.0f, 7.0f, kHand);
    return scene;
}

// A small actor model: one colour box standing on its origin.
eRef<eScene> makeBlock(const char* source, const char* name, float half, float height, eRGBAColor colour)
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = source;
    Actor* a = new Actor();
    a->setName(name);
    a->attachTo(scene, -1);
    eRecordedMesh* box = new eRecordedMesh("body", a, plain(1.0f, 1.0f, 1.0f));
    box->setGeoSet(colourBox(half, half, -height * 0.5f, height, colour));
    box->setALBox(nullptr);
    return scene;
}

// The power arrow: a flat shaft pointing along the owner's forward
// direction (-y) a little above the ground, with a wider tip. It grows from
// a fifth of its length to the whole over the 30 frames of its track.
eRef<eScene> makePointer()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/pointer.scene";
    eGroup* root = new eGroup(eString("pointer"), scene.get());
    eTransform* grow = new eTransform(eString("grow"), root);
    eFloatLeafCtrl* scale = new eFloatLeafCtrl();
    scale->addKey(eFloatKey(0.0f, 0.4f, 0.0f, 0.0f));
    scale->addKey(eFloatKey(30.0f, 1.0f, 0.0f, 0.0f));
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    c->scaleCtrl = scale;
    eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
    tracks->addTrack(c);
    grow->setSRPCtrl(tracks);
    eRecordedMesh* shaft = new eRecordedMesh("shaft", grow, plain(1.0f, 1.0f, 1.0f));
    shaft->setGeoSet(colourBoxAt(ePoint3(0.0f, -210.0f, 0.0f), 14.0f, 150.0f, 8.0f, 6.0f, kArrow));
    eRecordedMesh* tip = new eRecordedMesh("tip", grow, plain(1.0f, 1.0f, 1.0f));
    tip->setGeoSet(colourBoxAt(ePoint3(0.0f, -385.0f, 0.0f), 34.0f, 25.0f, 8.0f, 6.0f, kArrowTip));
    return scene;
}

// The sight: four red bars framing the target's aim point from above.
eRef<eScene> makeSight()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/cannonsight.scene";
    eGroup* root = new eGroup(eString("sight"), scene.get());
    const ePoint3 at[4] = {ePoint3(-45.0f, 0.0f, 0.0f), ePoint3(45.0f, 0.0f, 0.0f), ePoint3(0.0f, -45.0f, 0.0f),
                           ePoint3(0.0f, 45.0f, 0.0f)};
    for (int i = 0; i < 4; ++i)
    {
        eRecordedMesh* bar = new eRecordedMesh(("bar" + std::to_string(i)).c_str(), root, plain(1.0f, 1.0f, 1.0f));
        const bool acrossX = i >= 2;
        bar->setGeoSet(colourBoxAt(at[i], acrossX ? 45.0f : 6.0f, acrossX ? 6.0f : 45.0f, 70.0f, 6.0f, kSight));
    }
    return scene;
}

eProxy* object(eGroup* world, const char* name, const char* script, const ePoint3& at)
{
    return addObjectProxy(world, name, (std::string("gpobjects/cannon/_scripts/") + script + ".def").c_str(), at);
}

eRef<eScene> makeCannon()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/cannon.scene";
    scene->backgroundColor[0] = 0.6f;
    scene->backgroundColor[1] = 0.75f;
    scene->backgroundColor[2] = 0.9f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.4f, 0.87f), ePoint4(0.8f, 0.78f, 0.7f, 1.0f));

    eRecordedMesh* ground = new eRecordedMesh("ground", lit, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(colourBox(3000.0f, 3000.0f, -100.0f, 100.0f, kGround));
    ground->getGeoSet()->buildAB();
    ground->setNoCollisionFlags(eNode::COLLIDE_ALL);
    ground->getALBox()->set(eBox3(ePoint3(-3001.0f, -3001.0f, -101.0f), ePoint3(3001.0f, 3001.0f, 1.0f)));

    // Three target boxes ahead of the hero, the middle one straight ahead.
    const ePoint3 targets[3] = {ePoint3(-450.0f, -750.0f, 0.0f), ePoint3(0.0f, -550.0f, 0.0f),
                                ePoint3(450.0f, -750.0f, 0.0f)};
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "target" + std::to_string(i + 1);
        eProxy* box = object(world, name.c_str(), "target", targets[i]);
        addColourBox(box, "body", ePoint3(0.0f), 35.0f, 35.0f, 0.0f, 70.0f, kTarget);
    }
    // The fountain, to the hero's left, that sprays its items.
    eProxy* fountain = object(world, "fountain", "fountain", ePoint3(350.0f, -150.0f, 0.0f));
    addColourBox(fountain, "body", ePoint3(0.0f), 50.0f, 50.0f, 0.0f, 60.0f, kFountain);
    eTransform* spout = new eTransform(eString("spout"), fountain);
    spout->setPos(ePoint3(0.0f, 0.0f, 80.0f));

    addHeroStart(world, ePoint3(0.0f, 300.0f, 0.0f));
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(-500.0f, 1100.0f, 650.0f),
                     ePoint3(0.0f, -200.0f, 0.0f));
    return scene;
}
} // namespace

void buildCannonLevel(eDiscWriter& disc)
{
    // The frame that marks a picked target in cannon mode: a red ring of
    // 64 x 64 round a clear middle.
    writeGeneratedPicture(disc, "menu/UserInterface/cannonCursor_frame.tga", 64, 64, [](int x, int y) {
        const bool edge = x < 6 || y < 6 || x >= 58 || y >= 58;
        return edge ? eColor4ub{230, 40, 40, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeMadeScene(disc, &makeCannon, "levels\\cannon");
    {
        eKeepCurrentScene keep;
        eRef<eScene> pointer = makePointer();
        writeSceneAs(disc, pointer.get(), "objects/pointer");
        eRef<eScene> sight = makeSight();
        writeSceneAs(disc, sight.get(), "fx/cannonsight");
        eRef<eScene> hero = makeHero();
        writeSceneAs(disc, hero.get(), "/cannonhero");
        eRef<eScene> egg = makeBlock("demo/cannonegg.scene", "cannonEgg", 10.0f, 24.0f, kEgg);
        writeSceneAs(disc, egg.get(), "/cannonegg");
        eRef<eScene> item = makeBlock("demo/cannonenergy.scene", "cannonEnergy", 12.0f, 24.0f, kEnergy);
        writeSceneAs(disc, item.get(), "/cannonenergy");
    }
    for (const char* name : {"target", "fountain", "egg", "energy"})
        disc.copy(std::string("gpobjects/cannon/_scripts/") + name + ".def");
    disc.copy("characters/horseriding/cannonhero.def");
    disc.copy("levels/cannon/misc.ini");
}
