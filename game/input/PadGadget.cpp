/*
 * Reads one pad on each update and packs its buttons and stick directions into a 32-bit state
 * word. Comparing the word with the previous one yields the press and release events sent to the
 * actor, limited to the bits that begin() found handlers for. getStatus() answers script
 * conditions from the same word and the processed sticks. Disabled steering, the subjective view
 * and a switch shared by all pads can blank the input. The word can also be packed for
 * replication, and the heading methods combine the left stick with the camera copied during the
 * update.
 */
#include "game/input/PadGadget.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/render/Ortho.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/script/classes/When.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <ostream>

E_TYPE_IMPL(ePadGadget, Gadget, 0x2FBAD, TYPE_CLASS, ePadGadget::handler, nullptr, 0)

bool ePadGadget::EnableAllPadGadgets = true;
ePadGadget::NetHooks ePadGadget::_NetHooks;

namespace
{
// Press and release event names by state-word bit; bits below 8 have none.
const char* const kPressNames[32] = {nullptr,  nullptr,  nullptr,  nullptr,  nullptr,  nullptr,  nullptr,  nullptr,
                                     "select", "accept", "cancel", "speed",  "jump",   "brake",  "notes",  "cross",
                                     "circle", "quad",   "tri",    "start",  "skip",   "dup",    "dleft",  "dright",
                                     "ddown",  "debug1", "debug2", "debug3", "debug4", "debug5", "L1",     "R1"};
// Must stay parallel to the press names, since eventName() uses one bit number for both tables.
const char* const kReleaseNames[32] = {
    nullptr,    nullptr,    nullptr,    nullptr,    nullptr,    nullptr,    nullptr,    nullptr,
    "selectUp", "acceptUp", "cancelUp", "speedUp",  "jumpUp",   "brakeUp",  "notesUp",  "crossUp",
    "circleUp", "quadUp",   "triUp",    "startUp",  "skipUp",   "dupUp",    "dleftUp",  "drightUp",
    "ddownUp",  "debug1Up", "debug2Up", "debug3Up", "debug4Up", "debug5Up", "L1Up",     "R1Up"};

// The names a handler's message is matched against, in the order they are
// tried, with the bit each sets (-1: none). "select" comes first, so
// "stickLeft" is tried before "start" and "dleft" before "L1".
struct FinderName
{
    const char* name;
    int bit;
};
// The names are looked for inside the message, so one row serves both events: "jumpUp" contains
// "jump" and sets bit 12 as well. R2 and L2 are accepted as known but set no bit, so the mask does
// not show them.
const FinderName kFinderNames[] = {
    {"select", 8},  {"stickLeft", 2}, {"stickRight", 3}, {"stickUp", 4}, {"stickDown", 5}, {"accept", 9},
    {"cancel", 10}, {"speed", 11},    {"jump", 12},      {"brake", 13},  {"notes", 14},    {"cross", 15},
    {"circle", 16}, {"quad", 17},     {"tri", 18},       {"start", 19},  {"skip", 20},     {"dup", 21},
    {"dleft", 22},  {"dright", 23},   {"ddown", 24},     {"debug1", 25}, {"debug2", 26},   {"debug3", 27},
    {"debug4", 28}, {"debug5", 29},   {"L1", 30},        {"R1", 31},     {"R2", -1},       {"L2", -1}};

// The event names as strings shared by every message that carries them, so
// that raising an event copies no text.
const eString& eventName(int bit, bool release)
{
    // Filled on the first call and kept. Entries below 8 stay empty, so callers pass bits 8 to 31.
    static eString names[2][32];
    static bool made = false;
    if (!made)
    {
        for (int b = 8; b < 32; ++b)
        {
            names[0][b] = kPressNames[b];
            names[1][b] = kReleaseNames[b];
        }
        made = true;
    }
    return names[release ? 1 : 0][bit];
}

// The animation frames of this sub-step (30 to a second): the current
// scene's clock, else the actor's.
float frameDelta(eAnimate* clock)
{
    if (eScene* s = eScene::current())
        return s->getAnimate()->getDelta();
    return clock ? clock->getDelta() : 0.0f;
}

// Unit length when not zero.
ePoint3 unitOrZero(const ePoint3& v)
{
    const float len = v.length();
    return len != 0.0f ? v / len : v;
}

// The button finder: walks a state tree and collects the state-word bits
// that the pad gadget's handlers listen to, and the first states that hold
// a "cross" handler.
class ePadButtonFinder : public StateAction
{
public:
    explicit ePadButtonFinder(ePadGadget* pad) : gadget(pad) {}

