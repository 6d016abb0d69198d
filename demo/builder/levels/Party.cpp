#include "levels/Party.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"
#include "shared/Yard.h"

#include "assets/Layouts.h"

#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cstdio>
#include <string>

namespace
{
const eRGBAColor kGround{40, 60, 35, 255};
const eRGBAColor kRider{60, 90, 200, 255};
const eRGBAColor kRiderFront{240, 210, 40, 255};
const eRGBAColor kBarrel{40, 40, 45, 255};
const eRGBAColor kBox{200, 140, 50, 255};
const eRGBAColor kCoin{250, 215, 30, 255};
const eRGBAColor kEgg{250, 240, 200, 255};
const eRGBAColor kStone{140, 140, 150, 255};
const eRGBAColor kLava{150, 25, 5, 255};
const eRGBAColor kScorpion{120, 20, 90, 255};
const eRGBAColor kMenhir{90, 90, 100, 255};
const eRGBAColor kThrownMenhir{70, 50, 40, 255};
const eRGBAColor kWall{120, 105, 95, 255};
const eRGBAColor kMagnetBox{200, 30, 40, 255};
const eRGBAColor kMedal{255, 180, 0, 255};
const eRGBAColor kChain{110, 110, 120, 255};
const eRGBAColor kBot{40, 150, 60, 255};
const eRGBAColor kWeapon{230, 90, 200, 255};
const eRGBAColor kGoal{250, 250, 250, 255};
// The surface word of lava: it hurts what touches it.
const unsigned int kLavaSurface = 0x2000000du;

eProxy* object(eGroup* world, const char* name, const char* script, const ePoint3& at)
{
    return addObjectProxy(world, name, (std::string("gpobjects/party/_scripts/") + script + ".def").c_str(), at);
}

// The yard: a flat square with the item boxes and the coin between the two
// riders' starts.
eRef<eScene> makeParty()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/party.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.7f;
    scene->backgroundColor[2] = 0.9f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.4f, 0.87f), ePoint4(0.8f, 0.78f, 0.7f, 1.0f));

    // A darker ground than the other yards, so that the white crosshair
    // shows over it.
    eRecordedMesh* ground = new eRecordedMesh("ground", lit, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(colourBoxAt(ePoint3(0.0f), 2000.0f, 2000.0f, -100.0f, 100.0f, kGround));
    ground->getGeoSet()->buildAB();
    ground->setNoCollisionFlags(eNode::COLLIDE_ALL);

    // The lava strip across the yard between the riders, a little above
    // the ground so that what crawls over it touches it.
    eMaterial* lava = plain(1.0f, 1.0f, 1.0f);
    lava->physicProp.surface = kLavaSurface;
    eRecordedMesh* strip = new eRecordedMesh("lavaStrip", lit, lava);
    strip->setGeoSet(colourBoxAt(ePoint3(-20.0f, -100.0f, 0.0f), 25.0f, 400.0f, -2.0f, 6.0f, kLava));
    strip->getGeoSet()->buildAB();
    strip->setNoCollisionFlags(eNode::COLLIDE_ALL);
    strip->getALBox()->set(eBox3(ePoint3(-46.0f, -501.0f, -3.0f), ePoint3(6.0f, 301.0f, 5.0f)));

    // The scorpion player 2 lets loose, nearer to player 1 across the lava.
    eProxy* scorpion = object(world, "scorpion", "scorpion", ePoint3(40.0f, -200.0f, 0.0f));
    addColourBox(scorpion, "body", ePoint3(0.0f), 18.0f, 24.0f, 0.0f, 16.0f, kScorpion);

    // The menhir player 1 calls down: it hangs above the yard and drops.
    eProxy* menhir = object(world, "menhir", "menhir", ePoint3(-100.0f, -500.0f, 0.0f));
    addColourBox(menhir, "body", ePoint3(0.0f), 25.0f, 25.0f, -60.0f, 120.0f, kMenhir);
    // Where its blow is felt (the hurt cylinder's node).
    addBone(menhir, "+wybuch", ePoint3(0.0f));

    eProxy* box1 = object(world, "box1", "itembox", ePoint3(-200.0f, -250.0f, 0.0f));
    addColourBox(box1, "body", ePoint3(0.0f), 30.0f, 30.0f, 0.0f, 60.0f, kBox);
    eProxy* box2 = object(world, "box2", "itembox", ePoint3(300.0f, -250.0f, 0.0f));
    addColourBox(box2, "body", ePoint3(0.0f), 30.0f, 30.0f, 0.0f, 60.0f, kBox);
    eProxy* coin = object(world, "coin", "coin", ePoint3(300.0f, -120.0f, 30.0f));
    addColourBox(coin, "body", ePoint3(0.0f), 20.0f, 4.0f, -20.0f, 40.0f, kCoin);

    // The referee that keeps where the thrown stones come down.
    object(world, "yard", "yard", ePoint3(0.0f));
    // Where player 1's magnet works, right of the lava strip (player 1 at
    // (100, 50) facing +x): the magnet power-up behind its spot, a medal on
    // the floor 200 in front of it and a low wall 350 in front, which
    // shortens the magnet's chain.
    eProxy* magnetBox = object(world, "magnetbox", "itembox", ePoint3(45.0f, 50.0f, 0.0f));
    addColourBox(magnetBox, "body", ePoint3(0.0f), 25.0f, 25.0f, 0.0f, 50.0f, kMagnetBox);
    eProxy* medal = object(world, "medal", "medal", ePoint3(300.0f, 65.0f, 0.0f));
    addColourBox(medal, "body", ePoint3(0.0f), 3.0f, 18.0f, 0.0f, 36.0f, kMedal);
    colourBlock(lit, "magnetWall", 450.0f, -30.0f, 470.0f, 130.0f, 0.0f, 90.0f, kWall);

    // The bot's side of the yard, left of the lava strip: the bot, two
    // weapons' power-ups (the nearer one it goes for) and the goal with its
    // target; the floor it walks on is the navigation yard.
    eProxy* bot = object(world, "bot", "bot", ePoint3(-600.0f, 200.0f, 0.0f));
    addColourBox(bot, "body", ePoint3(0.0f), 25.0f, 25.0f, 0.0f, 100.0f, kBot);
    eProxy* weapon1 = object(world, "weapon1", "weapon", ePoint3(-450.0f, 0.0f, 0.0f));
    addColourBox(weapon1, "body", ePoint3(0.0f), 15.0f, 15.0f, 0.0f, 30.0f, kWeapon);
    eProxy* weapon2 = object(world, "weapon2", "weapon", ePoint3(-700.0f, 600.0f, 0.0f));
    addColourBox(weapon2, "body", ePoint3(0.0f), 15.0f, 15.0f, 0.0f, 30.0f, kWeapon);
    eProxy* goal = object(world, "goal", "goal", ePoint3(-650.0f, -150.0f, 0.0f));
    addColourBox(goal, "body", ePoint3(0.0f), 12.0f, 12.0f, 0.0f, 80.0f, kGoal);
    object(world, "goalTarget", "goaltarget", ePoint3(-750.0f, -150.0f, 0.0f));
    yardNaviSource(world, -1000.0f, -900.0f, 1000.0f, 900.0f);

    addHeroStart(world, ePoint3(0.0f, 0.0f, 0.0f));
    // The yard is seen through the game camera, which shows only a camera
    // it was cut to: the one the level opens with carries a controller (one
    // without a path keeps it where it is put), so that the game's first
    // cut to it fills the camera's queue and the menhir's landing shakes
    // the view.
    placedCamera(world, "defaultCamera01", ePoint3(100.0f, -1300.0f, 700.0f), ePoint3(50.0f, 0.0f, 60.0f),
                 1.0471976f /* 60 degrees */);
    return scene;
}

