// eFSOp: the base of the full-screen operations, screens of the user
// interface that act on the whole frame after the 3-D scene is drawn. Drawn
// by the UI drawer with the other screens, in order of priority, in the 2-D
// overlay pass. The base holds a tint colour and an opacity that scripts set
// or blend ("alpha"); the kinds decide what is done with them:
//   eFSSprite  a flat rectangle over the whole overlay in the tint and the
//              opacity: the screen fader (theFSSprite, "fsSprite");
//   eFSMB      the motion blur, whose opacity goes to the platform's blur
//              (which does nothing here; theFSMB);
//   eFSGlowFX  the glow (FSGlowFX.h).
#pragma once

#include "engine/core/Point.h"
#include "engine/render/Material.h"
#include "engine/script/gadgets/FloatValue.h"
#include "engine/ui/UIRoot.h"

class eFSOp : public eUIRoot
{
    E_TYPE(eFSOp)
    E_HANDLER(eFSOp)
public:
    eFSOp();
    ~eFSOp() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    // Binds the opacity to the owning actor's clock (the current scene's for
    // a gadget without one) and sets it to 0 at once.
    void restart() override;
    // Whether the operation wants a call after the frame is drawn: an empty
    // name here (none).
    virtual const char* isPostDrawCallbackRequired();
    // The operations draw over the screen themselves.
    bool drawsAssetOnly() const override { return false; }

    ePoint3 color;     // red, green, blue; white at first
    eFloatValue alpha; // the opacity, 0 at first
};

class eFSSprite : public eFSOp
{
    E_TYPE(eFSSprite)
    E_HANDLER(eFSSprite)
public:
    enum
    {
        PRIORITY = 75 // above the screens of lower priority
    };

    // Named "fsSprite".
    eFSSprite();
    ~eFSSprite() override;

    // The blend mode goes into the material, which is uploaded.
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    // Opacity 0, enabled, global opacity 1; the colour is kept.
    void restart() override;
    // The opacity is computed when drawing.
    void update(eAnimate* clock) override;
    void draw(eDrawContext* dc) override;

    // The UI manager's fade: every sprite's opacity is multiplied by it, and
    // while it is exactly 0 a sprite's opacity is reset each frame. It is the
    // manager's own value, so the manager setting it sets it here.
    static void setGlobalAlpha(float a);
    static float getGlobalAlpha();
    // Set by the option "-nofss": no sprite draws for the rest of the run.
    static bool _NoFSS;

    eMaterial material; // untextured, two-sided; its blend from blendMode at begin
    bool fxDisabled;    // "disableFx"
    int blendMode;      // TM_BLEND (1) or TM_ADDITIVE (2)
};

class eFSMB : public eFSOp
{
    E_TYPE(eFSMB)
public:
    // Named "fsmb".
    eFSMB();
    ~eFSMB() override;

    // Hands the opacity to the platform's blur and starts it at 0.
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    // The platform's blur does the drawing.
    void draw(eDrawContext* dc) override;
};

extern eFSSprite theFSSprite;
extern eFSMB theFSMB;
extern unsigned int eFSOp_ClassID;
extern unsigned int eFSSprite_ClassID;
extern unsigned int eFSMB_ClassID;
