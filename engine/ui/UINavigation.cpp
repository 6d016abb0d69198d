// The screen's input check: accept and cancel, the selection and pressing
// of the observed nodes by pointer or pad traversal, their effects, menu
// sounds, the selection rumble, tooltips, and key links.
#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/Log.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIRoot.h"

namespace
{
bool down(int button)
{
    return eInputManager::isDown(button);
}

// Buttons 12 to 15 count the stick as well.
bool linkDown(int button)
{
    // A direction counts from the pad button or from the stick pushed beyond 0.5; up is positive
    // on the Y axis. Exactly 0.5 does not count.
    switch (button)
    {
    case eUIRoot::BUTTON_UP:
        return down(button) || eInputManager::getLY() > 0.5f;
    case eUIRoot::BUTTON_LEFT:
        return down(button) || eInputManager::getLX() < -0.5f;
    case eUIRoot::BUTTON_RIGHT:
        return down(button) || eInputManager::getLX() > 0.5f;
    case eUIRoot::BUTTON_DOWN:
        return down(button) || eInputManager::getLY() < -0.5f;
    default:
        return down(button);
    }
}
} // namespace

bool eUIRoot::blocked() const
{
    if (!_blockInputDuringEffects || _playedEffects.isEmpty())
        return false;
    // Only the first played effect decides. A record outside _effectInfos, such as -1, does not
    // block.
    const int r = _playedEffects[0].record;
    return r >= 0 && r < _effectInfos.count && _effectInfos[r].blocksInput;
}

bool eUIRoot::pressFinishesOpening() const
{
    // The order matters: blocked() is true only when an effect is playing, so _playedEffects[0]
    // may be read after it. _pressArmed demands that both buttons were seen up first, so the press
    // that opened the screen cannot also cut its opening short.
    if (!_pressArmed || !blocked() || _locked || !_steeringEnabled || _playedEffects[0].direction != FORWARD)
        return false;
    return (down(BUTTON_ACCEPT) && !_acceptHeld) || (down(BUTTON_CANCEL) && !_cancelHeld);
}

bool eUIRoot::hitsSelectArea(eUINode* node, const ePoint2& c)
{
    const ePoint2 space = node->getMaxSpace();
    const ePoint2 base = node->getScaleBase();
    const float W = space.x * base.x, H = space.y * base.y;
    // The select area is a share of the node's size, centred on it. With W 200 and a share of 0.8
    // the inset is 20, so x from corner + 20 to corner + 180 hits, edges included. A share above 1
    // makes the inset negative and the area larger than the node.
    const float ix = 0.5f * W * (1.0f - node->_selectArea.x);
    const float iy = 0.5f * H * (1.0f - node->_selectArea.y);
    const ePoint2 corner = node->getLeftTopBasePlusMod();
    return corner.x + ix <= c.x && c.x <= corner.x + W - ix && corner.y + iy <= c.y && c.y <= corner.y + H - iy;
}

void eUIRoot::playSample(const eString& sample)
{
    // The emitter of the scene showing now: a screen outlives the scenes.
    eScene* scene = eScene::current();
    eNode* emitter = scene ? getSceneGlobalAmbSoundEmiter(scene) : nullptr;
    if (!emitter)
        return;
    // The list is bounded: when full it gives up its front entry. Requests are recorded even when
    // no _PlaySound hook is set.
    if (_SoundRequests.count >= MAX_SOUND_REQUESTS)
        _SoundRequests.cutByIndex(0);
    SoundRequest r;
    r.sample = sample;
    r.emitter = emitter;
    _SoundRequests.add(r);
    if (_PlaySound)
        _PlaySound(emitter, sample);
}

void eUIRoot::updateEffect(bool active, eUIEffect* effect, int type, float step)
{
    if (!effect)
        return;
    // This type runs forward while active and back again when not, so it gets a signed step.
    if (type == PLAY_FORWARD_BACKWARD)
        effect->update(active ? step : -step);
    else if (type == LOOP_WHILE_ACTIVE)
    {
        if (active)
        {
            // A nonzero return is taken as the part of the step left over at the effect's end;
            // feeding it to the restarted effect keeps the loop's timing even when a step crosses
            // the end.
            const float leftover = effect->update(step);
            if (leftover != 0.0f)
            {
                effect->restart();
                effect->update(leftover);
            }
        }
        else
        {
            effect->restart();
            effect->update(0.0f);
        }
    }
}

