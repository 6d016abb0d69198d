// eFSOp: the base of the full-screen operations, gadgets that act on the
// whole frame after the 3-D scene is drawn. It holds a tint colour and an
// opacity that scripts can set or blend ("alpha"); the kinds derived from it
// decide what is done with them.
//
// The operations are screens of the user interface in the full design; that
// layer lies above this module and is not there yet, so the base derives from
// the plain gadget and begin and end only follow the gadget's session.
#pragma once

#include "core/Gadget.h"
#include "core/Point.h"
#include "script/gadgets/FloatValue.h"

class eFSOp : public Gadget
{
    E_TYPE(eFSOp)
    E_HANDLER(eFSOp)
public:
    eFSOp();
    ~eFSOp() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    // Whether the operation wants a call after the frame is drawn: an empty
    // name here (none).
    virtual const char* isPostDrawCallbackRequired();

    ePoint3 color;     // red, green, blue; white at first
    eFloatValue alpha; // the opacity, 0 at first
};

extern unsigned int eFSOp_ClassID;
