// The hero is a rigid puppet of two boxes, a body and a head, in its rest
// pose; each clip moves them by node name, as an exported character's clips
// do. The list plays the clips as "idle" (the head nods, the body sways) and
// "look" (the first half of the clip that turns the head).
#include "Hero.h"
#include "Meshes.h"
#include "RecordedMesh.h"

#include "anim/AnimClip.h"
#include "anim/CombineCtrl.h"
#include "anim/LeafCtrl.h"
#include "core/Archive.h"
#include "render/Bitmap.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "script/runtime/Actor.h"

#include <string>
#include <vector>

namespace
{
const float kClipFrames = 60.0f;

eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// 0 at the ends, `amount` half way, smoothly.
eFloatLeafCtrl* swing(float base, float amount)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->addKey(eFloatKey(0.0f, base, 0.0f, 0.0f));
    c->addKey(eFloatKey(kClipFrames / 2.0f, base + amount, 0.0f, 0.0f));
    c->addKey(eFloatKey(kClipFrames, base, 0.0f, 0.0f));
    return c;
}

// A placement at `at` turned about x, y and z by the three controllers.
eSRPCombineCtrl* pose(const ePoint3& at, eFloatLeafCtrl* z, eFloatLeafCtrl* rx, eFloatLeafCtrl* rz)
{
    eXYZPoint3Ctrl* p = new eXYZPoint3Ctrl();
    p->xCtrl = constant(at.x);
    p->yCtrl = constant(at.y);
    p->zCtrl = z ? z : constant(at.z);
    eXYZEulerRotation* r = new eXYZEulerRotation();
    r->xCtrl = rx ? rx : constant(0.0f);
    r->yCtrl = constant(0.0f);
    r->zCtrl = rz ? rz : constant(0.0f);
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    c->scaleCtrl = constant(1.0f);
    c->positionCtrl = p;
    c->rotationCtrl = r;
    return c;
}

void addElement(eAnimClip* clip, const char* node, eCtrl<eSRP>* srp)
{
    eAnimClip::Element e;
    e.nodeName = node;
    e.srpCtrl = srp;
    clip->elements.add(e);
}

std::vector<unsigned char> archive(eObject* root)
{
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    ar.serializeObject(root);
    ar.saveClose();
    return std::vector<unsigned char>(ar.data(), ar.data() + ar.length());
}

const ePoint3 kHeadRest(0.0f, 0.0f, 1.45f);
} // namespace

void buildDemoHero(eGroup* world, void (*writeDisc)(const std::filesystem::path&, const void*, size_t))
{
    // The start point: in front of the boxes, beside the ball, facing the
    // camera.
    eTransform* start = new eTransform(eString("zun01"), world);
    start->setPos(ePoint3(2.2f, -3.4f, 0.0f));

    // The base is an asset of its own: its meshes' collision boxes must not
    // join the level being built.
    eScene* level = eScene::currentScene;
    eScene::currentScene = nullptr;
    eRef<Actor> base = new Actor();
    base->setName(eString("hero"));
    eTransform* body = new eTransform(eString("Body"), base.get());
    eRecordedMesh* bodyMesh =
        new eRecordedMesh("bodyMesh", body, buildStripedMaterial(eColor4ub{200, 40, 40, 255}, eColor4ub{240, 240, 230, 255}));
    bodyMesh->setGeoSet(buildBoxGeoSet(0.5f, 0.35f, 0.6f));
    eTransform* head = new eTransform(eString("Head"), body);
    head->setPos(kHeadRest);
    eRecordedMesh* headMesh =
        new eRecordedMesh("headMesh", head, buildStripedMaterial(eColor4ub{240, 200, 150, 255}, eColor4ub{120, 70, 40, 255}));
    headMesh->setGeoSet(buildBoxGeoSet(0.35f, 0.35f, 0.35f));
    std::vector<unsigned char> bytes = archive(base.get());
    writeDisc("hero/_build/zero_pos_wii.eskin", bytes.data(), bytes.size());
    base = nullptr;
    eScene::currentScene = level;

    eRef<eAnimClip> idle = new eAnimClip();
    idle->interval = eInterval(0.0f, kClipFrames);
    addElement(idle.get(), "Body", pose(ePoint3(0, 0, 0), nullptr, nullptr, swing(0.0f, 0.35f)));
    addElement(idle.get(), "Head", pose(kHeadRest, swing(kHeadRest.z, 0.15f), swing(0.0f, 0.4f), nullptr));
    bytes = archive(idle.get());
    writeDisc("hero/_build/idle.eclip", bytes.data(), bytes.size());

    eRef<eAnimClip> look = new eAnimClip();
    look->interval = eInterval(0.0f, kClipFrames);
    addElement(look.get(), "Head", pose(kHeadRest, nullptr, nullptr, swing(0.0f, 1.2f)));
    bytes = archive(look.get());
    writeDisc("hero/_build/look.eclip", bytes.data(), bytes.size());

    const std::string list = "; the demo hero's clips\n"
                             "idle | idle\n"
                             "look | look 0 30\n";
    writeDisc("hero/hero.pva", list.data(), list.size());
}
