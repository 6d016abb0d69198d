// eMarks: a fading ribbon left in the air behind a moving bone (the swish of
// a sword or a tail). After a "reset" message it samples the bone's world
// transform once per simulation step, during a window of animation frames;
// eMarkModifier turns the samples into one triangle strip between the
// bone's path and the path of a point fixed in the bone's frame,
// interpolating four cross-sections between samples, and fades every part
// of the ribbon with its age. The ribbon lives in the scene-wide group
// "$markGroup", so it stays in world space while the actor moves.
//
// The vertex buffer (8 vertices a sample) and the sample array are sized
// once at begin and rewritten in place.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/SRP.h"

class eMarks;
class eMaterial;
class eTransform;
class eTriMesh;

class eMarkModifier : public eModifier
{
    E_TYPE(eMarkModifier)
public:
    struct Sample
    {
        eSRP srp;   // bone1's world transform
        float time; // the scene clock when taken, frames
    };

    eMarkModifier();
    ~eMarkModifier() override;

    void evalState(eGeoSet* g) override;

    // Fixed capacity: a full array drops further samples until the next
    // reset.
    eArray<Sample> samples;
    int capacity;
    float innerAlpha;
    float outerAlpha;
    eTriMesh* mesh; // not counted: the mesh holds this modifier
    ePoint3 offset2;
    eMarks* owner; // not counted: the gadget holds the mesh
    bool animateTexCoord;
    float blendOffset;
    float blendTime;
};

class eMarks : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eMarks)
    E_HANDLER(eMarks)
public:
    eMarks();
    ~eMarks() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate*) override {}
    void postUpdate() override;

    bool isEmitting(float dt) const;
    ePoint3 getPt1() const;
    ePoint3 getPt2() const;
    eRef<eMaterial> createMaterial(const eString& textureName);
    void setTexture1();
    void setTexture2();

    // Script properties.
    int blendMode;
    float innerAlpha;
    float outerAlpha;
    float startFrame;
    float endFrame;
    ePoint3 offset2;
    bool isActive;
    bool animateTexCoord;
    float blendOffset;
    float blendTime;

    eRef<eTriMesh> mesh;
    eRef<eMarkModifier> modifier;
    float time; // frames since the last "reset"; 1e9 when stopped
    eRef<eMaterial> material1;
    eRef<eMaterial> material2;
    eTransform* bone1; // not counted: below the actor
    eTransform* bone2;
    float visibility;

private:
    bool registered;
};

extern unsigned int eMarks_ClassID;
extern unsigned int eMarkModifier_ClassID;
