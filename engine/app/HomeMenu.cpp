#include "engine/app/HomeMenu.h"
#include "engine/core/Log.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/InputManager.h"
#include "engine/app/Reset.h"
#include "engine/core/DiscHooks.h"
#include "engine/core/Point.h"
#include "engine/core/lang.h"
#include "platform/os/os.h"
#include "platform/pad/pad.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/DrawModel.h"
#include "engine/render/Font.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/MessageBox.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <cstdio>

namespace
{
// The Home Button menu's state. It lives as long as the program: the menu
// opens and closes many times in one run, and its icon is loaded once.
struct HomeMenuState
{
    bool homeActive = false;
    bool homeRequested = false;
    int homeDisabled = 0;
    bool homeVisible = false;
    uint64_t timerStartTime = 0;
    bool canDrawIcon = true;
    float canDrawDelay = 0.0f;
    uint64_t canDrawTimer = 0;
    bool wasPointerActive = false;
    bool disableRumble = false;
    int muteMask = 0;

    // The buttons newly pressed on every channel since the menu last looked.
    uint32_t pendingTrig = 0;
    int cursor = 0;
    // The pointer of each channel (-1..1, y down), kept while it is not seen;
    // pointerMoved: a channel saw it this frame.
    ePoint2 pointer[PAD_CHANNELS] = {};
    bool pointerSeen[PAD_CHANNELS] = {};
    bool pointerMoved = false;

    // Kept past the end of static destruction: the heaps they live in go
    // first.
    eRef<eBitmap>& iconBitmap = *new eRef<eBitmap>();
    eRef<eMaterial>& iconMaterial = *new eRef<eMaterial>();
};
HomeMenuState g_homeMenu;

const float kFirstEntryY = 200.0f, kEntryStep = 40.0f, kEntryHeight = 30.0f;
// The keys the menu answers, under its entries, in the disc's language.
const char* const kHintTag = "home_menu_hint";
const float kHintY = 350.0f, kHintStep = 24.0f, kHintSize = 0.45f, kHintMargin = 40.0f;


struct Entry
{
    const char16_t* text;
    int choice; // 0 close, 1 the system menu, 2 reset
};
const Entry kEntries[HOME_MENU_ENTRIES] = {
    {u"Return to the game", 0},
    {u"Reset", 2},
    {u"Quit to the system menu", 1},
};

float secondsSince(uint64_t t)
{
    return float(double(osGetTime() - t) / double(osTicksPerSecond()));
}

// The "not available" icon: a ring with a bar across it, white on clear.
eBitmap* makeIcon()
{
    const int n = 56;
    eBitmap* b = new eBitmap(n, n, eBitmap::RGBA8);
    const float c = n * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float ring = 4.0f - std::fabs(r - 22.0f);
            const float bar = r < 22.0f ? 3.5f - std::fabs(dx - dy) * 0.70710678f : -1.0f;
            float a = std::fmax(ring, bar);
            a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
            unsigned char* p = b->image + 4 * (y * n + x);
            p[0] = p[1] = p[2] = 255;
            p[3] = (unsigned char)(a * 255.0f);
        }
    b->setName("homeBtnIcon");
    return b;
}

// Closes the menu; the graphics state is restored by the caller that needs it.
void closeMenu()
{
    if (!g_homeMenu.wasPointerActive)
        eInputManager::disableWiiPointer();
    g_homeMenu.disableRumble = false;
    g_homeMenu.homeVisible = false;
    g_homeMenu.homeActive = false;
    musicTurnOn(g_homeMenu.muteMask);
    mpegPlaybackResume(2);
    disableAllWiiControlerSpeaker();
}

void drawMenu()
{
    eDrawContext* dc = eDrawContext::_Current;
    if (!dc || !theFont)
        return;
    gfxSetCullMode(GFX_CULL_NONE);
    dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    dc->setMaterial(theFont.get(), 0);
    theFont->drawString(eStringW(u"HOME Menu"), 0.0f, 120.0f, 0.9f, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, false, true,
                        false, 0.0f);
    for (int i = 0; i < HOME_MENU_ENTRIES; ++i)
    {
        const bool chosen = i == g_homeMenu.cursor;
        theFont->drawString(eStringW(kEntries[i].text), 0.0f, kFirstEntryY + kEntryStep * float(i), 0.7f, 0, 1.0f, 1.0f,
                            chosen ? 0.0f : 1.0f, 0.0f, chosen ? 1.0f : 0.6f, false, true, false, 0.0f);
    }
    // A disc without the row shows the entries alone.
    if (theLang.findEntry(kHintTag))
    {
        eStringW rest = theLang.convert(kHintTag);
        for (int line = 0; !rest.isEmpty() && line < 3; ++line)
            theFont->drawString(theFont->getTextLine(rest, kHintMargin, kHintMargin, kHintSize, false, nullptr), 0.0f,
                                kHintY + kHintStep * float(line), kHintSize, 0, 1.0f, 1.0f, 1.0f, 0.0f, 0.8f, false,
                                true, false, 0.0f);
    }
    dc->setMaterial(nullptr, 0);
    dc->endOrtho2D();
}