// A rider: a blue block 60 wide and 115 high with a yellow front (it faces
// -y), a right hand the thrower holds its eggs at, and a sight bone on its
// head with a barrel the stick turns.
eRef<eScene> makeRider()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/partyrider.scene";
    Actor* rider = new Actor();
    rider->setName("partyRider");
    rider->attachTo(scene, -1);
    eRecordedMesh* body = new eRecordedMesh("body", rider, plain(1.0f, 1.0f, 1.0f));
    body->setGeoSet(colourBox(30.0f, 30.0f, 0.0f, 115.0f, kRider));
    body->setALBox(nullptr);
    eRecordedMesh* front = new eRecordedMesh("front", rider, plain(1.0f, 1.0f, 1.0f));
    front->setGeoSet(colourBoxAt(ePoint3(0.0f, -30.0f, 0.0f), 20.0f, 8.0f, 60.0f, 40.0f, kRiderFront));
    front->setALBox(nullptr);
    addBone(rider, "RightHand", ePoint3(-45.0f, -20.0f, 90.0f));
    addBone(rider, "Torse", ePoint3(0.0f, 0.0f, 80.0f));
    eTransform* sight = addBone(rider, "Sight", ePoint3(0.0f, 0.0f, 130.0f));
    eRecordedMesh* barrel = new eRecordedMesh("barrel", sight, plain(1.0f, 1.0f, 1.0f));
    barrel->setGeoSet(colourBoxAt(ePoint3(0.0f, -45.0f, -8.0f), 8.0f, 45.0f, 0.0f, 16.0f, kBarrel));
    barrel->setALBox(nullptr);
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
// The counts panel: one counter a line, an icon with its number beside it,
// player 1's in the top left corner and player 2's in the top right.
struct PanelLine
{
    const char* file;
    const char* icon;
    float x, y;
};
const PanelLine kPanel[] = {
    {"ui/party/p1_stones.exui", "ui/party/stone_icon.tga", 24.0f, 24.0f},
    {"ui/party/p1_shield.exui", "ui/party/shield_icon.tga", 24.0f, 56.0f},
    {"ui/party/p1_frags.exui", "ui/party/frag_icon.tga", 24.0f, 88.0f},
    {"ui/party/p2_stones.exui", "ui/party/stone_icon.tga", 500.0f, 24.0f},
    {"ui/party/p2_shield.exui", "ui/party/shield_icon.tga", 500.0f, 56.0f},
    {"ui/party/p2_frags.exui", "ui/party/frag_icon.tga", 500.0f, 88.0f},
};

