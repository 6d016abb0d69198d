// eEFullScreenIFL: an image list played over the whole screen, drawn
// additively in the 2-D overlay pass and faded in when started and out when
// stopped. It draws through a draw-proxy node in the UI's common group.
//
// The proxy holds a plain pointer back to the gadget, so the gadget makes it
// once, hangs it into the group at every begin (attaching again moves it, it
// never stacks a second one) and takes it out of the group at end and when
// it is destroyed: no proxy is left to call a gadget that is gone.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawProxy.h"

class eIfl;

class eEFullScreenIFL : public Gadget, public eDrawProxyTarget
{
    E_TYPE(eEFullScreenIFL)
    E_HANDLER(eEFullScreenIFL)
public:
    eEFullScreenIFL();
    ~eEFullScreenIFL() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    // Fades in by 0.03 a frame while running (about 33 frames), out by 0.1
    // (10 frames) while stopped.
    void update(eAnimate* clock) override;
    // Nothing at a fade of 0.05 or less, or without a list.
    void draw(eDrawContext* dc) override;

    void start() { running = true; }
    void stop() { running = false; }

    eString iflName;
    float speed;    // images per frame of the draw context's clock
    eRef<eIfl> ifl; // loaded at begin, released at end
    bool running;
    float fade; // the opacity, 0..1
    eRef<eDrawProxy> node; // made at the first begin; in the UI group between begin and end
};

extern unsigned int eEFullScreenIFL_ClassID;
