// eFSGlowFX: the full-screen glow. While begun, its opacity ("alpha") is the
// glow's strength, handed to the platform's glow filter
// (gleSetFSGlowFilterCtrl); on this platform nothing draws it.
#pragma once

#include "game/fx/FSOp.h"

class eDrawContext;

class eFSGlowFX : public eFSOp
{
    E_TYPE(eFSGlowFX)
public:
    // Named "glow".
    eFSGlowFX();
    ~eFSGlowFX() override;

    // Hands the strength to the glow filter and starts it at 0.
    void begin(Actor* actor, State* state) override;
    // Takes the strength back from the glow filter.
    void end(Actor* actor, State* state) override;
    // The platform filter does the drawing: nothing here.
    virtual void postDraw(eDrawContext* dc);
};

extern eFSGlowFX theFSGlowFX;
extern unsigned int eFSGlowFX_ClassID;
