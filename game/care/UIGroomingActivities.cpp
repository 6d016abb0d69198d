/*
 * Drives the grooming screen: a row of activities, a list of items for the chosen one, and the
 * dragging of an item onto the horse. Scripts open the menus through showNodes and showActions,
 * while input arrives as action names in processAction, which starts and ends drags and passes
 * most names on to the base class. update does what has to wait for time or for an effect to end:
 * the deferred menu rebuild, the dragged copy, the spots and the meal. The care meters live in
 * theGame's persistent floats, so they are read afresh wherever needed; a lower value means less
 * care is still due. currentListIndex, selectedIndex and the node arrays filled from the layout
 * connect these steps, and -1 stands for no choice.
 */
#include "game/care/UIGroomingActivities.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/CRand.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "game/fx/ParticleEmiter.h"
#include "game/camera/Camera.h"
#include "game/physics/ExtraAlbox.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/render/DrawModel.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/classes/Property.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstdio>
#include <cstring>

E_TYPE_IMPL(eUIGroomingActivities, eUIRoot, 0x55bdf50, TYPE_CLASS, &eUIGroomingActivities::handler, nullptr, 0)

namespace
{
// Used for both disabling and enabling the screens below during a meal; the two calls have to use
// the same value to cancel out.
const float kEatingPriority = 21.0f;

bool startsWith(const eString& s, const eString& prefix)
{
    return s.length() >= prefix.length() && std::strncmp(s.c_str(), prefix.c_str(), size_t(prefix.length())) == 0;
}

bool endsWith(const eString& s, const char* suffix)
{
    const int n = int(std::strlen(suffix));
    return s.length() >= n && std::strcmp(s.c_str() + s.length() - n, suffix) == 0;
}

// The cells of a list node (an array area); none for another kind.
void cellsOf(eUINode* n, eArray<eUINode*>& out)
{
    // Emptied before the type test, so a node of another kind leaves an empty array rather than
    // the previous content. Null cells are skipped, so an index in out may differ from the cell
    // index in the area.
    out.empty();
    if (!n || !n->instanceOf(&eUIArrayArea::_TypeInfo))
        return;
    eUIArrayArea* a = static_cast<eUIArrayArea*>(n);
    for (int i = 0; i < a->getNumCells(); ++i)
        if (a->getCell(i))
            out.add(a->getCell(i));
}

// The buffer of the dirty spots kept with the brushing meter of that index.
eString keptSpotsName(int meterIndex)
{
    // The meter index is part of the name, so index 31 gives "brushSpots31" and another brushing
    // meter keeps its own record.
    eString s;
    s.printf("brushSpots%d", meterIndex);
    return s;
}

int cellCount(eUINode* n)
{
    return n && n->instanceOf(&eUIArrayArea::_TypeInfo) ? static_cast<eUIArrayArea*>(n)->getNumCells() : 0;
}

eUIAsset* assetOf(eUINode* n)
{
    return n && n->instanceOf(&eUIXrefNode::_TypeInfo) ? static_cast<eUIXrefNode*>(n)->getAsset() : nullptr;
}

// Does nothing for an item that is no reference node or whose asset lacks the effect, so callers
// can request "fade" or "targeteff" without knowing the item.
void playOnItem(eUINode* item, const char* effect, bool forward, bool restart)
{
    if (eUIAsset* a = assetOf(item))
        if (a->getEffect(eString(effect), false))
            a->playEffectByName(eString(effect), forward, restart);
}

// Null when the running application is not an eGameApplication; drawChildren then draws nothing.
Actor* appHero()
{
    eGameApplication* app = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return app ? app->getHero() : nullptr;
}

eObserver* appObserver()
{
    return eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
}

float clamp100(float v)
{
    return v < 0.0f ? 0.0f : v > 100.0f ? 100.0f : v;
}
} // namespace

eUIGroomingActivities::eUIGroomingActivities()
    : target(nullptr), activities(nullptr), actions(nullptr), actionsMoving(nullptr), exclamationIcon(nullptr),
      postExclamationNode(nullptr), currentListIndex(-1), selectedIndex(-1), dragging(false), menuBuilt(false),
      menuRebuildPending(false), dropAccepted(false), iconShown(false), actionsShown(false), nodesShown(false),
      exclamationDuration(0.0f), movingEnabled(true), exitRequested(false), postExclamation(false), stroking(false),
      strokingBase(0.0f), strokingMinimum(0.0f), heartSpawnInterval(10.0f), accumulatedBonus(0.0f),
      heartSpawnClock(0.0f), screenClock(0.0f), strokingEndTime(-1000.0f), heartSpeedBase(20.0f), heartSpread(400.0f),
      eating(false), pfStroking(29), pfFeeding(30), pfBrushing(31), fallClock(0.0f), eatClock(0.0f), spaceWidth(5.0f),
      spaceHeight(0.0f), iconWidth(75.0f), iconHeight(75.0f)
{
    curve[0] = ePoint2(0, 0);
    curve[1] = ePoint2(50, 200);
    curve[2] = ePoint2(150, 50);
    curve[3] = ePoint2(200, 150);
}

// The layout's first list may still point at this object as its custom drawer and would call into
// a destroyed object. The pointer is cleared only if it is still this one, so another drawer that
// took the place is kept.
eUIGroomingActivities::~eUIGroomingActivities()
{
    if (_rootAsset && _rootAsset->getNumNodes() > 0 && _rootAsset->getNode(0)->instanceOf(&eUIArrayArea::_TypeInfo))
    {
        eUIArrayArea* first = static_cast<eUIArrayArea*>(_rootAsset->getNode(0));
        if (first->_customDrawChildren == this)
            first->setCustomDrawChildren(nullptr);
    }
}