// The host menu's answer for this frame: -1 while it stays open.
int selectedButton()
{
    const uint32_t trig = g_homeMenu.pendingTrig;
    g_homeMenu.pendingTrig = 0;
    if (g_homeMenu.pointerMoved)
    {
        // Pointing at an entry chooses it.
        g_homeMenu.pointerMoved = false;
        for (int c = 0; c < PAD_CHANNELS; ++c)
        {
            if (!g_homeMenu.pointerSeen[c])
                continue;
            const ePoint2& p = g_homeMenu.pointer[c];
            const float y = (p.y + 1.0f) * 0.5f * ORTHO_H - kFirstEntryY;
            const int i = int(std::floor(y / kEntryStep));
            if (y >= 0.0f && i < HOME_MENU_ENTRIES && y - float(i) * kEntryStep < kEntryHeight)
                g_homeMenu.cursor = i;
        }
    }
    if (trig & PAD_BUTTON_UP)
        g_homeMenu.cursor = (g_homeMenu.cursor + HOME_MENU_ENTRIES - 1) % HOME_MENU_ENTRIES;
    if (trig & PAD_BUTTON_DOWN)
        g_homeMenu.cursor = (g_homeMenu.cursor + 1) % HOME_MENU_ENTRIES;
    if (trig & (PAD_BUTTON_B | PAD_BUTTON_HOME))
        return 0;
    if (trig & PAD_BUTTON_A)
        return kEntries[g_homeMenu.cursor].choice;
    return -1;
}
} // namespace

void initHomeButtonIcon()
{
    g_homeMenu.iconBitmap = makeIcon();
    g_homeMenu.iconMaterial = nullptr;
}

// The console's menu reads its layout, sounds and messages here; the host's
// menu draws with the global fonts and needs none of them.
void initHomeButton()
{
    g_homeMenu.homeRequested = false;
    g_homeMenu.homeVisible = false;
    g_homeMenu.pendingTrig = 0;
    g_homeMenu.cursor = 0;
}

void shutdownHomeMenu()
{
    g_homeMenu.iconMaterial = nullptr;
    g_homeMenu.iconBitmap = nullptr;
}

bool isHomeMenuActive()
{
    return g_homeMenu.homeActive;
}

void disableHomeMenu()
{
    ++g_homeMenu.homeDisabled;
}

void enableHomeMenu()
{
    --g_homeMenu.homeDisabled;
}

int getHomeMenuDisableCount()
{
    return g_homeMenu.homeDisabled;
}

int getHomeMenuCursor()
{
    return g_homeMenu.cursor;
}

void setHomeMenuControlerData(int channel, const padSample* samples)
{
    if (!samples)
        return;
    if (!g_homeMenu.homeActive && (samples[0].trig & PAD_BUTTON_HOME))
        g_homeMenu.homeRequested = true;
    if (g_homeMenu.homeActive)
        g_homeMenu.pendingTrig |= samples[0].trig;
    if (samples[0].dpdValid > 0 && channel >= 0 && channel < PAD_CHANNELS)
    {
        const ePoint2 p(samples[0].posX, samples[0].posY);
        HomeMenuState& m = g_homeMenu;
        m.pointerMoved = m.pointerMoved || p.x != m.pointer[channel].x || p.y != m.pointer[channel].y;
        g_homeMenu.pointer[channel] = p;
        g_homeMenu.pointerSeen[channel] = true;
    }
}

bool isHomeMenuRequested()
{
    return g_homeMenu.homeRequested;
}

void maybeBeginHomeMenu()
{
    if (!g_homeMenu.homeRequested)
        return;
    g_homeMenu.homeRequested = false;
    beginHomeMenu();
}

void beginHomeMenu()
{
    if (g_homeMenu.homeDisabled > 0)
    {
        if (!g_homeMenu.homeVisible)
        {
            g_homeMenu.homeVisible = true;
            g_homeMenu.timerStartTime = osGetTime();
        }
        return;
    }
    g_homeMenu.homeActive = true;
    g_homeMenu.pendingTrig = 0;
    g_homeMenu.cursor = 0;
    // A pointer already at an entry chooses it from the start.
    g_homeMenu.pointerMoved = true;
    g_homeMenu.muteMask = musicMute();
    mpegPlaybackPause(2);
    g_homeMenu.disableRumble = true;
    disableAllWiiControlerSpeaker();
    g_homeMenu.wasPointerActive = eInputManager::isWiiPointerActive();
    eInputManager::enableWiiPointer();
    // The menu draws with the global font, whose page may not be uploaded
    // while no level is.
    if (theFont)
        theFont->upload();
}

void updateHomeMenu()
{
    if (!g_homeMenu.homeActive)
        return;
    if (g_homeMenu.disableRumble)
    {
        eInputManager::resetVibration();
        g_homeMenu.disableRumble = false;
    }
    gleClear3f(0.0f, 0.0f, 0.0f);
    const int choice = selectedButton();
    drawMenu();
    switch (choice)
    {
    case 1:
        egcn_reset::setRestartDemand(egcn_reset::RESTART_MENU);
        break;
    case 2:
        egcn_reset::setRestartDemand(egcn_reset::RESTART_RESET);
        break;
    case 0:
        closeMenu();
        drawInit();
        if (eDrawContext::_Current)
        {
            // The draw context's caches no longer describe the state.
            eDrawContext::_Current->currentMaterial = nullptr;
            eDrawContext::_Current->currentPass = -1;
            eDrawContext::_Current->dirtyTransform();
        }
        break;
    default:
        break;
    }
}

