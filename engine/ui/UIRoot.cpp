#include "engine/ui/UIRoot.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/DebugShapes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIPackage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <cstddef>
#include <cstdio>

E_TYPE_IMPL(eUIRoot, Gadget, 0x05F39D18, TYPE_CLASS, eUIRoot::handler, nullptr, 0)

const char* const eUIRoot::SELECT_SAMPLE = "ui\\_sound\\menu\\select2.wav";
const char* const eUIRoot::ACCEPT_SAMPLE = "ui\\_sound\\menu\\accept2.wav";
eArray<eUIRoot::SoundRequest> eUIRoot::_SoundRequests;
void (*eUIRoot::_LoadSound)(const eString& sample) = nullptr;
void (*eUIRoot::_PlaySound)(eNode* emitter, const eString& sample) = nullptr;

namespace
{
// Scripts have no 2-D vector type: the point travels as a 3-D one.
struct eUIRootScript : eUIRoot
{
    void setRootEditablePoint3(eString field, ePoint3 v) { setRootEditablePoint2(field, ePoint2(v.x, v.y)); }
};

// Far enough to land any effect on its start or end.
const float kInitStep = 9999999.0f;
} // namespace

eUIRoot::eUIRoot()
    : _lastDirection(FORWARD), priority(1.0f), forceCommonGroup(false), _traversionType(VERTICAL_LIST),
      _directionHeld(false), _currentTraversed(0), _cancelHeld(false), _acceptHeld(false),
      _blockInputDuringEffects(true), _enabled(true), _traceActions(false), _status(STATUS_UPDATED),
      _steeringEnabled(true), _locked(false), _globalBlend(1.0f), _visible(true), _usingCursor(false),
      _hasActiveObserved(false)
{
}

eUIRoot::~eUIRoot()
{
    // The drawer keeps plain pointers: a screen leaves it when it goes.
    theUIDrawer.unregisterRoot(this);
}

int eUIRoot::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            const eTypeInfo* c = &eUIRoot::_TypeInfo;
            e->enumAutoFProp3("priority", int(offsetof(eUIRoot, priority)), 1.0f);
            e->enumAutoBProp3("forceCommonGroup", int(offsetof(eUIRoot, forceCommonGroup)), false);
            e->enumAutoSProp3("rootAssetFilename", int(offsetof(eUIRoot, rootAssetFilename)), "");
            enumMethod<&eUIRoot::playEffectQueued>(e, "playEffectQueued", c);
            enumMethod<&eUIRoot::playEffect>(e, "playEffect", c);
            enumMethod<&eUIRoot::playAssetEffect>(e, "playAssetEffect", c);
            enumMethod<&eUIRoot::initAssetEffect>(e, "initAssetEffect", c);
            enumMethod<&eUIRoot::breakAssetEffect>(e, "breakAssetEffect", c);
            enumMethod<&eUIRoot::isAssetPlayingEffect>(e, "isAssetPlayingEffect", c);
            e->enumEvent("endPlayEffect", nullptr);
            enumMethod<&eUIRoot::getLastEffect>(e, "getLastEffect", c);
            enumMethod<&eUIRoot::getLastDirection>(e, "getLastDirection", c);
            enumMethod<&eUIRoot::setObservedActive>(e, "setObservedActive", c);
            enumMethod<&eUIRoot::setTextField>(e, "setTextField", c);
            enumMethod<&eUIRoot::restart>(e, "restart", c);
            enumMethod<&eUIRoot::setEnabled>(e, "setEnabled", c);
            enumMethod<&eUIRoot::setSteeringEnabled>(e, "setSteeringEnabled", c);
            enumMethod<&eUIRoot::setVisible>(e, "setVisible", c);
            enumMethod<&eUIRoot::getActionIDCopy>(e, "getActionID", c);
            e->enumEvent("action", nullptr);
            enumMethod<&eUIRoot::getRootEditableFloat>(e, "getRootEditableFloat", c);
            enumMethod<&eUIRoot::setRootEditableFloat>(e, "setRootEditableFloat", c);
            enumMethod<&eUIRootScript::setRootEditablePoint3>(e, "setRootEditablePoint2", c);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

// --- Session -------------------------------------------------------------------------

