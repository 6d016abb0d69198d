/*
 * Builds a simple outdoor level in memory. openDaylightScene makes the node tree first, and its
 * result gives callers the groups to hang things under. colourBlock and yardNaviSource then each
 * add one mesh node to the group they are given. Only the scene is held by a counted reference in
 * that result; world and lit are plain pointers into its tree.
 */
#include "shared/Yard.h"

#include "shared/RecordedMesh.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/core/String.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

DaylightScene openDaylightScene(const char* sourceName)
{
    DaylightScene d;
    d.scene = new eScene();
    d.scene->sourceName = sourceName;
    d.scene->backgroundColor[0] = 0.6f;
    d.scene->backgroundColor[1] = 0.7f;
    d.scene->backgroundColor[2] = 0.85f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    d.scene->attachChild(global, -1);
    d.world = new eTransform(eString("world"), global);
    d.lit = new eEnvironment(eString("daylight"));
    d.world->attachChild(d.lit, -1);
    addDirectionalLight(d.lit, "sun", ePoint3(-0.3f, -0.4f, 0.87f), ePoint4(0.8f, 0.78f, 0.7f, 1.0f));
    return d;
}

void colourBlock(eGroup* parent, const char* name, float x0, float y0, float x1, float y1, float z0, float z1,
                 eRGBAColor colour)
{
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    // The centre carries only x and y, since base and height go in separately: x0 = 2 and x1 = 6
    // give centre 4 and half-width 2.
    m->setGeoSet(colourBoxAt(ePoint3((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f), (x1 - x0) * 0.5f, (y1 - y0) * 0.5f,
                             z0, z1 - z0, colour));
    m->getGeoSet()->buildAB();
    m->setNoCollisionFlags(eNode::COLLIDE_ALL);
    // The node's box is one unit larger than the block on each side.
    m->getALBox()->set(eBox3(ePoint3(x0 - 1.0f, y0 - 1.0f, z0 - 1.0f), ePoint3(x1 + 1.0f, y1 + 1.0f, z1 + 1.0f)));
}

void yardNaviSource(eGroup* parent, float x0, float y0, float x1, float y1)
{
    // Two triangles share the diagonal from (x0, y0) to (x1, y1). With x0 < x1 and y0 < y1 both
    // run counter-clockwise seen from above, matching the upward normals.
    const ePoint3 c[6] = {ePoint3(x0, y0, 0), ePoint3(x1, y0, 0), ePoint3(x1, y1, 0),
                          ePoint3(x0, y0, 0), ePoint3(x1, y1, 0), ePoint3(x0, y1, 0)};
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(6);
    for (int i = 0; i < 6; ++i)
    {
        g->pointArray->items[i] = c[i];
        g->normalArray->items[i] = ePoint3(0.0f, 0.0f, 1.0f);
        g->colorArray->items[i] = eRGBAColor{255, 255, 255, 255};
    }
    g->buildAB();
    eRecordedMesh* m = new eRecordedMesh("naviMeshYard", parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(g);
    m->setALBox(nullptr);
    m->setNoCollisionFlags(eNode::NO_COLLIDE);
    m->setVisible(false);
}