    void action(State* state) override
    {
        Actor* actor = gadget->getActor();
        for (const eRef<When>& w : state->whens)
        {
            if (!w || !w->instanceOf(&WhenGadget::_TypeInfo))
                continue;
            // The sender is an index into the actor's gadgets. Handlers that listen to another
            // gadget are passed over, and so is an index out of range.
            const int slot = w->sender;
            if (!actor || slot < 0 || slot >= actor->gadgets.length() ||
                actor->gadgets[slot].get() != static_cast<Gadget*>(gadget))
                continue;
            // An index outside the string pool gives an empty message, which matches no name and
            // is reported as unknown below.
            const char* message =
                w->message >= 0 && w->message < Script::_stringPool.length() ? Script::_stringPool[w->message].c_str() : "";
            bool known = false;
            for (const FinderName& n : kFinderNames)
                if (std::strstr(message, n.name))
                {
                    if (n.bit >= 0)
                        mask |= 1u << n.bit;
                    known = true;
                    break;
                }
            if (!known)
                gadget->error("unknown when '%s.%s()'", gadget->getName().c_str(), message);
            if (std::strstr(message, "cross"))
            {
                // This counts handlers, not states, so a state with both "cross" and "crossUp" is
                // added twice. Counting goes on past the limit so that begin() can tell when the
                // list is incomplete.
                ++count;
                if (count <= int(ePadGadget::MAX_CROSS_STATES))
                    gadget->crossStates.add(state);
            }
        }
    }

    ePadGadget* gadget;
    unsigned int mask = 0;
    int count = 0;
};

int beginSubjectiveView(eObject* self, eMsg*)
{
    static_cast<ePadGadget*>(static_cast<Gadget*>(self))->subjectiveView = true;
    return -1;
}

int endSubjectiveView(eObject* self, eMsg*)
{
    static_cast<ePadGadget*>(static_cast<Gadget*>(self))->subjectiveView = false;
    return -1;
}

// begin() can run again for the same actor, and without the search each run would add the
// callbacks once more. Object and callback decide a match; the name does not.
void addListenerOnce(Actor* actor, Gadget* g, int (*cb)(eObject*, eMsg*), const char* name)
{
    for (const ListenerEntry& e : actor->listeners)
        if (e.object == g && e.callback == cb)
            return;
    actor->addListener(g, cb, name, nullptr);
}

float statusArgument(eObject* argument)
{
    float x = 0.0f;
    eGetNumber(argument, x);
    return x;
}
} // namespace

// Gives null for bits 0 to 7, which have no name, as well as for numbers out of range.
const char* ePadGadget_buttonName(int bit)
{
    return bit >= 0 && bit < 32 ? kPressNames[bit] : nullptr;
}

ePadGadget::ePadGadget()
    : reverseXStick(false), movementRate(1.0f), steeringDisabled(false), subjectiveView(false), continuousMask(0),
      prevPadState(0), padState(0), listenedMask(0), deadZone(0.1f), leftStick(0.0f), leftLength(0.0f),
      firstRangeZone(0.6f), rightStick(0.0f), remapActionKeysToArrows(false), stickUpIsCross(false),
      deadZoneTime(0.0f), crossOnly(false), inCrossState(false), uiNode(nullptr), padIndex(0), cameraPos(0.0f),
      cameraUp(0.0f), cameraDir(0.0f), wiimoteAcc(0.0f), nunchuckAcc(0.0f), cursorPos(0.0f, 0.0f)
{
    for (ePoint3& e : stickHistory)
        e = ePoint3(0.0f);
}

ePadGadget::~ePadGadget() = default;

