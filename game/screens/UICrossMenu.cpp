/*
 * Shares one action button among many listeners and gives four cross directions to one listener
 * apiece. Action entries compete by priority, and the winner's label is shown and its event sent
 * when the button goes down in update. The cross is driven by layout actions in processAction:
 * selecting a direction borrows the button's label and locks the button, and pressing sends the
 * direction's events. lockActionButton ties the halves together, keeping a press on the cross from
 * also firing the top action. Listeners have to register after begin or restart, since both wipe
 * the registrations.
 */
#include "game/screens/UICrossMenu.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite2D.h"

#include <cstdio>
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

E_TYPE_IMPL(eUICrossMenu, eUIRoot, 0x5D46A7C, TYPE_CLASS, eUICrossMenu::handler, nullptr, 0)

namespace
{
// Indexed by direction, 0 to 3. The words also build the names of layout actions and effects, such
// as "upPressed", "activate_up" and "move_up_to_1", so they have to match the layout.
const char* const kWords[eUICrossMenu::NUM_DIRECTIONS] = {"up", "right", "down", "left"};
const char* const kEvents[eUICrossMenu::NUM_DIRECTIONS] = {"onCrossUp", "onCrossRight", "onCrossDown",
                                                           "onCrossLeft"};
// The remote's A, which fires the action button.
const int kButtonA = 0;
} // namespace

eUICrossMenu::eUICrossMenu() = default;
eUICrossMenu::~eUICrossMenu() = default;

int eUICrossMenu::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        e->enumEvent("uiCrossMenuEvent", nullptr);
        enumMethod<&eUICrossMenu::registerForEvent>(e, "registerForEvent", t);
        enumMethod<&eUICrossMenu::setCanProcessEvents>(e, "setCanProcessEvents", t);
        enumMethod<&eUICrossMenu::getCanProcessEvents>(e, "getCanProcessEvents", t);
        enumMethod<&eUICrossMenu::getAction>(e, "getAction", t);
        enumMethod<&eUICrossMenu::registerActionButton>(e, "registerActionButton", t);
        enumMethod<&eUICrossMenu::unregisterActionButton>(e, "unregisterActionButton", t);
        enumMethod<&eUICrossMenu::setLockActionButton>(e, "setLockActionButton", t);
        enumMethod<&eUICrossMenu::setLockCross>(e, "setLockCross", t);
    }
    return eUIRoot::handler(self, msg);
}

// --- Session ------------------------------------------------------------------------------------

void eUICrossMenu::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    reset();
}

void eUICrossMenu::end(Actor* a, State* s)
{
    eUIRoot::end(a, s);
}

void eUICrossMenu::restart()
{
    iconOrder.empty();
    reset();
    eUIRoot::restart();
}

void eUICrossMenu::reset()
{
    actionButtons.empty();
    lockActionButton = false;
    lockCross = false;
    loadIcons();
    lastCrossEvent = "dummy";
    // The action button stays dead until this is turned on; update does not read it before then.
    canProcessEvents = false;
    for (int d = 0; d < NUM_DIRECTIONS; ++d)
    {
        crossListeners[d].reset();
        // Placeholder events; registerForEvent replaces them, and an unregistered direction sends
        // nothing.
        crossEvents[d] = kEvents[d];
        crossLabels[d] = eStringW();
        crossPressed[d] = crossHovered[d] = crossRegistered[d] = false;
        crossEffects[d] = eString("activate_") + kWords[d];
    }
    actionLatch = false;
}

void eUICrossMenu::loadIcons()
{
    const char* normal = nullptr;
    const char* disabled = nullptr;
    // The Wii pictures win when both tests hold. When neither does, normal stays null and the
    // layout keeps its own pictures.
    if (theGlobalSettings.isWiiOrSim())
    {
        normal = "ui\\crossMenu\\actionButton.tga";
        disabled = "ui\\crossMenu\\actionButton_disabled.tga";
    }
    else if (theGlobalSettings.isPCOrSim())
    {
        normal = "ui\\crossMenu\\LMB.tga";
        disabled = "ui\\crossMenu\\LMB_disabled.tga";
    }
    eUINode* node = getRootAsset() ? findNode("actionButton") : nullptr;
    if (!normal || !node || !node->instanceOf(&eUIArrayArea::_TypeInfo))
        return;
    eUIArrayArea* button = static_cast<eUIArrayArea*>(node);
    const char* files[2] = {normal, disabled};
    // Cell 0 takes the normal picture and cell 1 the disabled one; cell 2 is the label that
    // labelNode finds.
    for (int i = 0; i < 2 && i < button->getNumCells(); ++i)
        if (eUINode* n = button->getCell(i); n && n->instanceOf(&eUIImage::_TypeInfo))
            static_cast<eUIImage*>(n)->setImage(createMaterialForDrawProxy(files[i], eMaterial::TM_BLEND, false));
}