void eUIRoot::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    _selectSample = SELECT_SAMPLE;
    _acceptSample = ACCEPT_SAMPLE;
    if (_LoadSound)
    {
        _LoadSound(_selectSample);
        _LoadSound(_acceptSample);
    }
    _restartEffect = new eUIParallelEffect();
    addEffect("restart", _restartEffect.get(), "", "", true);
    _blockInputDuringEffects = true;
    _traversionType = VERTICAL_LIST;
    _enabled = true;
    _traceActions = false;
    if (_embedded)
    {
        if (_rootAsset)
            collectAssetsAndNamedNodes();
        return;
    }
    if (!theUIDrawer.isRegistered(this))
        theUIDrawer.registerRoot(this, priority);
    if (rootAssetFilename.isEmpty())
        return;
    _rootAsset = eUIAsset::load(rootAssetFilename, &eUIAsset::_TypeInfo);
    if (!_rootAsset)
        error("UIAsset '%s' could not be loaded.", rootAssetFilename.c_str());
    collectAssetsAndNamedNodes();
}

void eUIRoot::embedIn(eUIAsset* document)
{
    _rootAsset = document;
    _embedded = true;
}

void eUIRoot::end(Actor* a, State* state)
{
    Gadget::end(a, state);
    removeAllObserved();
    removeAllEffects();
    _namedNodes.empty();
    _observedNodes.empty();
}

void eUIRoot::enter(State* state)
{
    Gadget::enter(state);
    _status = STATUS_ENTERED_OR_LEFT;
}

void eUIRoot::leave(State* state)
{
    Gadget::leave(state);
    _status = STATUS_ENTERED_OR_LEFT;
}

void eUIRoot::restart()
{
    _status = STATUS_RESTARTED;
    if (_rootAsset)
        _rootAsset->restart();
    _playedEffects.empty();
    // A screen without its session's effect records (before begin, after
    // end) has nothing to restart.
    for (int i = 0; i < _effectInfos.count; ++i)
        if (_effectInfos[i].name == "restart")
        {
            playEffect("restart", FORWARD, true);
            break;
        }
    _currentTraversed = 0;
    _acceptHeld = false;
    _directionHeld = false;
    _steeringEnabled = true;
    _locked = false;
    _globalBlend = 1.0f;
    _enabled = true;
    _usingCursor = false;
    _hasActiveObserved = false;
    _actionID = "";
    _visible = true;
}

void eUIRoot::update(eAnimate* clock)
{
    _status = STATUS_UPDATED;
    if (!_enabled)
        return;
    const float dt = clock ? clock->getDelta() : 0.0f;
    // The press that finishes an opening runs it to its end in this frame:
    // two minutes of its time (an effect stops at its end; one that loops
    // for ever goes on blocking, as before).
    const bool finishing = !_embedded && pressFinishesOpening();
    const float kToTheEnd = 120.0f * eUIEffectWithDuration::SEC;
    for (int i = 0; i < _playedEffects.count;)
    {
        const PlayedEffect entry = _playedEffects[i];
        // A handler may have emptied the records; a stale entry just goes.
        if (entry.record < 0 || entry.record >= _effectInfos.count)
        {
            _playedEffects.cutByIndex(i);
            continue;
        }
        const EffectInfo info = _effectInfos[entry.record];
        const bool skipped = finishing && i == 0;
        const float step = skipped ? kToTheEnd : dt;
        const float leftover = info.effect ? info.effect->update(entry.direction == FORWARD ? step : -step) : 0.0f;
        if (leftover == 0.0f)
        {
            ++i;
            continue;
        }
        // A held through the effect does not act at its end; the press that
        // finished it does.
        if (!skipped)
            _acceptHeld = true;
        _lastEffect = info.name;
        _lastDirection = entry.direction;
        // Remove first: the action or the script may play effects again.
        _playedEffects.cutByIndex(i);
        if (entry.direction == FORWARD && !info.endForwardAction.isEmpty())
            _processAction(info.endForwardAction);
        else if (entry.direction == BACKWARD && !info.endBackwardAction.isEmpty())
            _processAction(info.endBackwardAction);
        if (actor)
            sendv(actor, "endPlayEffect");
    }
    _hasActiveObserved = false;
    // The press acts on the unfolded layout.
    if (finishing && _rootAsset)
        _rootAsset->update(0.0f);
    // An embedded screen's input comes through the outer screen.
    if (!_embedded)
        checkObserved(clock);
    if (_playedEffects.isEmpty() && !_queuedEffects.isEmpty())
    {
        const QueuedEffect q = _queuedEffects[0];
        _queuedEffects.cutByIndex(0);
        playEffect(q.name, q.direction, q.restart);
    }
    // The outer screen's document advances an embedded one through its
    // cross-reference node.
    if (_rootAsset && !_embedded)
        _rootAsset->update(dt);
}

