/*
 * Sets the console colour for scripts and keeps a nickname label over its actor. For the label,
 * begin builds an anchor under the UI overlay with a text field below it; setNickName fills the
 * field, and update projects a point above the actor to the screen each frame to move and scale
 * the anchor. showNickName switches the anchor and also stops that work while the label is hidden.
 */
#include "engine/ui/NicknameGadgets.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Matrix.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "engine/render/TextField.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>

E_TYPE_IMPL(eTextColor, Gadget, 0x7C231E64, TYPE_CLASS, eTextColor::handler, nullptr, 0)
E_TYPE_IMPL(eDisplayNickname, Gadget, 0x35815A86, TYPE_CLASS, eDisplayNickname::handler, nullptr, 0)

// --- eTextColor ----------------------------------------------------------------------

int eTextColor::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eTextColor::setColor>(static_cast<eEnumMsg*>(msg), "setColor", &eTextColor::_TypeInfo);
    return Gadget::_TypeInfo.handler(self, msg);
}

void eTextColor::setColor(int c)
{
    // Scripts choose by position, so the order is part of their interface: 0 is enormal, 3 is
    // ered, 11 is edblue.
    static std::ostream& (*const kColours[])(std::ostream&) = {
        enormal, egreen, edgreen, ered, edred, eyellow, edyellow, edcyan, emagenta, ewhite, eblue, edblue};
    // The range test keeps a script's number from reading outside the table.
    if (c >= 0 && c < int(sizeof kColours / sizeof kColours[0]))
        logStream() << kColours[c];
}

void eTextColor::restart()
{
    setColor(0);
}

// --- eDisplayNickname ----------------------------------------------------------------

eDisplayNickname::eDisplayNickname() : shown(false), textWidth(0.0f), height(120.0f), scale(0.4f) {}

eDisplayNickname::~eDisplayNickname() = default;

int eDisplayNickname::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* c = &eDisplayNickname::_TypeInfo;
        e->enumAutoFProp3("height", int(offsetof(eDisplayNickname, height)), 120.0f);
        e->enumAutoFProp3("scale", int(offsetof(eDisplayNickname, scale)), 0.4f);
        enumMethod<&eDisplayNickname::showNickName>(e, "showNickName", c);
        enumMethod<&eDisplayNickname::setNickName>(e, "setNickName", c);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

float eDisplayNickname::measure(float size) const
{
    if (!theFont)
        return 0.0f;
    const eStringW w(nickname);
    return theFont->getTextScreenWidth(w.c_str(), size);
}

void eDisplayNickname::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    anchor = new eTransform();
    // Without an overlay the anchor is still made but hangs under nothing, so the other methods
    // can use it as usual.
    if (eOrtho2D* overlay = theUIManager.getOrtho())
        anchor->attachTo(overlay, -1);
    textWidth = measure(scale);
    // The label starts blank: a name given before begin is lost and has to be set again.
    nickname = "";
    textField = new eTextField(MAX_LETTERS);
    textField->originX = -textWidth;
    textField->originY = 0.0f;
    textField->attachTo(anchor.get(), -1);
    textField->size = scale;
    textField->setText(nickname.c_str(), false);
}

void eDisplayNickname::setNickName(const eString& name)
{
    // A name of 25 letters keeps its first 20, the capacity the text field was made with.
    nickname = name.length() > MAX_LETTERS ? name.left(MAX_LETTERS) : name;
    if (!textField)
        return;
    textField->setText(nickname.c_str(), false);
    textWidth = measure(scale);
    // The text starts one full width to the left of the anchor, so the origin must follow each
    // change of name.
    textField->originX = -textWidth;
    textField->originY = 0.0f;
}

void eDisplayNickname::showNickName(bool on)
{
    shown = on;
    if (anchor)
        anchor->setEnable(on);
}

void eDisplayNickname::restart()
{
    showNickName(true);
}

// At 6000 units the factor is 3000/6000 = 0.5 and at 15000 it is 0.2; at 16000 it would be 0.1875,
// which is below the limit and becomes 0. The floor of 1000 keeps a distance of 0 from dividing by
// zero.
float eDisplayNickname::distanceScale(float d)
{
    const float s = std::min(3000.0f / std::max(d, 1000.0f), 1.0f);
    return s < 0.2f ? 0.0f : s;
}

void eDisplayNickname::update(eAnimate*)
{
    if (!shown || !anchor || !actor)
        return;
    const ePoint3 base = actor->getPos();
    const ePoint3 P = base + ePoint3(0.0f, 0.0f, height);
    // Into the camera's view, then through the last projection built.
    float v[4] = {P.x, P.y, P.z, 1.0f};
    if (eDrawContext::_Current)
    {
        const float* m = eDrawContext::_Current->modelview.getView().matrix.m;
        const float in[4] = {P.x, P.y, P.z, 1.0f};
        // Matrices are stored by column, so row r of column k is element 4k + r; the projection
        // below is read the same way.
        for (int r = 0; r < 4; ++r)
            v[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
    }
    float c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = g_observer._ProjectionMatrix[r] * v[0] + g_observer._ProjectionMatrix[4 + r] * v[1] + g_observer._ProjectionMatrix[8 + r] * v[2] +
               g_observer._ProjectionMatrix[12 + r] * v[3];
    const float x = c[0], y = c[1], w = c[3];
    // Points close to the camera blend towards fixed places instead of
    // flying off as w goes to 0.
    const float t = (std::clamp(w, 1.0f, 100.0f) - 1.0f) / 99.0f;
    const float w1 = std::max(w, 1.0f);
    // From w = 100 on this is the plain perspective division x / w. At w of 1 or less, which
    // includes points behind the camera, X is x / 100 and Y is -1, the bottom edge of the screen.
    const float X = x / 100.0f + t * (x / w1 - x / 100.0f);
    const float Y = -1.0f + t * (y / w1 + 1.0f);
    // With no observer the distance stays 0 and the label keeps its full size.
    float d = 0.0f;
    if (eApplication::_Current)
        if (eObserver* o = eApplication::_Current->getObserver())
            d = (o->getPos() - base).length();
    const float s = distanceScale(d);
    // The width is measured at the reduced size, so the shift to the left below shrinks along with
    // the text.
    textWidth = measure(scale * s);
    // Maps -1..1 to overlay units: X = 0 is the middle, and Y is flipped because the overlay's y
    // grows downwards, so Y = 1 gives 0, the top.
    anchor->setPos(ePoint3(0.5f * ORTHO_W * (1.0f + X) - 0.33f * textWidth, 0.5f * ORTHO_H * (1.0f - Y) - 16.0f * s,
                           0.0f));
    anchor->dirtySphBound();
    // A factor of 0 shrinks a distant label to nothing while its anchor stays enabled, so it
    // returns by itself when the camera comes closer.
    anchor->setScl(0.75f * s);
    anchor->dirtySphBound();
}
