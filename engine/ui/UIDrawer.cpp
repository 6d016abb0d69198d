/*
 * Runs the stack of UI screens each frame: fades them, sets their steering and draws them in order
 * of priority, then the cursor, the loading screen and the tooltip over them. Registered screens
 * are kept in _roots, sorted by priority. Three sorted threshold lists hide, disable or lock the
 * screens below a value until the matching call removes that value. draw() begins with
 * postUpdate(), which applies the thresholds and advances the clocks, so the drawing that follows
 * uses this frame's state. begin() loads the cursor and tooltip documents and hangs the draw proxy
 * in the overlay; end() lets them go.
 */
#include "engine/ui/UIDrawer.h"

#include "engine/anim/Animate.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/String2.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/gadgets/Vibrate.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UICover.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UITextArea.h"

#include <algorithm>
#include <cmath>

E_TYPE_IMPL(eUIDrawer, Gadget, 0x0A8C571C, TYPE_CLASS, eUIDrawer::handler, nullptr, 0)

eUIDrawer theUIDrawer;

const char* const eUIDrawer::CURSOR_FILE = "ui\\cursor.exui";
const char* const eUIDrawer::TOOLTIP_FILE = "ui\\tooltip.exui";

namespace
{
// Keeps the list ascending by moving the new value down past the larger ones: 4 added to {3, 5}
// gives {3, 5, 4}, then {3, 4, 5}. Equal values are all kept, so two requests with the same
// threshold need two removals.
void insertSorted(eArray<float>& a, float p)
{
    a.add(p);
    for (int i = a.count - 1; i > 0 && a[i - 1] > p; --i)
    {
        a[i] = a[i - 1];
        a[i - 1] = p;
    }
}

// Compares floats exactly, so the caller must pass the very value it added. A value not in the
// list changes nothing.
void removeFirst(eArray<float>& a, float p)
{
    for (int i = 0; i < a.count; ++i)
        if (a[i] == p)
        {
            a.cutByIndex(i);
            return;
        }
}

// The list is ascending, so its last value is the highest threshold and the only one that needs
// testing. The test is strict: with {3, 5} a priority of 4 is below, while 5 is not.
bool below(const eArray<float>& a, float p)
{
    return !a.isEmpty() && p < a[a.count - 1];
}

bool startsWithShow(const eString& s)
{
    return s.istartsWith("show_");
}

// With a negative cell the node itself is checked, otherwise its child in that cell. Either way
// the result is an area with at least minCells cells, or null, so a caller may index up to
// minCells - 1 without asking again.
eUIArrayArea* areaCell(eUINode* n, int cell, int minCells)
{
    if (!n || !n->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* a = static_cast<eUIArrayArea*>(n);
    if (cell < 0)
        return a->getNumCells() >= minCells ? a : nullptr;
    if (cell >= a->getNumCells())
        return nullptr;
    eUINode* c = a->getCell(cell);
    if (!c || !c->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* ca = static_cast<eUIArrayArea*>(c);
    return ca->getNumCells() >= minCells ? ca : nullptr;
}

bool allCells(eUIArrayArea* a, int from, int to)
{
    for (int i = from; i <= to; ++i)
        if (!a->getCell(i))
            return false;
    return true;
}

// The tooltip document: frame F (an area), F's cell 1 a text area, F's
// cell 0 an area whose cells 0 and 2 are the decoration layers P and Q.
struct TooltipParts
{
    eUIArrayArea* F = nullptr;
    eUITextArea* T = nullptr;
    eUIArrayArea* P = nullptr;
    eUIArrayArea* Q = nullptr;
};

// Checks the whole shape before anything is used: true means that every part is set and every
// decoration cell from 1 up exists. The minimum of 7 and 8 cells covers the indices 1 to 6 and 1
// to 7 tested at the end. On false, out may be partly filled and must not be used.
bool tooltipParts(eUIAsset* asset, TooltipParts& out)
{
    if (!asset || asset->getNumNodes() < 1)
        return false;
    out.F = areaCell(asset->getNode(0), -1, 2);
    if (!out.F)
        return false;
    eUINode* t = out.F->getCell(1);
    if (!t || !t->instanceOf(&eUITextArea::_TypeInfo))
        return false;
    out.T = static_cast<eUITextArea*>(t);
    eUIArrayArea* inner = areaCell(out.F, 0, 3);
    if (!inner)
        return false;
    out.P = areaCell(inner, 0, 7);
    out.Q = areaCell(inner, 2, 8);
    return out.P && out.Q && allCells(out.P, 1, 6) && allCells(out.Q, 1, 7);
}
// A node's rectangle on screen, its scale included.
struct Box
{
    float left, top, right, bottom;
};

Box screenBox(eUINode* n)
{
    const ePoint2 lt = n->getLeftTop(), space = n->getMaxSpace(), scale = n->getScale();
    return Box{lt.x, lt.y, lt.x + space.x * scale.x, lt.y + space.y * scale.y};
}

// Boxes that only touch do not overlap: one ending at x = 100 and one starting there are apart. A
// tooltip placed exactly against its node therefore counts as clear of it.
bool overlaps(const Box& a, const Box& b)
{
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

Box unite(const Box& a, const Box& b)
{
    return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}

bool onScreen(const ePoint2& at, float w, float h)
{
    return at.x >= 0.0f && at.y >= 0.0f && at.x + w <= ORTHO_W && at.y + h <= ORTHO_H;
}

// Whether a tooltip box would hide the node it explains or any button of
// its screen (the nodes the screen observes).
bool coversAButton(const Box& box, const Box& node, eUIRoot* root)
{
    if (overlaps(box, node))
        return true;
    if (root)
        for (int i = 0; i < root->getObservedNodes().count; ++i)
            if (overlaps(box, screenBox(root->getObservedNodes()[i])))
                return true;
    return false;
}
} // namespace

// Without a current scene the step is 0, so fades and clocks stand still.
float eUIDrawer::frameStep()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getDelta() : 0.0f;
}

eUIDrawer::eUIDrawer()
    : _cursorPos(0.0f, 0.0f), _wandClock(0.0f), _cursorBlend(0.0f), _reloadOnFocus(false), _running(false),
      _editorSwitch(false), _loadingScreen(nullptr), _cursorFollowsPointer(true), _strongWand(false),
      _forceCursorDisplay(false), _cursorPressed(false), _vibrationClock(0.0f), _tooltipClock(0.0f),
      _tooltipShown(false), _tooltipQuadrant(0), _tooltipsOk(false)
{
    setName("theUIDrawer");
}

eUIDrawer::~eUIDrawer() = default;

// Options are written to the global theUIDrawer, not to self. A recognised option returns 1 and
// goes no further; the others, like the other messages, are passed to Gadget's handler.
int eUIDrawer::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        // The editor aids are off unless "-ied" is given.
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (v && v->instanceOf(&eString2::_TypeInfo))
        {
            const eString& o = static_cast<eString2*>(v)->value;
            if (o.startsWith("-uireload"))
            {
                theUIDrawer._reloadOnFocus = true;
                return 1;
            }
            if (o == "-nocover")
            {
                setUICoverEnabled(false);
                return 1;
            }
            if (o.startsWith("-ied"))
            {
                theUIDrawer._editorSwitch = true;
                eUINode::_EditorSwitch = true;
                return 1;
            }
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            const eTypeInfo* c = &eUIDrawer::_TypeInfo;
            enumMethod<&eUIDrawer::hideAllBelow>(e, "hideAllBelow", c);
            enumMethod<&eUIDrawer::revealAllBelow>(e, "revealAllBelow", c);
            enumMethod<&eUIDrawer::disableAllBelow>(e, "disableAllBelow", c);
            enumMethod<&eUIDrawer::enableAllBelow>(e, "enableAllBelow", c);
            enumMethod<&eUIDrawer::lockAllBelow>(e, "lockAllBelow", c);
            enumMethod<&eUIDrawer::unlockAllBelow>(e, "unlockAllBelow", c);
            enumMethod<&eUIDrawer::startLoadingScreen>(e, "startLoadingScreen", c);
            enumMethod<&eUIDrawer::cursorGotWand>(e, "cursorGotWand", c);
            enumMethod<&eUIDrawer::cursorGotWandStrong>(e, "cursorGotWandStrong", c);
            enumMethod<&eUIDrawer::forceCursorDisplay>(e, "forceCursorDisplay", c);
            enumMethod<&eUIDrawer::playCursorEffect>(e, "playCursorEffect", c);
            enumMethod<&eUIDrawer::endLoadingScreen>(e, "endLoadingScreen", c);
            enumMethod<&eUIDrawer::switchCursorToNormal>(e, "switchCursorToNormal", c);
            enumMethod<&eUIDrawer::restoreCursor>(e, "restoreCursor", c);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

// --- Session -----------------------------------------------------------------------------

void eUIDrawer::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    _drawProxy = new eDrawProxy(this, false, false);
    _drawProxy->setName("eUIDrawer drawProxy");
    if (eGroup* ortho = theUIManager.getOrtho())
        ortho->attachChild(_drawProxy.get(), -1);
    _cursorAsset = eUIAsset::load(CURSOR_FILE, &eUIAsset::_TypeInfo);
    if (!_cursorAsset)
        warningf("brak cursor.exui");
    _tooltipAsset = eUIAsset::load(TOOLTIP_FILE, &eUIAsset::_TypeInfo);
    TooltipParts parts;
    // The shape is tested once here, and _tooltipsOk then keeps boxes from being shown for a
    // document that lacks the expected cells. The warning is only for a document that loaded but
    // has the wrong shape.
    _tooltipsOk = tooltipParts(_tooltipAsset.get(), parts);
    if (_tooltipAsset && !_tooltipsOk)
        warningf("%s: not shaped as a tooltip box; tooltips are off.", TOOLTIP_FILE);
    if (_reloadOnFocus)
        gleAddFocusCallback(this);
    _cursorFollowsPointer = true;
    _forceCursorDisplay = false;
}

void eUIDrawer::end(Actor* a, State* state)
{
    gleRemoveFocusCallback(this);
    Gadget::end(a, state);
    _cursorAsset = nullptr;
    _tooltipAsset = nullptr;
    _tooltipsOk = false;
    _roots.empty();
    _hideThresholds.empty();
    _disableThresholds.empty();
    // The registry forgets every screen: so does the tooltip, whose counted
    // references would keep a screen (and its node) alive past its actor
    // and bring a stale box up in the next level.
    _tooltipNode = nullptr;
    _tooltipRoot = nullptr;
    _tooltipShown = false;
    if (_drawProxy)
    {
        if (eGroup* parent = _drawProxy->getParent())
            parent->detachChild(_drawProxy.get());
        _drawProxy = nullptr;
    }
    // From here until the next restart() a returning focus reloads nothing.
    _running = false;
}

void eUIDrawer::restart()
{
    Gadget::restart();
    _running = true;
    // Thresholds do not outlive a restart, so a hide, disable or lock that was never undone cannot
    // hold the screens down afterwards.
    _hideThresholds.empty();
    _disableThresholds.empty();
    _lockThresholds.empty();
    _cursorFollowsPointer = true;
    _strongWand = false;
    _vibrationClock = 0.0f;
    _tooltipClock = 0.0f;
    _tooltipShown = false;
    eVibrate::turnVibration(this, false);
}

// --- Registry and thresholds ---------------------------------------------------------------

void eUIDrawer::registerRoot(eUIRoot* root, float priority)
{
    // Finds the first entry with a higher priority; an equal one is passed over, so of two equal
    // screens the later registered is drawn on top. Adding priority 2 to {1, 2, 5} puts it at
    // index 2. With no higher entry, or an empty list, it goes at the end.
    RootEntry e = {root, priority};
    int at = _roots.count;
    for (int i = 0; i < _roots.count; ++i)
        if (_roots[i].priority > priority)
        {
            at = i;
            break;
        }
    // Adding first makes the array one longer; the loop then moves the entries after the chosen
    // place up by one, from the end, so none is overwritten before it is copied.
    _roots.add(e);
    for (int i = _roots.count - 1; i > at; --i)
        _roots[i] = _roots[i - 1];
    _roots[at] = e;
}

bool eUIDrawer::isRegistered(eUIRoot* root) const
{
    for (int i = 0; i < _roots.count; ++i)
        if (_roots[i].root == root)
            return true;
    return false;
}

// Removes every entry of the screen, should it be registered more than once. Going from the end
// keeps the indices still to be visited valid after a cut.
void eUIDrawer::unregisterRoot(eUIRoot* root)
{
    for (int i = _roots.count - 1; i >= 0; --i)
        if (_roots[i].root == root)
            _roots.cutByIndex(i);
}

// Screens with priority p itself stay. The list only changes here; the fading happens in
// postUpdate().
void eUIDrawer::hideAllBelow(float p)
{
    insertSorted(_hideThresholds, p);
    eVibrate::turnVibration(this, false);
}

void eUIDrawer::revealAllBelow(float p)
{
    removeFirst(_hideThresholds, p);
}

void eUIDrawer::disableAllBelow(float p)
{
    insertSorted(_disableThresholds, p);
    // Takes a visible box down at once when its screen becomes disabled. A tooltip still waiting
    // to appear is dropped by the next postUpdate().
    if (_tooltipShown && _tooltipRoot && _tooltipRoot->priority < p)
        showTooltip(_tooltipRoot.get(), _tooltipNode.get(), false);
}

void eUIDrawer::enableAllBelow(float p)
{
    removeFirst(_disableThresholds, p);
}

void eUIDrawer::lockAllBelow(float p)
{
    insertSorted(_lockThresholds, p);
}

void eUIDrawer::unlockAllBelow(float p)
{
    removeFirst(_lockThresholds, p);
}

// --- Per frame ------------------------------------------------------------------------------

float eUIDrawer::blendAfterUpdate(int i, float dt) const
{
    const eUIRoot* r = _roots[i].root;
    const bool hidden = below(_hideThresholds, _roots[i].priority) || !r->isVisible();
    // A full fade takes 10 units of dt: from 0.95 a step of 1 gives 1.05, held at 1. findCover()
    // and postUpdate() both use this result, so the look-up before drawing foresees the blend that
    // the screen will really be drawn with. Changing the fade in just one of them would break that
    // match.
    const float b = r->getGlobalBlend() + (hidden ? -0.1f : 0.1f) * dt;
    return b < 0.0f ? 0.0f : (b > 1.0f ? 1.0f : b);
}

eUIImage* eUIDrawer::findCover() const
{
    // The editor's aids draw boxes over every area.
    if (_editorSwitch || eUINode::_EditorSwitch)
        return nullptr;
    // As draw sees the screens: faded by postUpdate first, each drawn as
    // eUIRoot::draw draws it (the cursor, the loading screen and the
    // tooltip come after every screen and cannot be under a cover).
    const float dt = frameStep();
    const ePoint4 screen(0.0f, 0.0f, ORTHO_W, ORTHO_H);
    eUIImage* cover = nullptr;
    for (int i = 0; i < _roots.count; ++i)
    {
        eUIRoot* r = _roots[i].root;
        if (!r || r->isZombie() || !r->drawsAssetOnly())
            continue;
        const float blend = blendAfterUpdate(i, dt);
        eUIAsset* asset = r->getRootAsset();
        // Worded so that a blend that is not a number is skipped as well.
        if (!asset || !(blend > 0.0f))
            continue;
        // A later covering picture replaces an earlier one in cover, so what comes back is the
        // topmost, as the loop runs in drawing order.
        for (int k = 0; k < asset->getNumNodes(); ++k)
            findCoverIn(asset->getNode(k), screen, blend, cover);
    }
    return cover;
}

// Applies the thresholds to the screens first, since the cursor's fade below asks the screens for
// their steering. The tooltip is handled last, after its clock has moved.
void eUIDrawer::postUpdate()
{
    const float dt = frameStep();
    for (int i = 0; i < _roots.count; ++i)
    {
        eUIRoot* r = _roots[i].root;
        const float P = _roots[i].priority;
        const bool hidden = below(_hideThresholds, P) || !r->isVisible();
        const bool disabled = below(_disableThresholds, P);
        const bool locked = below(_lockThresholds, P);
        r->setGlobalBlend(blendAfterUpdate(i, dt));
        // Steering goes at once when a screen is hidden or disabled, even while it is still fading
        // out. A lock is passed on separately and does not take the steering here.
        r->setSteeringEnabled(!hidden && !disabled);
        r->setLocked(locked);
    }
    if (_cursorAsset)
        _cursorAsset->update(dt);
    if (_tooltipAsset)
        _tooltipAsset->update(dt);
    if (_tooltipShown)
        positionTooltip();
    // The cursor fades fully in or out over 17 units of dt, and forceCursorDisplay holds it in
    // even when no screen asks for it.
    _cursorBlend += (isCursorNeeded() || _forceCursorDisplay ? dt : -dt) / 17.0f;
    _cursorBlend = _cursorBlend < 0.0f ? 0.0f : (_cursorBlend > 1.0f ? 1.0f : _cursorBlend);
    _vibrationClock += dt;
    _tooltipClock += dt;
    if (_tooltipRoot)
    {
        // The priority is copied because showTooltip() may release the screen. It also clears
        // _tooltipRoot, which is why each test asks for it again: a screen that is both hidden and
        // locked takes the tooltip down once.
        const float p = _tooltipRoot->priority;
        if (_tooltipRoot && below(_hideThresholds, p))
            showTooltip(_tooltipRoot.get(), _tooltipNode.get(), false);
        if (_tooltipRoot && below(_lockThresholds, p))
            showTooltip(_tooltipRoot.get(), _tooltipNode.get(), false);
        if (_tooltipRoot && below(_disableThresholds, p))
            showTooltip(_tooltipRoot.get(), _tooltipNode.get(), false);
    }
    // showTooltip() sets the clock to 0, so the box appears once the node has been pointed at for
    // more than 5 units. The box is filled and placed before its effect starts.
    if (_tooltipClock > 5.0f && !_tooltipShown && _tooltipNode && _tooltipsOk)
    {
        _tooltipShown = true;
        setUpTooltip();
        _tooltipAsset->playEffectByName("show", true, false);
    }
    // Ends the pulse that padVibrate() began with the clock at 0, once more than 2 units have
    // passed.
    if (eInputManager::isVibrating() && _vibrationClock > 2.0f)
    {
        eInputManager::setRumbleQuiet(true);
        eVibrate::turnVibration(this, false);
        eInputManager::setRumbleQuiet(false);
    }
}

bool eUIDrawer::isCursorNeeded() const
{
    // The top screen is not asked.
    for (int i = _roots.count - 2; i >= 0; --i)
        if (_roots[i].root->isUsingCursor() && _roots[i].root->isSteeringEnabled())
            return true;
    return false;
}

void eUIDrawer::draw(eDrawContext* dc)
{
    postUpdate();
    theUIManager.updateVisibility();
    // The screens are drawn with no global ambient light; the scene's own value is put back at the
    // end for whatever draws next.
    if (dc)
        dc->setGlobalAmbient(ePoint4(0.0f, 0.0f, 0.0f, 0.0f));
    for (int i = 0; i < _roots.count; ++i)
        _roots[i].root->draw(dc);
    const ePoint4 clip(0.0f, 0.0f, ORTHO_W, ORTHO_H);
    // A fully faded cursor skips the whole block, so neither button presses nor a running wand
    // flight advance while it is invisible.
    if (_cursorBlend > 0.0f && _cursorAsset)
    {
        const bool a = eInputManager::isDown(eUIRoot::BUTTON_ACCEPT);
        // _cursorPressed remembers the last state, so the effect starts only when the button
        // changes and not on every frame it is held.
        if (!_cursorPressed && a)
        {
            playCursorEffect("pressed", true, false);
            _cursorPressed = true;
        }
        else if (_cursorPressed && !a)
        {
            playCursorEffect("pressed", false, false);
            _cursorPressed = false;
        }
        // The pointer's position is a fraction of the screen: (0.5, 0.5) becomes its centre.
        // During a wand flight the position comes from wand() instead, which the clock carries
        // from 0 to 1 in 100 units.
        if (_cursorFollowsPointer)
        {
            const ePoint2& c = eInputManager::getCursorPos();
            _cursorPos = ePoint2(c.x * ORTHO_W, c.y * ORTHO_H);
        }
        else
        {
            _wandClock += frameStep();
            wand(_wandClock / 100.0f, _strongWand);
        }
        if (_cursorAsset->getNumNodes() > 0 && _cursorAsset->getNode(0))
            _cursorAsset->getNode(0)->setLocalPosition(_cursorPos);
        _cursorAsset->draw(dc, clip, _cursorBlend);
    }
    if (_loadingScreen)
        _loadingScreen->drawLoadingScreen(dc);
    if (_tooltipAsset)
        _tooltipAsset->draw(dc, clip, 1.0f);
    if (dc)
    {
        eScene* s = eScene::current();
        dc->setGlobalAmbient(s ? s->globalAmbient : ePoint4(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

void eUIDrawer::updateVibration(float step)
{
    _vibrationClock += step;
    postUpdate();
}

// The clock is reset by each pulse, so a new one needs more than 4 units since the last, however
// often nodes are pointed at.
void eUIDrawer::padVibrate()
{
    if (!eInputManager::isVibrating() && _vibrationClock > 4.0f)
    {
        // A pulse on every hover: the motor runs, the log keeps quiet.
        eInputManager::setRumbleQuiet(true);
        eVibrate::turnVibration(this, true);
        eInputManager::setRumbleQuiet(false);
        _vibrationClock = 0.0f;
    }
}

// --- Cursor ---------------------------------------------------------------------------------

void eUIDrawer::playCursorEffect(eString name, bool forward, bool restart)
{
    // Remembers the "show_" effect last played forwards, so that the cursor's look can be put
    // aside and brought back. Playing such an effect backwards forgets it; other names leave it
    // alone.
    if (startsWithShow(name))
        _cursorEffect = forward ? name : eString();
    if (_cursorAsset)
        _cursorAsset->playEffectByName(name, forward, restart);
}

void eUIDrawer::restoreCursor()
{
    if (!_cursorEffect.isEmpty() && _cursorAsset)
        _cursorAsset->playEffectByName(_cursorEffect, true, false);
}

// Plays the remembered effect backwards on the document directly. Going through playCursorEffect()
// would clear _cursorEffect, and restoreCursor() would have nothing to bring back.
void eUIDrawer::switchCursorToNormal()
{
    if (!_cursorEffect.isEmpty() && _cursorAsset)
        _cursorAsset->playEffectByName(_cursorEffect, false, false);
}

void eUIDrawer::cursorGotWand(float t)
{
    wand(t, false);
}

void eUIDrawer::cursorGotWandStrong(float t)
{
    wand(t, true);
}

// Moves the cursor in a shrinking spiral to the pointer as t goes from 0 to 1. A call with t = 0
// starts the flight; draw() then makes the following calls from _wandClock until t reaches 1 and
// the cursor follows the pointer again.
void eUIDrawer::wand(float t, bool strong)
{
    if (!_cursorAsset)
        return;
    if (t == 0.0f)
    {
        _wandClock = 0.0f;
        playCursorEffect("got_wand_stars", true, false);
        if (strong)
        {
            // Kept for the calls draw() makes on later frames, so that the end of the flight also
            // plays "resize_wand" backwards.
            _strongWand = true;
            playCursorEffect("resize_wand", true, false);
        }
    }
    if (t < 1.0f)
    {
        _cursorFollowsPointer = false;
        const ePoint2& p = eInputManager::getCursorPos();
        const float c = _wandClock;
        // The centre slides from the middle of the screen to the pointer while the radius falls
        // from 0.5 to 0. With t = 0.5, the clock at 50 and the pointer at (0.8, 0.4), the centre
        // is (0.65, 0.45) and the radius 0.25, which gives about (0.51, 0.24). One turn takes
        // about 31 units of the clock.
        const float x = 0.5f * (1.0f - t) + t * p.x + 0.5f * (1.0f - t) * std::sin(c / 5.0f);
        const float y = 0.5f * (1.0f - t) + t * p.y + 0.5f * (1.0f - t) * std::cos(c / 5.0f);
        _cursorPos = ePoint2(x * ORTHO_W, y * ORTHO_H);
        return;
    }
    _cursorFollowsPointer = true;
    playCursorEffect("got_wand_stars", false, false);
    if (strong)
        playCursorEffect("resize_wand", false, false);
}

// --- Tooltips -------------------------------------------------------------------------------

void eUIDrawer::showTooltip(eUIRoot* root, eUINode* node, bool show)
{
    // Only notes the node and starts the wait; postUpdate() shows the box later. A node without a
    // tooltip is ignored and leaves the earlier one in place.
    if (show)
    {
        if (!node || node->getTooltip().isEmpty())
            return;
        _tooltipNode = node;
        _tooltipRoot = root;
        _tooltipClock = 0.0f;
        return;
    }
    // Hiding the noted node forgets it. For another node, or null, the noted one is kept and its
    // wait starts again, so its box can come back after the delay.
    if (node && node == _tooltipNode.get())
    {
        _tooltipNode = nullptr;
        _tooltipRoot = nullptr;
    }
    else
        _tooltipClock = 0.0f;
    _tooltipShown = false;
    if (_tooltipAsset && _tooltipsOk)
        _tooltipAsset->playEffectByName("show", false, false);
}

// Fills the box for the noted node, sizes it to its text, lays out the decoration and picks the
// side of the cursor it will stay on.
void eUIDrawer::setUpTooltip()
{
    TooltipParts t;
    if (!tooltipParts(_tooltipAsset.get(), t) || !_tooltipNode)
        return;
    // The text is measured inside a frame of this fixed size, so the size left by the previous
    // tooltip does not affect the result.
    t.F->setMaxSpace(ePoint2(250.0f, 75.0f));
    t.T->setTag(_tooltipNode->getTooltip());
    const ePoint2 need = t.T->getSpaceNeeded();
    // Margins are added and the fraction dropped: a text of 100.6 by 30.2 gives a box of 140 by
    // 55.
    const float W = std::trunc(need.x + 40.0f), H = std::trunc(need.y + 25.0f);
    t.F->setMaxSpace(ePoint2(W, H));
    const float k = 16.0f;
    struct Place
    {
        eUIArrayArea* layer;
        int cell;
        bool move;
        ePoint2 pos;
        bool size;
        ePoint2 space;
    };
    // Corner pieces are k units wide and high, and the edges stretch between them. For a box of
    // 140 by 55, cell 2 of P goes to (124, 39), and cell 4 to (124, 16) with a size of 16 by 23.
    // Entries with move or size false leave that property as the document has it.
    const Place places[] = {
        {t.P, 1, true, {0.0f, H - k}, false, {}},
        {t.P, 2, true, {W - k, H - k}, false, {}},
        {t.P, 3, true, {W - k, 0.0f}, false, {}},
        {t.P, 4, true, {W - k, k}, true, {k, H - 2 * k}},
        {t.P, 5, false, {}, true, {k, H - 2 * k}},
        {t.P, 6, false, {}, true, {W - 2 * k, H}},
        {t.Q, 1, true, {0.0f, H - k}, false, {}},
        {t.Q, 2, true, {W - k, 0.0f}, false, {}},
        {t.Q, 3, true, {W - k, H - k}, false, {}},
        {t.Q, 4, false, {}, true, {k, H - 2 * k}},
        {t.Q, 5, true, {W - k, k}, true, {k, H - 2 * k}},
        {t.Q, 6, false, {}, true, {W - 2 * k, k}},
        {t.Q, 7, true, {k, H - k}, true, {W - 2 * k, k}},
    };
    for (const Place& p : places)
    {
        eUINode* n = p.layer->getCell(p.cell);
        if (p.move)
            n->setLocalPosition(p.pos);
        if (p.size)
            n->setMaxSpace(p.space);
    }
    const float cx = ORTHO_W / 2.0f, cy = ORTHO_H / 2.0f;
    const bool right = _cursorPos.x >= cx, lower = _cursorPos.y >= cy;
    // Bit 0 means the right half of the screen and bit 1 the lower half. It is chosen once per
    // showing, so the box does not jump to the other side when the cursor crosses the middle.
    _tooltipQuadrant = (right ? 1 : 0) + (lower ? 2 : 0);
    positionTooltip();
}

// Runs every frame while the box is shown, because the cursor may move. It places the box beside
// the cursor, pushes it back inside the screen and then looks for a place clear of the buttons.
void eUIDrawer::positionTooltip()
{
    TooltipParts t;
    if (!tooltipParts(_tooltipAsset.get(), t))
        return;
    const ePoint2 s = t.F->getMaxSpace();
    const float w = s.x, h = s.y;
    // The box opens towards the middle of the screen: from the right half it extends to the left,
    // from the lower half upwards. That is why only the edge it extends towards is checked below.
    const bool left = _tooltipQuadrant == 1 || _tooltipQuadrant == 3;
    const bool up = _tooltipQuadrant >= 2;
    float x = left ? _cursorPos.x - w : _cursorPos.x;
    float y = up ? _cursorPos.y - h : _cursorPos.y;
    if (!left && x + w > ORTHO_W)
        x = ORTHO_W - w;
    if (left && x < 0.0f)
        x = 0.0f;
    if (!up && y + h > ORTHO_H)
        y = ORTHO_H - h;
    if (up && y < 0.0f)
        y = 0.0f;
    // A box over the node it explains, or over another button of its
    // screen, would hide a label: it moves below the node, above it, beside
    // it, or past the whole row of the screen's buttons: the first place on
    // screen that covers none of them. Where every place covers one, below
    // (or above) the node stays.
    if (eUINode* n = _tooltipNode.get())
    {
        const Box node = screenBox(n);
        if (coversAButton(Box{x, y, x + w, y + h}, node, _tooltipRoot.get()))
        {
            const float cy = 0.5f * (node.top + node.bottom) - 0.5f * h;
            // Grows from the node to the rectangle around all observed nodes, so the last two
            // places lie beyond the whole group instead of between two buttons.
            Box menu = node;
            if (eUIRoot* root = _tooltipRoot.get())
                for (int i = 0; i < root->getObservedNodes().count; ++i)
                    menu = unite(menu, screenBox(root->getObservedNodes()[i]));
            const ePoint2 places[] = {{x, node.bottom},           {x, node.top - h},  {node.right, cy},
                                      {node.left - w, cy},         {x, menu.bottom},   {x, menu.top - h}};
            bool placed = false;
            // The order is the preference. With a box of 140 by 55 at (100, 80) over a node
            // spanning 90 to 210 across and 70 to 100 down, the first try is (100, 100), directly
            // below the node.
            for (const ePoint2& p : places)
                if (onScreen(p, w, h) && !coversAButton(Box{p.x, p.y, p.x + w, p.y + h}, node, _tooltipRoot.get()))
                {
                    x = p.x;
                    y = p.y;
                    placed = true;
                    break;
                }
            // Applies only when the box hides the node itself; one that merely covers another
            // button stays where it is. If there is room neither below nor above, the position
            // also stays.
            if (!placed && overlaps(Box{x, y, x + w, y + h}, node))
            {
                if (node.bottom + h <= ORTHO_H)
                    y = node.bottom;
                else if (node.top - h >= 0.0f)
                    y = node.top - h;
            }
        }
    }
    t.F->setLocalPosition(ePoint2(x, y));
}

// Returns (0, 0) when there is no usable tooltip document, which cannot be told from a box placed
// at the corner.
ePoint2 eUIDrawer::getTooltipPosition() const
{
    TooltipParts t;
    return tooltipParts(_tooltipAsset.get(), t) ? t.F->getLocalPosition() : ePoint2(0.0f, 0.0f);
}

ePoint2 eUIDrawer::getTooltipSize() const
{
    TooltipParts t;
    return tooltipParts(_tooltipAsset.get(), t) ? t.F->getMaxSpace() : ePoint2(0.0f, 0.0f);
}

// --- Loading screen, compilation, focus -------------------------------------------------------

float eUIDrawer::startLoadingScreen()
{
    eVibrate::turnVibration(this, false);
    // Without a loading screen the result is 0.
    return _loadingScreen ? _loadingScreen->startLoadingScreen() : 0.0f;
}

void eUIDrawer::endLoadingScreen()
{
    if (_loadingScreen)
        _loadingScreen->endLoadingScreen();
}

void eUIDrawer::compileAllRoots()
{
    for (int i = 0; i < _roots.count; ++i)
        _roots[i].root->compileAssets();
}

void eUIDrawer::onFocusRestored()
{
    if (!_reloadOnFocus || !_running)
        return;
    // Reloading may register screens again: walk a copy.
    eArray<eRef<eUIRoot>> roots;
    // The counted references also keep each screen alive while end() and begin() run on it.
    for (int i = 0; i < _roots.count; ++i)
        roots.add(eRef<eUIRoot>(_roots[i].root));
    for (int i = 0; i < roots.count; ++i)
    {
        eUIRoot* r = roots[i].get();
        // Read before end() and begin(), so the screen's state from before the reload decides
        // whether its last effect is played again.
        const bool zombie = r->isZombie();
        Actor* a = r->getActor();
        // The full cycle of end, begin and restart runs with the screen's own actor and no state,
        // in the order of a normal session.
        r->end(a, nullptr);
        r->begin(a, nullptr);
        r->restart();
        if (!zombie && !r->getLastEffect().isEmpty())
            r->playEffect(r->getLastEffect(), r->getLastDirection(), true);
    }
}