template <class E>
E* named(E* e, const char* name)
{
    e->setName(name);
    return e;
}

eUIAsset* counterLine(const PanelLine& line)
{
    eUIAsset* a = new eUIAsset();
    eUITextArea* text = named(new eUITextArea(), "text");
    text->setAlignment(eUINode::LEFT_TOP);
    text->setLocalPosition(ePoint2(line.x + 32.0f, line.y + 2.0f));
    text->_fontColor = ePoint4(1.0f, 1.0f, 1.0f, 1.0f);
    text->setFontSize(0.7f);
    a->addNode(text);
    eUIImage* expert = layoutImage("expert", namedPicture(line.icon, 24, 24), eUINode::LEFT_TOP, ePoint2(line.x, line.y));
    expert->setStartInvisible(true);
    a->addNode(expert);
    eUIImage* icon = layoutImage("ico", namedPicture(line.icon, 24, 24), eUINode::LEFT_TOP, ePoint2(line.x, line.y));
    a->addNode(icon);
    // A change of the number flashes the icon: it comes back from faint.
    a->addEffect(named(new eUIBlendEffect(nullptr, text, 0.3f, 0.0f, 1.0f), "show"));
    a->addEffect(named(new eUIBlendEffect(nullptr, icon, 0.3f, 0.3f, 1.0f), "plus"));
    a->addEffect(named(new eUIBlendEffect(nullptr, icon, 0.3f, 0.3f, 1.0f), "minus"));
    a->setFileName(line.file);
    return a;
}

