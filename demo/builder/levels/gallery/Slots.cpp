#include "levels/gallery/Slots.h"

#include "levels/gallery/Meshes.h"
#include "levels/gallery/NewRider.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/render/Bitmap.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Transform.h"

#include <string>

namespace
{
const float kScale = 0.016f; // the dressing rider's centimetres to the gallery's metres

// Where stand n's feet go: a row across the front of the gallery, its
// stands as far apart as the chooser's arrow steps (113 of the screen's 597
// units) from the gallery's camera. The stands' scripts hide them when the
// level begins; only the chooser shows them.
ePoint3 standPlace(int n)
{
    return ePoint3(-6.8f + 3.9f * float(n), -7.5f, 0.0f);
}

// A striped box of half sizes (hx, hy) and height 2 hz, its middle at `at`,
// carried by the stand's proxy under the name the rider banks dress.
void piece(eProxy* owner, const char* mesh, const ePoint3& at, float hx, float hy, float hz)
{
    eGeoSet* g = buildBoxGeoSet(hx * kScale, hy * kScale, hz * kScale);
    e3fXArray* points = g->getPointArray();
    for (int i = 0; i < points->count; ++i)
        points->items[i] = points->items[i] + at * kScale;
    eRecordedMesh* m =
        new eRecordedMesh(mesh, owner, buildStripedMaterial(eColor4ub{200, 200, 200, 255}, eColor4ub{90, 90, 90, 255}));
    m->setGeoSet(g);
    m->setALBox(nullptr);
}

eProxy* stand(eGroup* world, const std::string& name, const char* script, const ePoint3& at)
{
    eProxy* p = addObjectProxy(world, name.c_str(), script, at);
    // Hidden where the archive is drawn as it stands (tools, the render
    // tests); in the game the stand's script hides its actor.
    p->setVisible(false);
    eRecordedMesh* plinth = new eRecordedMesh("plinth", p, plain(0.45f, 0.4f, 0.35f));
    plinth->setGeoSet(colourBox(0.5f, 0.5f, -0.2f, 0.2f, eRGBAColor{120, 100, 80, 255}));
    plinth->setALBox(nullptr);
    return p;
}
} // namespace

void addSlotStands(eGroup* world)
{
    for (int n = 0; n < 5; ++n)
    {
        const ePoint3 at = standPlace(n);
        // The rider as the dressing level's, at the gallery's scale.
        eProxy* rider = stand(world, "slot" + std::to_string(n), "scripts/demo/slotrider.def", at);
        piece(rider, "rider_boots", ePoint3(0.0f, 0.0f, 0.0f), 16.0f, 10.0f, 8.0f);
        piece(rider, "rider_bottom", ePoint3(0.0f, 0.0f, 16.0f), 14.0f, 8.0f, 22.0f);
        piece(rider, "rider_top", ePoint3(0.0f, 0.0f, 60.0f), 15.0f, 9.0f, 8.0f);
        piece(rider, "rider_jacket", ePoint3(0.0f, 0.0f, 76.0f), 18.0f, 10.0f, 20.0f);
        piece(rider, "rider_hair", ePoint3(0.0f, 0.0f, 116.0f), 11.0f, 11.0f, 12.0f);
        addRiderPreviewCameras(rider, kScale);
        // The empty stand: a bare plinth with a pale post waiting for a rider.
        eProxy* empty = stand(world, "empty_slot" + std::to_string(n), "scripts/demo/emptyslot.def", at);
        eRecordedMesh* post = new eRecordedMesh("post", empty, plain(0.9f, 0.9f, 0.85f));
        post->setGeoSet(colourBox(0.08f, 0.08f, 0.0f, 1.8f, eRGBAColor{220, 220, 210, 255}));
        post->setALBox(nullptr);
    }
    // The beam: a glowing plate under the chosen stand, moved by the chooser.
    eProxy* beam = addObjectProxy(world, "+slot_selection_beam", "scripts/demo/slotbeam.def", standPlace(0));
    beam->setVisible(false);
    eRecordedMesh* shaft = new eRecordedMesh("shaft", beam, plain(1.0f, 0.95f, 0.5f));
    shaft->setGeoSet(colourBox(0.7f, 0.7f, -0.26f, 0.05f, eRGBAColor{255, 235, 120, 255}));
    shaft->setALBox(nullptr);
}
