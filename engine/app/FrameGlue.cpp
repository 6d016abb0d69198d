#include "engine/app/FrameGlue.h"
#include "engine/core/Log.h"

#include "engine/app/DebugMarkers.h"
#include "engine/app/FocusCallback.h"
#include "engine/app/Reset.h"
#include "engine/app/Startup.h"
#include "engine/app/Video.h"
#include "engine/core/Point.h"
#include "platform/gfx/gfx.h"
#include "platform/os/os.h"
#include "platform/video/video.h"
#include "platform/video/videoWindow.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Skinning.h"
#include "engine/scene/Observer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

constinit FrameGlueState g_frameGlue;

namespace
{
// The output window's size where it differs from the frame buffer's, and
// the full-screen effects of the current level. The window's size lives as
// long as the program; the effects are set by each level's loading.
struct FrameGlueLocalState
{
    int outputWindowWidth = 0;
    int outputWindowHeight = 0;
    bool hasSeparateOutputWindowSize = false;
    eFloatValue* glowFilterCtrl = nullptr;
    eFloatValue* motionBlurCtrl = nullptr;
    eFSMeshFX* currentFSMeshFX = nullptr;
};
FrameGlueLocalState g_frameGlueLocal;

// The alpha that marks shadowed pixels; a clear leaves one below it.
const unsigned char E_SHADOW_ALPHA_0x20 = 0x20;

} // namespace

// Observers project into this window.
void installObserverWindow()
{
    eObserver::_Hooks.windowWidth = &gleWindowWidth;
    eObserver::_Hooks.windowHeight = &gleWindowHeight;
    eObserver::_Hooks.windowAspect = &gleWindowAspect;
    eObserver::_Hooks.perspProjection = &gleSetupPerspProjection;
    eObserver::_Hooks.orthoProjection = &gleSetupOrthoProjection;
}

void gleClear3f(float r, float g, float b)
{
    unsigned char c[4];
    toGXColor(ePoint3(r, g, b), c);
    c[3] = E_SHADOW_ALPHA_0x20 - 1;
    gfxSetAlphaUpdate(true);
    if (std::memcmp(c, g_frameGlue.prevBGColor, 4) != 0)
    {
        // A copy with clearing and no destination clears alone: every
        // caller starts a picture whose own display copy fills the current
        // buffer before it is shown, so copying the old frame buffer there
        // first would be overwritten unseen.
        gfxSetCopyClear(gfxColor{c[0], c[1], c[2], c[3]}, 0xFFFFFF);
        gfxCopyDisp(nullptr, true);
        std::memcpy(g_frameGlue.prevBGColor, c, 4);
    }
    DEMOBeforeRender();
    gfxSetAlphaUpdate(false);
    skinning_startFrame();
}

void gleFlip()
{
    DEMODoneRender(g_frameGlue.printStats != 0);
    gleDeliverFocusChanges();
    egcn_reset::checkRestartDemand();
}

namespace
{
// The registered focus callbacks, for the length of the program.
struct FocusCallbackState
{
    std::vector<eFocusCallback*> list;
};
FocusCallbackState g_focusCallbacks;
} // namespace

void gleAddFocusCallback(eFocusCallback* callback)
{
    std::vector<eFocusCallback*>& list = g_focusCallbacks.list;
    if (callback && std::find(list.begin(), list.end(), callback) == list.end())
        list.push_back(callback);
}

void gleRemoveFocusCallback(eFocusCallback* callback)
{
    std::vector<eFocusCallback*>& list = g_focusCallbacks.list;
    list.erase(std::remove(list.begin(), list.end(), callback), list.end());
}

void gleDeliverFocusChanges()
{
    bool gained = false;
    while (vidWindowTakeFocusChange(&gained))
    {
        // A callback may remove itself while it is told: the list is copied.
        const std::vector<eFocusCallback*> list = g_focusCallbacks.list;
        for (eFocusCallback* c : list)
        {
            if (gained)
                c->onFocusRestored();
            else
                c->onFocusLost();
        }
    }
}

void gleFlipNoResetCheck()
{
    DEMODoneRender(g_frameGlue.printStats != 0);
}

void gleRestartTime()
{
    g_startup.prevTicks = osGetTime();
}

void gleClose()
{
    g_startup.doLoop = 0;
}

int gleWindowWidth()
{
    const vidRenderMode* m = getRenderMode();
    return m ? m->fbWidth : 640;
}

int gleWindowHeight()
{
    const vidRenderMode* m = getRenderMode();
    return m ? m->efbHeight : 480;
}

