#include "levels/Instances.h"
#include "shared/DiscWriter.h"

#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Matrix.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Light.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cctype>
#include <cstdio>
#include <utility>
#include <string>

namespace
{
constexpr float kWaveFrames = 40.0f;

// A prop under "objects/", in the file name the game asks for.
void writeProp(eDiscWriter& disc, const char* name, float hx, float height, eRGBAColor colour)
{
    eRef<eGroup> root = new eGroup(eString("$"), nullptr);
    eGroup* prop = new eGroup(eString(name), root);
    eRecordedMesh* m = new eRecordedMesh("body", prop, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(colourBox(hx, hx, 0.0f, height, colour));
    m->setALBox(nullptr);
    writeArchive(disc, onDisc(theGlobalSettings.getOutputARName(eString("objects\\") + name)), root.get());
}

eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// The flag: a pole and a cloth skinned on two bones; the outer bone swings
// about z, to and fro over the clip.
void writeFlag(eDiscWriter& disc)
{
    eRef<eScene> s = new eScene();
    ePivot* rig = new ePivot(eString("rig"), s);
    rig->anim.tracks.add(eRef<eTrack>(new eTrack(eString("wave"), 0.0f, kWaveFrames, ANIM_REPEAT)));
    const ePoint3 rest0(0.0f, 0.0f, 2.5f), rest1(0.7f, 0.0f, 2.5f);
    eTransform* b0 = new eTransform(eString("bone0"), rig);
    b0->setPos(rest0);
    eTransform* b1 = new eTransform(eString("bone1"), b0);
    b1->setPos(rest1 - rest0);
    eFloatLeafCtrl* swing = new eFloatLeafCtrl();
    swing->ortBefore = swing->ortAfter = ORT_CYCLE;
    swing->addKey(eFloatKey(0.0f, -0.6f, 0.0f, 0.0f));
    swing->addKey(eFloatKey(kWaveFrames / 2.0f, 0.6f, 0.0f, 0.0f));
    swing->addKey(eFloatKey(kWaveFrames, -0.6f, 0.0f, 0.0f));
    eXYZPoint3Ctrl* position = new eXYZPoint3Ctrl();
    position->xCtrl = constant(rest1.x - rest0.x);
    position->yCtrl = constant(0.0f);
    position->zCtrl = constant(0.0f);
    eXYZEulerRotation* rotation = new eXYZEulerRotation();
    rotation->xCtrl = constant(0.0f);
    rotation->yCtrl = constant(0.0f);
    rotation->zCtrl = swing;
    eSRPCombineCtrl* wave = new eSRPCombineCtrl();
    wave->positionCtrl = position;
    wave->rotationCtrl = rotation;
    eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
    tracks->addTrack(wave);
    b1->setSRPCtrl(tracks);

    eRecordedMesh* pole = new eRecordedMesh("pole", rig, plain(1.0f, 1.0f, 1.0f));
    pole->setGeoSet(colourBox(0.06f, 0.06f, 0.0f, 3.0f, eRGBAColor{90, 70, 50, 255}));
    pole->setALBox(nullptr);

    // The cloth: x from 0 to 1.4, z from 2.1 to 2.9; the outer half on the
    // swinging bone.
    eGeoSet* g = colourBoxAt(ePoint3(0.7f, 0.0f, 0.0f), 0.7f, 0.03f, 2.1f, 0.8f, eRGBAColor{220, 40, 40, 255});
    const int n = g->getNumVerts();
    eGeoArray<ePhyVertex>* assign = new eGeoArray<ePhyVertex>(n);
    for (int i = 0; i < n; ++i)
    {
        const unsigned char b = g->pointArray->items[i].x > 0.7f ? 1 : 0;
        assign->items[i] = ePhyVertex{{b, b, 0}, 1, {1.0f, 0.0f, 0.0f}};
    }
    g->setAssignArray(assign);
    eRecordedMesh* cloth = new eRecordedMesh("cloth", rig, plain(1.0f, 1.0f, 1.0f));
    cloth->setGeoSet(g);
    cloth->setALBox(nullptr);
    ePhyTriMesh* skin = new ePhyTriMesh(cloth);
    cloth->setModifier(skin);
    for (const auto& [bone, rest] : {std::pair<eTransform*, ePoint3>{b0, rest0}, {b1, rest1}})
    {
        eMatrix4 m = eMatrix4::identityMatrix;
        m.m[12] = -rest.x;
        m.m[13] = -rest.y;
        m.m[14] = -rest.z;
        skin->addBone(bone, m);
    }
    writeArchive(disc, "build/actors/flag.ar", s.get());
    ePhyTriMesh::unrefPhysiqueBones(s.get());
}

// A square part of the barrel, its material in its own colour: the shared
// sub-scene is lit by its light scope's bright lights, under which a white
// material washes the colours out.
void addBarrelPart(eGroup* barrel, const char* name, float half, float base, float height, eRGBAColor c)
{
    eRecordedMesh* m = new eRecordedMesh(name, barrel, plain(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f));
    m->setGeoSet(colourBox(half, half, base, height, c));
    m->setALBox(nullptr);
}

// The barrel that three actors share as one sub-scene ("/xrefbarrel"):
// brown staves, two dark hoops and a pale lid.
eRef<eScene> makeBarrel()
{
    eRef<eScene> s = new eScene();
    s->sourceName = "demo/xrefbarrel.scene";
    eGroup* barrel = new eGroup(eString("barrel"), s);
    addBarrelPart(barrel, "staves", 0.45f, 0.0f, 1.1f, eRGBAColor{34, 16, 5, 255});
    addBarrelPart(barrel, "lowHoop", 0.5f, 0.2f, 0.12f, eRGBAColor{8, 8, 10, 255});
    addBarrelPart(barrel, "highHoop", 0.5f, 0.8f, 0.12f, eRGBAColor{8, 8, 10, 255});
    addBarrelPart(barrel, "lid", 0.4f, 1.1f, 0.04f, eRGBAColor{150, 110, 60, 255});
    return s;
}

eRef<eScene> makeInstances()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/instances.scene";
    scene->backgroundColor[0] = 0.45f;
    scene->backgroundColor[1] = 0.6f;
    scene->backgroundColor[2] = 0.8f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* top = new eTransform(eString("world"), global);
    eEnvironment* world = new eEnvironment(eString("yard"));
    top->attachChild(world, -1);
    eDirectionalLight* sun = new eDirectionalLight(eString("sun"), world);
    sun->ambient = ePoint4(0.15f, 0.15f, 0.15f, 1.0f);
    sun->diffuse = ePoint4(0.45f, 0.45f, 0.4f, 1.0f);
    sun->direction = ePoint3(-0.4f, -0.5f, 0.77f);
    world->addLight(sun);

    eRecordedMesh* ground = new eRecordedMesh("ground", world, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(colourBox(12.0f, 12.0f, -0.2f, 0.2f, eRGBAColor{110, 160, 80, 255}));

    // The console's proxies: the tree stays, the bush loads its ".low"
    // archive, the rock goes.
    addGeoProxy(world, "tree", "a_tree", ePoint3(-6.0f, 2.0f, 0.0f));
    addGeoProxy(world, "bush", "c_bush", ePoint3(-3.0f, 2.0f, 0.0f));
    addGeoProxy(world, "rock", "b_rock", ePoint3(0.0f, 2.0f, 0.0f));

    // Water: its two maps, blended as every water is.
    eMaterial* water = new eMaterial();
    addWaterMaps(water, eRGBAColor{60, 110, 220, 140});
    water->physicProp.surface = 0x1000000au;
    eRecordedMesh* pond = new eRecordedMesh("pond", world, water);
    pond->setGeoSet(colourBoxAt(ePoint3(4.0f, -2.0f, 0.0f), 2.0f, 1.5f, 0.0f, 0.4f, eRGBAColor{255, 255, 255, 140}));

    // A wall that only collides: never drawn.
    eRecordedMesh* wall = new eRecordedMesh("wall", world, plain(0.2f, 0.2f, 0.2f));
    wall->setGeoSet(colourBoxAt(ePoint3(0.0f, -3.0f, 0.0f), 3.0f, 0.1f, 0.0f, 2.0f, eRGBAColor{20, 20, 20, 255}));
    wall->setCollisionOnly(true);

    // Three boxes without a material, in their colour words.
    const struct
    {
        const char* name;
        float x;
        unsigned int colour;
    } bare[] = {{"bareRed", -1.5f, 0x002020E0u}, {"bareGreen", 0.0f, 0x0020C020u}, {"bareBlue", 1.5f, 0x00E02020u}};
    for (const auto& b : bare)
    {
        eRecordedMesh* m = new eRecordedMesh(b.name, world, nullptr);
        m->setGeoSet(colourBoxAt(ePoint3(b.x, 0.0f, 0.0f), 0.5f, 0.5f, 0.0f, 1.0f, eRGBAColor{255, 255, 255, 255}));
        m->overallColor = b.colour;
    }

    // The console's own group: the hero (in front of the poles, where it
    // walks along them), a rock that is never killed and the flag poles.
    eGroup* keep = new eGroup(eString("+keep"), world);
    addGeoProxy(keep, "keptRock", "b_rock", ePoint3(6.0f, 6.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "flagPole%i", i + 1);
        addObjectProxy(keep, name, "scripts/demo/flagpole.def", ePoint3(-6.0f + 3.0f * float(i), 6.0f, 0.0f));
    }
    addHeroStart(keep, ePoint3(-9.0f, 4.0f, 0.0f));

    // Three barrels behind the water, actors that draw one shared sub-scene
    // each where they stand.
    for (int i = 0; i < 3; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "barrel%i", i + 1);
        addObjectProxy(world, name, "scripts/demo/xrefbarrel.def", ePoint3(4.0f + 1.5f * float(i), 2.5f, 0.0f));
    }

    const ePoint3 target(0.0f, 1.5f, 1.0f);
    addDefaultCamera(world, 0.87266463f /* 50 degrees */, target + ePoint3(2.0f, -16.0f, 9.0f), target);
    return scene;
}
} // namespace

void buildInstancesLevel(eDiscWriter& disc)
{
    writeProp(disc, "a_tree", 0.5f, 3.0f, eRGBAColor{40, 120, 40, 255});
    writeProp(disc, "b_rock", 0.8f, 0.8f, eRGBAColor{120, 120, 120, 255});
    writeProp(disc, "c_bush", 0.9f, 1.8f, eRGBAColor{200, 50, 200, 255});
    writeProp(disc, "c_bush.low", 0.6f, 0.9f, eRGBAColor{230, 200, 40, 255});
    writeFlag(disc);
    writeMadeScene(disc, &makeBarrel, "/xrefbarrel");
    writeMadeScene(disc, &makeInstances, "levels\\instances");
    disc.copy("misc/lowactions.txt");
    disc.copy("scripts/demo/flagpole.def");
    disc.copy("scripts/demo/xrefbarrel.def");
    disc.copy("levels/instances/misc.ini");
    disc.copy("characters/horseriding/instanceshero.def");
}