int ePadGadget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // These two have no field behind them. Their changes arrive as "propChanged" messages
            // and are carried out in propertyChanged().
            e->enumAutoBProp3("resetJump", Property::OFFSET_MESSAGE, false);
            e->enumAutoBProp3("resetPunch", Property::OFFSET_MESSAGE, false);
            e->enumAutoFProp3("firstRangeZone", int(offsetof(ePadGadget, firstRangeZone)), 0.6f);
            e->enumAutoFProp3("deadZone", int(offsetof(ePadGadget, deadZone)), 0.1f);
            e->enumAutoBProp3("remapActionKeysToArrows", int(offsetof(ePadGadget, remapActionKeysToArrows)), false);
            e->enumAutoBProp3("stickUpIsCross", int(offsetof(ePadGadget, stickUpIsCross)), false);
            static const char* const plain[] = {"jumpContinous", "punchContinous", "stickLength0", "stickLength1",
                                                "stickRight",    "stickLeft",      "stickUp",      "stickDown",
                                                "stick",         "noStick"};
            for (const char* s : plain)
                e->enumStatus(s, nullptr);
            for (int b = 8; b < 32; ++b)
                e->enumStatus(kPressNames[b], nullptr);
            e->enumStatus("R2", nullptr);
            e->enumStatus("L2", nullptr);
            static const char* const withArgument[] = {"absleftXLt", "absleftYLt", "absrightXLt",
                                                       "absrightYLt", "rightXGt",   "rightXLt",
                                                       "leftXGt",    "leftXLt",    "leftLengthGT"};
            for (const char* s : withArgument)
                e->enumStatus(s, &eFloat::_TypeInfo);
            e->enumMsg("enableSteering", nullptr);
            e->enumMsg("disableSteering", nullptr);
            e->enumStatus("inDeadZoneTimeGT", &eFloat::_TypeInfo);
            e->enumMsg("setMovementRate", &eFloat::_TypeInfo);
            static const char* const stickEvents[] = {"stickRight", "stickLeft", "stickUp", "stickDown"};
            for (const char* s : stickEvents)
                e->enumEvent(s, nullptr);
            for (int b = 8; b < 32; ++b)
            {
                e->enumEvent(kPressNames[b], nullptr);
                e->enumEvent(kReleaseNames[b], nullptr);
            }
            for (const char* s : {"R2", "R2Up", "L2", "L2Up"})
                e->enumEvent(s, nullptr);
            enumMethod<&ePadGadget::globalEnable>(e, "globalEnable", &_TypeInfo);
            enumMethod<&ePadGadget::getCursorPosX>(e, "getCursorPosX", &_TypeInfo);
            enumMethod<&ePadGadget::getCursorPosY>(e, "getCursorPosY", &_TypeInfo);
            enumMethod<&ePadGadget::getCursorPosInPixelsX>(e, "getCursorPosInPixelsX", &_TypeInfo);
            enumMethod<&ePadGadget::getCursorPosInPixelsY>(e, "getCursorPosInPixelsY", &_TypeInfo);
            enumMethod<&ePadGadget::clearAndWaitForReleaseOfAllButtons>(e, "clearAndWaitForReleaseOfAllButtons",
                                                                        &_TypeInfo);
            enumMethod<&ePadGadget::hasAnyActivity>(e, "hasAnyActivity", &_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    // Enumeration works without an object; everything from here on needs one.
    if (!self)
        return Gadget::handler(self, msg);
    ePadGadget* pad = static_cast<ePadGadget*>(static_cast<Gadget*>(self));
    if (msg->equals("setMovementRate"))
    {
        float rate = 0.0f;
        // The rate changes only when a number could be read from the message.
        if (eGetMessageNumber(msg, rate))
            pad->movementRate = rate;
        return 1;
    }
    if (msg->equals("enableSteering"))
    {
        pad->setSteering(true);
        return -1;
    }
    if (msg->equals("disableSteering"))
    {
        pad->setSteering(false);
        return -1;
    }
    if (msg->equals("propChanged") && msg->instanceOf(&ePropChangedMsg::_TypeInfo))
    {
        ePropChangedMsg* p = static_cast<ePropChangedMsg*>(msg);
        if (p->key)
            pad->propertyChanged(*p->key, p->property, p->actor);
        return 1;
    }
    return Gadget::handler(self, msg);
}