// The panel's icons: a grey stone, a blue shield and a red frag mark, each
// framed in white so that it shows over the sky.
void writePanel(eDiscWriter& disc)
{
    struct Icon
    {
        const char* name;
        eColor4ub colour;
    };
    for (const Icon& i : {Icon{"ui/party/stone_icon.tga", {140, 140, 150, 255}},
                          Icon{"ui/party/shield_icon.tga", {60, 110, 230, 255}},
                          Icon{"ui/party/frag_icon.tga", {210, 40, 30, 255}}})
        writeGeneratedPicture(disc, i.name, 24, 24, [&i](int x, int y) {
            const bool frame = x < 2 || x > 21 || y < 2 || y > 21;
            return frame ? eColor4ub{250, 250, 250, 255} : i.colour;
        });
    for (const PanelLine& line : kPanel)
    {
        eRef<eUIAsset> layout = counterLine(line);
        writeLayout(disc, layout.get());
    }
}

// The thrown menhir: a tall dark stone round its origin with the node its
// blow is felt from.
eRef<eScene> makeThrownMenhir()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/partymenhir.scene";
    Actor* a = new Actor();
    a->setName("partyMenhir");
    a->attachTo(scene, -1);
    eRecordedMesh* box = new eRecordedMesh("body", a, plain(1.0f, 1.0f, 1.0f));
    box->setGeoSet(colourBox(22.0f, 22.0f, -70.0f, 140.0f, kThrownMenhir));
    box->setALBox(nullptr);
    addBone(a, "+wybuch", ePoint3(0.0f));
    return scene;
}
// The magnet's chain: seven links in a row ahead (-y) of its root, each a
// bone with a small block, which the magnet pulls together.
eRef<eScene> makeChain()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/partychain.scene";
    Actor* a = new Actor();
    a->setName("partyChain");
    a->attachTo(scene, -1);
    for (int i = 0; i < 7; ++i)
    {
        char name[32];
        if (i == 0)
            std::snprintf(name, sizeof name, "+Traba");
        else
            std::snprintf(name, sizeof name, "+BoneTraba1_%.2d", i);
        eTransform* bone = addBone(a, name, ePoint3(0.0f, -30.0f * float(i), 0.0f));
        eRecordedMesh* link = new eRecordedMesh("link", bone, plain(1.0f, 1.0f, 1.0f));
        link->setGeoSet(colourBox(7.0f, 12.0f, -7.0f, 14.0f, i == 6 ? kMagnetBox : kChain));
        link->setALBox(nullptr);
    }
    return scene;
}
} // namespace

void buildPartyLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeParty, "levels\\party");
    {
        eKeepCurrentScene keep;
        eRef<eScene> rider = makeRider();
        writeSceneAs(disc, rider.get(), "/partyrider");
        eRef<eScene> egg = makeBlock("demo/partyegg.scene", "partyEgg", 10.0f, 24.0f, kEgg);
        writeSceneAs(disc, egg.get(), "/partyegg");
        eRef<eScene> stone = makeBlock("demo/partystone.scene", "partyStone", 14.0f, 28.0f, kStone);
        writeSceneAs(disc, stone.get(), "/partystone");
        eRef<eScene> thrownMenhir = makeThrownMenhir();
        writeSceneAs(disc, thrownMenhir.get(), "/partymenhir");
        eRef<eScene> chain = makeChain();
        writeSceneAs(disc, chain.get(), "/partychain");
        eRef<eScene> thrownCoin = makeBlock("demo/partycoin.scene", "partyCoin", 12.0f, 24.0f, kCoin);
        writeSceneAs(disc, thrownCoin.get(), "/partycoin");
    }
    for (const char* name : {"itembox", "coin", "egg", "stone", "scorpion", "menhir"})
        disc.copy(std::string("gpobjects/party/_scripts/") + name + ".def");
    disc.copy("gpobjects/party/_scripts/yard.def");
    writePanel(disc);
    disc.copy("gpobjects/party/_scripts/thrownmenhir.def");
    for (const char* name : {"medal", "chain", "throwncoin", "bot", "weapon", "goal", "goaltarget"})
        disc.copy(std::string("gpobjects/party/_scripts/") + name + ".def");
    disc.copy("characters/horseriding/partyrider.def");
    disc.copy("levels/party/misc.ini");
}
