// The grey box turns and bobs: a pivot with one repeating track whose
// transform controller is built from the engine's key controllers (a point
// of three float tracks, a rotation from Euler angles), archived with the
// level like an exported character's.
#include "levels/gallery/AnimatedNodes.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/core/Log.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Traverse.h"

namespace
{
const float kTurnFrames = 60.0f;
const float kBobHeight = 0.8f;
const float kTwoPi = 6.28318531f;

eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}
} // namespace

void addAnimatedNodes(eGroup* world)
{
    eNode* found = findNode(world, eString("greyBox"));
    if (!found || !found->instanceOf(&eTransform::_TypeInfo))
        errorf("demo_builder: the gallery has no grey box to animate.");
    eRef<eTransform> box = static_cast<eTransform*>(found);
    eGroup* gallery = box->getParent();
    const ePoint3 place = box->localSRP.position;

    ePivot* swing = new ePivot(eString("swing"), gallery);
    swing->flags &= ~ePivot::DELTA_MODE; // the track gives the placement itself
    swing->setPos(place);
    swing->setInitialSRP(swing->localSRP);
    swing->attachChild(box, -1);
    box->setPos(ePoint3(0.0f, 0.0f, 0.0f));
    swing->anim.tracks.add(eRef<eTrack>(new eTrack(eString("turnAndBob"), 0.0f, kTurnFrames, ANIM_REPEAT)));

    // Up by kBobHeight half way and back, smoothly (flat tangents).
    eFloatLeafCtrl* bob = new eFloatLeafCtrl();
    bob->ortBefore = bob->ortAfter = ORT_CYCLE;
    bob->addKey(eFloatKey(0.0f, 0.0f, 0.0f, 0.0f));
    bob->addKey(eFloatKey(kTurnFrames / 2.0f, kBobHeight, 0.0f, 0.0f));
    bob->addKey(eFloatKey(kTurnFrames, 0.0f, 0.0f, 0.0f));
    eXYZPoint3Ctrl* position = new eXYZPoint3Ctrl();
    position->xCtrl = constant(place.x);
    position->yCtrl = constant(place.y);
    position->zCtrl = bob;

    // A full turn about z at constant speed: a straight segment's tangents
    // are its whole rise.
    eFloatLeafCtrl* heading = new eFloatLeafCtrl();
    heading->ortBefore = heading->ortAfter = ORT_CYCLE;
    heading->addKey(eFloatKey(0.0f, 0.0f, kTwoPi, kTwoPi));
    heading->addKey(eFloatKey(kTurnFrames, kTwoPi, kTwoPi, kTwoPi));
    eXYZEulerRotation* rotation = new eXYZEulerRotation();
    rotation->xCtrl = constant(0.0f);
    rotation->yCtrl = constant(0.0f);
    rotation->zCtrl = heading;

    eSRPCombineCtrl* turnAndBob = new eSRPCombineCtrl();
    turnAndBob->positionCtrl = position;
    turnAndBob->rotationCtrl = rotation;
    eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
    tracks->addTrack(turnAndBob);
    swing->setSRPCtrl(tracks);
}