// The two directions differ. Enabling tells the application and the UI node whichever actor this
// is; disabling tells them only when the actor is the game's hero. The pad's own flag is set in
// both cases.
void ePadGadget::setSteering(bool enabled)
{
    eApplication* app = eApplication::_Current;
    const char* message = enabled ? "enableSteering" : "disableSteering";
    if (enabled)
    {
        if (app)
            sendv(app, message);
        steeringDisabled = false;
        if (uiNode)
            sendv(uiNode, "enableUI");
        return;
    }
    // Null when there is no application or it is of another type; then disabling sets just the
    // flag.
    eGameApplication* game = dynamic_cast<eGameApplication*>(app);
    if (game && actor && game->getHero() == actor)
    {
        sendv(app, message);
        if (uiNode)
            sendv(uiNode, "disableUI");
    }
    steeringDisabled = true;
}

void ePadGadget::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    addListenerOnce(a, this, &beginSubjectiveView, "beginSubjectiveView");
    addListenerOnce(a, this, &endSubjectiveView, "endSubjectiveView");
    crossOnly = false;
    deadZoneTime = 0.0f;
    // The finder appends to this list, so it has to be emptied before the traversal.
    crossStates.empty();
    ePadButtonFinder finder(this);
    if (s)
        s->traverse(finder);
    listenedMask = finder.mask;
    // Looked up afresh on each begin. It stays null without a scene, and setSteering() checks for
    // that.
    uiNode = nullptr;
    if (eScene* scene = eScene::current())
        uiNode = scene->findNode(eString("UserInterfaceGadget"));
    // Holds when the handlers together listen to exactly this one bit and the list of cross states
    // is complete. update() then sends events only while one of those states is entered; a handler
    // for any other button makes the masks differ and lifts the limit.
    crossOnly = finder.count <= int(MAX_CROSS_STATES) && finder.mask == BIT_JUMP_CONTINUOUS;
    inCrossState = false;
    bindActivePadIndex();
}

// Matters only while crossOnly is set. enter() and leave() rely on the list that begin()
// collected.
void ePadGadget::enter(State* s)
{
    if (crossStates.find(s) >= 0)
        inCrossState = true;
}

void ePadGadget::leave(State* s)
{
    if (crossStates.find(s) >= 0)
        inCrossState = false;
}

void ePadGadget::restart()
{
    // The results of begin(), such as listenedMask and crossStates, are kept, so events still work
    // without another begin.
    padState = prevPadState = continuousMask = 0;
    subjectiveView = steeringDisabled = false;
    deadZoneTime = 0.0f;
    movementRate = 1.0f;
    reverseXStick = false;
    cameraPos = cameraUp = cameraDir = leftStick = rightStick = ePoint3(0.0f);
    leftLength = 0.0f;
    for (ePoint3& e : stickHistory)
        e = ePoint3(0.0f);
    // This switch is static, so restarting one pad gadget turns input back on for all of them.
    EnableAllPadGadgets = true;
}

void ePadGadget::propertyChanged(const eString& n, const Property* property, Actor* a)
{
    if (!property)
        return;
    unsigned int bit = 0;
    if (n == "resetJump")
        bit = BIT_JUMP_CONTINUOUS;
    else if (n == "resetPunch")
        bit = BIT_PUNCH_CONTINUOUS;
    // Acts only when the property has become true; setting it to false changes nothing.
    if (!bit || !property->getBoolValue(a))
        return;
    // With the bit cleared, a button that is still held counts as newly pressed on the next
    // update. The continuous mark set below lasts until an update finds the button up, and it is
    // what "jumpContinous" and "punchContinous" report.
    padState &= ~bit;
    continuousMask |= bit;
}

bool ePadGadget::isLocalPlayerActor() const
{
    // Without the hook no actor counts as the local player's.
    return actor && _NetHooks.getLocalPlayerActor && _NetHooks.getLocalPlayerActor() == actor;
}

bool ePadGadget::isNetworkClient() const
{
    return theMPGame.isMPClient();
}