// --- The action button ---------------------------------------------------------------------------

eUITextArea* eUICrossMenu::labelNode() const
{
    eUINode* node = getRootAsset() ? const_cast<eUICrossMenu*>(this)->findNode("actionButton") : nullptr;
    if (!node || !node->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* button = static_cast<eUIArrayArea*>(node);
    eUINode* text = button->getNumCells() > 2 ? button->getCell(2) : nullptr;
    return text && text->instanceOf(&eUITextArea::_TypeInfo) ? static_cast<eUITextArea*>(text) : nullptr;
}

eStringW eUICrossMenu::getLabel() const
{
    eUITextArea* t = labelNode();
    return t ? t->getText() : eStringW();
}

int eUICrossMenu::topAction() const
{
    int top = -1;
    // The strict comparison lets the earliest entry win a tie: priorities 1, 3, 3 give index 1. An
    // empty list gives -1.
    for (int i = 0; i < actionButtons.count; ++i)
        if (top < 0 || actionButtons[i].priority > actionButtons[top].priority)
            top = i;
    return top;
}

void eUICrossMenu::playAssetEffect(const eString& name, bool forwards)
{
    // An effect the layout does not have is skipped, so a simpler layout works without it.
    if (eUIAsset* root = getRootAsset())
        if (root->findEffect(name) >= 0)
            root->playEffectByName(name, forwards, false);
}

void eUICrossMenu::showTopLabel(bool playEffect)
{
    // Does not look at lockActionButton itself; registerActionButton tests it before calling. With
    // no entry left the label is emptied and the effect runs backwards.
    const int top = topAction();
    if (eUITextArea* t = labelNode())
        t->setText(top >= 0 ? actionButtons[top].label : eStringW());
    if (playEffect)
        playAssetEffect("activate_A", top >= 0);
}

void eUICrossMenu::restoreActionButton()
{
    showTopLabel(true);
}

void eUICrossMenu::notify(const eLiveRef& listener, const char* name)
{
    if (eRefCounter* who = listener.get())
        sendv(who, name);
}

void eUICrossMenu::registerActionButton(eStringW label, int priority, eObject* listener, eString eventName)
{
    int found = -1;
    // Listener and event name together identify an entry. Registering the pair again updates it in
    // place, so there is one entry per pair and it keeps its rank among equal priorities.
    for (int i = 0; i < actionButtons.count && found < 0; ++i)
        if (actionButtons[i].listener.is(listener) && actionButtons[i].eventName == eventName)
            found = i;
    if (found >= 0)
    {
        actionButtons[found].label = label;
        actionButtons[found].priority = priority;
    }
    else
    {
        ActionInfo info;
        info.label = label;
        info.listener.set(listener);
        info.eventName = eventName;
        info.priority = priority;
        actionButtons.add(info);
    }
    // While the button is locked the label may belong to a cross direction, so the new entry waits
    // for restoreActionButton to show it.
    if (!lockActionButton)
        showTopLabel(true);
}

void eUICrossMenu::unregisterActionButton(eObject* listener, eString eventName)
{
    for (int i = 0; i < actionButtons.count; ++i)
        if (actionButtons[i].listener.is(listener) && actionButtons[i].eventName == eventName)
        {
            actionButtons.cutByIndex(i);
            // With entries left the button stays lit and just its label changes; removing the last
            // one plays the effect backwards.
            if (actionButtons.count > 0)
                showTopLabel(false);
            else
                showTopLabel(true);
            return;
        }
}

// --- The cross -----------------------------------------------------------------------------------

void eUICrossMenu::registerForEvent(eStringW label, int direction, eObject* listener, eString eventName)
{
    if (direction < 0 || direction >= NUM_DIRECTIONS)
    {
        warningf("eUICrossMenu: no direction %i (0 up, 1 right, 2 down, 3 left).", direction);
        return;
    }
    const int d = direction;
    // "unregister" as an event name is a command, obeyed just for the listener that holds the
    // direction. It also releases the action button and closes the gap among the icons.
    if (eventName == "unregister")
    {
        if (crossRegistered[d] && crossListeners[d].is(listener))
        {
            crossRegistered[d] = false;
            lockActionButton = false;
            restoreActionButton();
            playAssetEffect(crossEffects[d], false);
            setUpPositions(d, false);
        }
        return;
    }
    // The holder may register again to change its label or event; another listener is refused
    // until the direction is free.
    if (crossRegistered[d] && !crossListeners[d].is(listener))
    {
        warningf("There is something already registered for event %s", crossEvents[d].c_str());
        return;
    }
    crossLabels[d] = label;
    crossListeners[d].set(listener);
    crossEvents[d] = eventName;
    crossRegistered[d] = true;
    playAssetEffect(crossEffects[d], true);
    setUpPositions(d, true);
}

int eUICrossMenu::slotOf(int direction) const
{
    for (int i = 0; i < iconOrder.count; ++i)
        if (iconOrder[i] == direction)
            return i;
    return -1;
}

void eUICrossMenu::setIconOnPosition(int direction, int slot, bool forwards)
{
    // Slot 0 needs no move, and there are move effects for slots 1 and 2 alone.
    if (slot != 1 && slot != 2)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "move_%s_to_%d", kWords[direction], slot);
    playAssetEffect(eString(name), forwards);
}