// Publishes methods, properties and events to scripts under these strings, so a renamed string
// breaks the scripts that use it. The offset properties are written straight into the fields,
// whereas the three meter indexes come back as "propChanged" messages and are tested first.
int eUIGroomingActivities::handler(eObject* self, eMsg* msg)
{
    typedef eUIGroomingActivities G;
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&G::activateNode>(e, "activateNode", &_TypeInfo);
        enumMethod<&G::showNodes>(e, "showNodes", &_TypeInfo);
        enumMethod<&G::showActions>(e, "showActions", &_TypeInfo);
        enumMethod<&G::showIcon>(e, "showIcon", &_TypeInfo);
        enumMethod<&G::showArrow>(e, "showArrow", &_TypeInfo);
        enumMethod<&G::setAvatar>(e, "setAvatar", &_TypeInfo);
        enumMethod<&G::getRandomNum>(e, "getRandomNum", &_TypeInfo);
        e->enumEvent("exclamationPressed", nullptr);
        e->enumEvent("strokingDone", nullptr);
        e->enumEvent("feedingTime", nullptr);
        enumMethod<&G::setMovingEnabled>(e, "setMovingEnabled", &_TypeInfo);
        e->enumAutoFProp3("spaceWidth", int(offsetof(G, spaceWidth)), 5.0f);
        e->enumAutoFProp3("spaceHeight", int(offsetof(G, spaceHeight)), 0.0f);
        e->enumAutoFProp3("iconWidth", int(offsetof(G, iconWidth)), 75.0f);
        e->enumAutoFProp3("iconHeight", int(offsetof(G, iconHeight)), 75.0f);
        e->enumAutoGProp3("extraAlbox", int(offsetof(G, extraAlbox)), &eExtraAlbox::_TypeInfo);
        e->enumAutoSProp3("brushingParticle", int(offsetof(G, particleNames[0])), "");
        e->enumAutoSProp3("feedingParticle", int(offsetof(G, particleNames[1])), "");
        // The meter indexes arrive as messages: they are checked there.
        e->enumAutoIProp3("pfStroking", ENUM_PROP_MESSAGE, 29);
        e->enumAutoIProp3("pfFeeding", ENUM_PROP_MESSAGE, 30);
        e->enumAutoIProp3("pfBrushing", ENUM_PROP_MESSAGE, 31);
        enumMethod<&G::setPfFeeding>(e, "setPfFeeding", &_TypeInfo);
        enumMethod<&G::setPostExclamation>(e, "setPostExclamation", &_TypeInfo);
        enumMethod<&G::isExitGrooming>(e, "isExitGrooming", &_TypeInfo);
        enumMethod<&G::setUpTargets>(e, "setUpTargets", &_TypeInfo);
        enumMethod<&G::setUpCurves>(e, "setUpCurves", &_TypeInfo);
        enumMethod<&G::startStroking>(e, "startStroking", &_TypeInfo);
        enumMethod<&G::finishEating>(e, "finishEating", &_TypeInfo);
        enumMethod<&G::bonusEating>(e, "bonusEating", &_TypeInfo);
        enumMethod<&G::setTargetTransform>(e, "setTargetTransform", &_TypeInfo);
        enumMethod<&G::isStroking>(e, "isStroking", &_TypeInfo);
        return eUIRoot::handler(self, msg);
    }
    if (self && msg->equals("propChanged") && msg->instanceOf(&ePropChangedMsg::_TypeInfo))
    {
        G* g = static_cast<G*>(self);
        ePropChangedMsg* p = static_cast<ePropChangedMsg*>(msg);
        // Maps the property's key to its field. A message without key or property, or with another
        // key, yields null and goes on to the base handler.
        int* slot = !p->key || !p->property   ? nullptr
                    : *p->key == "pfStroking" ? &g->pfStroking
                    : *p->key == "pfFeeding"  ? &g->pfFeeding
                    : *p->key == "pfBrushing" ? &g->pfBrushing
                                              : nullptr;
        if (slot)
        {
            // A rejected index leaves the old one in place: 300 for "pfFeeding" is logged and the
            // field stays at 30. The message counts as handled either way.
            const int index = p->property->getIntValue(p->actor);
            if (g->meterIndexOk(index))
                *slot = index;
            return 1;
        }
    }
    return eUIRoot::handler(self, msg);
}

// Valid indexes are 0 to 255; a value outside is logged and refused.
bool eUIGroomingActivities::meterIndexOk(int index)
{
    if (index >= 0 && index < 256)
        return true;
    cerror("ID <%i> out of range. Valid range is [0..%i>", index, 256);
    return false;
}

void eUIGroomingActivities::setPfFeeding(int index)
{
    if (meterIndexOk(index))
        pfFeeding = index;
}

// An index out of range reads as 0 without a log entry, and setMeter likewise drops the write.
float eUIGroomingActivities::meter(int index) const
{
    return index >= 0 && index < 256 ? theGame.getPersistentFloat(index) : 0.0f;
}

void eUIGroomingActivities::setMeter(int index, float v)
{
    if (index >= 0 && index < 256)
        theGame.setPersistentFloat(index, v);
}

// ---------------------------------------------------------------------------
// Session

void eUIGroomingActivities::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    iconShown = false;
    activityFlags.empty();
    exclamationIcon = postExclamationNode = nullptr;
    // Only the hero's own screen looks up these two nodes. For other actors exclamationIcon stays
    // null, which later keeps the custom drawing and the test for a pressed icon switched off.
    if (a && static_cast<eNode*>(a)->getName() == "$hero")
    {
        exclamationIcon = findNode(eString("exclamationIcon"));
        postExclamationNode = findNode(eString("postExclamation"));
    }
    activities = findNode(eString("activities"));
    target = findNode(eString("target"));
    cellsOf(activities, activityNodes);
    // activityFlags runs parallel to activityNodes, one flag per node; activities start out
    // offered until activateNode says otherwise.
    for (int i = 0; i < activityNodes.count; ++i)
        activityFlags.add(true);
    actions = findNode(eString("actions"));
    cellsOf(actions, actionLists);
    actionsMoving = findNode(eString("actionsMoving"));
    cellsOf(actionsMoving, movingLists);
    for (int i = 0; i < movingLists.count; ++i)
        movingLists[i]->setBlend(0.0f);
    // The first list serves as the current one until setUpMenu finds the list by name, so the item
    // arrays match the layout from the start.
    cellsOf(actionLists.count > 0 ? actionLists[0] : nullptr, currentItems);
    cellsOf(movingLists.count > 0 ? movingLists[0] : nullptr, currentMovingItems);
    currentListName = eString();
    menuBuilt = menuRebuildPending = dropAccepted = false;
    selectedIndex = currentListIndex = -1;

    particleSlots.empty();
    eScene* scene = eScene::current();
    for (int i = 0; i < NUM_PARTICLE_SLOTS; ++i)
    {
        GroomingParticleEffect slot;
        if (!particleNames[i].isEmpty())
        {
            eRef<eRefCounter> file = theFactory.clone(particleNames[i], &loadArchive);
            if (file && file->instanceOf(&eParticleEmiter::_TypeInfo))
            {
                slot.emitter = static_cast<eParticleEmiter*>(file.get());
                // The emitter hangs under a transform of its own, which dropHit moves to the point
                // of the hit. end detaches that transform from the scene again.
                slot.holder = new eTransform();
                if (scene)
                    scene->attachChild(slot.holder.get(), -1);
                slot.holder->attachChild(slot.emitter.get(), -1);
                // Keeps the emitter quiet until dropHit calls restartThenPlay.
                slot.emitter->finishEmit();
            }
            else
                cerror("Particle '%s' not found.", particleNames[i].c_str());
        }
        // Added even when no particle was named or found, because dropHit uses the list index as
        // slot index and a gap would shift the later slots. Slot 0 comes from "brushingParticle"
        // and slot 1 from "feedingParticle", so the lists under "actions" have to stand in that
        // order.
        particleSlots.add(slot);
    }
    createHearts();
    collectAssetsAndNamedNodes();
    // The hero's screen carries the exclamation icon: the layout's first
    // list is drawn through drawChildren, which places it over the hero.
    if (exclamationIcon && _rootAsset && _rootAsset->getNumNodes() > 0 &&
        _rootAsset->getNode(0)->instanceOf(&eUIArrayArea::_TypeInfo))
        static_cast<eUIArrayArea*>(_rootAsset->getNode(0))->setCustomDrawChildren(this);
}