// Runs one input check in a fixed order: cancel and accept, pad traversal, the nodes, the deselect
// and then the select actions, the key links, and last the held flags for the next check. mayAct()
// is asked anew at each stage because an action run before it may have changed the answer.
void eUIRoot::checkObserved(eAnimate* clock)
{
    const float dt = clock ? clock->getDelta() : 0.0f;
    const bool pointer = theGlobalSettings.getControlType() == 0;
    // A locked screen sees both buttons as up for the whole check.
    const bool cancelDown = down(BUTTON_CANCEL) && !_locked;
    const bool acceptDown = down(BUTTON_ACCEPT) && !_locked;

    if (mayAct() && cancelDown && !_cancelHeld)
        _processAction("cancel");
    if (mayAct() && acceptDown && !_acceptHeld)
        _processAction("accept");

    if (!pointer && mayAct())
    {
        const float x = eInputManager::getLX(), y = eInputManager::getLY();
        // s is the step in traversal order: -1 for the previous entry, 1 for the next, 0 for none.
        int s = 0;
        if (_traversionType == HORIZONTAL_LIST)
            s = x < -0.5f ? -1 : (x > 0.5f ? 1 : 0);
        else if (_traversionType == VERTICAL_LIST)
            s = y > 0.5f ? -1 : (y < -0.5f ? 1 : 0);
        else if (_traversionType == GRID)
        {
            // Later tests overwrite earlier ones, so right beats left, and both beat up and down:
            // a push up and to the right goes right.
            int d = -1;
            if (y > 0.5f || down(BUTTON_UP))
                d = DIR_UP;
            if (y < -0.5f || down(BUTTON_DOWN))
                d = DIR_DOWN;
            if (x < -0.5f || down(BUTTON_LEFT))
                d = DIR_LEFT;
            if (x > 0.5f || down(BUTTON_RIGHT))
                d = DIR_RIGHT;
            if (d >= 0 && _currentTraversed >= 0 && _currentTraversed < _traversionGrid.count)
            {
                const int link = _traversionGrid[_currentTraversed].links[d];
                // The link is an absolute position; turning it into a difference lets the code
                // below serve lists and grids alike. From 1 with a link to 4, s is 3. A missing
                // link leaves s at 0.
                if (link != -1)
                    s = link - _currentTraversed;
            }
        }
        // One push makes one step, since _directionHeld must drop before the next. Stepping past
        // either end wraps: with five entries, 4 + 1 becomes 0 and 0 - 1 becomes 4.
        if (!_directionHeld && s != 0 && _traversionOrder.count > 0)
        {
            int target = _currentTraversed + s;
            if (target < 0)
                target = _traversionOrder.count - 1;
            else if (target >= _traversionOrder.count)
                target = 0;
            if (target < _traversionOrder.count)
            {
                const int p = _traversionOrder[target];
                if (p >= 0 && p < _observedNodes.count)
                {
                    eUINode* n = _observedNodes[p];
                    // A target that cannot be selected is not skipped over; the current position
                    // simply stays where it is.
                    if (n->isActive() && n->getBlend() != 0.0f && !n->_unselectable)
                    {
                        playSample(_selectSample);
                        _currentTraversed = target;
                    }
                }
            }
        }
        _directionHeld = s != 0;
    }

    // Actions run scripts that may rebuild or empty the observed list: the
    // check walks a counted snapshot.
    eArray<eRef<eUINode>> nodes;
    for (int i = 0; i < _observedNodes.count; ++i)
        nodes.add(eRef<eUINode>(_observedNodes[i]));
    // The cursor position is scaled to UI units, the space in which hitsSelectArea compares.
    const ePoint2 cursor(eInputManager::getCursorPos().x * ORTHO_W, eInputManager::getCursorPos().y * ORTHO_H);
    eArray<int> deselected, selectedNow;
    for (int p = 0; p < nodes.count; ++p)
    {
        eUINode* n = nodes[p].get();
        // raw tells whether the node is pointed at or traversed to, regardless of mayAct(). The
        // pressed effect at the end of the loop uses it, so that effect keeps running when an
        // action has just made the screen stop acting.
        bool raw = false;
        if (n->getBlend() != 0.0f && n->isActive() && !n->_unselectable)
        {
            _hasActiveObserved = true;
            if (pointer)
                raw = hitsSelectArea(n, cursor);
            else
                raw = _traversionOrder.count > 0 && _currentTraversed >= 0 &&
                      _currentTraversed < _traversionOrder.count && _traversionOrder[_currentTraversed] == p;
        }
        const bool selected = raw && mayAct();
        updateEffect(selected, n->_onSelect, n->_processingType, dt);
        // Changes are found by comparing with the previous check's _selected, so that flag may be
        // overwritten only after these tests. The actions are merely noted here and run after the
        // loop.
        if (!selected && n->_selected && !n->_deselectAction.isEmpty())
        {
            deselected.add(p);
            theUIDrawer.showTooltip(this, n, false);
        }
        if (selected && !n->_selected && !n->_selectAction.isEmpty())
        {
            selectedNow.add(p);
            theUIDrawer.showTooltip(this, n, true);
        }
        if (selected && !n->_selected && !n->_pressedAction.isEmpty())
        {
            playSample(_selectSample);
            theUIDrawer.padVibrate();
        }
        n->_selected = selected;
        const bool pressing = selected && acceptDown;
        // Only a fresh press counts: moving onto a node with accept already held does not press
        // it.
        if (pressing && !_acceptHeld)
        {
            n->_pressed = true;
            if (!n->_pressedAction.isEmpty())
            {
                playSample(_acceptSample);
                _processAction(n->_pressedAction);
            }
        }
        // Leaving the node with the button still down ends the press too, as does a screen that
        // may no longer act.
        if (!pressing && n->_pressed)
        {
            n->_pressed = false;
            if (!n->_depressedAction.isEmpty())
                _processAction(n->_depressedAction);
        }
        updateEffect(raw && acceptDown, n->_onPressed, n->_processingType, dt);
    }
    // Every deselect action runs before the first select action, whatever the order of the nodes,
    // so a script sees the old choice end before the new one begins.
    for (int i = 0; i < deselected.count; ++i)
        _processAction(nodes[deselected[i]]->_deselectAction);
    for (int i = 0; i < selectedNow.count; ++i)
        _processAction(nodes[selectedNow[i]]->_selectAction);

    if (theGlobalSettings.getControlType() == 1 && mayAct())
        for (int i = 0; i < _keyLinks.count; ++i)
        {
            const bool isDown = linkDown(_keyLinks[i].button);
            if (isDown && !_keyLinks[i].held)
            {
                // The name is copied because the action may empty _keyLinks, and the element with
                // it.
                const eString action = _keyLinks[i].action;
                _keyLinks[i].held = true;
                playSample(_acceptSample);
                _processAction(action);
                // The action may have emptied the links.
                if (i >= _keyLinks.count)
                    break;
            }
            _keyLinks[i].held = isDown;
        }

    // These keep the values read at the start of the check, so a button stays fresh for exactly
    // one check.
    _acceptHeld = acceptDown;
    _cancelHeld = cancelDown;
    if (!acceptDown && !cancelDown)
        _pressArmed = true;
}

