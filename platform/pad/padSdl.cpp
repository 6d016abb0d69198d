/*
 * Turns SDL events into reports to the live pad source. Keys and mouse buttons pass through as
 * codes, mouse positions become picture coordinates, and a controller is read whole and reported
 * under its slot number. That slot is also its pad channel, held from the device's arrival to its
 * removal; events in between find it by instance id. Rumble runs the other way: the wanted motor
 * state is polled and turned into short timed SDL rumbles. The slot table has no lock, so all of
 * this must stay on one thread.
 */
#include "platform/pad/padSdl.h"

#include "platform/pad/keymap.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"

#include <SDL.h>

namespace
{
// The motor runs at one fixed strength; each start lasts this long and is
// renewed while the game keeps it on.
const Uint16 kRumbleStrength = 0xC000;
const Uint32 kRumbleMs = 250;
const float kPointerDeadZone = 0.15f;

// A slot is taken exactly while controller is non-null; the other fields mean nothing without it.
struct Slot
{
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    bool motion = false;
    // Starts as the remote at rest, since openSlot publishes before a sensor event can fill it.
    float acc[3] = {0.0f, -1.0f, 0.0f};
    bool motorOn = false;
    Uint32 motorRenewed = 0;
};

// Owned by the window's thread.
struct PadSdlState
{
    Slot slots[PAD_CHANNELS];
};
PadSdlState g_padSdl;

// Returns -1 for a controller that got no slot, and the event handler then ignores its events.
int slotOf(SDL_JoystickID id)
{
    for (int i = 0; i < PAD_CHANNELS; ++i)
        if (g_padSdl.slots[i].controller && g_padSdl.slots[i].id == id)
            return i;
    return -1;
}

float axis(SDL_GameController* c, SDL_GameControllerAxis a)
{
    const float v = float(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
    // SDL's axes reach -32768, which divides to just under -1.
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// Sends a full snapshot, not just the change the event told of: padLiveGamepad replaces the stored
// state and finds new presses by comparing hold with the previous one.
void publish(int slot)
{
    Slot& s = g_padSdl.slots[slot];
    SDL_GameController* c = s.controller;
    static const struct
    {
        SDL_GameControllerButton button;
        uint32_t bit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_A, PAD_BUTTON_A},
        {SDL_CONTROLLER_BUTTON_B, PAD_BUTTON_B},
        {SDL_CONTROLLER_BUTTON_X, PAD_BUTTON_1},
        {SDL_CONTROLLER_BUTTON_Y, PAD_BUTTON_2},
        {SDL_CONTROLLER_BUTTON_START, PAD_BUTTON_PLUS},
        {SDL_CONTROLLER_BUTTON_BACK, PAD_BUTTON_MINUS},
        {SDL_CONTROLLER_BUTTON_GUIDE, PAD_BUTTON_HOME},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BUTTON_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BUTTON_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BUTTON_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BUTTON_RIGHT},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_BUTTON_Z},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_BUTTON_C},
    };
    padGamepadState st{};
    for (const auto& b : kButtons)
        if (SDL_GameControllerGetButton(c, b.button))
            st.hold |= b.bit;
    st.stickX = axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    st.stickY = -axis(c, SDL_CONTROLLER_AXIS_LEFTY);
    const float rx = axis(c, SDL_CONTROLLER_AXIS_RIGHTX), ry = axis(c, SDL_CONTROLLER_AXIS_RIGHTY);
    // The dead zone is a circle: 0.1 and 0.12 together pass (0.0244 against 0.0225), though
    // neither would alone. Inside it the speeds must stay exactly zero, because padLiveSample lets
    // any other value take the pointer from the mouse.
    if (rx * rx + ry * ry > kPointerDeadZone * kPointerDeadZone)
    {
        // Not negated like the left stick: picture y grows downwards, as SDL's axis does.
        st.pointerDX = rx;
        st.pointerDY = ry;
    }
    st.shake = axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.5f;
    st.nunchukShake = axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.5f;
    st.hasMotion = s.motion;
    for (int i = 0; i < 3; ++i)
        st.acc[i] = s.acc[i];
    padLiveGamepad(slot, st);
}

