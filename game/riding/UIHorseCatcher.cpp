/*
 * Moves and draws the catching screen from a few values pushed in by script calls. begin finds the
 * nodes and installs this object as the bar's child drawer, update moves bar, lasso and arrow, and
 * the bar's drawing comes back to drawChildren, which turns progress into triangle strips through
 * pieStrips. Showing and hiding is done by playing named layout effects forwards or backwards. The
 * drawer must be taken off the bar before the bar is replaced or this object goes away.
 */
#include "game/riding/UIHorseCatcher.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/camera/Camera.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eUIHorseCatcher, eUIRoot, 0xB8C0C24, TYPE_CLASS, eUIHorseCatcher::handler, nullptr, 0)

eUIHorseCatcher::eUIHorseCatcher() : progress(0.0f), horsePos(0.0f, 0.0f, 0.0f), justBar(false) {}

eUIHorseCatcher::~eUIHorseCatcher()
{
    // The bar is reference counted and may outlive the screen; left installed, it would call
    // drawChildren on a destroyed object.
    uninstallDrawer();
}

#define CATCHER_OFFSET(member) int(offsetof(eUIHorseCatcher, member))

int eUIHorseCatcher::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* c = &_TypeInfo;
        enumMethod<&eUIHorseCatcher::horseSelected>(e, "horseSelected", c);
        enumMethod<&eUIHorseCatcher::setProgress>(e, "setProgress", c);
        enumMethod<&eUIHorseCatcher::setHorsePos>(e, "setHorsePos", c);
        enumMethod<&eUIHorseCatcher::showArrow>(e, "showArrow", c);
        enumMethod<&eUIHorseCatcher::setCount>(e, "setCount", c);
        enumMethod<&eUIHorseCatcher::showCounter>(e, "showCounter", c);
        e->enumAutoBProp3("justBar", CATCHER_OFFSET(justBar), false);
    }
    return eUIRoot::handler(self, msg);
}

eUINode* eUIHorseCatcher::lookUp(const char* name)
{
    // The first node of that name wins when a layout has duplicates.
    const eArray<eUINode*>& nodes = getNamedNodes();
    for (int i = 0; i < nodes.count; ++i)
        if (nodes[i]->getName() == name)
            return nodes[i];
    warningf("eUIHorseCatcher: the layout has no node \"%s\".", name);
    return nullptr;
}

void eUIHorseCatcher::play(const char* effect, bool forward)
{
    if (eUIAsset* root = getRootAsset())
        root->playEffectByName(eString(effect), forward, false);
}

void eUIHorseCatcher::uninstallDrawer()
{
    // Another drawer may have been installed since; only this object's own is removed.
    if (bar && bar->_customDrawChildren == this)
        bar->setCustomDrawChildren(nullptr);
}

void eUIHorseCatcher::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    // Must come before bar is reassigned, or a bar kept from an earlier begin would still point
    // here.
    uninstallDrawer();
    eUINode* b = lookUp("bar");
    bar = b && b->instanceOf(&eUIArrayArea::_TypeInfo) ? static_cast<eUIArrayArea*>(b) : nullptr;
    if (b && !bar)
        warningf("eUIHorseCatcher: \"bar\" is not an array area.");
    arrow = lookUp("arrow");
    lasso = lookUp("lasso");
    // The pie needs its three cells, the middle one a picture; otherwise the
    // bar draws whatever cells it has itself.
    if (bar && bar->getNumCells() >= 3 && bar->getCell(0) && bar->getCell(2) && bar->getCell(1) &&
        bar->getCell(1)->instanceOf(&eUIImage::_TypeInfo))
        bar->setCustomDrawChildren(this);
    else if (bar)
        warningf("eUIHorseCatcher: \"bar\" needs a background, a picture and a top cell.");

    eUINode* button = lookUp("btn.img");
    if (button && button->instanceOf(&eUIImage::_TypeInfo) && theGlobalSettings.isWiiOrSim())
    {
        eUIImage* image = static_cast<eUIImage*>(button);
        eRef<eMaterial> m = createMaterialForDrawProxy("ui\\crossMenu\\actionButton.tga", eMaterial::TM_BLEND, false);
        image->setImage(m.get());
        image->postEdit();
    }
}