void eUIRoot::draw(eDrawContext* dc)
{
    if (_status >= STATUS_ZOMBIE)
        return;
    if (_status == STATUS_ENTERED_OR_LEFT)
        _status = STATUS_ZOMBIE;
    if (_rootAsset && _globalBlend > 0.0f)
        _rootAsset->draw(dc, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), _globalBlend);
}

void eUIRoot::compileAssets()
{
    if (_rootAsset)
        compileAsset(_rootAsset.get());
}

void eUIRoot::setVisible(bool visible)
{
    _visible = visible;
    if (_status == STATUS_RESTARTED)
        _globalBlend = visible ? 1.0f : 0.0f;
}

// --- Layout -----------------------------------------------------------------------------

void eUIRoot::addNode(eUINode* node, const ePoint2& position, const ePoint2& maxSpace)
{
    if (!_rootAsset)
        _rootAsset = new eUIAsset();
    _rootAsset->addNode(node);
    node->setMaxSpace(maxSpace);
    node->setLocalPosition(position);
}

void eUIRoot::collectAssetsAndNamedNodes()
{
    _assets.empty();
    _namedNodes.empty();
    _observedNodes.empty();
    eArray<eRefCounter*> work;
    if (_rootAsset)
        work.add(_rootAsset.get());
    for (int k = 0; k < work.count; ++k)
    {
        eRefCounter* o = work[k];
        if (o->instanceOf(&eUIAsset::_TypeInfo))
        {
            eUIAsset* a = static_cast<eUIAsset*>(o);
            _assets.add(a);
            for (int i = 0; i < a->getNumNodes(); ++i)
                if (a->getNode(i))
                    work.add(a->getNode(i));
        }
        if (o->instanceOf(&eUINode::_TypeInfo))
        {
            eUINode* n = static_cast<eUINode*>(o);
            if (!n->_name.isEmpty())
                _namedNodes.add(n);
            if (!n->_pressedAction.isEmpty() || !n->_depressedAction.isEmpty() || !n->_selectAction.isEmpty())
                _observedNodes.add(n);
        }
        if (o->instanceOf(&eUIArrayArea::_TypeInfo))
        {
            eUIArrayArea* area = static_cast<eUIArrayArea*>(o);
            for (int i = 0; i < area->getNumCells(); ++i)
                if (area->getCell(i))
                    work.add(area->getCell(i));
        }
        if (o->instanceOf(&eUIXrefNode::_TypeInfo))
            if (eUIAsset* shown = static_cast<eUIXrefNode*>(o)->getAsset())
                work.add(shown);
    }
    // Nothing else fills the pad's traversal order: without it no node
    // could take the selection under button control. Layout order it is,
    // and a grid entry without links for each position.
    _traversionOrder.empty();
    _traversionGrid.empty();
    for (int p = 0; p < _observedNodes.count; ++p)
    {
        _traversionOrder.add(p);
        TraversionDefinition d = {{-1, -1, -1, -1}};
        _traversionGrid.add(d);
    }
    if (_currentTraversed >= _traversionOrder.count)
        _currentTraversed = 0;
}

eUINode* eUIRoot::findNode(const eString& name)
{
    for (int i = 0; i < _namedNodes.count; ++i)
        if (_namedNodes[i]->_name == name)
            return _namedNodes[i];
    errorf("eUINode %s not found", name.c_str());
}

void eUIRoot::setTextField(eString name, eStringW text)
{
    for (int i = 0; i < _namedNodes.count; ++i)
        if (_namedNodes[i]->_name == name)
        {
            eUINode* n = _namedNodes[i];
            if (n->instanceOf(&eUITextArea::_TypeInfo))
                static_cast<eUITextArea*>(n)->setText(text);
            else
                warn("setTextField: node '%s' is not a text area.", name.c_str());
            return;
        }
}

eUIAsset* eUIRoot::findAsset(eString name)
{
    if (name == "root")
        return _rootAsset.get();
    for (int i = 0; i < _assets.count; ++i)
        if (eUIXrefNode* p = _assets[i]->getParent(); p && p->_name == name)
            return _assets[i];
    return nullptr;
}

// --- Effects -----------------------------------------------------------------------------