// Called from begin() and again on every update, so the pad follows a change of game mode or
// player slot.
void ePadGadget::bindActivePadIndex()
{
    // A network match on a level of the single-player list (the disc has no
    // multi-player list) is multi-player all the same: each player's hero
    // reads the pad of the slot that plays its avatar.
    if (!theGame.isMPMode() && !theMPGame.isMP())
    {
        padIndex = 0;
        return;
    }
    // In a network match this viewport index is converted further to a player slot when the hook
    // is set; otherwise it is used as the pad index directly.
    const int v = theMPGame.convertActorNameToMPViewportIndex(actor);
    if (theMPGame.isMP())
        padIndex = _NetHooks.convertAvatarToPlayer ? _NetHooks.convertAvatarToPlayer((unsigned char)v) : v;
    else
        padIndex = v;
}

void ePadGadget::update(eAnimate* clock)
{
    bindActivePadIndex();
    const bool client = isNetworkClient();
    // A client reads no pad for an actor without a slot. Returning here leaves padState as it was,
    // including a value set by unpackBytes().
    if (client && padIndex < 0)
        return;
    const bool local = isLocalPlayerActor();
    // Pads count from 1 here, so padIndex 0 selects pad 1. The local player's actor reads pad 1
    // whatever its slot.
    eInputManager::setActivePad(local ? 1 : padIndex + 1);

    // The index can still be negative off a client; the camera of the first viewport is used then.
    const int slot = padIndex < 0 ? 0 : padIndex;
    if (slot < theMPGame.numViewports)
        if (eObserver* o = theMPGame.getObserver(slot))
        {
            // Copied on each update for getOrientation(), which works from these values and not
            // from the observer.
            cameraPos = o->localSRP.position;
            cameraUp = o->up;
            cameraDir = o->dir;
        }

    // The subjective view blanks the pad in single-player only; in a network match the view leaves
    // input alone.
    const bool suppressed = steeringDisabled || (subjectiveView && !theMPGame.isMP()) || !EnableAllPadGadgets;

    unsigned int word = 0;
    if (eInputManager::isDown(PAD_MINUS_BUTTON))
        word |= 1u << 7;
    if (eInputManager::isDown(PAD_TWO_BUTTON))
        word |= 1u << 6;
    if (eInputManager::isDown(26))
        word |= BIT_SELECT;
    for (unsigned int n = 0; n < LOGICAL_BUTTONS; ++n)
        if (eInputManager::isDown(int(n)))
            word |= 1u << (n + FIRST_BUTTON_BIT);

    float lx = eInputManager::getLX(), ly = eInputManager::getLY();
    if (reverseXStick)
    {
        lx = -lx;
        ly = -ly;
    }
    // The y axis is flipped, so pushing the stick up gives a negative y. The direction bits below
    // and the y statuses follow this.
    ePoint3 v(lx, -ly, 0.0f);
    const float len = v.length();
    // Direction and length are handled apart, so the dead zone changes how far the stick is pushed
    // and not where it points.
    if (len != 0.0f)
        v = v / len;
    float r = applyDeadZone(len, deadZone);
    r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    // Full deflection is reached at 0.85: 0.425 becomes 0.5, and 0.9 becomes 1. The right stick
    // below is not stretched this way.
    r = r > 0.85f ? 1.0f : r / 0.85f;
    leftStick = v * r;
    leftLength = r;

    wiimoteAcc = eInputManager::getAcc();
    nunchuckAcc = eInputManager::getNunchuckAcc();
    const ePoint2& cursor = eInputManager::getCursorPos();
    cursorPos = cursor;

    // Uses r from before the suppression below, so moving the stick counts as activity even while
    // steering is disabled.
    if (r > 0.0f && (local || (theMPGame.numPlayers <= 1 && theMPGame.activeViewport == eMPGame::SPLIT_SCREEN)))
        eim_preventPowerSaving();

    ePoint3 w(eInputManager::getRX(), -eInputManager::getRY(), 0.0f);
    const float wlen = w.length();
    if (wlen != 0.0f)
        w = w / wlen;
    float r2 = applyDeadZone(wlen, deadZone);
    r2 = r2 < 0.0f ? 0.0f : (r2 > 1.0f ? 1.0f : r2);
    rightStick = w * r2;

    if (leftLength > 0.0f)
        deadZoneTime = 0.0f;
    else
    {
        leftStick = ePoint3(0.0f);
        leftLength = 0.0f;
        // Counts the time the real stick has been at rest, since the suppression below has not yet
        // zeroed the length.
        deadZoneTime += frameDelta(clock);
    }

    // Blanking the word means that a button still held when suppression ends counts as a new
    // press. The apparent releases raise nothing, because events are off while suppressed.
    if (suppressed)
    {
        word = 0;
        leftLength = 0.0f;
        leftStick = rightStick = ePoint3(0.0f);
    }

    // Flips y back, so the application gets the stick with up as positive.
    g_application.ywPadLeftStick = ePoint2(leftStick.x, -leftStick.y);

    if (leftLength <= 0.0f)
        word |= BIT_IDLE;
    else if (!suppressed)
    {
        word |= BIT_STICK;
        // The tests are independent: a diagonal push sets two direction bits, and a push exactly
        // along an axis sets one.
        if (leftStick.y > 0.0f)
            word |= BIT_STICK_DOWN;
        if (leftStick.y < 0.0f)
            word |= BIT_STICK_UP;
        if (leftStick.x < 0.0f)
            word |= BIT_STICK_LEFT;
        if (leftStick.x > 0.0f)
            word |= BIT_STICK_RIGHT;
    }

    // A continuous mark set by propertyChanged() ends on the first update that finds its button
    // up. Suppression blanks the word and so ends it too.
    if (!(word & BIT_JUMP_CONTINUOUS))
        continuousMask &= ~unsigned(BIT_JUMP_CONTINUOUS);
    if (!(word & BIT_PUNCH_CONTINUOUS))
        continuousMask &= ~unsigned(BIT_PUNCH_CONTINUOUS);

    // Both words move on before any event goes out, so a handler that asks getStatus() sees the
    // state of this update.
    prevPadState = padState;
    padState = word;

    // On a network client, only the local player's pad raises events.
    const bool events = !suppressed && (!crossOnly || inCrossState) && !(client && !local);
    if (events && actor)
    {
        // Keeps the bits that are set now and were not before. From 0x1000 to 0x3000, bit 13 gives
        // "brake" while bit 12, "jump", is merely held and gives nothing.
        const unsigned int pressed = padState & ~prevPadState & listenedMask;
        const unsigned int released = prevPadState & ~padState & listenedMask;
        // Events go out in order of bit number, so of two buttons pressed in the same update
        // "select" is sent before "cross".
        for (int b = 8; b < 32; ++b)
        {
            const unsigned int bit = 1u << b;
            if (pressed & bit)
            {
                eMsg press(eventName(b, false));
                send(actor, &press);
            }
            if (released & bit)
            {
                eMsg release(eventName(b, true));
                send(actor, &release);
            }
        }
    }

    // Undoes the selection made above; the early return comes before that selection, so it needs
    // no reset.
    eInputManager::setActivePad(0);
}

