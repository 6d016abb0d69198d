#include "levels/Cannon.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "render/Material.h"
#include "scene/RecordedMesh.h"
#include "scene/Scene.h"

#include <string>

namespace
{
const eRGBAColor kArrow{250, 200, 30, 255};
const eRGBAColor kArrowTip{240, 80, 30, 255};

// The power arrow: a flat shaft pointing along the owner's forward
// direction (-y) at knee height, with a wider tip.
eRef<eScene> makePointer()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/pointer.scene";
    eGroup* root = new eGroup(eString("pointer"), scene.get());
    eRecordedMesh* shaft = new eRecordedMesh("shaft", root, plain(1.0f, 1.0f, 1.0f));
    shaft->setGeoSet(colourBoxAt(ePoint3(0.0f, -90.0f, 0.0f), 8.0f, 60.0f, 20.0f, 4.0f, kArrow));
    eRecordedMesh* tip = new eRecordedMesh("tip", root, plain(1.0f, 1.0f, 1.0f));
    tip->setGeoSet(colourBoxAt(ePoint3(0.0f, -165.0f, 0.0f), 20.0f, 15.0f, 20.0f, 4.0f, kArrowTip));
    return scene;
}
} // namespace

void buildCannonLevel(eDiscWriter& disc)
{
    eKeepCurrentScene keep;
    eRef<eScene> pointer = makePointer();
    writeSceneAs(disc, pointer.get(), "objects/pointer");
}
