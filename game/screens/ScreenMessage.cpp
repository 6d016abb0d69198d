/*
 * Scripts start a message or a picture, update() moves both on by the frame step, and draw()
 * paints what is left of them. One countdown, timeLeft, drives the message: showText() sets it,
 * update() lowers it, and scale and opacity are worked out from it at each draw. The picture has
 * its own state, an opacity with a signed speed that showIFL() and hideIFL() set and update()
 * applies. The picture's image list is loaded in begin(), so a change to iflName or iflEnable
 * after that has no effect until the next begin().
 */
#include "game/screens/ScreenMessage.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImageList.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eScreenMessage, Gadget, 0x872f5e0, TYPE_CLASS, eScreenMessage::handler, nullptr, 0)

namespace
{
// The overlay is 448 units high; the message sits on its middle line and
// the picture, 128 units square, in the lower left corner.
constexpr float kOverlayH = 448.0f;
constexpr float kPictureSize = 128.0f;
constexpr float kFadeInFrames = 6.0f;
constexpr float kOpacityCrumb = 1.0e-5f;
} // namespace

eScreenMessage::eScreenMessage() = default;

eScreenMessage::~eScreenMessage()
{
    // The proxy is built with this gadget as its target, so it must go even when end() was not
    // called first.
    removeProxy();
}

int eScreenMessage::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        // The defaults given to the enumeration repeat the initialisers in the class; change both
        // together.
        e->enumAutoFProp3("timeOnScreen", int(offsetof(eScreenMessage, timeOnScreen)), 50.0f);
        e->enumAutoFProp3("timeScale", int(offsetof(eScreenMessage, timeScale)), 1.0f);
        e->enumAutoBProp3("iflEnable", int(offsetof(eScreenMessage, iflEnable)), false);
        e->enumAutoSProp3("iflName", int(offsetof(eScreenMessage, iflName)), "undefined IFL");
        enumMethod<&eScreenMessage::showText>(e, "showText", t);
        enumMethod<&eScreenMessage::showIFL>(e, "showIFL", t);
        enumMethod<&eScreenMessage::hideIFL>(e, "hideIFL", t);
        enumMethod<&eScreenMessage::isAnyMessageDipslayed>(e, "isAnyMessageDipslayed", t);
    }
    return Gadget::handler(self, msg);
}

void eScreenMessage::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // A second begin() without an end() would otherwise leave the earlier proxy in the overlay
    // group beside the new one.
    removeProxy();
    drawProxy = new eDrawProxy(this, true, true);
    drawProxy->setName(eString("eScreenMessage drawProxy"));
    proxy = drawProxy.get();
    if (eGroup* group = theUIManager.getUIGroup(a, false))
        group->attachChild(drawProxy.get(), -1);
    ifl = nullptr;
    if (iflEnable && theGlobalSettings.isWiiOrSim())
    {
        ifl = new eIfl();
        ifl->upload(iflName.c_str(), eMaterial::TM_BLEND, false, nullptr, eTexture::CLAMP, eTexture::CLAMP, false);
    }
}

void eScreenMessage::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    removeProxy();
    ifl = nullptr;
}

void eScreenMessage::removeProxy()
{
    eDrawProxy::discard(drawProxy);
    // proxy holds the same object as drawProxy, so the two are cleared together.
    proxy = nullptr;
}

void eScreenMessage::restart()
{
    Gadget::restart();
    pictureShown = false;
    pictureClock = 0.0f;
    timeLeft = 0.0f;
}

void eScreenMessage::showText(eStringW t)
{
    text = t;
    timeLeft = timeOnScreen;
    // With no time on screen the message still shows for the frame it was
    // asked on.
    if (!(timeLeft > 0.0f))
        timeLeft = 1.0e-6f;
}

void eScreenMessage::showIFL()
{
    pictureShown = true;
    // Only the speed is set: from 0 the picture is full after about ten frames, and a call during
    // a fade-out turns it round from the opacity it has reached.
    opacitySpeed = 0.1f;
}

void eScreenMessage::hideIFL()
{
    // pictureShown stays true, so draw() goes on painting the fade; update() clears it once the
    // opacity is down to 0.
    opacitySpeed = -0.2f;
}

void eScreenMessage::update(eAnimate* clock)
{
    const float d = clock ? clock->getDelta() : 0.0f;
    if (timeLeft > 0.0f)
        timeLeft -= d;
    const eScene* scene = eScene::current();
    // The picture's animation follows the current scene's step, scaled by timeScale, while the
    // countdown and the fade use the step of the clock passed in.
    pictureClock += timeScale * (scene ? scene->anim.getDelta() : d);
    pictureOpacity += opacitySpeed * d;
    // Five steps of 0.2 from 1 leave a rounding crumb above 0: it counts as
    // gone, or the picture would stay (invisible) one frame longer.
    if (pictureOpacity < 0.0f || (opacitySpeed < 0.0f && pictureOpacity < kOpacityCrumb))
    {
        pictureOpacity = 0.0f;
        pictureShown = false;
        opacitySpeed = 0.0f;
    }
    else if (pictureOpacity > 1.0f)
    {
        pictureOpacity = 1.0f;
        opacitySpeed = 0.0f;
    }
}

float eScreenMessage::messageScale() const
{
    if (!(timeOnScreen > 0.0f))
        return 1.0f;
    // With 50 frames on screen the scale is 0.5 at the start, 1.0 with 25 frames left and 1.5 at
    // the end.
    return 0.5f + (timeOnScreen - timeLeft) / timeOnScreen;
}

float eScreenMessage::messageOpacity() const
{
    if (!(timeLeft > 0.0f))
        return 0.0f;
    if (!(timeOnScreen > 0.0f))
        return 1.0f;
    const float e = timeOnScreen - timeLeft;
    // With 50 frames on screen, 3 elapsed frames give 0.5. From frame 6 on the second formula
    // runs: 44 frames left give 1.32, capped to 1 below, and 25 left give 0.75, so the fade-out
    // begins at two thirds of the time left.
    const float a = e < kFadeInFrames ? e / kFadeInFrames : 1.5f * timeLeft / timeOnScreen;
    return std::min(a, 1.0f);
}

void eScreenMessage::draw(eDrawContext* dc)
{
    if (timeLeft > 0.0f && theTextFont && !text.isEmpty())
    {
        if (dc)
            dc->setMaterial(theTextFont.get(), 0);
        theTextFont->drawString(text, 0.0f, 0.5f * kOverlayH, messageScale(), 0, 1.0f, 1.0f, 1.0f, 0.0f,
                                messageOpacity(), false, true, true, 0.0f);
    }
    if (!pictureShown || !theGlobalSettings.isWiiOrSim() || !ifl || ifl->materials.count == 0)
        return;
    const float frames = float(ifl->materials.count);
    // The clock wraps round the list: 19.5 in a list of 8 gives 3.5. A negative timeScale can make
    // the remainder negative, and adding the length brings -3 to 5; a NaN becomes 0.
    float t = std::fmod(pictureClock, frames);
    if (!(t >= 0.0f))
        t = t < 0.0f ? t + frames : 0.0f;
    eMaterial* m = ifl->getMaterialByTime(t);
    if (dc && m)
    {
        dc->setMaterial(m, 0);
        drawTexturedAlphaRect(50.0f, kOverlayH - 155.0f, kPictureSize, kPictureSize, ePoint3(1.0f, 1.0f, 1.0f),
                              pictureOpacity);
    }
}
