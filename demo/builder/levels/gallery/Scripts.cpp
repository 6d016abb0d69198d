// The scripted actors stand at the front of the gallery: the spinner, a bar
// on a post that turns slowly and then fast by turns, and the bell, a bar
// that swings when the spinner rings it. Their classes extend the demo's
// turning base actor (scripts/demo/Turner.def), which extends scripts/Actor.
#include "levels/gallery/Scripts.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/scene/GeoArray.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Transform.h"

#include <string>

namespace {

// A proxy loading the actor of script at place, with a post and a bar on
// it for the actor to carry.
void placeActor(eGroup* world, const char* name, const char* script, const ePoint3& place, eRGBAColor bar)
{
    eProxy* proxy = addObjectProxy(world, name, script, place);
    eRecordedMesh* post = new eRecordedMesh("post", proxy, plain(0.35f, 0.35f, 0.4f));
    post->setGeoSet(colourBox(0.15f, 0.15f, 0.0f, 1.2f, eRGBAColor{80, 80, 90, 255}));
    eRecordedMesh* arm = new eRecordedMesh("bar", proxy, plain(1.0f, 1.0f, 1.0f));
    arm->setGeoSet(colourBox(1.4f, 0.18f, 1.2f, 0.3f, bar));
    post->setALBox(nullptr);
    arm->setALBox(nullptr);
}

} // namespace

void addDemoScripts(eGroup* world)
{
    placeActor(world, "spinner", "scripts/demo/spinner.def", ePoint3(-4.5f, -6.0f, 0.0f), eRGBAColor{40, 200, 230, 255});
    placeActor(world, "bell", "scripts/demo/bell.def", ePoint3(0.5f, -7.0f, 0.0f), eRGBAColor{240, 190, 30, 255});
}
