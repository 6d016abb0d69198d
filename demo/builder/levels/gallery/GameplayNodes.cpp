// The walker is an actor whose pivot track takes its position from a path
// controller; the zone's enter table shows the flag and its leave table hides
// it again. Everything is archived with the level.
#include "levels/gallery/GameplayNodes.h"
#include "shared/RecordedMesh.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Zone.h"
#include "engine/scene/egeo.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

namespace
{
// One lap of the path takes four seconds.
const float kLapFrames = 120.0f;

// A material of one flat colour (an 8 x 8 texture of it).
eMaterial* flat(unsigned char r, unsigned char g, unsigned char b)
{
    eBitmap* bitmap = new eBitmap(8, 8, eBitmap::RGBA8);
    bitmap->clear(r, g, b, 255);
    return new eMaterial(new eTexture(bitmap));
}

// A box mesh from min to max, written with its geo set.
void boxMesh(const char* name, eGroup* parent, eMaterial* m, const eBox3& box)
{
    eRef<egeo::Box> shape = new egeo::Box(eString(name), nullptr, m, box);
    eRecordedMesh* mesh = new eRecordedMesh(name, parent, m);
    mesh->setGeoSet(shape->getGeoSet());
}

// A loop round an ellipse of four knots: the control points along the
// tangents at a third of a quarter turn's length (about 0.55 of the radii).
eSpline3D* loop(const ePoint3& centre, float rx, float ry)
{
    const float k = 0.5523f;
    const ePoint3 knots[5] = {centre + ePoint3(rx, 0, 0), centre + ePoint3(0, ry, 0), centre + ePoint3(-rx, 0, 0),
                              centre + ePoint3(0, -ry, 0), centre + ePoint3(rx, 0, 0)};
    const ePoint3 tangents[5] = {ePoint3(0, ry, 0), ePoint3(-rx, 0, 0), ePoint3(0, -ry, 0), ePoint3(rx, 0, 0),
                                 ePoint3(0, ry, 0)};
    eSpline3D* s = new eSpline3D();
    const char* names[5] = {"east", "north", "west", "south", "east"};
    for (int i = 0; i < 5; ++i)
        s->addKnot(knots[i], knots[i] - tangents[i] * k, knots[i] + tangents[i] * k, eString(names[i]));
    s->calculateSplineLength();
    return s;
}
} // namespace

void addGameplayNodes(eGroup* world)
{
    eBezierSplineNode* path = new eBezierSplineNode();
    path->setName(eString("walkPath"));
    path->attachTo(world, -1);
    path->addSpline(loop(ePoint3(1.0f, -4.0f, 0.0f), 4.5f, 1.8f));

    // The walker: an actor with a box body, its track running once round the
    // path in a lap.
    Actor* walker = new Actor();
    walker->setName(eString("walker"));
    walker->attachTo(world, -1);
    walker->flags &= ~ePivot::DELTA_MODE;
    walker->anim.tracks.add(eRef<eTrack>(new eTrack(eString("walk"), 0.0f, kLapFrames, ANIM_REPEAT)));
    eFloatLeafCtrl* lap = new eFloatLeafCtrl();
    lap->ortBefore = lap->ortAfter = ORT_CYCLE;
    lap->addKey(eFloatKey(0.0f, 0.0f, 1.0f, 1.0f));
    lap->addKey(eFloatKey(kLapFrames, 1.0f, 1.0f, 1.0f));
    ePathConstrainCtrl* follow = new ePathConstrainCtrl();
    follow->path = path;
    follow->percentCtrl = lap;
    eSRPCombineCtrl* place = new eSRPCombineCtrl();
    place->positionCtrl = follow;
    eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
    tracks->addTrack(place);
    walker->setSRPCtrl(tracks);
    walker->localSRP.position = follow->getValue(0.0f);
    walker->setInitialSRP(walker->localSRP);
    boxMesh("walkerBody", walker, flat(200, 40, 160), eBox3(ePoint3(-0.3f, -0.3f, 0.0f), ePoint3(0.3f, 0.3f, 1.2f)));

    // The flag stands beside the path's east end, hidden until the walker
    // comes into the zone there.
    eTransform* flagPlace = new eTransform(eString("flagPlace"), world);
    flagPlace->setPos(ePoint3(6.6f, -4.0f, 0.0f));
    eGroup* flag = new eGroup(eString("flag"), flagPlace);
    boxMesh("pole", flag, flat(230, 230, 230), eBox3(ePoint3(-0.08f, -0.08f, 0.0f), ePoint3(0.08f, 0.08f, 2.6f)));
    boxMesh("cloth", flag, flat(240, 200, 20), eBox3(ePoint3(0.08f, -0.05f, 1.7f), ePoint3(1.1f, 0.05f, 2.5f)));
    flag->setVisible(false);

    // The zone covers the east end of the loop. Actors are tested 50 units
    // above their feet: the box reaches that high.
    eBoxZone* zone = new eBoxZone();
    zone->setName(eString("flagZone"));
    zone->box = eBox3(ePoint3(3.5f, -6.5f, -10.0f), ePoint3(7.0f, -1.5f, 100.0f));
    zone->attachTo(world, -1);
    zone->addEnterAction(flag, eString("show"));
    zone->addLeaveAction(flag, eString("hide"));
}
