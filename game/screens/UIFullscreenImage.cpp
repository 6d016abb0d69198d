/*
 * Builds a full-screen picture in begin() from script properties: one area holds a black
 * background, then the optional picture, then the optional text. Fading works on the area as a
 * whole, so the cells keep the blend values set on them here.
 */
#include "game/screens/UIFullscreenImage.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cstddef>

namespace
{
const float kTextSize = 1.2f;
} // namespace

E_TYPE_IMPL(eUIFullscreenImage, eUIRoot, 0x6789A80, TYPE_CLASS, eUIFullscreenImage::handler, nullptr, 0)

eUIFullscreenImage::eUIFullscreenImage() = default;
// Defined here, where the cell classes are complete; the header only forward-declares the types
// its eRef members release.
eUIFullscreenImage::~eUIFullscreenImage() = default;

int eUIFullscreenImage::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("imageName", int(offsetof(eUIFullscreenImage, imageName)), "");
        e->enumAutoFProp3("alpha", int(offsetof(eUIFullscreenImage, alpha)), 1.0f);
        e->enumAutoFProp3("blackBackgroundAlpha", int(offsetof(eUIFullscreenImage, blackBackgroundAlpha)), 1.0f);
        e->enumAutoFProp3("showTime", int(offsetof(eUIFullscreenImage, showTime)), 0.3f);
        e->enumAutoSProp3("textTag", int(offsetof(eUIFullscreenImage, textTag)), "");
    }
    return eUIRoot::handler(self, msg);
}

void eUIFullscreenImage::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    const float W = ORTHO_W, H = ORTHO_H;
    area = new eUIArrayArea();
    addNode(area.get(), ePoint2(0.0f, 0.0f), ePoint2(W, H));
    // A blend from 0 to 0 in no time, hung on the restart effect: the area starts out invisible
    // and stays so until "show" is played.
    new eUIBlendEffect(_restartEffect.get(), area.get(), 0.0f, 0.0f, 0.0f);

    background = new eUIImage(createMaterialForDrawProxy("ui\\hub\\maps\\black_background.tga", eMaterial::TM_BLEND, false));
    area->addFloatingCell(background.get(), ePoint2(0.0f, 0.0f), ePoint2(1.0f, 1.0f), eUINode::CENTER);
    background->setFitToMaxSpace(true);
    background->setBlend(blackBackgroundAlpha);

    if (!imageName.isEmpty())
    {
        // With W to H as 16 to 9, the cell starts at (8 - 9) / 16 = -0.0625 and is 1.125 wide, so
        // a sixteenth of the screen's width is lost on either side.
        picture = new eUIImage(createMaterialForDrawProxy(imageName.c_str(), eMaterial::TM_BLEND, false));
        // Twice the screen's height wide, centred: the sides fall off a
        // display narrower than 2:1.
        area->addFloatingCell(picture.get(), ePoint2((0.5f * W - H) / W, 0.0f), ePoint2(2.0f * H / W, 1.0f),
                              eUINode::CENTER);
        picture->setFitToMaxSpace(true);
        picture->setBlend(alpha);
    }
    // At 16 to 9 the text cell runs from 0.21875 to 0.78125 across, and from 0.33 to 0.93 down.
    if (!textTag.isEmpty())
    {
        // The picture's middle, as wide as the screen is high (inside what a
        // 4:3 screen shows of it), below its top third, which is the
        // picture's own heading.
        text = new eUITextArea();
        area->addFloatingCell(text.get(), ePoint2((0.5f * W - 0.5f * H) / W, 0.33f), ePoint2(H / W, 0.6f),
                              eUINode::CENTER);
        text->setFontSize(kTextSize);
        text->setTextAlignment(eUITextArea::CENTER);
        text->setFontColor(ePoint4(0.35f, 0.2f, 0.08f, 1.0f));
        text->setTag(textTag);
    }
    addEffect("show", new eUIBlendEffect(nullptr, area.get(), showTime, 0.0f, 1.0f), "", "closed", true);
}

void eUIFullscreenImage::processAction(const eString&)
{
}