void canDrawHomeIcon(bool can, float delay)
{
    g_homeMenu.canDrawIcon = can;
    if (can)
    {
        g_homeMenu.canDrawTimer = osGetTime();
        g_homeMenu.canDrawDelay = delay;
    }
    else
        g_homeMenu.canDrawDelay = 0.0f;
}

float calcFadeVal(float t)
{
    float v;
    if (t <= 0.25f)
        v = 4.0f * t;
    else if (t <= 1.25f)
        v = 1.0f;
    else if (t <= 1.5f)
        v = 1.0f - 4.0f * (t - 1.25f);
    else
        v = 0.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

bool isHomeIconVisible()
{
    return g_homeMenu.homeVisible;
}

void showHomeBtnIcon(float x, float y)
{
    if (g_homeMenu.homeDisabled > 0 && g_homeMenu.homeActive)
        closeMenu();
    if (!g_homeMenu.homeVisible)
        return;
    if (secondsSince(g_homeMenu.canDrawTimer) < g_homeMenu.canDrawDelay)
    {
        g_homeMenu.homeVisible = false;
        return;
    }
    const float t = secondsSince(g_homeMenu.timerStartTime);
    if (t > 1.5f)
    {
        g_homeMenu.homeVisible = false;
        return;
    }
    eDrawContext* dc = eDrawContext::_Current;
    if (!g_homeMenu.canDrawIcon || !dc)
        return;
    if (!g_homeMenu.iconBitmap)
        g_homeMenu.iconBitmap = makeIcon();
    if (!g_homeMenu.iconMaterial)
    {
        // Like the fonts: the texture times the vertex colour, whose alpha
        // fades the icon.
        g_homeMenu.iconMaterial = new eMaterial(g_homeMenu.iconBitmap.get());
        g_homeMenu.iconMaterial->setTranspMode(eMaterial::TM_BLEND);
        g_homeMenu.iconMaterial->flags |= eMaterial::TWO_SIDED;
        g_homeMenu.iconMaterial->getMap(0)->setWrapU(eTexture::CLAMP);
        g_homeMenu.iconMaterial->getMap(0)->setWrapV(eTexture::CLAMP);
        g_homeMenu.iconMaterial->upload();
    }
    dc->setMaterial(g_homeMenu.iconMaterial.get(), 0);
    // The unlit colour channel takes its alpha from the material register,
    // not the vertices: the fade goes there for the icon's one quad.
    const uint8_t alpha = uint8_t(255.0f * calcFadeVal(t));
    gfxSetChanMatColor(GFX_COLOR0A0, gfxColor{255, 255, 255, alpha});
    glColor4f(1.0f, 1.0f, 1.0f, calcFadeVal(t));
    drawSprite2D(x, y, 50.0f, 50.0f);
    gfxSetChanMatColor(GFX_COLOR0A0, gfxColor{255, 255, 255, 255});
}

int SoundCallback(int, int)
{
    return 0;
}

void mpegPlaybackPause(unsigned int bits)
{
    informationf("----= mpegPlaybackPause =---- pauseBit=%u", bits);
}

void mpegPlaybackResume(unsigned int bits)
{
    informationf("----= mpegPlaybackResume =---- pauseBit=%u", bits);
}

bool mpegIsPlaying()
{
    return false;
}

void installSystemScreens()
{
    eMessageBoxHooks h{};
    h.beginFrame = &gleClear3f;
    h.showFrame = &gleFlip;
    h.readControllers = &eInputManager::update;
    h.maybeBeginHomeMenu = &maybeBeginHomeMenu;
    h.showHomeIcon = &showHomeBtnIcon;
    h.disableHomeMenu = &disableHomeMenu;
    h.enableHomeMenu = &enableHomeMenu;
    h.stopRumble = &eInputManager::resetVibration;
    h.returnToMenu = [] {
        egcn_reset::setRestartDemand(egcn_reset::RESTART_MENU);
        egcn_reset::checkRestartDemand();
    };
    _MessageBoxHooks = h;
    // The drive's wait shows its boxes and serves reset and power through
    // these.
    setErrorBoxHook(&errorBoxOfCode);
    setRestartDemandHook(&egcn_reset::checkRestartDemand);
    // Model insets set up their projection and depth through the frame glue.
    eDrawModelHooks d{};
    d.perspective = [](float fovY, float aspect, float n, float f) { gleSetupPerspProjection(fovY, aspect, n, f); };
    d.windowAspect = &gleWindowAspect;
    d.clearDepthBuffer = &gleClearDepthBuffer;
    d.getSetDepthFunc = &gleGetSetDepthFunc;
    _DrawModelHooks = d;
}
