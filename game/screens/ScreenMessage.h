// eScreenMessage: flashes a short line of text in the middle of the screen,
// growing from half to one and a half times its size while it fades in (6
// frames) and out, and can show an animated image-list picture in the lower
// left corner. It is a script gadget, not a layout screen: it draws through
// a draw proxy it hangs in the actor's UI overlay group, with the game's text
// font, and takes the proxy away again when it ends or goes, so the overlay
// never draws through a gadget that is gone.
//
// All timing runs on the frame step (timeOnScreen counts frames at 30 per
// second). A timeOnScreen of 0 shows a message at full opacity for the frame
// it was asked on; a picture whose list has no frames draws nothing.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/render/DrawProxy.h"

class eIfl;

class eScreenMessage : public Gadget, public eDrawProxyTarget
{
    E_TYPE(eScreenMessage)
    E_HANDLER(eScreenMessage)
public:
    eScreenMessage();
    ~eScreenMessage() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void draw(eDrawContext* dc) override;

    // --- Script interface -----------------------------------------------------------
    void showText(eStringW text);
    void showIFL();
    void hideIFL();
    // The spelling is the scripts'.
    bool isAnyMessageDipslayed() const { return timeLeft > 0.0f; }

    // The message's scale and opacity as the next draw shows them.
    float messageScale() const;
    float messageOpacity() const;
    eDrawProxy* getDrawProxy() const { return drawProxy.get(); }
    eIfl* getImageList() const { return ifl.get(); }

    eRef<eIfl> ifl;
    eString iflName = "undefined IFL";
    bool iflEnable = false;
    bool pictureShown = false;
    float timeScale = 1.0f;
    float pictureOpacity = 0.0f;
    float opacitySpeed = 0.0f;
    float timeLeft = 0.0f;
    float pictureClock = 0.0f;
    eStringW text;
    float timeOnScreen = 50.0f;

private:
    void removeProxy();
    eRef<eDrawProxy> drawProxy;
};

extern unsigned int eScreenMessage_ClassID;
