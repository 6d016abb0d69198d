// Morph targets: eMorpherMod replaces a mesh's points and normals, every time
// the mesh is drawn, by a mix of two targets (eMorpherTarget, each a full set
// of points and normals). A block-index controller driven by the owning
// character's animation names the two targets and the mix; when it has
// nothing to say, an idle pulse mixes target 0 into target 1 and back at
// random intervals (an eye blink).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/scene/GeoSet.h"

class e3fXArray;
class eMultiBlockIndexCtrl;

class eMorpherTarget : public eRefCounter
{
    E_TYPE(eMorpherTarget)
public:
    eMorpherTarget() = default;

    void serialize(eArchive& ar) override;
    // Normals and points both match.
    virtual bool equals(eObject* other);
    // Equal counts and no component further apart than 0.000001.
    static bool equals(e3fXArray* a, e3fXArray* b);

    eRef<e3fXArray> normals;
    eRef<e3fXArray> points;
};

class eMorpherMod : public eModifier
{
    E_TYPE(eMorpherMod)
public:
    static int _InstanceCount;
    // The drawing's frame counter (the renderer installs it): the idle clock
    // advances at most once per drawn frame.
    static int (*_FrameNumber)();

    eMorpherMod();
    // Shares the targets; no block controller; the idle pulse starts over.
    eMorpherMod(eMorpherMod& source, eCloner& cloner);
    ~eMorpherMod() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    // Writes the mix into the geo set's point and normal arrays.
    void evalState(eGeoSet* g) override;
    // Expands every target's arrays through the index array.
    void deindex(const eIndexArray* indices) override;

    eArray<eRef<eMorpherTarget>> targets;
    eRef<eMultiBlockIndexCtrl> blockCtrl;
    float idleWait;      // idle clock value at which the next pulse starts
    float idleClock;     // frames since the last pulse ended
    int lastFrame;       // frame number at the last accumulation
    float lastSceneTime; // scene clock at the last evaluation

private:
    // The pair and blend of this draw; false to leave the geo set alone.
    bool choose(int& from, int& to, float& blend);
};

// dst = a + t (b - a), element by element over the elements all three have;
// t exactly 0 or 1 copies a or b.
void lerp3fXArray(e3fXArray* dst, e3fXArray* a, e3fXArray* b, float t);

extern unsigned int eMorpherTarget_ClassID;
extern unsigned int eMorpherMod_ClassID;
