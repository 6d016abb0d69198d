// The application's notice: a text of the disc's language over the picture
// for a few seconds (a network match that ended, and why), in lines centred
// on a dark band across the middle of the 2-D screen, whatever level or
// menu is drawn under it. It counts its time as the frames pass, by the forced
// frame time when there is one, so that a run and its replay show it in
// the same frames.
#include "engine/app/Application.h"

#include "engine/core/Log.h"
#include "engine/core/lang.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"

#include <cstdio>

namespace
{
const float NOTICE_SECONDS = 8.0f;
const float NOTICE_SCALE = 0.6f;
const float LINE_HEIGHT = 26.0f;
const float MARGIN = 24.0f;
const int MAX_LINES = 3;
} // namespace

void eApplication::showNotice(const char* key)
{
    if (!key)
        return;
    std::snprintf(g_application.noticeKey, sizeof g_application.noticeKey, "%s", key);
    g_application.noticeTimer = NOTICE_SECONDS;
    informationf("on screen: %s", theLang.convert(eString(key)).toString().c_str());
}

void eApplication::drawNotice(eDrawContext* dc)
{
    if (g_application.noticeTimer <= 0.0f)
        return;
    g_application.noticeTimer -= g_application.fdt != 0.0f ? g_application.fdt / 30.0f : g_application.tickDelta;
    if (!dc || !theFont)
        return;
    // The text in lines that fit the 2-D screen, each centred on it.
    eStringW rest = theLang.convert(eString(g_application.noticeKey));
    eStringW lines[MAX_LINES];
    int n = 0;
    while (!rest.isEmpty() && n < MAX_LINES)
        lines[n++] = theFont->getTextLine(rest, MARGIN, MARGIN, NOTICE_SCALE, false, nullptr);
    const float top = 0.5f * ORTHO_H - 0.5f * LINE_HEIGHT * float(n);
    dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    dc->disableDepthTest();
    gfxSetZMode(false, GFX_ALWAYS, false);
    gfxSetCullMode(GFX_CULL_NONE);
    dc->setSimpleMaterial(1);
    glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
    drawSprite2D(0.0f, top - 12.0f, ORTHO_W, LINE_HEIGHT * float(n) + 24.0f);
    dc->setMaterial(theFont.get(), 0);
    for (int i = 0; i < n; ++i)
    {
        const float y = top + LINE_HEIGHT * float(i);
        theFont->drawString(lines[i], 0.0f, y + 1.0f, NOTICE_SCALE, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, false, false,
                            false, 0.0f);
        theFont->drawString(lines[i], 0.0f, y, NOTICE_SCALE, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, false, false, false,
                            0.0f);
    }
    dc->setMaterial(nullptr, 0);
    dc->enableDepthTest();
    dc->endOrtho2D();
}
