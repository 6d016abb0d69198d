/*
 * Picks a message in the console's language, breaks it into lines and draws it in a frame loop of
 * its own. errorBoxOfCode turns a code into text and passes it to errorBox, which runs the loop
 * and calls drawText for everything but the loading layout. The application's part, such as
 * beginning and showing frames, goes through hooks that are skipped when unset. The count of blank
 * frames is shared by all boxes, so it carries over from one to the next.
 */
#include "engine/render/MessageBox.h"

#include "engine/core/lang.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "platform/gfx/gfx.h"

#include <cmath>

MessageBoxState g_messageBox;
eMessageBoxHooks _MessageBoxHooks = {};

namespace
{
const int kMaxLines = 20;
const int kLineHeightGlyph = 87;

// Codes 0 to 2 share one text.
const char16_t* const kEnglish[6] = {
    u"Please insert the Palomira disc.",
    u"Please insert the Palomira disc.",
    u"Please insert the Palomira disc.",
    u"The Disc could not be read. Refer to the Wii Operations Manual for details.\u00a0",
    u"An error has occurred.|Press the EJECT Button, remove the disc, and turn off the power to the console. "
    u"Please read the Wii Operations Manual for further instructions.",
    u"Loading...",
};
const char16_t* const kSpanish[6] = {
    u"Por favor, inserta el disco de Palomira.",
    u"Por favor, inserta el disco de Palomira.",
    u"Por favor, inserta el disco de Palomira.",
    u"No se puede leer el disco. Consulta el manual de operaciones de la consola Wii para obtener m\u00e1s "
    u"informaci\u00f3n.",
    u"Ocurri\u00f3 un Error.|Oprime el Bot\u00f3n EJECT, saca el disco y apaga la consola. Consulta el manual de "
    u"operaciones de la consola Wii para obtener m\u00e1s informaci\u00f3n.|",
    u"Cargando...",
};
// The French table's texts are English.
const char16_t* const kFrench[6] = {
    u"Please insert the Palomira disc",
    u"Please insert the Palomira disc",
    u"Please insert the Palomira disc",
    u"The Game Disc could not be read. Refer to the Wii Operations Manual for details.",
    u"An error has occurred.|Press the Eject Button, remove the disc, and turn off the power to the console. "
    u"Please read the Wii Operations Manual for further instructions.|",
    u"Loading...",
};

// Lets the callers run through their steps without testing each hook for null.
template <class F, class... A>
void call(F* f, A... a)
{
    if (f)
        f(a...);
}
} // namespace

int findLangID()
{
    static const struct
    {
        const char* code;
        int id;
    } kIds[] = {{"de", 2}, {"fr", 1}, {"es", 4}, {"it", 3}, {"nl", 5}, {"dk", 6}, {"fi", 7}, {"se", 8}, {"no", 9}};
    const eString& lang = theLang.getLangID();
    for (const auto& l : kIds)
        if (lang == l.code)
            return l.id;
    // A code outside the table, such as "en", ends here and so gets the English texts.
    return 0;
}

eStringW getErrorMessage(ErrorBoxEnum code)
{
    // The drive reports 0 to 4; anything else shows the loading text rather
    // than reading outside the tables.
    const int c = code >= 0 && code <= 5 ? int(code) : 5;
    // Only Spanish and French have tables of their own. The other numbers, such as 2 for "de",
    // fall to English.
    switch (findLangID())
    {
    case 4:
        return eStringW(kSpanish[c]);
    case 1:
        return eStringW(kFrench[c]);
    default:
        return eStringW(kEnglish[c]);
    }
}

// The global theFont does the line breaking, whatever font is passed for drawing, so it must
// exist; errorBox checks that before it gets here.
void drawText(eDrawContext*, eFont* font, eStringW text, float alpha, float y)
{
    eFont* lines = theFont.get();
    eStringW rest = text;
    eStringW cut[kMaxLines];
    int n = 0;
    // The loop relies on getTextLine taking each line off rest. Text left over after 20 lines is
    // not drawn.
    while (!rest.isEmpty() && n < kMaxLines)
        cut[n++] = lines->getTextLine(rest, 50.0f, 50.0f, 0.5f, false, nullptr);
    // The line height is that of one glyph record; a font with fewer records
    // than that one uses its "W" instead of reading a free record.
    const float h = kLineHeightGlyph < lines->count ? lines->glyphHeight(kLineHeightGlyph)
                                                     : lines->getCharacterHeight() / lines->fontScale;
    // n / 2 is an integer division, and 0.5 is the scale the text is drawn at. Three lines with h
    // = 40 and y = 240 start at 240 - 1 * 0.5 * 40 = 220, and the fixed step of 25 puts them at
    // 220, 245 and 270.
    const float first = y - float(n / 2) * 0.5f * h;
    for (int i = 0; i < n; ++i)
        font->drawString(cut[i], 0.0f, first + 25.0f * float(i), 0.5f, 0, 1.0f, 1.0f, 1.0f, 0.0f, alpha, false, true,
                         false, 0.0f);
}

// The layout follows the code itself, not the text chosen for it: an out-of-range code gets the
// loading text but is drawn by drawText.
void errorBoxOfCode(ErrorBoxEnum code, int frames, float alpha, float y)
{
    errorBox(getErrorMessage(code), frames, alpha, y, code == EBE_LOADING);
}

void errorBox(const eStringW& text, int frames, float alpha, float y, bool loading)
{
    const eMessageBoxHooks& h = _MessageBoxHooks;
    // Leaves before the Home menu is disabled or the music muted, so there is nothing to undo on
    // this path.
    if (!theFont || !theTextFont)
    {
        call(h.returnToMenu);
        return;
    }
    createTheFont(FONT_BUILT_IN);
    theFont->upload();
    call(h.disableHomeMenu);
    call(h.stopRumble);
    // The result is kept for musicTurnOn after the loop, which needs it to undo this call.
    const int muted = musicMute();
    eDrawContext* dc = eDrawContext::_Current;
    // Without a draw context no frame is drawn, yet the music and Home menu calls after the loop
    // still run.
    for (int f = 0; f < frames && dc; ++f)
    {
        call(h.beginFrame, 0.0f, 0.0f, 0.0f);
        gfxSetCullMode(GFX_CULL_NONE);
        dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
        dc->setMaterial(theFont.get(), 0);
        // Blank frames use up the box's own frames: if the run's first box has 10 frames, its text
        // appears in the last 8. The loading layout below ignores alpha and y and uses fixed
        // values.
        if (g_messageBox.blankFrames > 0)
            --g_messageBox.blankFrames;
        else if (loading)
            theFont->drawString(text, 400.0f, 400.0f, 0.75f, 2, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, false, true, false,
                                0.0f);
        else
            drawText(dc, theFont.get(), text, alpha, y);
        call(h.readControllers);
        call(h.maybeBeginHomeMenu);
        call(h.showHomeIcon, ORTHO_W - 80.0f, 30.0f);
        dc->setMaterial(theTextFont.get(), 0);
        dc->setMaterial(nullptr, 0);
        dc->endOrtho2D();
        if (frames > 1)
            call(h.showFrame);
    }
    musicTurnOn(muted);
    call(h.enableHomeMenu);
}