void eUIHorseCatcher::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    const ePoint2& cursor = eInputManager::getCursorPos();
    // The cursor is a fraction of the screen; scaled to the ortho size, 0.5 lands at ORTHO_W / 2.
    const ePoint2 c(cursor.x * ORTHO_W, cursor.y * ORTHO_H);
    if (bar)
    {
        // Each update closes three quarters of the distance to the pointer.
        const ePoint2 p = bar->getLocalPosition();
        // From 100 units away the bar is 25 away after one update and 6.25 after two. The clock is
        // not consulted, so the pace follows the update rate.
        bar->setLocalPosition(ePoint2(p.x + 0.75f * (c.x - p.x), p.y + 0.75f * (c.y - p.y)));
    }
    if (lasso)
        lasso->setLocalPosition(c);
    // A horse position of exactly zero counts as not set; the arrow and the button prompt are then
    // left as they are.
    if (horsePos.x == 0.0f && horsePos.y == 0.0f && horsePos.z == 0.0f)
        return;
    if (arrow)
    {
        // Off screen or behind the camera the arrow still goes where the
        // projection puts it (off the screen, or on its bottom edge).
        ePoint3 above(horsePos.x, horsePos.y, horsePos.z + 400.0f);
        convert3DPointInto2DScreenSpaceFrontBack(above, 0.95f);
        arrow->setLocalPosition(ePoint2(above.x, above.y));
    }
    // An exact comparison: 99.9 still plays the prompt backwards, so the script has to send 100
    // itself.
    play("show_button", progress == 100.0f);
}

void eUIHorseCatcher::horseSelected(bool selected)
{
    // Bar and arrow swap places: selecting a horse shows the bar and hides the arrow. With justBar
    // the arrow stays hidden on deselection too.
    play("show_bar", selected);
    showArrow(!selected);
}

void eUIHorseCatcher::showArrow(bool show)
{
    if (justBar)
        show = false;
    // Played backwards even when justBar has overruled the request. The lasso effect starts with
    // the arrow and is not reversed when the arrow hides.
    play("show_arrow", show);
    if (show)
        play("lasso", true);
}

void eUIHorseCatcher::setCount(int n)
{
    eUINode* counter = lookUp("counter.txt");
    if (counter && counter->instanceOf(&eUITextArea::_TypeInfo))
        static_cast<eUITextArea*>(counter)->setText(eStringW(n));
}

void eUIHorseCatcher::showCounter(bool show)
{
    play("show_counter", show);
}

namespace
{
struct Corner
{
    float x, y;
};
} // namespace

