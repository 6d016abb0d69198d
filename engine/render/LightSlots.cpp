/*
 * Keeps the mask of enabled lights and sends the whole new mask to the lighting channel only when
 * the requested bit changes it.
 */
#include "engine/render/LightSlots.h"

#include "engine/render/DrawContext.h"

constinit LightSlotsState g_lightSlots;

void GXEnableLight(unsigned char bit)
{
    if (g_lightSlots.lightMask & bit)
        return;
    g_lightSlots.lightMask = (unsigned char)(g_lightSlots.lightMask | bit);
    setColor0ChannelCtrl(g_lightSlots.lightMask);
}

void GXDisableLight(unsigned char bit)
{
    if (!(g_lightSlots.lightMask & bit))
        return;
    g_lightSlots.lightMask = (unsigned char)(g_lightSlots.lightMask & ~bit);
    setColor0ChannelCtrl(g_lightSlots.lightMask);
}
