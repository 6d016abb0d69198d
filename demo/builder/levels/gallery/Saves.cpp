#include "levels/gallery/Saves.h"

#include "shared/Shapes.h"

#include "engine/scene/GeoArray.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Transform.h"

void addDemoSaves(eGroup* world)
{
    // A proxy loading the keeper, with a post and a green bar on it for the
    // actor to carry.
    eProxy* proxy = new eProxy();
    proxy->setName("keeper");
    proxy->setTargetName("scripts/demo/keeper.def");
    proxy->setCategory(eProxy::CAT_OBJECT);
    proxy->setPos(ePoint3(7.5f, -8.0f, 0.0f));
    // Hidden until the keeper has coins to show: the level drawn without
    // its scripts, and the game before any save, look as they did.
    proxy->setVisible(false);
    world->attachChild(proxy, -1);
    eRecordedMesh* post = new eRecordedMesh("post", proxy, plain(0.35f, 0.35f, 0.4f));
    post->setGeoSet(colourBox(0.15f, 0.15f, 0.0f, 1.6f, eRGBAColor{80, 80, 90, 255}));
    eRecordedMesh* bar = new eRecordedMesh("bar", proxy, plain(1.0f, 1.0f, 1.0f));
    bar->setGeoSet(colourBox(1.2f, 0.2f, 1.6f, 0.3f, eRGBAColor{60, 210, 80, 255}));
    post->setALBox(nullptr);
    bar->setALBox(nullptr);
}