void eUICrossMenu::setUpPositions(int direction, bool add)
{
    const int at = slotOf(direction);
    if (add)
    {
        // A direction that already has a slot keeps it, so registering again does not move its
        // icon.
        if (at < 0)
        {
            iconOrder.add(direction);
            setIconOnPosition(direction, iconOrder.count - 1, true);
        }
        return;
    }
    if (at < 0)
        return;
    // Each later icon undoes its old move and plays the one for the slot before. Removing up from
    // up, right, down brings right from slot 1 to 0 and down from 2 to 1.
    for (int j = at; j + 1 < iconOrder.count; ++j)
    {
        setIconOnPosition(iconOrder[j + 1], j + 1, false);
        setIconOnPosition(iconOrder[j + 1], j, true);
    }
    setIconOnPosition(direction, at, false);
    // Cut last, because the loop above still works with the old slots.
    iconOrder.cutByIndex(at);
}

void eUICrossMenu::processAction(const eString& action)
{
    for (int d = 0; d < NUM_DIRECTIONS; ++d)
        if (action == eString(kWords[d]) + "Selected" && crossRegistered[d] && !lockCross)
        {
            // Clearing crossPressed arms the direction for one press; it has to be selected again
            // before it can send another.
            crossHovered[d] = true;
            crossPressed[d] = false;
            lockActionButton = true;
            if (eUITextArea* t = labelNode())
                t->setText(crossLabels[d]);
            playAssetEffect("activate_A", true);
            theUIDrawer.switchCursorToNormal();
            if (actor)
                sendv(actor, "disableMouseInteraction");
        }
    for (int d = 0; d < NUM_DIRECTIONS; ++d)
        if (action == eString(kWords[d]) + "Pressed" && crossRegistered[d] && !crossPressed[d] && !lockCross &&
            crossHovered[d])
        {
            crossPressed[d] = true;
            restoreActionButton();
            // Set before the messages go out, so it already names the new event while the listener
            // handles them.
            lastCrossEvent = crossEvents[d];
            theUIDrawer.restoreCursor();
            // The listener may unregister as it hears the first message.
            const eLiveRef listener = crossListeners[d];
            const eString event = crossEvents[d];
            // The common message goes first, then the one the listener chose.
            notify(listener, "uiCrossMenuEvent");
            notify(listener, event.c_str());
        }
    for (int d = 0; d < NUM_DIRECTIONS; ++d)
        if (action == eString(kWords[d]) + "Depressed" && crossRegistered[d] && !lockCross && crossHovered[d] && actor)
            sendv(actor, "enableMouseInteraction");
    for (int d = 0; d < NUM_DIRECTIONS; ++d)
        if (action == eString(kWords[d]) + "Deselected" && crossRegistered[d] && !lockCross && crossHovered[d])
        {
            crossHovered[d] = false;
            // A press has already restored the cursor, so this undoes the selection just for a
            // direction left without one.
            if (!crossPressed[d])
            {
                lockActionButton = false;
                theUIDrawer.restoreCursor();
                if (actor)
                    sendv(actor, "enableMouseInteraction");
            }
            restoreActionButton();
        }
    eUIRoot::processAction(action);
}

void eUICrossMenu::update(eAnimate* clock)
{
    // Runs before the button is read below, so a press on a registered direction does not also
    // fire the top action in the same update.
    for (int d : {UP, DOWN, LEFT, RIGHT})
        if (getActionID() == eString(kWords[d]) + "Pressed")
        {
            if (!lockActionButton && crossRegistered[d])
                lockActionButton = true;
            break;
        }
    if (canProcessEvents)
    {
        const bool held = eInputManager::isDown(kButtonA);
        // The latch gives one event per press. It is set even with no entry, so an action
        // registered while the button is held waits for a new press. During a lock it keeps its
        // value.
        if (held && !actionLatch && !lockActionButton)
        {
            actionLatch = true;
            const int top = topAction();
            if (top >= 0)
            {
                // The listener may unregister itself as it hears the event.
                const eLiveRef listener = actionButtons[top].listener;
                const eString event = actionButtons[top].eventName;
                notify(listener, event.c_str());
            }
        }
        else if (!held && actionLatch && !lockActionButton)
            actionLatch = false;
    }
    eUIRoot::update(clock);
}
