#include "levels/Throwing2.h"

#include "shared/DiscWriter.h"
#include "shared/GeneratedNavi.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"
#include "shared/Yard.h"

#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <string>

namespace
{
const eRGBAColor kGround{125, 135, 105, 255};
const eRGBAColor kFarmhand{60, 90, 160, 255};
const eRGBAColor kSkin{230, 190, 150, 255};
const eRGBAColor kSack{190, 140, 40, 255};
const eRGBAColor kBasket{150, 100, 50, 255};
const eRGBAColor kMark{250, 40, 40, 255};
const eRGBAColor kHorse{120, 80, 50, 255};
const eRGBAColor kShoe{60, 60, 70, 255};
const eRGBAColor kClay{200, 100, 60, 255};
const eRGBAColor kPlainPot{110, 110, 120, 255};
const eRGBAColor kRider{200, 40, 40, 255};
const eRGBAColor kCoop{170, 160, 140, 255};
const eRGBAColor kNest{90, 70, 40, 255};
const eRGBAColor kPoint{240, 240, 60, 255};
// The surface word of what smash volumes destroy.
const unsigned int kDestroyable = 0x80000000u;

const char* const kScripts = "gpobjects/throwing2/_scripts/";

eProxy* object(eGroup* world, const char* name, const char* script, const ePoint3& at)
{
    return addObjectProxy(world, name, (std::string(kScripts) + script + ".def").c_str(), at);
}

// A box that smash volumes meet: on the broad phase, its material marked
// destroyable or not.
void potBody(eGroup* pot, bool destroyable, eRGBAColor colour)
{
    eMaterial* m = plain(1.0f, 1.0f, 1.0f);
    if (destroyable)
        m->physicProp.surface = kDestroyable;
    eRecordedMesh* mesh = new eRecordedMesh("body", pot, m);
    mesh->setGeoSet(colourBox(30.0f, 30.0f, 0.0f, 70.0f, colour));
    mesh->getGeoSet()->buildAB();
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    mesh->getALBox()->set(eBox3(ePoint3(-31.0f, -31.0f, -1.0f), ePoint3(31.0f, 31.0f, 71.0f)));
}

eRef<eScene> makeThrowing2()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/throwing2.scene";
    scene->backgroundColor[0] = 0.62f;
    scene->backgroundColor[1] = 0.72f;
    scene->backgroundColor[2] = 0.86f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.4f, 0.87f), ePoint4(0.8f, 0.78f, 0.7f, 1.0f));

    // The farmyard: one slab.
    eRecordedMesh* ground = new eRecordedMesh("yard", lit, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(colourBoxAt(ePoint3(0.0f), 3000.0f, 3000.0f, -100.0f, 100.0f, kGround));
    ground->getGeoSet()->buildAB();
    ground->setNoCollisionFlags(eNode::COLLIDE_ALL);
    ground->getALBox()->set(eBox3(ePoint3(-3001.0f, -3001.0f, -101.0f), ePoint3(3001.0f, 3001.0f, 1.0f)));

    // The farmhand faces the basket (-y); his right hand ("reka") holds
    // what he carries.
    eProxy* farmhand = object(world, "farmhand", "farmhand", ePoint3(0.0f, 300.0f, 0.0f));
    addColourBox(farmhand, "body", ePoint3(0.0f), 25.0f, 20.0f, 0.0f, 150.0f, kFarmhand);
    addColourBox(farmhand, "head", ePoint3(0.0f), 15.0f, 15.0f, 150.0f, 30.0f, kSkin);
    eTransform* hand = addBone(farmhand, "reka", ePoint3(45.0f, 0.0f, 100.0f));
    addColourBox(hand, "fist", ePoint3(0.0f), 8.0f, 8.0f, -8.0f, 16.0f, kSkin);
    // The sack lies at his side, within reach of the hand.
    eProxy* sack = object(world, "sack", "sack", ePoint3(70.0f, 300.0f, 20.0f));
    addColourBox(sack, "body", ePoint3(0.0f), 20.0f, 20.0f, -20.0f, 40.0f, kSack);
    // The basket the sack is thrown at, and the mark that shows it aimed.
    eProxy* basket = object(world, "basket", "basket", ePoint3(0.0f, -300.0f, 0.0f));
    addColourBox(basket, "body", ePoint3(0.0f), 40.0f, 40.0f, 0.0f, 50.0f, kBasket);
    eProxy* mark = object(world, "basketMark", "mark", ePoint3(0.0f, -300.0f, 120.0f));
    addColourBox(mark, "body", ePoint3(0.0f), 12.0f, 12.0f, 0.0f, 24.0f, kMark);

    // The horse, its shoe a sphere smash volume at its front hoof; it trots
    // east past three pots: two of clay that break, a plain one that holds.
    eProxy* horse = object(world, "horse", "horse", ePoint3(-700.0f, 0.0f, 0.0f));
    addColourBox(horse, "body", ePoint3(0.0f), 70.0f, 25.0f, 60.0f, 60.0f, kHorse);
    addColourBox(horse, "neck", ePoint3(60.0f, 0.0f, 0.0f), 15.0f, 15.0f, 110.0f, 60.0f, kHorse);
    for (float x : {-50.0f, 50.0f})
        addColourBox(horse, "leg", ePoint3(x, 0.0f, 0.0f), 8.0f, 8.0f, 0.0f, 60.0f, kHorse);
    eTransform* hoof = addBone(horse, "hoof", ePoint3(50.0f, 0.0f, 20.0f));
    addColourBox(hoof, "shoe", ePoint3(0.0f), 10.0f, 10.0f, -20.0f, 8.0f, kShoe);
    eSphNode* shoe = new eSphNode();
    shoe->setName("sphShoe");
    shoe->radius = 45.0f;
    hoof->attachChild(shoe, -1);
    const struct
    {
        const char* name;
        float x;
        bool clay;
    } pots[] = {{"pot1", -500.0f, true}, {"pot2", -350.0f, false}, {"pot3", -200.0f, true}};
    for (const auto& p : pots)
        potBody(object(world, p.name, "pot", ePoint3(p.x, 0.0f, 0.0f)), p.clay, p.clay ? kClay : kPlainPot);

    // The goose coop in the east: three nests its throwers throw geese from,
    // and the four points the geese are sent to, marked by yellow discs.
    // The geese walk a navigation mesh over the yard.
    yardNaviSource(world, -1500.0f, -1200.0f, 1500.0f, 1200.0f);
    // Its box, given on its path: 400 across from west to east (the fourth
    // spot lies 150 beyond its east side), 1200 from north to south (the
    // hero stands inside it), 400 high.
    eProxy* coop = addObjectProxy(world, "gooseCoop",
                                  (std::string(kScripts) + "coop.def?_boxX = 400 & _boxY = 1200 & _boxZ = 400").c_str(),
                                  ePoint3(500.0f, -250.0f, 0.0f));
    addColourBox(coop, "hut", ePoint3(0.0f), 60.0f, 60.0f, 0.0f, 100.0f, kCoop);
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "nest" + std::to_string(i + 1);
        eTransform* nest = addBone(coop, name.c_str(), ePoint3(-80.0f + 80.0f * float(i), -90.0f, 110.0f));
        addColourBox(nest, "straw", ePoint3(0.0f), 15.0f, 15.0f, -10.0f, 10.0f, kNest);
    }
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "gooseSpot" + std::to_string(i + 1);
        eTransform* spot = addBone(coop, name.c_str(), ePoint3(-250.0f + 200.0f * float(i), -400.0f, 0.0f));
        addColourBox(spot, "disc", ePoint3(0.0f), 25.0f, 25.0f, 0.0f, 3.0f, kPoint);
    }

    // The player's rider: the remote's A drives the farmhand, B the horse.
    addHeroStart(world, ePoint3(350.0f, 300.0f, 0.0f));
    (void)kRider;
    // Seen from the north above the yard: east on the left.
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(0.0f, 1100.0f, 800.0f),
                     ePoint3(0.0f, -100.0f, 0.0f));
    return scene;
}
// A goose's model: a white body with an orange beak.
eRef<eScene> makeGoose()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/throwing2goose.scene";
    Actor* goose = new Actor();
    goose->setName("goose");
    goose->attachTo(scene, -1);
    eRecordedMesh* body = new eRecordedMesh("body", goose, plain(1.0f, 1.0f, 1.0f));
    body->setGeoSet(colourBox(18.0f, 12.0f, -15.0f, 30.0f, eRGBAColor{235, 235, 225, 255}));
    eRecordedMesh* beak = new eRecordedMesh("beak", goose, plain(1.0f, 1.0f, 1.0f));
    beak->setGeoSet(colourBoxAt(ePoint3(0.0f, -16.0f, 0.0f), 5.0f, 5.0f, 5.0f, 8.0f, eRGBAColor{240, 140, 30, 255}));
    body->setALBox(nullptr);
    beak->setALBox(nullptr);
    return scene;
}
} // namespace

void buildThrowing2Level(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeThrowing2, "levels\\throwing2");
    // Listed in the level table, the level reads its navigation from a cache.
    writeGeneratedNaviCache(disc, "levels\\throwing2");
    {
        eKeepCurrentScene keep;
        eRef<eScene> goose = makeGoose();
        writeSceneAs(disc, goose.get(), "/throwing2goose");
    }
    for (const char* name : {"farmhand", "sack", "basket", "mark", "horse", "pot", "coop", "goose"})
        disc.copy(std::string(kScripts) + name + ".def");
    disc.copy("characters/horseriding/throw2hero.def");
    disc.copy("levels/throwing2/misc.ini");
}