// Names must match exactly, unlike in the button finder. Buttons are answered from padState, so a
// suppressed pad reports them all as up.
int ePadGadget::getStatus(const eString& n, eObject* argument)
{
    const char* s = n.c_str();
    for (int b = 8; b < 32; ++b)
        if (std::strcmp(s, kPressNames[b]) == 0)
            return (padState >> b) & 1u;
    if (n == "R2" || n == "L2")
        return 0;
    if (n == "stick")
        return (padState & BIT_STICK) ? 1 : 0;
    if (n == "stickLeft")
        return (padState & BIT_STICK_LEFT) ? 1 : 0;
    if (n == "stickRight")
        return (padState & BIT_STICK_RIGHT) ? 1 : 0;
    if (n == "stickUp")
        return (padState & BIT_STICK_UP) ? 1 : 0;
    if (n == "stickDown")
        return (padState & BIT_STICK_DOWN) ? 1 : 0;
    if (n == "noStick")
        return leftLength <= 0.0f;
    // The two ranges meet at firstRangeZone. With the defaults 0.1 and 0.6, a length of 0.3 is in
    // range 0 and 0.8 in range 1. The small margin allows for rounding at the upper ends.
    if (n == "stickLength0")
        return deadZone < leftLength && leftLength <= firstRangeZone + 0.00001f;
    if (n == "stickLength1")
        return firstRangeZone < leftLength && leftLength <= 1.00001f;
    if (n == "jumpContinous")
        return (continuousMask & BIT_JUMP_CONTINUOUS) ? 1 : 0;
    if (n == "punchContinous")
        return (continuousMask & BIT_PUNCH_CONTINUOUS) ? 1 : 0;
    if (n == "absleftXLt")
        return std::fabs(leftStick.x) < statusArgument(argument);
    // Compares the size alone, so up and down are treated alike.
    if (n == "absleftYLt")
        return std::fabs(leftStick.y) < statusArgument(argument);
    if (n == "absrightXLt")
        return std::fabs(rightStick.x) < statusArgument(argument);
    if (n == "absrightYLt")
        return std::fabs(rightStick.y) < statusArgument(argument);
    if (n == "rightXGt")
        return rightStick.x > statusArgument(argument);
    if (n == "rightXLt")
        return rightStick.x < statusArgument(argument);
    if (n == "leftXGt")
        return leftStick.x > statusArgument(argument);
    if (n == "leftXLt")
        return leftStick.x < statusArgument(argument);
    if (n == "leftLengthGT")
        return leftLength > statusArgument(argument);
    // Disabled input counts as a stick at rest for any length of time, even if the timer has just
    // started.
    if (n == "inDeadZoneTimeGT")
        return steeringDisabled || !EnableAllPadGadgets || deadZoneTime > statusArgument(argument);
    return Gadget::getStatus(n, argument);
}

