/*
 * Keeps a UI icon over a transform in the world and lets only the top icon take presses.
 * drawChildren() does the main work: it projects a point above the target to the screen, places
 * and scales the icon there, and gives theUIIconManager its depth key. update() reports the
 * selection to the same manager, and processAction() asks it which icon is on top before a press
 * goes on to eUIRoot.
 */
#include "game/screens/UIIconHandler.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/camera/Camera.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIImage.h"

#include <cstddef>

E_TYPE_IMPL(eUIIconHandler, eUIRoot, 0x6148800, TYPE_CLASS, eUIIconHandler::handler, nullptr, 0)

namespace
{
// Icons fade out with the camera's distance over this many units.
const float kFadeDistance = 1700.0f;
// The part of the screen, in normalised units, an anchor must lie in.
const float kScreenMargin = 0.95f;
} // namespace

eUIIconHandler::eUIIconHandler() = default;
eUIIconHandler::~eUIIconHandler() = default;

int eUIIconHandler::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eUIIconHandler::setParameters>(e, "setParameters", &_TypeInfo);
        enumMethod<&eUIIconHandler::showIcon>(e, "showIcon", &_TypeInfo);
        e->enumAutoFProp3("height", int(offsetof(eUIIconHandler, height)), 220.0f);
    }
    return eUIRoot::handler(self, msg);
}

void eUIIconHandler::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    eUINode* node = findNode("icon");
    if (!node->instanceOf(&eUIArrayArea::_TypeInfo))
        error("eUINode icon is not an eUIArrayArea");
    iconNode = static_cast<eUIArrayArea*>(node);
    // From here on the icon's cells are drawn through drawChildren() below, which sets their depth
    // and place first.
    iconNode->setCustomDrawChildren(this);
    eUINode* first = iconNode->getNumCells() > 0 ? iconNode->getCell(0) : nullptr;
    iconImage = first && first->instanceOf(&eUIImage::_TypeInfo) ? static_cast<eUIImage*>(first) : nullptr;
    // The picture is cut out by its alpha instead of blended, so that it
    // writes the depth the icons are sorted by.
    if (eMaterial* m = iconImage ? iconImage->getImage() : nullptr)
    {
        m->setTranspMode(eMaterial::TM_OPAQUE);
        m->flags |= eMaterial::ALPHA_TEST;
    }
}

void eUIIconHandler::end(Actor* a, State* s)
{
    eUIRoot::end(a, s);
}

void eUIIconHandler::restart()
{
    eUIRoot::restart();
}

eTransform* eUIIconHandler::getTarget() const
{
    eRefCounter* t = target.get();
    return t && t->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(t) : nullptr;
}

void eUIIconHandler::setParameters(eTransform* t, eString n)
{
    name = n;
    target.set(t);
    if (iconNode)
    {
        // The icon's actions carry the name as prefix: "Door" gives "DoorPressed". processAction()
        // builds the same strings to recognise a press, so the suffixes must match there.
        iconNode->_pressedAction = name + "Pressed";
        iconNode->_depressedAction = name + "Depressed";
        iconNode->_selectAction = name + "Selected";
        iconNode->_deselectAction = name + "Deselected";
    }
    showIcon(true);
}

void eUIIconHandler::showIcon(bool show)
{
    // drawChildren() tests this flag, so a hidden icon stops being drawn and active at the next
    // draw, whatever the effect is doing.
    shown = show;
    if (eUIAsset* root = getRootAsset())
        root->playEffectByName("show", show, false);
}

float eUIIconHandler::scaleForDistance(float d)
{
    // The fade is one of size: 1 at distance 0, 0.75 at 425, 0.5 at 850, and 0 from 1700 on, never
    // negative.
    return d > kFadeDistance ? 0.0f : 1.0f - d / kFadeDistance;
}

float eUIIconHandler::depthKey(float z)
{
    // Clamped to 0 to 1, then spread over -1000 to 1000: 0.25 gives -500.
    z = z < 0.0f ? 0.0f : z > 1.0f ? 1.0f : z;
    return 2000.0f * z - 1000.0f;
}

void eUIIconHandler::drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& children, const ePoint4& clip, float blend)
{
    eTransform* t = getTarget();
    if (!t)
    {
        theUIIconManager.unregisterIcon(this);
        return;
    }
    ePoint3 anchor = t->getPos() + t->getRot() * ePoint3(0.0f, 0.0f, height);
    // The call overwrites anchor: from here x and y are the screen position and z the depth, so
    // the distance below is taken from the target's own position.
    const bool onScreen = convert3DPointInto2DScreenSpaceFrontBack(anchor, kScreenMargin);
    if (!onScreen || !shown)
    {
        // An icon that is off screen or hidden must take no input and must not compete for the top
        // place.
        iconNode->_active = false;
        theUIIconManager.unregisterIcon(this);
        return;
    }
    theUIIconManager.registerIcon(this);
    iconNode->_active = true;
    eObserver* observer = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    const float d = observer ? (observer->getPos() - t->getPos()).length() : 0.0f;
    const float s = scaleForDistance(d);
    const float key = depthKey(anchor.z);
    theUIIconManager.updateIcon(this, key);

    // The icon's children share one sprite depth, so equal depths have to pass or a later child
    // would fail against an earlier one. The previous function is put back below, in the draw
    // state and the device alike, and the sprite depth returns to 0 for what is drawn next.
    const int previousFn = g_drawState.currentDepthFn;
    g_drawState.currentDepthFn = GFX_LEQUAL;
    gfxSetZMode(true, GFX_LEQUAL, dc->depthWrite);
    setSpriteZ(key);
    iconNode->setLocalPosition(ePoint2(anchor.x, anchor.y));
    iconNode->setScale(ePoint2(s, s));
    for (int i = 0; i < children.count; ++i)
        if (children[i])
            children[i]->draw(dc, clip, blend);
    setSpriteZ(0.0f);
    g_drawState.currentDepthFn = previousFn;
    gfxSetZMode(true, previousFn, dc->depthWrite);
}

void eUIIconHandler::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    // Comes after the base update and runs whether or not the icon is selected, so the manager
    // also learns when a selection ends.
    theUIIconManager.selectIcon(this, iconNode && iconNode->_selected);
}

void eUIIconHandler::processAction(const eString& action)
{
    // Only presses and releases are held back, so that where icons overlap just the top one
    // answers. Selection and other actions pass for any icon.
    const bool press = action == name + "Pressed" || action == name + "Depressed";
    if (press && !theUIIconManager.amITop(this))
    {
        dcolorRed();
        dprintf("action %scannot be passed \n", action.c_str());
        dcolorNormal();
        return;
    }
    eUIRoot::processAction(action);
}
