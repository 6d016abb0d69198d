#include "game/fx/FSGlowFX.h"

#include "engine/app/FrameGlue.h"

// Scripts use the base's interface: the class handler is the base's.
E_TYPE_IMPL(eFSGlowFX, eFSOp, 0x7010313, TYPE_CLASS, &eFSOp::handler, nullptr, 0)

eFSGlowFX theFSGlowFX;

eFSGlowFX::eFSGlowFX()
{
    setName("glow");
}

eFSGlowFX::~eFSGlowFX()
{
    // The filter must not keep the address of a value that is gone.
    if (gleGetFSGlowFilterCtrl() == &alpha)
        gleSetFSGlowFilterCtrl(nullptr);
}

void eFSGlowFX::begin(Actor* a, State* s)
{
    eFSOp::begin(a, s);
    gleSetFSGlowFilterCtrl(&alpha);
    alpha.set(0.0f);
}

void eFSGlowFX::end(Actor* a, State* s)
{
    gleSetFSGlowFilterCtrl(nullptr);
    eFSOp::end(a, s);
}

void eFSGlowFX::postDraw(eDrawContext*) {}