// --- Replication ----------------------------------------------------------------

int ePadGadget::packBytes(unsigned char* out)
{
    // The buffer must hold RECORD_SIZE bytes. The word goes first with its high byte in front, so
    // 0x1000 is written as 00 00 10 00, and the flag follows at byte 4. unpackBytes() and
    // dumpBytes() read the same layout.
    putBE32(out, padState);
    out[4] = reverseXStick ? 1 : 0;
    return RECORD_SIZE;
}

void ePadGadget::unpackBytes(const unsigned char* in, int size)
{
    // A null or short record leaves the gadget as it was. Accepting a record raises no events by
    // itself.
    if (!in || size < int(RECORD_SIZE))
        return;
    padState = getBE32(in);
    reverseXStick = in[4] != 0;
}

void ePadGadget::dumpBytes(std::ostream& out, const unsigned char* in, int size)
{
    if (!in || size < int(RECORD_SIZE))
        return;
    const unsigned int word = getBE32(in);
    // The stream is put back to decimal so that later numbers do not print in hex.
    out << "pad.padState      = " << std::hex << word << std::dec << "\n";
    out << "pad.reverseXStick = " << (in[4] ? 'T' : 'F') << "\n";
}

// --- Script-callable --------------------------------------------------------------

void ePadGadget::globalEnable(bool on)
{
    EnableAllPadGadgets = on;
}

float ePadGadget::getCursorPosX()
{
    return cursorPos.x;
}

float ePadGadget::getCursorPosY()
{
    return cursorPos.y;
}

float ePadGadget::getCursorPosInPixelsX()
{
    // The cursor position is a fraction of the screen: 0.5 gives half of ORTHO_W.
    return cursorPos.x * ORTHO_W;
}

float ePadGadget::getCursorPosInPixelsY()
{
    return cursorPos.y * ORTHO_H;
}

// The call needs its leading :: to reach the global function; without it the method would call
// itself.
void ePadGadget::clearAndWaitForReleaseOfAllButtons()
{
    ::clearAndWaitForReleaseOfAllButtons();
}

