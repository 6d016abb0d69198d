// The level designer's check that generated or loaded navigation meshes lie
// on the level's collision: every triangle's centre, corners and edge
// midpoints look for the floor below, and points that float 14 to 150 above
// it (or sink as far into it) are reported. Run with "-n2c".
#include "game/ai/navi/NaviWorld.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/Probes.h"
#include "engine/core/DebugShapes.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <ostream>

namespace
{
constexpr float MIN_REPORTED = 14.0f, MAX_REPORTED = 150.0f, SEARCH_UP = 64.0f;
} // namespace

float checkPointDistToCollision(const ePoint3& pt, eNode* probe)
{
    probe->getALBox()->setPos(pt);
    ePoint3 floor;
    if (!eGroundTest::findFloor(floor, pt, SEARCH_UP, probe, 0))
    {
        logStream() << "checkDistToCollision: " << ered << "<NO GROUND> at " << pt << enormal << "\n";
        return 0.0f;
    }
    const float d = std::fabs(floor.z - pt.z);
    if (d < MIN_REPORTED || d >= MAX_REPORTED)
        return 0.0f;
    logStream() << "checkDistToCollision: " << ewhite << "dist to collision = " << d << ", max " << MIN_REPORTED
                << " at " << pt << enormal << "\n";
    return d;
}

float eNaviWorld::checkDistToCollision()
{
    esetKeyToggleCount(0x7A, 1);
    esetKeyToggleCount(0x5A, 1);
    theTrash.active = true;
    theTrash.lockAll();
    theTrash.enableMode(8);
    eRef<Actor> probe = new Actor();
    probe->setName(eString("ALBoxOwner"));
    // In the scene first: the box joins the scene's axis lists when made.
    eScene* scene = eScene::current();
    if (scene)
        probe->attachTo(scene, -1);
    eRef<eALBox> box = new eALBox(probe, eBox3(ePoint3(-10.0f, -10.0f, -100.0f), ePoint3(10.0f, 10.0f, 100.0f)));
    box->kind = eALBox::KIND_INTERACTIVE;
    probe->setALBox(box);
    float worst = 0.0f;
    for (eNaviMesh* m : _meshes)
        for (int i = 0; i < m->_numTris; ++i)
        {
            const eNaviTri& t = m->_tris[i];
            auto sample = [&](const ePoint3& p) {
                const float d = checkPointDistToCollision(p, probe);
                if (d > worst)
                    worst = d;
            };
            sample(getCenterPt(t, m->_vertices));
            for (int k = 0; k < 3; ++k)
                sample(m->vertex(t.ia[k]));
            for (int k = 0; k < 3; ++k)
                sample(m->getEdgeMiddlePt(i, k));
        }
    if (scene)
        probe->detach();
    theTrash.unlockAll();
    probe->setALBox(nullptr);
    return worst;
}
