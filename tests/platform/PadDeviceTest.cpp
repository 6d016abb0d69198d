// The device the player uses, which the hints name the keys of: the remote
// while no live source plays, in a window the keyboard and mouse until the
// first gamepad is used and that gamepad until the keyboard or mouse is used
// again; each change is counted.
#include "platform/pad/keymap.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"

#include <gtest/gtest.h>

namespace
{
struct LiveDevices
{
    LiveDevices()
    {
        padInit();
        padLiveReset();
        padLiveGamepadGone(0);
        padLiveGamepadGone(1);
    }
    ~LiveDevices()
    {
        padLiveGamepadGone(0);
        padLiveGamepadGone(1);
        padLiveEnable(false);
        padLiveReset();
        padInit();
    }
};

padGamepadState pad(uint32_t hold, float stickX = 0.0f)
{
    padGamepadState s{};
    s.hold = hold;
    s.stickX = stickX;
    s.acc[1] = -1.0f;
    return s;
}
} // namespace

TEST(PadDevice, HintsFollowTheDeviceTheFirstPlayerUsedLast)
{
    LiveDevices live;
    padLiveEnable(false);
    EXPECT_EQ(padDeviceInUse(), PAD_DEVICE_REMOTE);
    uint32_t changes = padDeviceChanges();
    padLiveEnable(true);
    EXPECT_GT(padDeviceChanges(), changes); // the names change with the source
    const padDevice first = padDeviceInUse();
    // Whatever was used last before: a key makes it the keyboard.
    padLiveKey(padKeyFromName("E"), true);
    padLiveKey(padKeyFromName("E"), false);
    EXPECT_NE(first, PAD_DEVICE_REMOTE);
    EXPECT_EQ(padDeviceInUse(), PAD_DEVICE_KEYBOARD);

    const struct
    {
        const char* what;
        void (*act)();
        padDevice then;
        bool changed;
    } steps[] = {
        // A gamepad plugged in and lying still (its sensor reporting) is not
        // yet the one played with; a second player's gamepad never is.
        {"the first pad comes", [] { padLiveGamepad(0, pad(0)); }, PAD_DEVICE_KEYBOARD, false},
        {"the second pad's A", [] { padLiveGamepad(1, pad(PAD_BUTTON_A)); }, PAD_DEVICE_KEYBOARD, false},
        {"the stick a little", [] { padLiveGamepad(0, pad(0, 0.3f)); }, PAD_DEVICE_KEYBOARD, false},
        {"the stick well over", [] { padLiveGamepad(0, pad(0, 0.9f)); }, PAD_DEVICE_GAMEPAD, true},
        {"its A", [] { padLiveGamepad(0, pad(PAD_BUTTON_A)); }, PAD_DEVICE_GAMEPAD, false},
        {"the mouse comes in", [] { padLivePointer(true, 0.1f, 0.2f); }, PAD_DEVICE_KEYBOARD, true},
        {"A held on", [] { padLiveGamepad(0, pad(PAD_BUTTON_A)); }, PAD_DEVICE_KEYBOARD, false},
        {"the mouse still there", [] { padLivePointer(true, 0.1f, 0.2f); }, PAD_DEVICE_KEYBOARD, false},
        {"the pad's B", [] { padLiveGamepad(0, pad(PAD_BUTTON_A | PAD_BUTTON_B)); }, PAD_DEVICE_GAMEPAD, true},
        {"the pad unplugged", [] { padLiveGamepadGone(0); }, PAD_DEVICE_KEYBOARD, true},
        {"a key", [] { padLiveKey(padKeyFromName("Space"), true); }, PAD_DEVICE_KEYBOARD, false},
    };
    for (const auto& s : steps)
    {
        changes = padDeviceChanges();
        s.act();
        EXPECT_EQ(padDeviceInUse(), s.then) << s.what;
        EXPECT_EQ(padDeviceChanges() != changes, s.changed) << s.what;
    }
    padLiveKey(padKeyFromName("Space"), false);
    padLiveEnable(false);
    EXPECT_EQ(padDeviceInUse(), PAD_DEVICE_REMOTE);
}