void gleSetWindowSize(int w, int h)
{
    g_frameGlueLocal.outputWindowWidth = w;
    g_frameGlueLocal.outputWindowHeight = h;
    g_frameGlueLocal.hasSeparateOutputWindowSize = w > 0 && h > 0;
}

float gleWindowAspect()
{
    if (g_frameGlueLocal.hasSeparateOutputWindowSize)
        return float(g_frameGlueLocal.outputWindowWidth) / float(g_frameGlueLocal.outputWindowHeight);
    return g_startup.aspectRatio;
}

namespace {
// Loads the projection just built in _projection, then keeps it as the
// engine does, column-major: the transpose of the row-major form.
eMatrix4 loadProjection(gfxProjectionType type)
{
    gfxSetProjection(g_frameGlue.projection, type);
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(g_frameGlue.projection[r][c], g_frameGlue.projection[c][r]);
    eMatrix4 out;
    std::memcpy(out.m, g_frameGlue.projection, sizeof(out.m));
    return out;
}
} // namespace

eMatrix4 gleSetupPerspProjection(float fovY, float aspect, float n, float f)
{
    gfxMtxPerspective(g_frameGlue.projection, fovY, aspect, n, f);
    return loadProjection(GFX_PERSPECTIVE);
}

eMatrix4 gleSetupOrthoProjection(float top, float bottom, float left, float right, float n, float f)
{
    gfxMtxOrtho(g_frameGlue.projection, top, bottom, left, right, n, f);
    return loadProjection(GFX_ORTHOGRAPHIC);
}

void gleClearDepthBuffer()
{
    gfxSetZMode(true, GFX_LEQUAL, true);
    gfxSetColorUpdate(false);
    gfxCopyDisp(DEMOGetCurrentBuffer(), true);
    gfxSetColorUpdate(true);
}

unsigned int gleGetSetDepthFunc(unsigned int func)
{
    const unsigned int previous = unsigned(g_drawState.currentDepthFn);
    g_drawState.currentDepthFn = int(func);
    const bool write = eDrawContext::_Current ? eDrawContext::_Current->depthWrite : true;
    gfxSetZMode(true, int(func), write);
    return previous;
}

void gleSetFSGlowFilterCtrl(eFloatValue* strength)
{
    g_frameGlueLocal.glowFilterCtrl = strength;
}

eFloatValue* gleGetFSGlowFilterCtrl()
{
    return g_frameGlueLocal.glowFilterCtrl;
}

void gleSetFSMBAlphaCtrl(eFloatValue* alpha)
{
    g_frameGlueLocal.motionBlurCtrl = alpha;
}

eFloatValue* gleGetFSMBAlphaCtrl()
{
    return g_frameGlueLocal.motionBlurCtrl;
}

void gleSetCurrentFSMeshFX(eFSMeshFX* fx)
{
    g_frameGlueLocal.currentFSMeshFX = fx;
}

eFSMeshFX* gleGetCurrentFSMeshFX()
{
    return g_frameGlueLocal.currentFSMeshFX;
}

void drawBox(float size, int primitive, const ePoint3& center)
{
    // Corner i takes +half in x, y and z where bits 0, 1 and 2 of i are set.
    const float h = 0.5f * size;
    float corners[8][3];
    for (int i = 0; i < 8; ++i)
    {
        corners[i][0] = center.x + ((i & 1) ? h : -h);
        corners[i][1] = center.y + ((i & 2) ? h : -h);
        corners[i][2] = center.z + ((i & 4) ? h : -h);
    }
    // Each face wound counter-clockwise seen from outside.
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 5; f >= 0; --f)
    {
        glBegin(primitive);
        for (int k = 0; k < 4; ++k)
            glVertex3fv(corners[kFaces[f][k]]);
        glEnd();
    }
}

void gleSphere(const ePoint3& center, float radius, bool)
{
    drawBox(radius, GFX_QUADS, center);
}

void gleShowWindow() {}
void glutBitmapTextXY(int, int, const char*) {}
void gleSetContinuousRedisplay(bool) {}
void enablePrjTexGen() {}
void disablePrjTexGen() {}
void glePrintf(const char* format, ...)
{
    char line[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    dprintf("%s\n", line);
}
void gleText(float, float, const char*) {}
void gleSetTextAlignment(int) {}
void gleSetTextBackground(bool) {}
void gleSetTextColor3fv(const float*) {}
void gleSetTextColor3f(float, float, float) {}
void gleSetTextDefaultColor() {}
void gleBox(const ePoint3&, const ePoint3&) {}
void gleArrow(const ePoint3&, const ePoint3&) {}
void gleLine(const ePoint3&, const ePoint3&) {}
void gleMaybeResetLostDevice() {}
