#include "levels/Yardwork.h"
#include "levels/JumpingLevel.h"
#include "levels/Riding.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Emitters.h"
#include "shared/Shapes.h"

#include "engine/collision/ALBox.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <string>

namespace
{
eProxy* object(eGroup* world, const char* name, const char* script, float x, float y)
{
    return addObjectProxy(world, name, script, ePoint3(x, y, ridingGroundZ(y)));
}

// A scene of one actor holding one box, written as `base`: what the effect
// pools and the power-up load.
void writeBoxActor(eDiscWriter& disc, const char* base, const char* name, float hx, float hy, float height,
                   eRGBAColor colour)
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = eString((std::string("demo/") + name + ".scene").c_str());
    Actor* model = new Actor();
    model->setName(name);
    model->attachTo(scene.get(), -1);
    addColourBox(model, "box", ePoint3(0.0f), hx, hy, 0.0f, height, colour);
    writeSceneAs(disc, scene.get(), base);
}

const eRGBAColor kPost{130, 90, 50, 255};
const eRGBAColor kLamp{255, 230, 60, 255};
const eRGBAColor kRed{240, 40, 30, 255};
const eRGBAColor kHen{200, 120, 60, 255};
const eRGBAColor kChick{250, 220, 60, 255};
const eRGBAColor kWater{50, 100, 190, 255};
const eRGBAColor kStone{170, 165, 155, 255};
const eRGBAColor kCoat{60, 60, 120, 255};
const eRGBAColor kDust{200, 180, 140, 255};
const eRGBAColor kSplash{200, 230, 255, 255};
const eRGBAColor kStar{255, 210, 0, 255};
const eRGBAColor kLantern{255, 150, 40, 255};
const eRGBAColor kPrint{70, 55, 35, 255};

// The lantern's smoke: soft grey puffs that leave upwards in a narrow cone,
// grow, and fade out over a second and a half, over and over. The emitter hangs from
// whatever the spawner puts it under, and the puffs stay where they were
// born, so a moving horse leaves a trail of them.
void writeSmoke(eDiscWriter& disc)
{
    eBitmap* puff = new eBitmap(16, 16, eBitmap::RGBA8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
            const float a = 1.0f - std::sqrt(dx * dx + dy * dy) / 8.0f;
            puff->setPixel(x, y, eColor4ub{255, 255, 255, (unsigned char)(a <= 0.0f ? 0 : int(a * 255.0f))});
        }
    eTexture* t = new eTexture(puff);
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(eMaterial::TM_BLEND);

    eRef<ePointEmiter> e = new ePointEmiter();
    e->setName("yardSmoke");
    cycle(e.get(), 240.0f, true);
    e->setSpreadX(12.0f);
    e->setSpreadY(360.0f);
    eParticleSet* s = new eParticleSet();
    s->setName("puffs");
    e->attachChild(s, -1);
    s->setMaterial(m);
    s->rate = 0.4f;
    s->lifetime = 45.0f;
    s->maxCount = 24;
    s->continuous = true;
    s->setTotalCount(24);
    s->sizeVariation = 0.2f;
    s->speedVariation = 0.2f;
    ramp(s->posCtrl->speedCurve, {{0.0f, 0.0f}, {1.0f, 2.0f}});
    ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, 0.0f}});
    ramp(s->posCtrl->sizeCurve, {{0.0f, 5.0f}, {1.0f, 16.0f}});
    s->colorCtrl->colorCurve.addKey(e3fKey{0.0f, ePoint3(0.35f, 0.35f, 0.35f)});
    s->colorCtrl->colorCurve.addKey(e3fKey{1.0f, ePoint3(0.7f, 0.7f, 0.7f)});
    ramp(s->colorCtrl->alphaCurve, {{0.0f, 0.7f}, {0.6f, 0.45f}, {1.0f, 0.0f}});
    eObject* top = e.get();
    writeArchive(disc, "particle/yardsmoke.ar", top);
}
} // namespace

void buildYardworkLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/yardwork.scene";
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        if (world)
        {
            addRidingPhysicsGround(world);

            // The switch and its five lamps on posts along one side of the
            // way, the names in mixed case as designers write them.
            eProxy* lamps = object(world, "switch01", "gpobjects/yardwork/_scripts/switch.def", -260.0f, -150.0f);
            const char* names[] = {"LAMP_01", "Lamp_02", "lamp_03", "LAMP_04", "lamp_05"};
            for (int i = 0; i < 5; ++i)
            {
                const float y = -100.0f * float(i);
                const float z = ridingGroundZ(-150.0f + y) - ridingGroundZ(-150.0f);
                addColourBox(lamps, (std::string("post") + char('1' + i)).c_str(), ePoint3(0.0f, y, z), 6.0f, 6.0f,
                             0.0f, 110.0f, kPost);
                addColourBox(lamps, names[i], ePoint3(0.0f, y, z + 110.0f), 18.0f, 18.0f, 0.0f, 30.0f, kLamp);
            }

            // The hen with her two chicks, each cloned three times.
            eProxy* hen = object(world, "hen01", "gpobjects/yardwork/_scripts/hen.def", 230.0f, -330.0f);
            addColourBox(hen, "body", ePoint3(0.0f), 25.0f, 35.0f, 0.0f, 45.0f, kHen);
            eProxy* a = addObjectProxy(hen, "chickA", "gpobjects/yardwork/_scripts/chick.def", ePoint3(-50.0f, 0.0f, 0.0f),
                                       eWorldPlace::FromLocal);
            addColourBox(a, "fluff", ePoint3(0.0f), 9.0f, 9.0f, 0.0f, 16.0f, kChick);
            eProxy* b = addObjectProxy(hen, "chickB", "gpobjects/yardwork/_scripts/chick.def", ePoint3(50.0f, 0.0f, 0.0f),
                                       eWorldPlace::FromLocal);
            addColourBox(b, "fluff", ePoint3(0.0f), 9.0f, 9.0f, 0.0f, 16.0f, kChick);

            // The pond across the way: the splash plays as the hero wades in.
            // Its water is a level mesh of the water surface, which the
            // horse's body passes through and the hooves' water probe finds;
            // the box reaches well below the ground so that its top face is
            // the surface above a wading hoof.
            object(world, "pond01", "gpobjects/yardwork/_scripts/pond.def", 0.0f, -230.0f);
            const float pondZ = ridingGroundZ(-230.0f);
            // A water material carries two maps (the level load warns
            // otherwise): plain white ones, the box's own colour shows.
            eMaterial* water = plain(1.0f, 1.0f, 1.0f);
            for (int i = 0; i < 2; ++i)
            {
                eBitmap* white = new eBitmap(4, 4, eBitmap::RGBA8);
                white->clear(255, 255, 255, 255);
                water->addMap(new eTexture(white));
            }
            water->physicProp.surface = 0x10000000;
            eGeoSet* w = colourBoxAt(ePoint3(0.0f, -230.0f, pondZ), 180.0f, 90.0f, -60.0f, 63.0f, kWater);
            w->buildAB();
            eRecordedMesh* pondWater = new eRecordedMesh("pondWater", world, water);
            pondWater->setGeoSet(w);
            pondWater->getALBox()->set(
                eBox3(ePoint3(-180.0f, -320.0f, pondZ - 60.0f), ePoint3(180.0f, -140.0f, pondZ + 3.0f)));

            // The post the star sits on, on the hen's side of the way.
            eProxy* post = object(world, "starpost01", "gpobjects/yardwork/_scripts/starpost.def", 150.0f, -120.0f);
            addColourBox(post, "pole", ePoint3(0.0f), 8.0f, 8.0f, 0.0f, 120.0f, kPost);
            addBone(post, "top", ePoint3(0.0f, 0.0f, 120.0f));

            // The wall across the way, and the watchman beyond it, his eyes
            // at the top of his body and his lamp on his head (child 2).
            const float wallY = -560.0f, wallZ = ridingGroundZ(wallY);
            eGeoSet* g = colourBoxAt(ePoint3(-40.0f, wallY, wallZ), 160.0f, 15.0f, -20.0f, 220.0f, kStone);
            g->buildAB();
            eRecordedMesh* wall = new eRecordedMesh("yardWall", world, plain(1.0f, 1.0f, 1.0f));
            wall->setGeoSet(g);
            wall->getALBox()->set(
                eBox3(ePoint3(-200.0f, wallY - 15.0f, wallZ - 20.0f), ePoint3(120.0f, wallY + 15.0f, wallZ + 200.0f)));
            eProxy* watchman = object(world, "watchman01", "gpobjects/yardwork/_scripts/watchman.def", -40.0f, -760.0f);
            addColourBox(watchman, "body", ePoint3(0.0f), 25.0f, 25.0f, 0.0f, 150.0f, kCoat);
            addBone(watchman, "eyes", ePoint3(0.0f, 30.0f, 140.0f));
            addColourBox(watchman, "lampRed", ePoint3(0.0f, 0.0f, 150.0f), 14.0f, 14.0f, 0.0f, 30.0f, kRed);
        }
        writeSceneAs(disc, level.get(), "levels\\yardwork");

        writeBoxActor(disc, "fx/dust", "yardDust", 14.0f, 14.0f, 12.0f, kDust);
        writeBoxActor(disc, "fx/splash", "yardSplash", 40.0f, 40.0f, 50.0f, kSplash);
        writeBoxActor(disc, "powerups/yardstar", "yardStar", 22.0f, 4.0f, 44.0f, kStar);

        // The lantern: one mesh, which the spawner puts at 2.5 times its size.
        eRef<eScene> lantern = new eScene();
        lantern->sourceName = "demo/yardlantern.scene";
        addColourBox(lantern.get(), "yardLantern", ePoint3(14.0f, 0.0f, 48.0f), 4.0f, 4.0f, 0.0f, 8.0f, kLantern);
        writeSceneAs(disc, lantern.get(), "fx/lantern");

        // The hoof print: a small dark patch, laid flat.
        eRef<eScene> print = new eScene();
        print->sourceName = "demo/yardprint.scene";
        addColourBox(print.get(), "yardPrint", ePoint3(0.0f), 7.0f, 9.0f, 0.0f, 0.5f, kPrint);
        writeSceneAs(disc, print.get(), "objects/yardprint");

        writeSmoke(disc);
    }

    for (const char* name : {"switch", "hen", "chick", "pond", "starpost", "watchman", "puff"})
        disc.copy(std::string("gpobjects/yardwork/_scripts/") + name + ".def");
    disc.text("characters/horseriding/yardworkhero.def", {{"tag", "yardwork"}});
    disc.copy("levels/yardwork/misc.ini");
}