void eUIRoot::addEffect(const eString& name, eUIEffect* effect, const eString& endForwardAction,
                        const eString& endBackwardAction, bool blocksInput)
{
    auto find = [this](const eString& n) {
        for (int i = 0; i < _effectInfos.count; ++i)
            if (_effectInfos[i].name == n)
                return i;
        return -1;
    };
    eString unique = name;
    int k = 0;
    while (find(unique) >= 0)
    {
        ++k;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", k);
        unique = name + digits;
    }
    if (k == 1)
    {
        EffectInfo copy = _effectInfos[find(name)];
        copy.name = name + "0";
        _effectInfos.add(copy);
    }
    EffectInfo info;
    info.effect = effect;
    info.endForwardAction = endForwardAction;
    info.endBackwardAction = endBackwardAction;
    info.name = unique;
    info.blocksInput = blocksInput;
    _effectInfos.add(info);
}

void eUIRoot::removeAllEffects()
{
    _effectInfos.empty();
    // The played entries point into the records.
    _playedEffects.empty();
    _restartEffect = nullptr;
}

void eUIRoot::playEffect(const eString& name, int direction, bool restart)
{
    int record = -1;
    for (int i = 0; i < _effectInfos.count; ++i)
        if (_effectInfos[i].name == name)
        {
            record = i;
            break;
        }
    if (record < 0)
        errorf("UIEffect %s not found!", name.c_str());
    int entry = -1;
    for (int i = 0; i < _playedEffects.count; ++i)
        if (_playedEffects[i].record == record)
        {
            entry = i;
            break;
        }
    if (entry < 0)
    {
        PlayedEffect p = {record, direction};
        _playedEffects.add(p);
        entry = _playedEffects.count - 1;
    }
    _playedEffects[entry].direction = direction;
    if (entry == 0)
        _pressArmed = false;
    eUIEffect* effect = _effectInfos[record].effect.get();
    if (!effect)
        return;
    if (restart)
    {
        if (direction == FORWARD)
            effect->restart();
        else
            effect->update(float(eUIAsset::BACKWARD_RESTART_STEP));
    }
    effect->update(0.0f);
}

void eUIRoot::playEffectQueued(eString name, int direction, bool restart)
{
    QueuedEffect q;
    q.name = name;
    q.direction = direction;
    q.restart = restart;
    _queuedEffects.add(q);
}

void eUIRoot::playAssetEffect(eString asset, eString effect, bool forward, bool restart)
{
    eUIAsset* a = findAsset(asset);
    if (!a)
    {
        warn("playAssetEffect: asset '%s' not found.", asset.c_str());
        return;
    }
    a->playEffectByName(effect, forward, restart);
}

void eUIRoot::initAssetEffect(eString asset, eString effect, bool atStart)
{
    eUIAsset* a = findAsset(asset);
    if (!a)
    {
        warn("initAssetEffect: asset '%s' not found.", asset.c_str());
        return;
    }
    eUIEffect* e = a->getEffect(effect, false);
    if (!e)
    {
        warn("initAssetEffect: effect '%s' not found in asset '%s'.", effect.c_str(), asset.c_str());
        return;
    }
    e->update(atStart ? -kInitStep : kInitStep);
}

void eUIRoot::breakAssetEffect(eString asset, eString effect)
{
    eUIAsset* a = findAsset(asset);
    if (!a)
    {
        warn("breakAssetEffect: asset '%s' not found.", asset.c_str());
        return;
    }
    a->breakEffect(effect);
}

bool eUIRoot::isAssetPlayingEffect(eString asset, eString effect)
{
    eUIAsset* a = findAsset(asset);
    if (!a)
    {
        warn("isAssetPlayingEffect: asset '%s' not found.", asset.c_str());
        return false;
    }
    return a->isPlayingEffect(effect);
}

// --- Actions ------------------------------------------------------------------------------

void eUIRoot::_processAction(const eString& name)
{
    if (_traceActions)
        informationf("Processing action %s\n", name.c_str());
    processAction(name);
}

void eUIRoot::processAction(const eString& name)
{
    _actionID = name;
    if (theTrash.isModeEnabled(9))
    {
        dcolorYellow();
        informationf("sending action \"%s\" to script...\n", name.c_str());
        dcolorNormal();
    }
    if (actor)
        sendv(actor, "action");
}

// --- Editable fields ------------------------------------------------------------------------

float eUIRoot::getRootEditableFloat(eString field)
{
    return _rootAsset ? _rootAsset->getTypeEditabler()->getEditableFloat(field.c_str()) : 0.0f;
}

void eUIRoot::setRootEditableFloat(eString field, float value)
{
    if (_rootAsset)
        _rootAsset->getTypeEditabler()->setEditableFloat(field.c_str(), value);
}

void eUIRoot::setRootEditablePoint2(eString field, ePoint2 value)
{
    if (_rootAsset)
        _rootAsset->getTypeEditabler()->setEditablePoint2(field.c_str(), value);
}
