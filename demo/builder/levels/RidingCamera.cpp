#include "levels/RidingCamera.h"
#include "shared/DiscWriter.h"
#include "levels/Riding.h"
#include "shared/Shapes.h"

#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/RecordedMesh.h"
#include "scene/Scene.h"

#include <string>

const RidingCameraWall kRidingCameraWall = {-150.0f, -115.0f, -1000.0f, -150.0f, 260.0f};

namespace
{
// A box over the slope: its corners follow the ground's rise.
eGeoSet* slopedBox(float x0, float x1, float y0, float y1, float below, float height, eRGBAColor colour)
{
    eGeoSet* g = colourBox(0.5f * (x1 - x0), 0.5f * (y1 - y0), -below, height + below, colour);
    const ePoint3 centre(0.5f * (x0 + x1), 0.5f * (y0 + y1), 0.0f);
    for (int i = 0; i < g->pointArray->count; ++i)
    {
        ePoint3& p = g->pointArray->items[i];
        p += centre;
        p.z += ridingGroundZ(p.y);
    }
    g->buildAB();
    return g;
}

void addPaddockAndWall(eScene* scene)
{
    eGroup* lit = static_cast<eGroup*>(scene->findNode(eString("sunlight")));
    if (!lit)
        return;
    // The paddock's volume: only its box is read, by the riding camera.
    eRecordedMesh* paddock = new eRecordedMesh("+camera_paddock", lit, plain(1.0f, 1.0f, 1.0f));
    paddock->setGeoSet(slopedBox(-420.0f, 420.0f, -600.0f, 250.0f, 100.0f, 400.0f, eRGBAColor{255, 255, 255, 255}));
    paddock->setALBox(nullptr);

    const RidingCameraWall& w = kRidingCameraWall;
    eGeoSet* g = slopedBox(w.x0, w.x1, w.y0, w.y1, 20.0f, w.height, eRGBAColor{150, 110, 90, 255});
    eRecordedMesh* wall = new eRecordedMesh("kolizja_ode_wall", lit, plain(1.0f, 1.0f, 1.0f));
    wall->setGeoSet(g);
    wall->setNoCollisionFlags(eNode::COLLIDE_ALL);
    const float zLow = ridingGroundZ(w.y1) - 21.0f, zHigh = ridingGroundZ(w.y0) + w.height + 1.0f;
    wall->getALBox()->set(eBox3(ePoint3(w.x0 - 1.0f, w.y0 - 1.0f, zLow), ePoint3(w.x1 + 1.0f, w.y1 + 1.0f, zHigh)));
}
} // namespace

void buildRidingCameraLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/ridingcam.scene";
        addPaddockAndWall(level.get());
        writeSceneAs(disc, level.get(), "levels\\ridingcam");
    }

    std::string hero =
        "// The riding-camera ride's hero: the riding level's horse, seen\n"
        "// through its riding camera, made current as it starts. Up and down\n"
        "// on the pad's cross change the pace; the Nunchuk's stick turns the\n"
        "// horse.\n"
        "actor RidingCamHorse {\n" +
        ridingHeroHorse() +
        "    gadget eOde_horse horse\n"
        "    gadget eHorseCameraCtrl cam\n"
        "    prop cam.lookAtH = 150.0\n"
        "    int _shown\n"
        "\n"
        "    default state Stand(\"loop stand\") {\n"
        "        prop horse.maxVelocityXY = 0.0\n"
        "        prop horse.isGalop = false\n"
        "        when pad.dup() { shift Walk }\n"
        "        if (_shown == 0) {\n"
        "            _shown = 1\n" +
        std::string("    ") + kRidingLinkRider +
        "            cam.makeCurrent()\n"
        "            println(\"ridingcam: riding camera\")\n"
        "        }\n"
        "    }\n";
    struct Pace
    {
        const char* name;
        const char* speed;
        const char* galop;
        const char* clip;
        const char* up;
        const char* down;
    };
    const Pace paces[] = {{"Walk", "2.0", "false", "walk", "Trot", "Stand"},
                          {"Trot", "4.0", "false", "trot", "Canter", "Walk"},
                          {"Canter", "6.0", "false", "canter", "Gallop", "Trot"},
                          {"Gallop", "10.0", "true", "gallop", "Gallop", "Canter"}};
    for (const Pace& p : paces)
        hero += std::string("    state ") + p.name + "(\"loop " + p.clip + "\") {\n" +
                "        prop horse.maxVelocityXY = " + p.speed + "\n" + "        prop horse.isGalop = " + p.galop +
                "\n" + "        when pad.dup() { shift " + p.up + " }\n" +
                "        when pad.ddown() { shift " + p.down + " }\n" + "        enter {\n" +
                "            println(\"ridingcam: " + p.clip + "\")\n" + "        }\n" + "    }\n";
    hero += "}\n";
    disc.write("characters/horseriding/ridingcamhorse.def", hero.data(), hero.size());
    disc.copy("levels/ridingcam/misc.ini");
}