void eUIRoot::addKeyLink(int button, const eString& action)
{
    // Links are kept only in control type 1, the one in which checkObserved reads them; one added
    // in another mode is dropped, not stored for later.
    if (theGlobalSettings.getControlType() != 1)
        return;
    KeyLink k;
    k.button = button;
    k.action = action;
    k.held = false;
    _keyLinks.add(k);
}

// These lists are emptied together because _traversionOrder holds indices into _observedNodes and
// the grid has a row for each traversal position. _currentTraversed is left as it was, which is
// why its readers check its range.
void eUIRoot::removeAllObserved()
{
    _observedNodes.empty();
    _traversionOrder.empty();
    _traversionGrid.empty();
    _keyLinks.empty();
}

void eUIRoot::clearTraversionGrid()
{
    // The rows stay and only their links go; -1 means no neighbour in that direction.
    for (int i = 0; i < _traversionGrid.count; ++i)
        for (int d = 0; d < 4; ++d)
            _traversionGrid[i].links[d] = -1;
}

eString eUIRoot::getCurrentTraversed()
{
    if (_traversionOrder.isEmpty() || _currentTraversed < 0 || _currentTraversed >= _traversionOrder.count)
        return eString();
    // Two lookups are needed: the current position selects an entry of the order, and that entry
    // is the node's index.
    const int p = _traversionOrder[_currentTraversed];
    return p >= 0 && p < _observedNodes.count ? _observedNodes[p]->_pressedAction : eString();
}