void eUIGroomingActivities::end(Actor* a, State* s)
{
    // The scene received these holders in begin. They are detached before the array drops its own
    // hold, otherwise they would stay in the scene after the session.
    for (int i = 0; i < particleSlots.count; ++i)
        if (particleSlots[i].holder)
            particleSlots[i].holder->detach();
    particleSlots.empty();
    // A session that ends in the middle of a meal has to give input back to the screens below,
    // since finishEating may not come any more.
    if (eating)
        theUIDrawer.enableAllBelow(kEatingPriority);
    eating = false;
    if (_rootAsset && _rootAsset->getNumNodes() > 0 && _rootAsset->getNode(0)->instanceOf(&eUIArrayArea::_TypeInfo))
    {
        eUIArrayArea* first = static_cast<eUIArrayArea*>(_rootAsset->getNode(0));
        if (first->_customDrawChildren == this)
            first->setCustomDrawChildren(nullptr);
    }
    eUIRoot::end(a, s);
}

void eUIGroomingActivities::restart()
{
    eUIRoot::restart();
    heartSpawnInterval = 10.0f;
    heartSpawnClock = 0.0f;
    screenClock = 0.0f;
    stroking = false;
    postExclamation = dragging = dropAccepted = false;
    selectedIndex = currentListIndex = -1;
    // showNodes works on activities, so it is called only when begin found that node.
    if (activities)
        showNodes(false);
    menuBuilt = false;
    activityFlags.empty();
    for (int i = 0; i < activityNodes.count; ++i)
        activityFlags.add(true);
    exclamationDuration = 0.0f;
    currentListName = eString();
    movingEnabled = true;
    exitRequested = false;
    // Drops the registered transforms; setTargetTransform has to register them again before
    // positionTargets can place a spot.
    targets.empty();
    heartSpeedBase = 20.0f;
    heartSpread = 400.0f;
    curve[0] = ePoint2(0, 0);
    curve[1] = ePoint2(50, 200);
    curve[2] = ePoint2(150, 50);
    curve[3] = ePoint2(200, 150);
    eating = actionsShown = nodesShown = false;
}

// ---------------------------------------------------------------------------
// Small helpers

void eUIGroomingActivities::playEffect(const char* name, bool forward, bool restart)
{
    if (_rootAsset)
        _rootAsset->playEffectByName(eString(name), forward, restart);
}

bool eUIGroomingActivities::effectPlaying(const char* name) const
{
    return _rootAsset && _rootAsset->isPlayingEffect(eString(name));
}

// True only if a node of that name exists in the layout and its flag is on. The loop stops at the
// shorter of the two parallel arrays.
bool eUIGroomingActivities::activityOffered(const char* name) const
{
    for (int i = 0; i < activityNodes.count && i < activityFlags.count; ++i)
        if (activityFlags[i] && activityNodes[i]->getName() == name)
            return true;
    return false;
}

// Accepts any index, so callers can pass selectedIndex while it is -1 and get null.
eUINode* eUIGroomingActivities::currentItem(int i) const
{
    return i >= 0 && i < currentItems.count ? currentItems[i] : nullptr;
}

