#include "game/shell/ScreenShower.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/HomeMenu.h"
#include "engine/app/InputManager.h"
#include "engine/app/Startup.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Timer.h"
#include "platform/gfx/gfx.h"
#include "platform/pad/pad.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/Texture.h"

void (*eScreenShower::_UpdateMusic)() = nullptr;

eScreenShower::eScreenShower() = default;
eScreenShower::~eScreenShower() = default;

eRef<eBitmap> eScreenShower::loadImage(const eString& path)
{
    return eBitmap::load(path.c_str());
}

void eScreenShower::fillRect(eBitmap* bitmap, int x0, int y0, int x1, int y1, eColor4ub colour)
{
    if (!bitmap)
        return;
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    if (x1 > bitmap->getWidth() - 1)
        x1 = bitmap->getWidth() - 1;
    if (y1 > bitmap->getHeight() - 1)
        y1 = bitmap->getHeight() - 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            bitmap->setPixel(x, y, colour);
}

void eScreenShower::aspectWindow(int w, int h, float& uFrom, float& uTo)
{
    const float k = w > 0 ? (ORTHO_W / ORTHO_H) * (float(h) / float(w)) : 1.0f;
    uFrom = (1.0f - k) / 2.0f;
    uTo = uFrom + k;
}

namespace
{
float easeHalf(float x)
{
    return ease(x, 0.5f, 0.5f);
}

eRef<eMaterial> materialOf(eBitmap* b, eMaterial::TranspMode mode)
{
    if (!b)
        return eRef<eMaterial>();
    return eRef<eMaterial>(createMaterial(b, mode, eTexture::CLAMP, false));
}
} // namespace

bool eScreenShower::showFullscreenBitmap(float& skipTimer, eBitmap* picture, float fadeIn, float hold, float fadeOut,
                                         float skipAfter, bool keepAspect, eBitmap* fadeInOverlay,
                                         eBitmap* fadeOutOverlay)
{
    beginPicture(skipTimer, picture, fadeIn, hold, fadeOut, skipAfter, keepAspect, fadeInOverlay, fadeOutOverlay);
    // The shower's frames are frames of the run: an input script's frame
    // numbers count them.
    while (stepPicture())
    {
        ++g_startup.frameIndex;
        padSetFrame(g_startup.frameIndex);
    }
    return pictureSkipped();
}

void eScreenShower::beginPicture(float& skipTimer, eBitmap* picture, float fadeIn, float hold, float fadeOut,
                                 float skipAfter, bool keepAspect, eBitmap* fadeInOverlay, eBitmap* fadeOutOverlay)
{
    showing = Showing();
    showing.skipped = true;
    if (skipTimer < 0.0f)
        return;
    disableHomeMenu();
    Showing& s = showing;
    s.active = true;
    s.skipped = false;
    s.skipTimer = &skipTimer;
    s.fadeIn = fadeIn, s.hold = hold, s.fadeOut = fadeOut, s.skipAfter = skipAfter;
    s.keepAspect = keepAspect;
    s.picture = materialOf(picture, eMaterial::TM_OPAQUE);
    s.in = materialOf(fadeInOverlay, eMaterial::TM_BLEND);
    s.out = materialOf(fadeOutOverlay, eMaterial::TM_BLEND);
}

void eScreenShower::endPicture(bool skipped)
{
    Showing& s = showing;
    s.skipped = skipped;
    s.active = false;
    if (_carryColor)
        _fadeInColor = _fadeOutColor;
    enableHomeMenu();
    if (eDrawContext* dc = eDrawContext::_Current)
        dc->disableTexture();
    s.picture = s.in = s.out = eRef<eMaterial>();
}