int eUIHorseCatcher::pieStrips(float percent, const ePoint2& leftTop, float w, float h, float out[7][4][4])
{
    // Written as negated tests so that a NaN size is refused as well.
    if (!(w > 0.0f) || !(h > 0.0f))
        return 0;
    // 0 percent gives -90, 25 gives 0, 50 gives 90 and 100 gives 270.
    const float theta = 360.0f * percent / 100.0f - 90.0f;
    const float l = leftTop.x, t = leftTop.y, r = l + w, b = t + h;
    const Corner TL{l, t}, TR{r, t}, BL{l, b}, BR{r, b};
    const Corner Tm{(l + r) * 0.5f, t}, Rm{r, (t + b) * 0.5f}, Bm{(l + r) * 0.5f, b}, Lm{l, (t + b) * 0.5f};
    const Corner C{(l + r) * 0.5f, (t + b) * 0.5f};
    const float rad = theta * 0.017453292f, radius = w * 0.5f;
    // The tip of the sweep. At 25 percent it is (C.x + radius, C.y), which is Rm.
    const Corner P{C.x + radius * std::cos(rad), C.y + radius * std::sin(rad)};

    // The finished sectors, clockwise from the top. A repeated corner makes a zero-area triangle,
    // which lets a strip of four hold a single visible one: A shows only Tm, C, TR. Q alone has
    // two real triangles and fills the whole lower right quarter.
    const Corner A[4] = {Tm, C, TR, C}, B[4] = {C, C, TR, Rm}, Q[4] = {C, Rm, Bm, BR}, D[4] = {C, C, BL, Bm},
                 E[4] = {Lm, C, BL, C}, F[4] = {TL, C, Lm, C};
    const Corner* whole[6] = {A, B, Q, D, E, F};
    // The number of finished sectors before the tip. At 50 percent theta is 90, fixed is 2 and
    // last is C, Rm, Bm, BR, so three strips cover the right half.
    int fixed;
    Corner last[4];
    // Screen y grows downwards: -90 degrees is straight up and the sweep
    // turns clockwise. NaN and anything outside a full turn draw nothing.
    if (theta >= -90.0f && theta <= -45.0f)
        fixed = 0, last[0] = Tm, last[1] = C, last[2] = P, last[3] = C;
    else if (theta > -45.0f && theta <= 0.0f)
        fixed = 1, last[0] = C, last[1] = P, last[2] = TR, last[3] = Rm;
    else if (theta > 0.0f && theta <= 90.0f)
        fixed = 2, last[0] = C, last[1] = Rm, last[2] = P, last[3] = BR;
    else if (theta > 90.0f && theta <= 135.0f)
        fixed = 3, last[0] = C, last[1] = C, last[2] = P, last[3] = Bm;
    else if (theta > 135.0f && theta <= 180.0f)
        fixed = 4, last[0] = P, last[1] = C, last[2] = BL, last[3] = C;
    else if (theta > 180.0f && theta <= 225.0f)
        fixed = 5, last[0] = P, last[1] = C, last[2] = Lm, last[3] = C;
    else if (theta > 225.0f && theta <= 270.0f)
        fixed = 6, last[0] = TL, last[1] = P, last[2] = C, last[3] = C;
    else
        return 0;

    // Texture coordinates run over the width both ways, as for a square.
    const auto put = [&](float(&strip)[4][4], const Corner* q) {
        for (int i = 0; i < 4; ++i)
        {
            strip[i][0] = q[i].x;
            strip[i][1] = q[i].y;
            strip[i][2] = (q[i].x - l) / w;
            strip[i][3] = (q[i].y - t) / w;
        }
    };
    // At most six whole sectors plus the partial one, which fits the seven entries of out.
    for (int i = 0; i < fixed; ++i)
        put(out[i], whole[i]);
    put(out[fixed], last);
    return fixed + 1;
}

void eUIHorseCatcher::drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip,
                                   float blend)
{
    // The drawer is installed only over three cells; a layout edited since
    // gets its cells drawn plainly.
    if (cells.count < 3 || !cells[0] || !cells[1] || !cells[2] || !cells[1]->instanceOf(&eUIImage::_TypeInfo))
    {
        for (int i = 0; i < cells.count; ++i)
            if (cells[i])
                cells[i]->draw(dc, clip, blend);
        return;
    }
    cells[0]->draw(dc, clip, blend);
    eUIImage* pie = static_cast<eUIImage*>(cells[1].get());
    const ePoint2 space = pie->getMaxSpace(), scale = pie->getScale();
    float strips[7][4][4];
    // The drawn size is the picture's space times its scale. For progress outside 0 to 100 n is 0,
    // and strips is then uninitialised and must not be read.
    const int n = pieStrips(progress, pie->getLeftTop(), space.x * scale.x, space.y * scale.y, strips);
    if (n > 0)
    {
        dc->setMaterial(pie->getImage(), 0);
        glColor4f(1.0f, 1.0f, 1.0f, bar ? bar->getBlend() : 1.0f);
        for (int i = 0; i < n; ++i)
        {
            glBegin(GFX_TRIANGLESTRIP);
            for (int k = 0; k < 4; ++k)
            {
                glTexCoord2f(strips[i][k][2], strips[i][k][3]);
                glVertex2f(strips[i][k][0], strips[i][k][1]);
            }
            glEnd();
        }
    }
    cells[2]->draw(dc, clip, blend);
}
