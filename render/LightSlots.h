// The four light slots of the lighting channel, shared by every nested
// environment: infinite lights take slots from the bottom, omni lights from
// the top, and the mask says which light objects colour channel 0 uses.
#pragma once

extern int _numActiveA3DLights; // slots taken from the bottom by infinite lights
extern int _OmniLightIndex;     // the next slot for an omni light, from the top
extern unsigned char _LightMask;

// Switch one light object (its mask bit, 1 << slot) on or off in the mask;
// a change is sent to the lighting channel.
void GXEnableLight(unsigned char bit);
void GXDisableLight(unsigned char bit);