bool eScreenShower::stepPicture()
{
    Showing& s = showing;
    if (!s.active)
        return false;
    float& skipTimer = *s.skipTimer;
    if (s.drawn)
    {
        // The rest of the frame drawn last: the skip button as it is after
        // that frame, the end of the fade, the time the frame took.
        bool held;
        if (_skipHeld)
            held = _skipHeld(_user);
        else
        {
            eInputManager::update();
            held = eInputManager::isDown(ANY_BUTTON);
        }
        if (!held)
            s.wasUp = true;
        else if (s.wasUp)
            dprintf("isDown && wasUp::: timeSeconds=%6.2f, interruptTimeout=%6.2f\n", double(s.t), double(s.skipAfter));
        if (s.t > s.skipAfter && held && s.wasUp && skipTimer == NO_SKIP)
            skipTimer = SKIP_FADE;

        if (s.t > 0.0f && s.overlayAlpha >= 1.0f)
        {
            endPicture(false);
            return false;
        }

        const float dt = _frameSeconds ? _frameSeconds(_user, s.frameStart) : timerStop(s.frameStart);
        s.t += dt;
        if (skipTimer != NO_SKIP)
        {
            skipTimer -= dt;
            if (skipTimer < 0.0f)
            {
                endPicture(true);
                return false;
            }
        }
    }
    // The run's frame limit counts these frames too: a headless run of N
    // frames ends inside the pictures rather than after all of them.
    if (engineRunEnding())
    {
        endPicture(true);
        return false;
    }
    s.frameStart = timerStart();
    if (_UpdateMusic)
        _UpdateMusic();

    eMaterial* overlay;
    ePoint3 c;
    float x;
    const float t = s.t;
    current.fadeOutPhase = t >= s.fadeIn;
    if (t < s.fadeIn)
    {
        overlay = s.in.get();
        c = _fadeInColor;
        x = 1.0f - t / s.fadeIn;
    }
    else
    {
        overlay = s.out.get();
        c = _fadeOutColor;
        x = 0.0f;
        if (t >= s.fadeIn + s.hold)
        {
            x = (t - s.fadeIn - s.hold) / s.fadeOut;
            if (x > 1.0f)
                x = 1.0f;
        }
    }
    s.overlayAlpha = easeHalf(x);
    const float skipAlpha = skipTimer == NO_SKIP ? 0.0f : easeHalf(1.0f - skipTimer / SKIP_FADE);

    current.t = t;
    tickLoadingScreen(s.picture.get(), overlay, s.overlayAlpha, c, s.keepAspect, skipAlpha);
    s.drawn = true;
    return true;
}

void eScreenShower::tickLoadingScreen(eMaterial* picture, eMaterial* overlay, float overlayAlpha, const ePoint3& colour,
                                      bool keepAspect, float skipAlpha)
{
    current.overlayAlpha = overlayAlpha;
    current.colour = colour;
    current.skipAlpha = skipAlpha;
    current.uFrom = 0.0f;
    current.uTo = 1.0f;
    if (keepAspect && picture)
        if (eBitmap* b = picture->getMapBitmap(0))
            aspectWindow(b->getWidth(), b->getHeight(), current.uFrom, current.uTo);

    gleClear3f(overlayAlpha, overlayAlpha, overlayAlpha);
    if (eDrawContext* dc = eDrawContext::_Current)
    {
        // A frame of its own: no observer, both faces of the quads, no depth
        // test.
        dc->beginFrame(nullptr);
        gfxSetCullMode(GFX_CULL_NONE);
        gfxSetZMode(false, GFX_ALWAYS, false);
        glColor3f(1.0f, 1.0f, 1.0f);
        dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
        glColor3f(1.0f, 1.0f, 1.0f);
        drawScreen(dc, picture, keepAspect);
        // The host's colour channel takes a surface's opacity from the draw
        // context's opacity register, not from the vertex colour: the
        // covers go through both.
        float outer = dc->pushOpacity(overlayAlpha);
        glColor4f(colour.x, colour.y, colour.z, overlayAlpha);
        drawScreen(dc, overlay, keepAspect);
        dc->popOpacity(outer);
        if (skipAlpha > 0.0f)
        {
            outer = dc->pushOpacity(skipAlpha);
            glColor4f(colour.x, colour.y, colour.z, skipAlpha);
            drawScreen(dc, nullptr, keepAspect);
            dc->popOpacity(outer);
        }
        glColor3f(1.0f, 1.0f, 1.0f);
        eInputManager::update();
        maybeBeginHomeMenu();
        showHomeBtnIcon(ORTHO_W - 80.0f, 30.0f);
        dc->endOrtho2D();
        dc->endFrame();
    }
    gleFlip();
    gleMaybeResetLostDevice();
    if (_frameShown)
        _frameShown(_user, current);
}

void eScreenShower::drawScreen(eDrawContext* dc, eMaterial* material, bool keepAspect)
{
    if (material)
        dc->setMaterial(material, 0);
    else
    {
        // A plain quad: a white texel blended in the current colour, whose
        // alpha the untextured simple material does not take.
        if (!plain)
        {
            eRef<eBitmap> white(new eBitmap(1, 1, eBitmap::RGBA8));
            white->setPixel(0, 0, eColor4ub{255, 255, 255, 255});
            plain = materialOf(white.get(), eMaterial::TM_BLEND);
        }
        dc->setMaterial(plain.get(), 0);
    }
    float uFrom = 0.0f, uTo = 1.0f;
    if (material && keepAspect)
        if (eBitmap* b = material->getMapBitmap(0))
            aspectWindow(b->getWidth(), b->getHeight(), uFrom, uTo);
    drawSprite2D(0.0f, 0.0f, ORTHO_W, ORTHO_H, uFrom, 0.0f, uTo, 1.0f);
}
