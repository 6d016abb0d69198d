// eActorHP: a bar (health, energy or the like) floating in the scene above
// an actor or one of its bones. A camera-facing billboard holds two textured
// quads of the same size: a frame written once at full width and never
// again, and the bar, cut to the value (0..100) by a textured-bar modifier.
// The quads, written across x and y, hang under a face transform that
// stands them up in the billboard's screen-facing x-z plane at offset.
// The bar fades out between fovNear and fovFar of the camera's distance.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"

class eBillboard;
class eTexturedBarModifier;
class eTransform;
class eTriMesh;

class eActorHP : public Gadget
{
    E_TYPE(eActorHP)
    E_HANDLER(eActorHP)
public:
    eActorHP();
    ~eActorHP() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // Clamped to 0..100.
    void setValue(float v);
    void show();
    void hide();

    // The bar's opacity at a camera distance d.
    static float fadeAlpha(float d, float fovNear, float fovFar);

    eBillboard* getBillboard() const { return billboard.get(); }
    eTriMesh* getBarMesh() const { return barMesh.get(); }
    eTriMesh* getFrameMesh() const { return frameMesh.get(); }
    eTexturedBarModifier* getBarModifier() const { return barModifier.get(); }
    eTexturedBarModifier* getFrameModifier() const { return frameModifier.get(); }
    eTransform* getTarget() const { return target; }

    eString filenameBar;
    eString filenameFrame;
    ePoint3 offset;
    ePoint2 sizeBar;
    ePoint3 offsetFrame; // declared for scripts; the frame sits at offset
    float fovNear;
    float fovFar;
    eRef<eTriMesh> barMesh;
    eRef<eTriMesh> frameMesh;
    eRef<eTexturedBarModifier> barModifier;
    eRef<eTexturedBarModifier> frameModifier;
    eRef<eBillboard> billboard;
    eRef<eTransform> face; // under the billboard: stands the quads up
    eTransform* target; // the actor or one of its bones: lives as long as the gadget's actor

private:
    // The quad of one texture; null modifier and mesh for an empty name.
    void buildQuad(const eString& file, const char* meshName, bool frozen, eRef<eTexturedBarModifier>& modifier,
                   eRef<eTriMesh>& mesh);
};

extern unsigned int eActorHP_ClassID;
