// eGiraffeNeck: lifts a neck bone above a water surface, so that a swimming
// animal keeps its head out. The character physics tells it the water's top
// each time it measures the actor's depth (setWaterTop); the neck is raised
// by the depth of its reference point below that height, along the world's
// up axis.
//
// Like the look-at gadgets it reaches the bone either as a transform node
// (through an eExtraPosMultiCtrl in displacement mode wrapped around the
// bone's controller) or as a transform of the actor's model (as a matrix
// operation of the model cache, which reads the view's up axis from the
// draw context's view matrix; the engine's matrices are row-vector ones, so
// the world z axis and the world origin in view space are rows 3 and 4).
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/script/models/ModelCache.h"

class eExtraPosMultiCtrl;
class eTransform;

class eGiraffeNeck : public Gadget, public eXformOp
{
    E_TYPE(eGiraffeNeck)
    E_HANDLER(eGiraffeNeck)
public:
    eGiraffeNeck();
    ~eGiraffeNeck() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void apply(eMatrix4& m) override;

    // height: the water's top in world z; on: the actor is in the water.
    void setWaterTop(float height, bool on);

    eRef<eExtraPosMultiCtrl> _posCtrl;
    eTransform* _neck; // not counted
    eString _neckName;
    bool _waterActive;
    float _waterTop;
    eRef<eModelCache> _opCache;

private:
    void unhookOperation();
};

// Lets the character physics reach the neck.
void installGiraffeNeckWater();

extern unsigned int eGiraffeNeck_ClassID;
