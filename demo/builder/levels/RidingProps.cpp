#include "levels/RidingProps.h"
#include "shared/DiscWriter.h"
#include "levels/JumpingLevel.h"
#include "shared/Shapes.h"
#include "levels/gallery/Meshes.h"
#include "shared/SceneParts.h"

#include "game/camera/Camera.h"
#include "game/camera/PathCamCtrl.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <string>

namespace
{
// The ball's body is the ball gadget's sphere of radius 150; it starts on
// the course ahead of the horse.
constexpr float kBallRadius = 150.0f;
constexpr float kBallY = -1000.0f;

// A ball in six coloured segments around its upright axis, lit from a
// fixed direction in its vertex colours.
eGeoSet* ballMesh(float r, int slices, int stacks)
{
    const eRGBAColor colours[3] = {{230, 50, 40, 255}, {250, 240, 230, 255}, {40, 90, 210, 255}};
    return buildSphereGeoSet(r, slices, stacks,
                             [&](int, int j, const ePoint3&) { return colours[(j * 6 / slices) % 3]; });
}

// The opening camera's path: a straight spline beside the course, 600 to
// the horse's left and 200 above the slope, from behind the start to far up.
eBezierSplineNode* openingPath()
{
    eBezierSplineNode* node = new eBezierSplineNode();
    node->setName("openingPath");
    eSpline3D* s = new eSpline3D();
    const ePoint3 a(600.0f, 600.0f, ridingGroundZ(600.0f) + 200.0f), b(600.0f, -1400.0f, ridingGroundZ(-1400.0f) + 200.0f);
    const ePoint3 third = (b - a) * (1.0f / 3.0f);
    s->addKnot(a, a - third, a + third, eString("start"));
    s->addKnot(b, b - third, b + third, eString("end"));
    s->calculateSplineLength();
    node->addSpline(s);
    return node;
}
} // namespace

void buildRidingPropsLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/ridingprops.scene";
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        if (world)
        {
            addRidingPhysicsGround(world);

            eProxy* ball = addObjectProxy(world, "g_ball01", "gpobjects/ball/_scripts/ball.def",
                                          ePoint3(0.0f, kBallY, ridingGroundZ(kBallY) + kBallRadius));
            eRecordedMesh* mesh = new eRecordedMesh("ballMesh", ball, plain(1.0f, 1.0f, 1.0f));
            mesh->setGeoSet(ballMesh(kBallRadius, 24, 12));
            mesh->setALBox(nullptr);

            eBezierSplineNode* path = openingPath();
            world->attachChild(path, -1);
            eCamera* c = new eCamera();
            c->setName(eString("openingCamera"));
            c->fovX = 0.87266463f;
            c->optimalDistance = 500.0f;
            c->lookAtHeight = 100.0f;
            c->localSRP.position = ePoint3(600.0f, -500.0f, ridingGroundZ(-500.0f) + 200.0f);
            c->setDir(ePoint3(-0.6f, 0.8f, -0.1f).normalize());
            c->worldSRP = c->localSRP;
            ePathCamCtrl* ctrl = new ePathCamCtrl(c);
            ctrl->path = path;
            // The eye keeps the spline's height and slides sideways toward
            // the horse's line, as far as the horse's script allows.
            ctrl->eyeMode = 3;
            c->attachCtrl(ctrl);
            c->attachTo(world, -1);
        }
        writeSceneAs(disc, level.get(), "levels\\ridingprops");
    }

    disc.copy("gpobjects/ball/_scripts/ball.def");

    disc.text("characters/horseriding/ridingpropshorse.def");
    disc.copy("levels/ridingprops/misc.ini");
}
