#include "game/shell/LoadingScreen.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/HomeMenu.h"
#include "engine/app/InputManager.h"
#include "engine/app/MiscINI.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/lang.h"
#include "platform/video/video.h"
#include "engine/ui/UIDrawer.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Observer.h"
#include "engine/script/gadgets/Vibrate.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPackage.h"

#include <chrono>
#include <cstring>
#include <system_error>

E_TYPE_IMPL(eLoadingScreen, eRefCounter, 0x07060220, TYPE_CLASS, &eRefCounter::handler, nullptr, 0)

namespace
{
// The overlay pass: the only one the loading thread draws.
constexpr unsigned int OVERLAY_PASS = 0x20000000u;

// Returns once the thread has drawn its first frame: the screen is up before
// the load's first stage takes the graphics processor, so every load shows
// at least that frame, however the two threads' timing falls.
std::thread startLoadingThread(eLoadingScreen* screen)
{
    std::thread t(&eLoadingScreen::staticThreadProc, screen);
    while (screen->getThreadFrames() == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    return t;
}

eUIImage* imageChild(eUIAsset* asset, int i)
{
    if (!asset || asset->getNumNodes() < 1)
        return nullptr;
    eUINode* root = asset->getNode(0);
    if (!root || !root->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* area = static_cast<eUIArrayArea*>(root);
    if (i >= area->getNumCells() || !area->getCell(i) || !area->getCell(i)->instanceOf(&eUIImage::_TypeInfo))
        return nullptr;
    return static_cast<eUIImage*>(area->getCell(i));
}

void showBitmap(eUIImage* image, const eRef<eBitmap>& bitmap)
{
    if (!image)
        return;
    image->setBitmap(bitmap);
    image->postEdit();
}
} // namespace

std::thread eLoadingScreen::startThread()
{
    return startLoadingThread(this);
}

eLoadingScreen::eLoadingScreen()
{
    loadMedia();
    _drawProxy = eRef<eDrawProxy>(new eDrawProxy(this, false, false));
    _drawProxy->setName("loadingScreen._drawProxy");
    _orthoNode = eRef<eOrtho2D>(new eOrtho2D());
    _orthoNode->setName("loadingScreen._orthoNode");
    _orthoNode->attachChild(_drawProxy.get(), -1);
    _observer = eRef<eObserver>(new eObserver("observer", ePoint3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f));
    _hideEffectName = "hide";
    _firstShow = true;
    theUIDrawer.setIDrawLoadingScreen(this);
    _isLoading = false;
}

eLoadingScreen::~eLoadingScreen()
{
    // A screen dropped while its thread runs stops it first.
    if (_thread.joinable())
        endLoadingThread();
    if (theUIDrawer.getIDrawLoadingScreen() == this)
        theUIDrawer.setIDrawLoadingScreen(nullptr);
}

void eLoadingScreen::loadMedia()
{
    _asset = eUIAsset::load("ui\\loadingScreen.exui", &eUIAsset::_TypeInfo);
    _levelImage = eRef<eUIImage>(imageChild(_asset.get(), 1));
    _logoImage = eRef<eUIImage>(imageChild(_asset.get(), 2));
    _textImage = eRef<eUIImage>(imageChild(_asset.get(), 3));

    // Every language's pictures are named to the file system, so that a
    // load test's list of opened files holds them all; only the current
    // language's are loaded.
    const eString code = theLang.getLangID();
    // German and Italian show their own logo where the disc has one; a disc
    // with the English logo only shows that one under both.
    const bool logoOfItsOwn =
        (code == "de" || code == "it") &&
        eFS::fileExists((eString("ui\\loading\\loc\\") + code + "\\logo.tga").c_str());
    struct Candidate
    {
        bool logo;
        const char* lang;
        bool used;
    };
    const Candidate candidates[] = {
        {true, "fr", code == "fr"},
        {false, "fr", code == "fr"},
        {true, "es", code == "es"},
        {false, "es", code == "es"},
        {true, "en", code == "en" || ((code == "de" || code == "it") && !logoOfItsOwn)},
        {false, "en", code == "en"},
        {true, "de", code == "de" && logoOfItsOwn},
        {false, "de", code == "de"},
        {true, "it", code == "it" && logoOfItsOwn},
        {false, "it", code == "it"},
    };
    for (const Candidate& c : candidates)
    {
        const eString path = eString("ui\\loading\\loc\\") + c.lang + (c.logo ? "\\logo.tga" : "\\loading_text.tga");
        if (!c.used)
        {
            eFS::notifyFileOpen(path.c_str(), true);
            continue;
        }
        (c.logo ? _logoBitmap : _textBitmap) = eBitmap::load(path.c_str());
    }
    showBitmap(_textImage.get(), _textBitmap);
    showBitmap(_logoImage.get(), _logoBitmap);
}

void eLoadingScreen::beginLoadingScreen(const eString& levelName, int)
{
    if (_thread.joinable())
        endLoadingThread(); // one thread at a time
    _isLoading = true;
    disableHomeMenu();
    eVibrate::killVibrations();
    _deltaTimer.getNextDeltaTime();
    _hidePending = false;

    if (levelName.istartsWith("levels"))
    {
        eMiscINI settings;
        settings.load(levelName);
        const eString picture = settings.getProp("loadingScreen", "\\ui\\loading\\loadingLevel.bmp");
        settings.free();
        _levelBitmap = eBitmap::load(picture.c_str());
        showBitmap(_levelImage.get(), _levelBitmap);
    }

    if (eUIAsset* a = _asset.get())
    {
        if (!a->isPlayingEffect("loadingEffect"))
            a->playEffectByName("loadingEffect", true, false);
        a->playEffectByName("show_bg", true, false);
        a->playEffectByName("show_logo", true, false);
        if (_firstShow)
            a->update(100.0f); // the first screen after start-up is whole at once
        a->playEffectByName("show", true, false);
        const bool bootup = levelName.length() >= 6 && std::strcmp(levelName.c_str() + levelName.length() - 6, "bootup") == 0;
        a->playEffectByName("show_anim", !bootup, false);
        compileAsset(a);
    }

    // The drawing state's lazily made parts (the shader table) are made
    // here, on the main thread, before a second thread can draw.
    if (eDrawContext* dc = eDrawContext::_Current)
    {
        dc->beginFrame(_observer.get());
        dc->endFrame();
    }
    _readInput = vidIsRealTimePacing();
    _threadFrames = 0;
    _threadDrawMicros = 0;
    _intervalCount = 0;
    _killThread = false;
    // The loading thread's frames are side frames: they keep the display
    // alive but are not numbered with the game's frames.
    vidSetSideFrames(true);
    try
    {
        _thread = startThread();
    }
    catch (const std::system_error&)
    {
        vidSetSideFrames(false);
        errorf("Can't create loading thread.");
    }
}

void eLoadingScreen::staticThreadProc(void* screen)
{
    static_cast<eLoadingScreen*>(screen)->threadLoop();
}

void eLoadingScreen::threadLoop()
{
    // Quantisation registers are a matter of the console's processor; the
    // graphics state is handed over by the semaphore below.
    std::chrono::steady_clock::time_point previous;
    while (!_killThread.load())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
        waitLoadingSema();
        // A stop asked for while the main thread held the semaphore: no
        // frame after it.
        if (_killThread.load())
        {
            releaseLoadingSema();
            break;
        }
        const auto began = std::chrono::steady_clock::now();
        if (_threadFrames.load() > 0)
            _intervals[_intervalCount++ % MAX_INTERVALS] =
                std::chrono::duration_cast<std::chrono::microseconds>(began - previous).count();
        previous = began;
        gleClear3f(1.0f, 1.0f, 1.0f);
        if (eDrawContext* dc = eDrawContext::_Current)
        {
            dc->beginFrame(_observer.get());
            const unsigned int passMask = dc->passMask;
            dc->passMask = OVERLAY_PASS;
            _orthoNode->innerDraw(dc);
            dc->passMask = passMask;
            dc->endFrame();
        }
        gleFlipNoResetCheck();
        gleMaybeResetLostDevice();
        ++_threadFrames;
        _threadDrawMicros += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count();
        releaseLoadingSema();
    }
    _killThread = false;
}

void eLoadingScreen::endLoadingThread()
{
    if (_thread.joinable())
    {
        _killThread = true;
        _thread.join(); // the thread cleared the flag as its last act
        vidSetSideFrames(false);
        enableHomeMenu();
    }
    _isLoading = false;
}

int eLoadingScreen::getIntervals(long long* out, int max) const
{
    const int kept = _intervalCount < MAX_INTERVALS ? _intervalCount : int(MAX_INTERVALS);
    const int n = kept < max ? kept : max;
    const int first = _intervalCount - n;
    for (int i = 0; i < n; ++i)
        out[i] = _intervals[(first + i) % MAX_INTERVALS];
    return n;
}

float eLoadingScreen::startLoadingScreen()
{
    eUIAsset* a = _asset.get();
    if (!a)
        return 2.0f;
    a->playEffectByName("show", true, false);
    a->playEffectByName("show_bg", true, false);
    float frames = 0.0f;
    if (eUIEffect* show = a->getEffect("show", true))
        if (eUIEffect* blend = show->searchEffectByType(&eUIBlendEffect::_TypeInfo))
            frames = static_cast<eUIBlendEffect*>(blend)->getDuration();
    _hidePending = false;
    if (!a->isPlayingEffect("loadingEffect"))
        a->playEffectByName("loadingEffect", true, false);
    return frames + 2.0f;
}

void eLoadingScreen::endLoadingScreen()
{
    if (_asset)
        _asset->playEffectByName(_hideEffectName, true, false);
    _hidePending = true;
    _firstShow = false;
}

void eLoadingScreen::draw(eDrawContext* dc)
{
    const float dt = _deltaTimer.getNextDeltaTime();
    eUIAsset* a = _asset.get();
    if (!a)
        return;
    if (a->getNumNodes() > 0 && a->getNode(0) && a->getNode(0)->getBlendMod() != 0.0f)
        a->draw(dc, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
    a->update(dt);
    if (_hidePending && !a->isPlayingEffect(_hideEffectName))
    {
        _hidePending = false;
        _levelBitmap = eRef<eBitmap>(); // the image node keeps its own
        a->restart();
    }
    if (_isLoading && _readInput)
    {
        eInputManager::update();
        maybeBeginHomeMenu();
        showHomeBtnIcon(ORTHO_W - 80.0f, 30.0f);
    }
}

// ---------------------------------------------------------------------------

long long eLoadingGfxLock::longestHoldMicros()
{
    long long longest = 0, total = 0;
    loadingSemaHoldTimes(longest, total);
    return longest;
}

long long eLoadingGfxLock::heldMicros()
{
    long long longest = 0, total = 0;
    loadingSemaHoldTimes(longest, total);
    return total;
}

void eLoadingGfxLock::resetHoldTimes()
{
    resetLoadingSemaHoldTimes();
}

eLoadingGfxLock::eLoadingGfxLock(const eLoadingScreen* screen) : held(screen && screen->isLoading())
{
    if (held)
        waitLoadingSema();
}

eLoadingGfxLock::~eLoadingGfxLock()
{
    if (held)
        releaseLoadingSema();
}
