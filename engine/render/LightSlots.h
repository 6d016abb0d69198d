// The four light slots of the lighting channel, shared by every nested
// environment: infinite lights take slots from the bottom, omni lights from
// the top, and the mask says which light objects colour channel 0 uses.
#pragma once

// They live as long as the program; each environment's drawing takes and
// gives back slots.
struct LightSlotsState
{
    int numActiveA3DLights = 0; // slots taken from the bottom by infinite lights
    int omniLightIndex = 3;     // the next slot for an omni light, from the top
    unsigned char lightMask = 0;
};
extern LightSlotsState g_lightSlots;

// Switch one light object (its mask bit, 1 << slot) on or off in the mask;
// a change is sent to the lighting channel.
void GXEnableLight(unsigned char bit);
void GXDisableLight(unsigned char bit);
