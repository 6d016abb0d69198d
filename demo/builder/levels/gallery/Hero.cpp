// The hero is the skinned puppet in a red jacket, its bones in the bind
// pose; each clip moves the bones by node name, as an exported character's
// clips do, and the mesh bends with them. The list plays the clips as "idle"
// (the torso sways, the hanging arm lifts) and "look" (the first half of the
// clip that turns the torso).
#include "levels/gallery/Hero.h"
#include "shared/DiscWriter.h"
#include "assets/Puppet.h"

#include "engine/anim/AnimClip.h"
#include "assets/Sounds.h"
#include "shared/SceneParts.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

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
eSRPCombineCtrl* pose(const ePoint3& at, eFloatLeafCtrl* z, eFloatLeafCtrl* rx, eFloatLeafCtrl* ry, eFloatLeafCtrl* rz)
{
    eXYZPoint3Ctrl* p = new eXYZPoint3Ctrl();
    p->xCtrl = constant(at.x);
    p->yCtrl = constant(at.y);
    p->zCtrl = z ? z : constant(at.z);
    eXYZEulerRotation* r = new eXYZEulerRotation();
    r->xCtrl = rx ? rx : constant(0.0f);
    r->yCtrl = ry ? ry : constant(0.0f);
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

// The clip's sound keys go to the base's emitter.
void addSoundKeys(eAnimClip* clip, eRefCounter* keys)
{
    eAnimClip::Element e;
    e.nodeName = "sounds";
    e.soundCtrl = keys;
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

// A bone's rest position in its parent's frame.
ePoint3 restOf(eNode* root, const char* bone)
{
    eNode* n = findNode(root, eString(bone));
    return n && n->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(n)->localSRP.position : ePoint3(0, 0, 0);
}
} // namespace

void addDemoHero(eGroup* world, eDiscWriter& disc)
{
    // The start point: a hero proxy in front of the boxes, beside the ball,
    // facing the camera; the game puts the first player's hero there.
    addHeroStart(world, ePoint3(2.2f, -3.4f, 0.0f));

    // The base is an asset of its own: its meshes' collision boxes must not
    // join the level being built.
    eScene* level = eScene::currentScene;
    eScene::currentScene = nullptr;
    eRef<Actor> base = new Actor();
    base->setName(eString("hero"));
    addPuppetFigure(base.get(), false, eColor4ub{200, 40, 40, 255});
    base->attachChild(makeHeroEmitter(), -1);
    // Turned about, so the arm swings on the side away from the puppet in
    // front of the hero.
    if (eNode* pelvis = findNode(base.get(), eString("pelvis")))
        static_cast<eTransform*>(pelvis)->setRot(eQuat(0.0f, 0.0f, 1.0f, 0.0f));
    const ePoint3 torso = restOf(base.get(), "torso"), arm = restOf(base.get(), "arm");
    std::vector<unsigned char> bytes = archive(base.get());
    disc.write("hero/_build/zero_pos_wii.eskin", bytes.data(), bytes.size());
    ePhyTriMesh::unrefPhysiqueBones(base.get());
    base = nullptr;
    eScene::currentScene = level;

    // The arm hangs at the side (the bind pose holds it out level).
    eRef<eAnimClip> idle = new eAnimClip();
    idle->interval = eInterval(0.0f, kClipFrames);
    addElement(idle.get(), "torso", pose(torso, nullptr, nullptr, swing(0.0f, -0.3f), nullptr));
    addElement(idle.get(), "arm", pose(arm, nullptr, nullptr, swing(1.3f, -0.7f), nullptr));
    addSoundKeys(idle.get(), idleKeys());
    bytes = archive(idle.get());
    disc.write("hero/_build/idle.eclip", bytes.data(), bytes.size());

    eRef<eAnimClip> look = new eAnimClip();
    look->interval = eInterval(0.0f, kClipFrames);
    addElement(look.get(), "torso", pose(torso, nullptr, nullptr, nullptr, swing(0.0f, 1.2f)));
    addElement(look.get(), "arm", pose(arm, nullptr, nullptr, constant(1.3f), nullptr));
    addSoundKeys(look.get(), lookKeys());
    bytes = archive(look.get());
    disc.write("hero/_build/look.eclip", bytes.data(), bytes.size());

    // A little smaller than the puppets the level stands at 1.4.
    disc.copy("hero/hero.pva");
    // The hero script's list "hero/hero" is read from hero/#pva/hero.pva.
    disc.copyAs("hero/hero.pva", "hero/#pva/hero.pva");
}
