/*
 * Keeps the mask of enabled light objects and sends it to the lighting channel only when a bit
 * changes, so repeated switches send nothing.
 */
#include "render/LightSlots.h"

#include "render/DrawContext.h"

int _numActiveA3DLights = 0;
int _OmniLightIndex = 3;
unsigned char _LightMask = 0;

void GXEnableLight(unsigned char bit)
{
    if (_LightMask & bit)
        return;
    _LightMask = (unsigned char)(_LightMask | bit);
    setColor0ChannelCtrl(_LightMask);
}

void GXDisableLight(unsigned char bit)
{
    if (!(_LightMask & bit))
        return;
    _LightMask = (unsigned char)(_LightMask & ~bit);
    setColor0ChannelCtrl(_LightMask);
}
