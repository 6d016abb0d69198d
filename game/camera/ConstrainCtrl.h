// eConstrainCtrl: a placement controller put in front of a transform's own
// controller that overrides chosen parts of its answer (scale, rotation,
// position) so that, seen in the world, they equal _worldSRP, and composes a
// fixed offset on top. Game code pins a node of an animated model to a world
// point with it while the rest of the animation plays on; the owner writes
// _worldSRP every frame.
//
// Made by the class factory it has no inner controller: it then answers the
// identity (with the constraint and offset applied as switched). A node
// without an enclosing transform gives no frame to express the world value
// in, and the constraint is skipped (the offset still applies).
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Ref.h"

class eTransform;

class eConstrainCtrl : public eCtrl<eSRP>
{
    E_TYPE(eConstrainCtrl)
public:
    eConstrainCtrl();
    explicit eConstrainCtrl(eCtrl<eSRP>* inner);
    ~eConstrainCtrl() override;

    bool isAnimated() override { return true; }
    // The inner controller's value, unconstrained.
    eSRP getValue(float t) override;
    // The inner value with the switched parts replaced and the offset added.
    eSRP getValue(eAnimate* clock) override;
    eSRP getDelta(eAnimate* clock) override;
    using eCtrl<eSRP>::getDelta;

    void setParentTransform(eTransform* t) { _parentTransform = t; }

    bool _constrainScale;
    bool _constrainRotation;
    bool _constrainPosition;
    eRef<eCtrl<eSRP>> _inner;
    eSRP _worldSRP;
    eSRP _offsetSRP;
    // The constrained node's parent; it owns the node, which owns this.
    eTransform* _parentTransform;
};

// The constrain controller on the node, made when it has none (wrapping the
// node's controller, or one built from its current placement) and reused
// when it has one; its switches are set from the arguments. Null for a null
// node.
eConstrainCtrl* attachConstrainCtrl(eTransform* node, bool constrainScale, bool constrainRotation,
                                    bool constrainPosition);

extern unsigned int eConstrainCtrl_ClassID;