// Returns a position in the traversal order, not an index into _observedNodes. The first match
// wins when several nodes share an action name, and -1 means none.
int eUIRoot::traversalPositionOf(const eString& name) const
{
    for (int t = 0; t < _traversionOrder.count; ++t)
    {
        const int p = _traversionOrder[t];
        if (p >= 0 && p < _observedNodes.count && _observedNodes[p]->_pressedAction == name)
            return t;
    }
    return -1;
}

void eUIRoot::observe(const eString& name, eUINode* node, eUIEffect* effect, bool active, int processingType,
                      const eString& selectName, const eString& deselectName)
{
    if (!node)
    {
        warningf("WARNING: eUIRoot::observe: no node for the action '%s'.\n", name.c_str());
        return;
    }
    node->_pressedAction = name;
    node->_selectAction = selectName;
    node->_deselectAction = deselectName;
    node->_onSelect = effect;
    node->_processingType = processingType;
    node->_unselectable = !active;
    if (effect)
        _observedEffects.add(eRef<eUIEffect>(effect));
    // Observing a node again only refreshes its settings; it keeps its place in the order and its
    // grid links.
    for (int p = 0; p < _observedNodes.count; ++p)
        if (_observedNodes[p] == node)
            return;
    _observedNodes.add(node);
    // The order and the grid grow by one entry each, so a position is valid in both. The third
    // node observed adds index 2 and a row without links.
    _traversionOrder.add(_observedNodes.count - 1);
    TraversionDefinition d = {{-1, -1, -1, -1}};
    _traversionGrid.add(d);
}

void eUIRoot::setObservedActive(eString name, bool active)
{
    // Nodes sharing the name are all switched. One that is switched off while selected is
    // deselected at the next check, with its deselect action.
    for (int p = 0; p < _observedNodes.count; ++p)
        if (_observedNodes[p]->_pressedAction == name)
            _observedNodes[p]->_unselectable = !active;
}

void eUIRoot::setGridDefinition(const eString& from, int direction, const eString& to, bool both)
{
    const int a = traversalPositionOf(from), b = traversalPositionOf(to);
    if (a < 0 || b < 0 || direction < DIR_LEFT || direction > DIR_DOWN)
    {
        warningf("WARNING: eUIRoot::setGridDefinition: no link '%s' -> '%s' (direction %d).\n", from.c_str(),
                 to.c_str(), direction);
        return;
    }
    // A link is stored in the row of its position, so the grid must have at least as many rows as
    // the order before it is indexed.
    while (_traversionGrid.count < _traversionOrder.count)
    {
        TraversionDefinition d = {{-1, -1, -1, -1}};
        _traversionGrid.add(d);
    }
    _traversionGrid[a].links[direction] = b;
    // Left and right, up and down are each other's way back.
    static const int opposite[4] = {DIR_RIGHT, DIR_LEFT, DIR_DOWN, DIR_UP};
    // Linking position 0 to 2 by DIR_RIGHT with both set also stores 0 as the DIR_LEFT link of 2.
    if (both)
        _traversionGrid[b].links[opposite[direction]] = a;
}

void eUIRoot::setCurrentTraversed(const eString& name)
{
    // An unknown name leaves the current position alone. Whether the node can be selected is not
    // tested here; checkObserved does that.
    const int t = traversalPositionOf(name);
    if (t >= 0)
        _currentTraversed = t;
}