// Asks the input manager directly, so it reports activity even while this pad is suppressed, and
// it looks at whichever pad is active at the time of the call.
bool ePadGadget::hasAnyActivity()
{
    for (int i = 0; i < PAD_NUM_BUTTONS; ++i)
        if (eInputManager::isDown(i))
            return true;
    // Each axis is tested by itself: a push of 0.09 on both axes does not count at the default
    // zone of 0.1, though its length is about 0.127.
    if (std::fabs(eInputManager::getLX()) > deadZone || std::fabs(eInputManager::getLY()) > deadZone ||
        std::fabs(eInputManager::getRX()) > deadZone || std::fabs(eInputManager::getRY()) > deadZone)
        return true;
    const ePoint2& now = eInputManager::getCursorPos();
    const ePoint2& before = eInputManager::getPrevCursorPos();
    const float dx = now.x - before.x, dy = now.y - before.y;
    // A squared distance, which saves the root: the cursor must have moved by more than 0.002.
    return dx * dx + dy * dy > 0.000004f;
}

// --- Headings ------------------------------------------------------------------------

eQuat ePadGadget::rotationZ16(float degrees)
{
    // Angles are rounded to steps of 65536 to a turn, so 90 degrees becomes 16384.
    const int32_t a = eFloatToInt(degrees * (65536.0f / 360.0f));
    // A quaternion takes half the angle, hence the shift. The mask wraps negative angles into one
    // turn: -90 degrees gives 24576, which is half of 270 degrees.
    const unsigned int units = (uint32_t(a) >> 1) & 0x7FFFu;
    const float half = float(units) * E_ANGLE_TO_RAD;
    return eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
}

eQuat ePadGadget::getOrientation(ePoint3 stick) const
{
    // Undoes the y flip made in update(), so that up on the stick is positive again.
    ePoint3 s(stick.x, -stick.y, 0.0f);
    ePoint3 d = unitOrZero(ePoint3(cameraDir.x, cameraDir.y, 0.0f));
    const ePoint3 u = unitOrZero(ePoint3(cameraUp.x, cameraUp.y, 0.0f));
    // A camera looking steeply down has little horizontal direction left, so its up vector gives
    // the heading instead.
    if (length2D(cameraDir) < length2D(cameraUp))
        d = u;
    const float theta = std::atan2(d.y, d.x) * (180.0f / E_PI);
    const eQuat qc = rotationZ16(theta);
    const ePoint3 v = unitOrZero(qc * ePoint3(0.0f, 1.0f, 0.0f));
    s = unitOrZero(s);
    float dot = v.x * s.x + v.y * s.y + v.z * s.z;
    // Rounding may push the product of two unit vectors just past 1, where acos gives NaN.
    dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
    float phi = std::acos(dot) * (180.0f / E_PI);
    // acos covers only 0 to 180 degrees. The side on which the stick lies in the camera's frame
    // picks the other half, so 60 degrees there becomes 300.
    if ((qc.inverse() * s).x < 0.0f)
        phi = 360.0f - phi;
    // A zero stick has a dot product of 0, hence phi 90, and so yields a turn of 0 degrees.
    return rotationZ16(phi - 90.0f);
}

float ePadGadget::computeStickYaw(ePoint3 stick, bool push)
{
    const ePoint3* e = stickHistory;
    // Smooths the stick over this input and the five before it, with weights that add up to 1. The
    // history is read before the push, so the present input is not counted twice.
    const ePoint3 s = stick * 0.3f + e[0] * 0.2f + e[1] * 0.15f + e[2] * 0.15f + e[3] * 0.1f + e[4] * 0.1f;
    // Without push the history stays as it is, so a heading can be asked for without affecting
    // later ones.
    if (push)
    {
        // Moves from the oldest end, so no entry is overwritten before it has been copied.
        for (int i = STICK_HISTORY - 1; i > 0; --i)
            stickHistory[i] = stickHistory[i - 1];
        stickHistory[0] = stick;
    }
    eQuat q = getOrientation(s);
    const float n = q.norm();
    if (n != 0.0f)
        q = q / std::sqrt(n);
    const ePoint3 v = q * ePoint3(0.0f, -1.0f, 0.0f);
    // The result lies between -180 and 180 degrees.
    return std::atan2(-v.x, -v.y) * (180.0f / E_PI);
}

void ePadGadget::computeMoveDir(eQuat& out)
{
    // Each call pushes the left stick into the history, so a second call in the same step would
    // give that input extra weight in the smoothing.
    out = rotationZ16(std::fmod(computeStickYaw(leftStick, true), 360.0f));
}
