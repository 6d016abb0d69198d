/*
 * Makes a second level from the riding level's scene by adding a paddock volume and a wall, then
 * writes it under its own name with its own settings and hero script. Both additions are boxes
 * bent to the slope through ridingGroundZ, so they follow any change of the ground.
 */
#include "levels/RidingCamera.h"
#include "shared/DiscWriter.h"
#include "levels/Riding.h"
#include "shared/Shapes.h"

#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"

#include <string>

const RidingCameraWall kRidingCameraWall = {-150.0f, -115.0f, -1000.0f, -150.0f, 260.0f};

namespace
{
// A box over the slope: its corners follow the ground's rise.
eGeoSet* slopedBox(float x0, float x1, float y0, float y1, float below, float height, eRGBAColor colour)
{
    // Made round the origin, then moved. Each corner rises by the ground at its own y: the wall's
    // end at y = -1000 goes up 120, the one at y = -150 just 18.
    eGeoSet* g = colourBox(0.5f * (x1 - x0), 0.5f * (y1 - y0), -below, height + below, colour);
    const ePoint3 centre(0.5f * (x0 + x1), 0.5f * (y0 + y1), 0.0f);
    for (int i = 0; i < g->pointArray->count; ++i)
    {
        ePoint3& p = g->pointArray->items[i];
        p += centre;
        p.z += ridingGroundZ(p.y);
    }
    // Must follow the loop, as the points have moved.
    g->buildAB();
    return g;
}

void addPaddockAndWall(eScene* scene)
{
    eGroup* lit = static_cast<eGroup*>(scene->findNode(eString("sunlight")));
    // Without the riding scene's light node nothing is added, and the level is still written.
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
    // The ground is lowest at y1 and highest at y0: here -3 and 381, one unit beyond the wall.
    const float zLow = ridingGroundZ(w.y1) - 21.0f, zHigh = ridingGroundZ(w.y0) + w.height + 1.0f;
    wall->getALBox()->set(eBox3(ePoint3(w.x0 - 1.0f, w.y0 - 1.0f, zLow), ePoint3(w.x1 + 1.0f, w.y1 + 1.0f, zHigh)));
}
} // namespace

void buildRidingCameraLevel(eDiscWriter& disc)
{
    {
        // Declared before `level`, so it is destroyed after it.
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/ridingcam.scene";
        addPaddockAndWall(level.get());
        writeSceneAs(disc, level.get(), "levels\\ridingcam");
    }

    disc.text("characters/horseriding/ridingcamhorse.def", {{"tag", "ridingcam"}});
    disc.copy("levels/ridingcam/misc.ini");
}