void openSlot(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A controller already open keeps its slot if it is announced again.
    if (slotOf(id) >= 0)
        return;
    for (int i = 0; i < PAD_CHANNELS; ++i)
        if (!g_padSdl.slots[i].controller)
        {
            SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
            if (!c)
                return;
            g_padSdl.slots[i] = Slot();
            g_padSdl.slots[i].controller = c;
            g_padSdl.slots[i].id = id;
            // A motion sensor stands in for the remote's.
            if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) &&
                SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
                g_padSdl.slots[i].motion = true;
            // Connects the channel at once, before any button is touched.
            publish(i);
            return;
        }
}

// The handle is closed first, as clearing the slot drops the only pointer to it.
void closeSlot(int slot)
{
    if (g_padSdl.slots[slot].controller)
        SDL_GameControllerClose(g_padSdl.slots[slot].controller);
    g_padSdl.slots[slot] = Slot();
    padLiveGamepadGone(slot);
}

void pointerAt(int mx, int my, const padSdlView& view)
{
    // The size checks also keep the divisions below from dividing by zero.
    const bool inside = view.focused && view.w > 0 && view.h > 0 && mx >= view.x && my >= view.y &&
                        mx < view.x + view.w && my < view.y + view.h;
    if (!inside)
    {
        padLivePointer(false, 0.0f, 0.0f);
        return;
    }
    // The picture's left edge is -1, its middle pixel 0.
    const float x = 2.0f * float(mx - view.x) / float(view.w) - 1.0f;
    // The far edge stays just below 1: in a height of 480 the last row gives 2 * 479 / 480 - 1,
    // about 0.996.
    const float y = 2.0f * float(my - view.y) / float(view.h) - 1.0f;
    padLivePointer(true, x, y);
}
} // namespace

void padSdlHandleEvent(const SDL_Event& e, const padSdlView& view)
{
    switch (e.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!e.key.repeat)
            padLiveKey(int(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        padLiveText(e.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Mouse buttons share the key table, placed from PAD_KEY_MOUSE on; padLiveKey drops codes
        // past its end.
        padLiveKey(PAD_KEY_MOUSE + e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEMOTION:
        pointerAt(e.motion.x, e.motion.y, view);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE)
            padLivePointer(false, 0.0f, 0.0f);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            // Keys let go while another window has the focus never come up
            // here: let them all go now.
            padLiveReset();
            padLivePointer(false, 0.0f, 0.0f);
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // Here which is a device index; in the other controller events it is the instance id.
        openSlot(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (const int slot = slotOf(e.cdevice.which); slot >= 0)
            closeSlot(slot);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const int slot = slotOf(e.cbutton.which); slot >= 0)
            publish(slot);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (const int slot = slotOf(e.caxis.which); slot >= 0)
            publish(slot);
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        if (const int slot = slotOf(e.csensor.which); slot >= 0 && e.csensor.sensor == SDL_SENSOR_ACCEL)
        {
            // SDL: m/s², y up and +g at rest; the remote: g, (0, -1, 0) at rest.
            Slot& s = g_padSdl.slots[slot];
            s.acc[0] = e.csensor.data[0] / SDL_STANDARD_GRAVITY;
            s.acc[1] = -e.csensor.data[1] / SDL_STANDARD_GRAVITY;
            s.acc[2] = e.csensor.data[2] / SDL_STANDARD_GRAVITY;
            publish(slot);
        }
        break;
    default:
        break;
    }
}

void padSdlUpdateRumble()
{
    const Uint32 now = SDL_GetTicks();
    for (int i = 0; i < PAD_CHANNELS; ++i)
    {
        Slot& s = g_padSdl.slots[i];
        if (!s.controller)
            continue;
        const bool on = padLiveMotor(i);
        // Renewed at half its length (125 of 250 ms), so a lasting rumble has no gaps if this runs
        // often enough. The unsigned difference stays right when the tick counter wraps.
        if (on && (!s.motorOn || now - s.motorRenewed >= kRumbleMs / 2))
        {
            SDL_GameControllerRumble(s.controller, kRumbleStrength, kRumbleStrength, kRumbleMs);
            s.motorRenewed = now;
        }
        else if (!on && s.motorOn)
            SDL_GameControllerRumble(s.controller, 0, 0, 0);
        s.motorOn = on;
    }
}

void padSdlCloseAll()
{
    for (int i = 0; i < PAD_CHANNELS; ++i)
        if (g_padSdl.slots[i].controller)
            closeSlot(i);
}
