// Navigation caches: the input is read as a level's cache file. A world that
// loads has every index checked already; the queries then walk it: clamps by
// the tree and linearly, waypoints and reachability between its triangles'
// centres, the ground test and a locator stepping across the meshes.
// Its starting corpus is written by fuzz_seeds at build time (the test
// fixtures' caches and the demo yard's).
#include "FuzzSupport.h"

#include "game/ai/navi/NaviLocator.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Scene.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    fuzzRun([&] {
        theNaviWorld.loadCacheFromMemory(data, size, "fuzz/_build/_output.NaviWorld");
        for (eNaviMesh* m : theNaviWorld._meshes)
        {
            const int n = m->_numTris < 16 ? m->_numTris : 16;
            for (int i = 0; i < n; ++i)
            {
                const ePoint3 c = eNaviWorld::getCenterPt(m->_tris[i], m->_vertices);
                const ePoint3 far = c + ePoint3(300.0f, -120.0f, 40.0f);
                ePoint3 out;
                for (int g = 0; g < 8; ++g)
                {
                    theNaviWorld.moveToBoundaryS(out, far, g, (g & 1) != 0);
                    m->moveToBoundaryLin(out, far, g, false);
                }
                eWaypoint w;
                const ePoint3 goal = eNaviWorld::getCenterPt(m->_tris[m->_numTris - 1 - i], m->_vertices);
                theNaviWorld.genWaypointS(w, c, goal, (i & 1) != 0);
                theNaviWorld.isReachable(c, goal, true);
                bool ground = false;
                theNaviWorld.testGround(ground, far, true);
                eNaviLocator loc;
                loc.init(c);
                loc.setPos(goal, nullptr);
                loc.setPos(far, nullptr);
            }
        }
    });
    theNaviWorld.clearData();
    theNaviWorld.setDefaultNaviTableSettings();
    eScene::currentScene = previous;
    return 0;
}