// Maps a meter of 0 to 100 onto a fraction of 0 to 1: 75 gives 0.75, 130 gives 1 and -5 gives 0.
// The foal panel uses the same mapping.
float eUIGroomingActivities::heartFill(float v)
{
    const float f = 1.0f - (100.0f - v) / 100.0f;
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

// Crops the fill image and moves it in step, so a meter of 50 gives a crop of 0.5 and a y of 45.
// The node's name has to exist in the layout, as the result of findNode is used directly.
void eUIGroomingActivities::showHeart(const char* fillNode, float v)
{
    eUINode* n = findNode(eString(fillNode));
    const float fill = heartFill(v);
    if (n->instanceOf(&eUIImage::_TypeInfo))
        static_cast<eUIImage*>(n)->setCropMod(ePoint4(0.0f, 0.0f, fill, 0.0f));
    n->setLocalPosition(ePoint2(0.0f, 90.0f * fill));
}

void eUIGroomingActivities::setCountText(eUINode* item, float count)
{
    // The number sits inside the item's referenced asset, as the first cell of its first node. An
    // item built differently keeps its look, because each level is tested before it is used.
    eUIAsset* a = assetOf(item);
    eUINode* root = a && a->getNumNodes() > 0 ? a->getNode(0) : nullptr;
    eUINode* text = nullptr;
    if (root && root->instanceOf(&eUIArrayArea::_TypeInfo) && static_cast<eUIArrayArea*>(root)->getNumCells() > 0)
        text = static_cast<eUIArrayArea*>(root)->getCell(0);
    if (!text || !text->instanceOf(&eUITextArea::_TypeInfo))
        return;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", eStoredFloatToInt(count));
    static_cast<eUITextArea*>(text)->setText(eStringW(buf));
}

// ---------------------------------------------------------------------------
// Menus

void eUIGroomingActivities::activateNode(eString name, bool on)
{
    // Changes only the flag; the row on screen follows at the next showNodes(true).
    for (int i = 0; i < activityNodes.count && i < activityFlags.count; ++i)
        if (activityNodes[i]->getName() == name)
            activityFlags[i] = on;
}

void eUIGroomingActivities::showNodes(bool on)
{
    nodesShown = on;
    // Hiding just plays the effects backwards. The row's layout and the flags are kept, so the
    // nodes stay in place while they fade.
    if (!on)
    {
        for (const char* e : {"show_menu", "show_all", "show_heart_stroking", "show_heart_brushing", "show_heart_feeding"})
            playEffect(e, false);
        return;
    }
    // x runs along the row and a hidden node takes no room. With a space of 5 and icons of 75 the
    // first centre lies at 42.5 and the second at 122.5.
    float x = spaceWidth;
    int shown = 0;
    for (int i = 0; i < activityNodes.count; ++i)
    {
        eUINode* n = activityNodes[i];
        if (i < activityFlags.count && activityFlags[i])
        {
            n->setBlend(1.0f);
            x += 0.5f * iconWidth;
            n->setLocalPosition(ePoint2(x, 0.0f));
            x += 0.5f * iconWidth + spaceWidth;
            ++shown;
        }
        else
            n->setBlend(0.0f);
    }
    // Sized by the icons actually shown: two of them give 20 + 150 + 15 = 185.
    activities->setMaxSpace(ePoint2(20.0f + float(shown) * iconWidth + float(shown + 1) * spaceWidth, 100.0f));
    activities->postEdit();
    playEffect("show_all", true);
    showHeart("heart1.fill", meter(pfStroking));
    showHeart("heart2.fill", meter(pfFeeding));
    showHeart("heart3.fill", meter(pfBrushing));
    const char* const places[3][3] = {{"place_heart_brushing", "brush", "show_heart_brushing"},
                                      {"place_heart_feeding", "feed", "show_heart_feeding"},
                                      {"place_heart_stroking", "stroke", "show_heart_stroking"}};
    // Sends the three hearts back from the place setUpMenu gave them, then reveals only those
    // whose activity is offered.
    for (const auto& p : places)
    {
        playEffect(p[0], false);
        if (activityOffered(p[1]))
            playEffect(p[2], true);
    }
}

// Opens or closes an item list. The name is taken by value, which matters when processAction
// passes currentListName itself: that field is cleared on closing.
void eUIGroomingActivities::showActions(eString list, bool on)
{
    actionsShown = on;
    // Not every layout has this effect, so it is looked up once and played only where it exists.
    const bool brushingTargets =
        _rootAsset && _rootAsset->findAnyLevelEffectByName(eString("show_targets_brushing")) != nullptr;
    if (on)
    {
        currentListName = list;
        for (const char* e : {"show_heart_stroking", "show_heart_brushing", "show_heart_feeding"})
            playEffect(e, false);
        // A menu that was already built must first fade out, or its items would change in full
        // view. update calls setUpMenu when "show_menu" has stopped; a first opening has nothing
        // to fade and is set up at once.
        if (menuBuilt)
        {
            playEffect("show_menu", false);
            if (brushingTargets)
                playEffect("show_targets_brushing", false);
            playEffect("show_targets_feeding", false);
            menuRebuildPending = true;
        }
        else
            setUpMenu();
        return;
    }
    currentListName = eString();
    if (brushingTargets)
        playEffect("show_targets_brushing", false);
    playEffect("show_targets_feeding", false);
    playEffect("show_menu", false);
}

// Shows the list named by currentListName, hides the others and lays out its items. showActions
// calls it directly the first time, update after a fade.
void eUIGroomingActivities::setUpMenu()
{
    int found = -1;
    for (int i = 0; i < actionLists.count; ++i)
    {
        eUINode* moving = i < movingLists.count ? movingLists[i] : nullptr;
        if (actionLists[i]->getName() != currentListName)
        {
            actionLists[i]->setBlend(0.0f);
            if (moving)
                moving->setBlend(0.0f);
        }
        else
        {
            actionLists[i]->setBlend(1.0f);
            // A moving list marked as invisible at the start keeps its blend of 0.
            if (moving && !moving->_startInvisible)
                moving->setBlend(1.0f);
            found = i;
        }
    }
    // With an unknown name the lists stay hidden, and currentListIndex, the item arrays and
    // menuBuilt keep their former values.
    if (found < 0)
        return;
    currentListIndex = found;
    showHeart("heart1.fill", meter(pfStroking));
    showHeart("heart2.fill", meter(pfFeeding));
    showHeart("heart3.fill", meter(pfBrushing));
    const char* const lists[3][4] = {{"feeding_actions", "feed", "place_heart_feeding", "show_heart_feeding"},
                                     {"petting_actions", "stroke", "place_heart_stroking", "show_heart_stroking"},
                                     {"brushing_actions", "brush", "place_heart_brushing", "show_heart_brushing"}};
    // Moves and shows only the heart that belongs to the open list, and only if its activity is
    // still offered.
    for (const auto& l : lists)
        if (currentListName == l[0] && activityOffered(l[1]))
        {
            playEffect(l[2], true);
            playEffect(l[3], true);
        }
    cellsOf(actionLists[found], currentItems);
    cellsOf(found < movingLists.count ? movingLists[found] : nullptr, currentMovingItems);

    const int n = currentItems.count;
    // The column is centred on y = 0. Three items of 75 without spacing make 225, so y starts at
    // -112.5 and the centres fall at -75, 0 and 75.
    const float height = float(n) * iconHeight + float(n + 1) * spaceHeight;
    float y = spaceHeight - 0.5f * height;
    for (int i = 0; i < n; ++i)
    {
        eUINode* item = currentItems[i];
        y += 0.5f * iconHeight;
        item->setLocalPosition(ePoint2(0.0f, y));
        eUINode* moving = i < currentMovingItems.count ? currentMovingItems[i] : nullptr;
        // The draggable copy waits beside its item, at x = -67.5 for an icon width of 75. The last
        // item is left out because it cannot be dragged.
        if (moving && i < n - 1)
            moving->setLocalPosition(ePoint2(item->getLocalPosition().x - (0.5f * iconWidth + 30.0f), y));
        const eString& name = item->getName();
        if (name == "apple")
            setCountText(item, theGame.getPersistentFloat(101));
        else if (name == "carrot")
            setCountText(item, theGame.getPersistentFloat(102));
        else if (name == "sugar")
            setCountText(item, theGame.getPersistentFloat(103));
        // A rebuild during a drag must not hide the copy that is being carried.
        if (moving && !(dragging && i == selectedIndex))
            moving->setBlend(0.0f);
        y += 0.5f * iconHeight + spaceHeight;
    }
    actions->setMaxSpace(ePoint2(100.0f, height));
    playEffect("show_menu", true);
    playEffect("show_all", false);
    if (currentListName == "feeding_actions")
        playEffect("show_targets_feeding", true);
    menuBuilt = true;
}

// Remembers who is to get "exclamationPressed". Hiding sets the duration to 0, which update reads
// as the sign to begin again at 100 the next time the icon is shown.
void eUIGroomingActivities::showIcon(eRefCounter* receiver, bool on)
{
    iconReceiver = receiver;
    iconShown = on;
    if (on)
        playEffect("show_icon", true);
    else
    {
        playEffect("show_icon", false);
        exclamationDuration = 0.0f;
    }
}

void eUIGroomingActivities::showArrow(bool inList, eString item, eString)
{
    eUINode* found = nullptr;
    const eArray<eUINode*>& pool = inList ? currentItems : activityNodes;
    // Takes the first node of that name, from the open list or from the activity row. Without a
    // match the arrow stays where it is.
    for (int i = 0; i < pool.count && !found; ++i)
        if (pool[i]->getName() == item)
            found = pool[i];
    if (!found)
        return;
    eUINode* arrow = findNode(eString("arrow"));
    const ePoint2 lt = found->getLeftTop();
    if (inList)
    {
        // Beside a list item the arrow is turned by 90 degrees. For an item whose corner is (0, 0)
        // and icons of 75 it goes to (-150, 37.5); in the row it would go to (37.5, -150)
        // unturned.
        arrow->setLocalPosition(ePoint2(lt.x - 2.0f * iconWidth, lt.y + 0.5f * iconHeight));
        arrow->setRotationDegrees(90.0f);
    }
    else
    {
        arrow->setLocalPosition(ePoint2(lt.x + 0.5f * iconWidth, lt.y - 2.0f * iconHeight));
        arrow->setRotationDegrees(0.0f);
    }
}

void eUIGroomingActivities::setAvatar(Actor* horse)
{
    avatar = horse;
}

int eUIGroomingActivities::getRandomNum()
{
    return eCRand::rand();
}

// Decides which spots of the list are dirty. A record kept for the same meter value is shown
// again, so reopening the list does not reshuffle the spots; otherwise they are dealt at random
// and the result is kept.
void eUIGroomingActivities::setUpTargets(eString list, int)
{
    const float v = clamp100(meter(pfBrushing));
    eArray<eUINode*> cells;
    cellsOf(findNode(list), cells);
    const int c = cells.count;
    // Start from a clean list, since both ways below only switch spots on.
    for (int i = 0; i < c; ++i)
        cells[i]->setBlendMod(0.0f);
    // An empty list has no spot to pick.
    if (c == 0)
        return;
    if (showKeptSpots(cells, v))
        return;
    // The number of dirty spots follows the meter: with 9 cells a value of 50 gives 5. A full
    // meter gives 10, one more than there are cells, and the surplus pick below finds nothing and
    // is dropped.
    const int d = eFloatToInt(v / (100.0f / float(c + 1)));
    for (int k = 0; k < d; ++k)
    {
        int pick = eCRand::rand() % c;
        if (cells[pick]->getBlendMod() != 0.0f)
        {
            // The random cell is already dirty, so the first clean one is taken instead. This
            // keeps the count at d as long as clean cells remain.
            pick = -1;
            for (int i = 0; i < c && pick < 0; ++i)
                if (cells[i]->getBlendMod() == 0.0f)
                    pick = i;
        }
        if (pick >= 0)
            cells[pick]->setBlendMod(1.0f);
    }
    keepSpots(cells, v);
}

// Restores the spots from a record of three big-endian values: the meter as a float, the number of
// cells and a bit mask. The float is compared exactly, so v has to be the same clamped meter value
// that keepSpots was given. False means the caller has to deal anew, and no cell has been changed
// by then.
bool eUIGroomingActivities::showKeptSpots(const eArray<eUINode*>& cells, float v)
{
    unsigned char bytes[KEPT_SPOTS_BYTES];
    bool created = false;
    if (cells.count > MAX_KEPT_SPOTS ||
        !theGame.buffers.getBufferExact(keptSpotsName(pfBrushing).c_str(), bytes, KEPT_SPOTS_BYTES, &created) ||
        created)
        return false;
    // Kept at another value of the meter, or for another layout: dealt anew.
    if (getBEFloat(bytes) != v || getBE32(bytes + 4) != uint32_t(cells.count))
        return false;
    // Bit i belongs to cell i: a mask of 5 marks cells 0 and 2. The mask has 32 bits, so
    // MAX_KEPT_SPOTS must not exceed 32.
    const uint32_t dirty = getBE32(bytes + 8);
    for (int i = 0; i < cells.count; ++i)
        if ((dirty >> i) & 1u)
            cells[i]->setBlendMod(1.0f);
    return true;
}

// Writes the current look of the cells together with the meter value it belongs to. Call it after
// the cells and the meter have both been changed, or showKeptSpots will reject the record or bring
// back an old pattern.
void eUIGroomingActivities::keepSpots(const eArray<eUINode*>& cells, float v)
{
    // A layout of more spots than the mask holds is dealt every time.
    if (cells.count > MAX_KEPT_SPOTS)
        return;
    uint32_t dirty = 0;
    for (int i = 0; i < cells.count; ++i)
        if (cells[i]->getBlendMod() != 0.0f)
            dirty |= 1u << i;
    unsigned char bytes[KEPT_SPOTS_BYTES];
    putBEFloat(bytes, v);
    putBE32(bytes + 4, uint32_t(cells.count));
    putBE32(bytes + 8, dirty);
    // The game is marked as changed only if the buffer took the record.
    if (theGame.buffers.setBufferExact(keptSpotsName(pfBrushing).c_str(), bytes, KEPT_SPOTS_BYTES))
        theGame.setDirtyFlag();
}

void eUIGroomingActivities::setTargetTransform(eTransform* t, eString cell)
{
    if (!t)
        return;
    // The first registration of a transform wins; a repeated call is ignored even if it names
    // another cell.
    for (int i = 0; i < targets.count; ++i)
        if (targets[i].transform.get() == t)
            return;
    Target tg;
    tg.transform = t;
    tg.cell = findNode(cell);
    targets.add(tg);
}

void eUIGroomingActivities::positionTargets(const eString& list)
{
    eArray<eUINode*> cells;
    cellsOf(findNode(list), cells);
    for (int i = 0; i < cells.count; ++i)
    {
        eUINode* cell = cells[i];
        // Clean spots are invisible, so they are not projected.
        if (cell->getBlendMod() == 0.0f)
            continue;
        for (int k = 0; k < targets.count; ++k)
            if (targets[k].cell == cell && targets[k].transform)
            {
                // p goes in as a world position and comes back as a screen position. If the
                // conversion fails the cell keeps its previous place.
                ePoint3 p = targets[k].transform->getPos();
                if (convert3DPointInto2DScreenSpace(p, 0.95f))
                {
                    // Holds the full size of the cell and is halved in the next step: a 40 by 40
                    // cell over the point (100, 50) is placed at (80, 30), which centres it.
                    const ePoint2 half = cell->getMaxSpace();
                    cell->setLocalPosition(ePoint2(p.x - 0.5f * half.x, p.y - 0.5f * half.y));
                }
                cell->setRotationDegrees(0.0f);
            }
    }
}

// ---------------------------------------------------------------------------
// Feeding

void eUIGroomingActivities::tryFeeding()
{
    // Called whenever a dragged item enters its target, whatever the item is. Only apple, carrot
    // and oats start a meal; the rest return here with the drag still running. Oats have no stock,
    // so their count index stays -1.
    eUINode* item = currentItem(selectedIndex);
    if (!item)
        return;
    const eString& name = item->getName();
    int countIndex = -1;
    if (name == "apple")
        countIndex = 101;
    else if (name == "carrot")
        countIndex = 102;
    else if (name != "oats")
        return;
    // Cleared before processAction, which would otherwise take the item's released action for a
    // drop. selectedIndex is kept, because update still needs the item to fade it.
    dragging = false;
    dropAccepted = false;
    eatClock = 0.0f;
    processAction(item->_depressedAction);
    // Set only after processAction, which ignores each action while eating is true and would have
    // swallowed the release.
    eating = true;
    if (actor)
        sendv(actor, "feedingTime");
    theUIDrawer.disableAllBelow(kEatingPriority);
    playEffect("disable_actions", true);
    if (countIndex >= 0)
    {
        // The press already required a stock of at least 1, so the count does not fall below 0
        // here.
        const float left = theGame.getPersistentFloat(countIndex) - 1.0f;
        theGame.setPersistentFloat(countIndex, left);
        setCountText(item, left);
    }
}

void eUIGroomingActivities::finishEating()
{
    // Lifts the block only if a meal set it, so an extra call from the script does not enable the
    // screens twice.
    if (eating)
        theUIDrawer.enableAllBelow(kEatingPriority);
    playEffect("disable_actions", false);
    eating = false;
}

void eUIGroomingActivities::bonusEating()
{
    // The meter is only clamped and shown here, not lowered: 120 becomes 100 and 40 stays 40.
    const float v = clamp100(meter(pfFeeding));
    setMeter(pfFeeding, v);
    showHeart("heart2.fill", v);
    playEffect("heart_bonus", true, true);
}

// ---------------------------------------------------------------------------
// The brushing drop

namespace
{
// Sees every candidate hit and takes none: it remembers the last point and
// whose geometry it was.
class eGroomingTracer : public eClosestDistanceTracer
{
public:
    eGroomingTracer() : eClosestDistanceTracer(0xa0) {}
    int hitAccepted(const ePoint3& point, eGeometry* geo, int, ePlane&) override
    {
        hitPoint = point;
        // Reset for each hit, so hitActor belongs to the last point and not to an earlier one. It
        // stays null for geometry with no Actor among its parents.
        hitActor = nullptr;
        for (eNode* n = geo; n; n = n->getParent())
            if (n->instanceOf(&Actor::_TypeInfo))
            {
                hitActor = static_cast<Actor*>(n);
                break;
            }
        moved = true;
        return 0;
    }
    ePoint3 hitPoint = ePoint3(0.0f);
    Actor* hitActor = nullptr;
    bool moved = false;
};
} // namespace

void eUIGroomingActivities::traceDrop(const eString& itemName)
{
    // Casts a ray from the camera through the pointer into the avatar's box and passes the first
    // hit that belongs to an Actor to dropHit. Without a camera, an avatar or a box the drop has
    // no effect.
    eObserver* cam = actor ? theMPGame.getObserverByActor(actor) : nullptr;
    if (!cam)
        cam = appObserver();
    if (!cam || !avatar)
        return;
    // Distance of an image plane of height 1, so 90 degrees give 0.5. The direction is not
    // normalised: through the screen centre the ray is then 200 units long.
    const float f = 0.5f / std::tan(0.5f * cam->fovY * 3.14159265f / 180.0f);
    const float aspect = eMPGame::getAspect() * (ORTHO_H > 0.0f ? ORTHO_W / ORTHO_H : 4.0f / 3.0f);
    const ePoint2 ptr = eInputManager::getCursorPos();
    const float u = (ptr.x - 0.5f) * aspect, w = -(ptr.y - 0.5f);
    const ePoint3 dir = cam->right * u + cam->up * w + cam->dir * f;
    const ePoint3 velocity =
        actor ? ePoint3(actor->velocity[0], actor->velocity[1], actor->velocity[2]) * 10.0f : ePoint3(0.0f);
    ePoint3 from = cam->getPos() + velocity;
    const ePoint3 to = cam->getPos() + dir * 400.0f + velocity;
    eALBox* box = static_cast<eNode*>(avatar.get())->getALBox();
    Actor* hit = nullptr;
    ePoint3 at(0.0f);
    // Geometry without an Actor in front of the horse must not end the search, so the ray restarts
    // behind it, at most 7 times in all.
    for (int tries = 0; tries < 7 && box; ++tries)
    {
        eGroomingTracer t;
        t.perform(box, from, to);
        if (t.hitActor)
        {
            hit = t.hitActor;
            at = t.hitPoint;
            break;
        }
        if (!t.moved)
            break;
        // Moves on by a thousandth of the remaining way, 0.2 units when 200 are left, so that the
        // same surface is not met again.
        from = t.hitPoint + (to - t.hitPoint) * 0.001f;
    }
    if (hit)
        dropHit(hit, at, itemName);
}

void eUIGroomingActivities::dropHit(Actor* hit, const ePoint3& at, const eString& itemName)
{
    // Also covers the case that no list was chosen yet, when the index is -1.
    if (currentListIndex < 0 || currentListIndex >= particleSlots.count)
        return;
    GroomingParticleEffect& slot = particleSlots[currentListIndex];
    // A slot without an emitter ends the drop: nothing moves, no meter changes.
    if (!slot.emitter || !slot.holder)
        return;
    // The world position is written as well, so that the emitter restarted just below begins at
    // the new point.
    slot.holder->localSRP.position = at;
    slot.holder->worldSRP.position = at;
    slot.emitter->restartThenPlay();
    slot.hitActor = hit;
    if (currentListName == "brushing_actions" && target)
    {
        // Each spot is worth an equal share of the meter: with 5 spots a drop takes 20, so 60
        // becomes 40.
        const int n = cellCount(target->getParent());
        if (n > 0)
            setMeter(pfBrushing, clamp100(clamp100(meter(pfBrushing)) - 100.0f / float(n)));
        // Wiped before keepSpots runs, because the mask is read from the blend mods.
        target->setBlendMod(0.0f);
        // The wiped spot stays clean with the meter it lowered.
        eArray<eUINode*> spots;
        cellsOf(target->getParent(), spots);
        keepSpots(spots, clamp100(meter(pfBrushing)));
        // Cleared after its parent was used for the spots. Another drop needs a new target, so one
        // spot cannot lower the meter twice.
        target = nullptr;
        showHeart("heart3.fill", meter(pfBrushing));
        playEffect("heart_bonus", true, true);
        if (actor)
            sendv(actor, itemName.c_str());
    }
}

// ---------------------------------------------------------------------------
// Actions

void eUIGroomingActivities::processAction(const eString& name)
{
    // During a meal actions are swallowed, even "backPressed", and do not reach the base class.
    if (eating)
        return;
    // Back works in two levels: from an open list it returns to the row of activities, and from
    // the row it sets exitRequested. While the horse is being stroked it is ignored.
    if (name == "backPressed")
    {
        if (stroking)
            return;
        playEffect("show_small_hearts", false);
        if (!currentListName.isEmpty())
        {
            showActions(currentListName, false);
            currentListName = eString();
            showNodes(true);
            exitRequested = false;
            movingEnabled = true;
        }
        else
            exitRequested = true;
        lastForwarded = name;
        eUIRoot::processAction(name);
        return;
    }
    // The release of the dragged item. The screen's navigation also sends
    // the item's released action when the pointer merely leaves the item with
    // the button still held: that is the carry, not the drop, so the drop
    // waits until button 0 is up.
    eUINode* dragged = currentItem(selectedIndex);
    if (dragging && dragged && !dragged->_depressedAction.isEmpty() && name == dragged->_depressedAction &&
        eInputManager::isUp(0))
    {
        // Copied because the name is still needed for traceDrop after the drag state has been
        // reset.
        const eString draggedName = dragged->getName();
        dragging = false;
        playOnItem(dragged, "fade", true, true);
        playOnItem(dragged, "activate", false, false);
        playOnItem(dragged, "targeteff", false, false);
        selectedIndex = -1;
        // dropAccepted is true only while the pointer is over a target. Food is excluded because
        // tryFeeding has dealt with it on entering the target.
        if (dropAccepted && currentListName != "feeding_actions")
            traceDrop(draggedName);
        lastForwarded = name;
        eUIRoot::processAction(name);
        return;
    }
    // A press of an item (the last one is the list's own, never dragged). A
    // press that cannot start a drag (no apple or carrot left, the dragged
    // copies switched off) is ignored and only reaches the script.
    if (!dragging && selectedIndex < 0 && movingEnabled && !eating)
        for (int i = 0; i + 1 < currentItems.count; ++i)
        {
            eUINode* item = currentItems[i];
            if (item->_pressedAction.isEmpty() || name != item->_pressedAction)
                continue;
            // The stock is held as a float, so anything below 1 counts as empty. The last test
            // reads the moving list that belongs to the open list.
            const bool none = (name == "applePressed" && theGame.getPersistentFloat(101) < 1.0f) ||
                              (name == "carrotPressed" && theGame.getPersistentFloat(102) < 1.0f) ||
                              (currentListIndex >= 0 && currentListIndex < movingLists.count &&
                               !movingLists[currentListIndex]->isActive());
            if (none)
                break;
            eUINode* moving = i < currentMovingItems.count ? currentMovingItems[i] : nullptr;
            dragging = true;
            selectedIndex = i;
            if (moving)
            {
                moving->setBlend(1.0f);
                moving->_pressed = true;
            }
            playOnItem(item, "fade", false, true);
            playOnItem(item, "activate", false, false);
            playOnItem(item, "targeteff", false, false);
            dropAccepted = false;
            if (movingEnabled)
            {
                target = nullptr;
                // Looks for the target that belongs to the item by name, so "apple" is paired with
                // "apple_target". Without such a node target stays null until a select action
                // finds one.
                for (int k = 0; k < _namedNodes.count; ++k)
                    if (_namedNodes[k]->getName() == item->getName() + "_target")
                    {
                        target = _namedNodes[k];
                        break;
                    }
            }
            lastForwarded = name;
            eUIRoot::processAction(name);
            return;
        }
    if (name == "petting_1Pressed" || name == "petting_2Pressed" || name == "petting_3Pressed")
    {
        // A second petting cannot start while one is running or its hearts are still busy, and the
        // action is then not passed on.
        if (stroking || anyHeartBusy())
            return;
        strokingBase = meter(pfStroking);
        const float bonus = name == "petting_1Pressed" ? 20.0f : name == "petting_2Pressed" ? 30.0f : 50.0f;
        // The floor for this petting: a meter of 70 with "petting_2Pressed" gives 40. It may fall
        // below 0, as 10 with "petting_3Pressed" gives -40.
        strokingMinimum = strokingBase - bonus;
        pointerHistory.empty();
        screenClock = 0.0f;
        playEffect("show_menu", false);
    }
    else if (name == "sugarPressed")
    {
        // Sugar clears the stroking meter at once and costs one piece. With none left nothing
        // changes here, but the action is still passed on below.
        if (theGame.getPersistentFloat(103) >= 1.0f)
        {
            eUINode* fill = findNode(eString("heart1.fill"));
            if (fill->instanceOf(&eUIImage::_TypeInfo))
                static_cast<eUIImage*>(fill)->setCropMod(ePoint4(0.0f, 0.0f, 0.0f, 0.0f));
            fill->setLocalPosition(ePoint2(0.0f, 0.0f));
            playEffect("heart_bonus", true, true);
            setMeter(pfStroking, 0.0f);
            const float left = theGame.getPersistentFloat(103) - 1.0f;
            theGame.setPersistentFloat(103, left);
            for (int i = 0; i < currentItems.count; ++i)
                if (currentItems[i]->getName() == "sugar")
                    setCountText(currentItems[i], left);
        }
    }
    else if (name == "strokePressed" || name == "pStrokePressed")
    {
        strokingBase = meter(pfStroking);
        showHeart("heart1.fill", strokingBase);
        playEffect("show_small_hearts", true);
    }
    else if (dragged && dragging && movingEnabled && startsWith(name, dragged->getName() + "_target"))
    {
        // The two endings do not overlap: "apple_target_deselected" has an "e" before "selected",
        // so it fails the "_selected" test and reaches the other branch.
        if (endsWith(name, "_selected"))
        {
            playOnItem(dragged, "targeteff", true, false);
            dropAccepted = true;
            // The action names the spot that was entered, so among several targets the one with
            // this select action replaces the one chosen at the press.
            for (int k = 0; k < _namedNodes.count; ++k)
                if (_namedNodes[k]->_selectAction == name)
                {
                    target = _namedNodes[k];
                    break;
                }
            // A treat is eaten as soon as it reaches the target, without waiting for the release.
            // For other items the call returns at once and the drag goes on.
            tryFeeding();
        }
        else if (endsWith(name, "deselected"))
        {
            // Leaving the target withdraws the permission, so a release outside it ends the drag
            // without a trace.
            dropAccepted = false;
            playOnItem(dragged, "targeteff", false, false);
            target = nullptr;
        }
    }
    // Remembered for update, which compares it with the exclamation icon's pressed action.
    lastForwarded = name;
    eUIRoot::processAction(name);
}

// ---------------------------------------------------------------------------
// The frame

void eUIGroomingActivities::update(eAnimate* clock)
{
    // The panel rests when nothing is shown or fading. Effects count too, otherwise a closing menu
    // would stop halfway, as the base update is skipped as well.
    const bool busy = actionsShown || effectPlaying("show_all") || nodesShown || effectPlaying("show_menu") ||
                      iconShown || effectPlaying("show_icon") ||
                      (postExclamation && ((postExclamationNode && postExclamationNode->getBlend() > 0.0f) ||
                                           effectPlaying("show_postExclamation")));
    if (!busy)
        return;
    const float dt = clock ? clock->getDelta() : 0.0f;

    // The exclamation button blinks ever faster.
    if (iconShown)
    {
        // A duration of 0 marks a fresh start, set by showIcon(false) and restart.
        if (exclamationDuration == 0.0f)
            exclamationDuration = 100.0f;
        if (!effectPlaying("show_icon"))
        {
            playEffect("show_icon", true);
            playEffect("highlightExclamation", true);
        }
        // Falls by 1 per 10 frames, so the way from 100 down to the floor of 3 takes 970 frames.
        exclamationDuration -= 0.1f * dt;
        if (exclamationDuration < 3.0f)
            exclamationDuration = 3.0f;
        setRootEditableFloat(eString("exclamationDuration"), exclamationDuration);
    }
    // The old menu has finished fading, so its items can now be replaced. The flag is cleared
    // first so that the rebuild runs once.
    if (menuRebuildPending && !effectPlaying("show_menu"))
    {
        menuRebuildPending = false;
        setUpMenu();
    }
    // A released treat that was not eaten falls off the screen.
    eUINode* selected = currentItem(selectedIndex);
    eUINode* selectedMoving = selectedIndex >= 0 && selectedIndex < currentMovingItems.count
                                  ? currentMovingItems[selectedIndex]
                                  : nullptr;
    if (!eating && !dragging && selected && selectedMoving)
    {
        fallClock += dt;
        ePoint2 p = selectedMoving->getLocalPosition();
        p.y += 0.1f * fallClock * fallClock;
        selectedMoving->setLocalPosition(p);
        // The copy's y is measured from the middle of the screen, so half the height plus one icon
        // lies beyond the lower edge. Only then may another item be picked.
        if (p.y > 0.5f * ORTHO_H + iconHeight)
            selectedIndex = -1;
    }
    // A button let go away from the item may bring no released action, so the panel sends it
    // itself. Without this the drag would go on with the button up.
    if (dragging && selected && eInputManager::isUp(0))
        processAction(selected->_depressedAction);
    if (dragging && selectedMoving)
    {
        selectedMoving->setBlend(1.0f);
        const ePoint2 ptr = eInputManager::getCursorPos();
        const float width = selectedMoving->getMaxSpace().x * selectedMoving->getScale().x;
        // The copy's origin is the right edge in x and the middle in y. With the pointer at the
        // screen centre and a width of 75 it lands at x = -0.5 * ORTHO_W - 37.5 and y = 0, centred
        // on the pointer in x.
        selectedMoving->setLocalPosition(
            ePoint2(ptr.x * ORTHO_W - ORTHO_W - 0.5f * width, ptr.y * ORTHO_H - 0.5f * ORTHO_H));
    }
    if (currentListName == "brushing_actions")
        positionTargets(eString("targets_brushing"));
    // The exclamation button was pressed.
    if (exclamationIcon && iconReceiver && _rootAsset && _rootAsset->getNumNodes() > 0)
    {
        eUINode* first = _rootAsset->getNode(0);
        eArray<eUINode*> children;
        cellsOf(first, children);
        // The icon is the second cell of the layout's first list, the same cell that drawChildren
        // moves.
        if (children.count > 1 && !children[1]->_pressedAction.isEmpty() &&
            lastForwarded == children[1]->_pressedAction)
            sendv(iconReceiver.get(), "exclamationPressed");
    }
    updateHearts(dt);
    if (eating)
    {
        eatClock += dt;
        // The item fades once the meal has lasted more than 5 frames. Resetting selectedIndex
        // makes this happen once per meal; eating itself stays true until finishEating is called.
        if (eatClock > 5.0f && selected)
        {
            playOnItem(selected, "fade", true, false);
            playOnItem(selected, "activate", false, false);
            playOnItem(selected, "targeteff", false, false);
            selectedIndex = -1;
        }
    }
    eUIRoot::update(clock);
}

// ---------------------------------------------------------------------------
// The exclamation icon over the hero

void eUIGroomingActivities::drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip,
                                         float blend)
{
    // Called by the layout's first list in place of its own drawing of the cells. It places the
    // icon over the hero, then draws the cells at the hero's depth.
    Actor* hero = appHero();
    eUINode* icon = nullptr;
    if (_rootAsset && _rootAsset->getNumNodes() > 0)
    {
        eArray<eUINode*> children;
        cellsOf(_rootAsset->getNode(0), children);
        if (children.count > 1)
            icon = children[1];
    }
    if (!hero || !icon)
        return;
    eNode* heroNode = hero;
    const eQuat rot = static_cast<eTransform*>(heroNode)->getRot();
    // A point 320 units along the hero's own z axis, turned with the hero, is projected to the
    // screen.
    ePoint3 p = rot * ePoint3(0.0f, 0.0f, 320.0f) + static_cast<eTransform*>(heroNode)->getPos();
    const bool visible = convert3DPointInto2DScreenSpaceFrontBack(p, 0.95f);
    if (!visible)
    {
        // When the point cannot be shown the icon is switched off and the list is not drawn in
        // this frame.
        icon->_active = false;
        return;
    }
    icon->_active = true;
    icon->setLocalPosition(ePoint2(p.x, p.y));
    eObserver* cam = appObserver();
    const float d = cam ? (cam->getPos() - static_cast<eTransform*>(heroNode)->getPos()).length() : 0.0f;
    // Full size up to 500 units, then shrinking: 4000 gives 0.5 and 7000 about 0.07. Beyond 7000
    // the scale is 0.
    const float s = d <= 500.0f ? 1.0f : d > 7000.0f ? 0.0f : 1.0f - (d - 500.0f) / 7000.0f;
    icon->setScale(ePoint2(s, s));
    const float z = p.z < 0.0f ? 0.0f : p.z > 1.0f ? 1.0f : p.z;
    // The hook returns the previous depth function, which is put back after drawing. It may be
    // null, hence the test at both places.
    const unsigned int kept = _DrawModelHooks.getSetDepthFunc ? _DrawModelHooks.getSetDepthFunc(3) : 0;
    // Maps a depth of 0 to 1 onto 1000 down to -1000, with 0.5 at 0; z is clamped first to stay in
    // that range.
    setSpriteZ(-(2000.0f * z - 1000.0f));
    for (int i = 0; i < cells.count; ++i)
        if (cells[i])
            cells[i]->draw(dc, clip, blend);
    // The sprite depth is shared state; left as it is, it would also apply to sprites drawn later.
    setSpriteZ(0.0f);
    if (_DrawModelHooks.getSetDepthFunc)
        _DrawModelHooks.getSetDepthFunc(kept);
}
