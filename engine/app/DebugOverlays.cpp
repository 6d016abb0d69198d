// The application's debug overlays: the plots of the frame timings and of
// the free plot values with the pads' stick traces, the table of the draw
// statistics by category, and the animation-speed and culling notes. They
// draw in a 2-D view of 640 x 480 units over the finished frame.
#include "engine/app/Application.h"

#include "engine/app/FrameGlue.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/lang.h"
#include "engine/core/Point.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/GeoSetDraw.h"
#include "engine/scene/Observer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
const float VIEW_W = 640.0f, VIEW_H = 480.0f;

// The counters of a statistics block that the table shows: meshes drawn,
// their triangles, and the two that particle and shadow-volume drawing add
// to.
enum
{
    STAT_PARTICLES = 4,
    STAT_SHADOW_TRIANGLES = 5
};
const int STAT_COLUMNS[4] = {STAT_MESHES, STAT_TRIANGLES, STAT_PARTICLES, STAT_SHADOW_TRIANGLES};
const float TEXT_SCALE = 0.4f;

// The plot window of size 1 (at the bottom-left corner of the view) holds
// 200 samples across in 150 units and the values 0..100 upwards in 100
// units; size 2 is four times as large each way.
struct PlotWindow
{
    float left, bottom, scale;
    float x(float sample) const { return left + 0.75f * scale * sample; }
    float y(float value) const { return bottom - scale * value; }
};

struct Series
{
    const float* ring;
    const char* const* name;
    float r, g, b;
};

void drawText(eDrawContext* dc, const char* text, float x, float y, float r, float g, float b, float a = 1.0f)
{
    if (!theFont)
        return;
    dc->setMaterial(theFont.get(), 0);
    theFont->drawString(eStringW(text), x, y, TEXT_SCALE, 1, r, g, b, 0.0f, a, false, false, false, 0.0f);
}

void beginOverlay(eDrawContext* dc)
{
    dc->beginOrtho2D(0.0f, VIEW_W, VIEW_H, 0.0f);
    dc->disableDepthTest();
    gfxSetZMode(false, GFX_ALWAYS, false);
    gfxSetCullMode(GFX_CULL_NONE);
}

void endOverlay(eDrawContext* dc)
{
    dc->setMaterial(nullptr, 0);
    dc->enableDepthTest();
    dc->endOrtho2D();
}

void lineLoop(float x0, float y0, float x1, float y1)
{
    glBegin(GFX_LINESTRIP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glVertex2f(x0, y0);
    glEnd();
}

// One line strip through the newest n samples of a ring, oldest on the left.
void drawPerformanceCurve(eDrawContext* dc, const PlotWindow& w, const Series& s, int samples, int labelRow)
{
    const int n = std::min(samples, int(PLOT_SAMPLES));
    if (n <= 0)
        return;
    float lo = 1e30f, hi = -1e30f;
    dc->setSimpleMaterial(0);
    glColor3f(s.r, s.g, s.b);
    glBegin(GFX_LINESTRIP);
    for (int k = 0; k < n; ++k)
    {
        const int sample = samples - n + k;
        const float v = s.ring[sample % PLOT_SAMPLES];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // Values above 100 (and below 0) stay on the window's edge.
        const float shown = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 100.0f);
        glVertex2f(w.x(float(PLOT_SAMPLES - n + k)), w.y(shown));
    }
    glEnd();
    if (!eisKeyToggled('E') || !*s.name)
        return;
    char text[160];
    if (egetKeyToggleCount('E') & 2)
        std::snprintf(text, sizeof text, "%s - min: %7.3f, max: %7.3f, err: %e", *s.name, lo, hi, hi - lo);
    else
        std::snprintf(text, sizeof text, "%s", *s.name);
    drawText(dc, text, w.x(0.0f) + 4.0f, w.y(100.0f) + 14.0f * float(labelRow + 1), s.r, s.g, s.b);
}

// A stick's trace: the newest positions, each stick axis -1..1 across a box.
void drawRadialCurve(eDrawContext* dc, const ePoint2* ring, int samples, float cx, float cy, float radius, float r,
                     float g, float b)
{
    const int n = std::min(samples, int(PLOT_2D_SAMPLES));
    if (n <= 0)
        return;
    dc->setSimpleMaterial(0);
    glColor3f(r, g, b);
    glBegin(GFX_LINESTRIP);
    for (int k = 0; k < n; ++k)
    {
        const ePoint2& p = ring[(samples - n + k) % PLOT_2D_SAMPLES];
        glVertex2f(cx + radius * std::clamp(p.x, -1.0f, 1.0f), cy - radius * std::clamp(p.y, -1.0f, 1.0f));
    }
    glEnd();
}
} // namespace


bool eApplication::showConnectingInfo()
{
    // Without the match's own mark the message is held while the client
    // waits for the server.
    const bool waiting = _NetHooks.isHoldingConnectingMessage ? _NetHooks.isHoldingConnectingMessage()
                                                              : _NetHooks.isClientWaiting && _NetHooks.isClientWaiting();
    if (!waiting && !(g_application.showMessageTimer > 2.0f && g_application.showMessageTimer < 7.0f))
    {
        g_application.showMessageTimer = 0.0f;
        return false;
    }
    gleClear3f(0.0f, 0.0f, 0.0f);
    g_application.showMessageTimer += g_application.tickDelta;
    if (g_application.showMessageTimer <= 2.0f)
        return true;
    eDrawContext* dc = eDrawContext::_Current;
    if (dc && theFont)
    {
        eRefCounter* o = observer.get();
        dc->beginFrame(o && o->instanceOf(&eObserver::_TypeInfo) ? static_cast<eObserver*>(o) : nullptr);
        dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
        gfxSetZMode(false, GFX_ALWAYS, false);
        gfxSetCullMode(GFX_CULL_NONE);
        dc->setMaterial(theFont.get(), 0);
        eStringW text = theLang.convert(eString("mp_waiting_for_server"));
        for (int i = 0; i < g_application.connectionDots; ++i)
            text += eStringW(".");
        const float x = 0.5f * (ORTHO_W - theFont->getTextScreenWidth(text.c_str(), 0.6f));
        const float y = 0.5f * ORTHO_H - 10.0f;
        theFont->drawString(text, x + 1.0f, y + 1.0f, 0.6f, 1, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, false, false, false, 0.0f);
        theFont->drawString(text, x, y, 0.6f, 1, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, false, false, false, 0.0f);
        dc->setMaterial(nullptr, 0);
        dc->endOrtho2D();
        dc->endFrame();
    }
    g_application.connectionDotsTimer += g_application.tickDelta;
    if (g_application.connectionDotsTimer > 0.5f)
    {
        g_application.connectionDotsTimer = 0.0f;
        g_application.connectionDots = (g_application.connectionDots + 1) % 4;
    }
    return true;
}

eString eApplication::animSpeedText(float speed)
{
    eString text;
    if (speed == 1.0f)
        return text;
    const float whole = std::round(speed);
    const float inverse = speed > 0.0f ? std::round(1.0f / speed) : 0.0f;
    if (speed > 1.0f && whole == speed)
        text.printf("AnimSpeed x %i", int(whole));
    else if (inverse >= 2.0f && std::fabs(1.0f / inverse - speed) < 1e-6f)
        text.printf("AnimSpeed x 1/%i", int(inverse));
    else
        text.printf("AnimSpeed x %6.2f", speed);
    return text;
}

void eApplication::drawPlots()
{
    eDrawContext* dc = eDrawContext::_Current;
    if (!dc || plotWindowSize == 0 || plotSample == 0)
        return;
    const float scale = plotWindowSize == 2 ? 4.0f : 1.0f;
    const PlotWindow w{20.0f, VIEW_H - 20.0f, scale};
    beginOverlay(dc);

    // A dark backing, the frame and the 50 fps line.
    dc->setSimpleMaterial(1);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    drawSprite2D(w.x(0.0f), w.y(100.0f), w.x(200.0f) - w.x(0.0f), w.y(0.0f) - w.y(100.0f));
    dc->setSimpleMaterial(0);
    glColor3f(0.6f, 0.6f, 0.6f);
    lineLoop(w.x(0.0f), w.y(0.0f), w.x(200.0f), w.y(100.0f));
    glColor3f(0.4f, 0.4f, 0.4f);
    glBegin(GFX_LINESTRIP);
    glVertex2f(w.x(0.0f), w.y(50.0f));
    glVertex2f(w.x(200.0f), w.y(50.0f));
    glEnd();
    drawText(dc, "50 fps", w.x(200.0f) - 44.0f, w.y(50.0f) - 4.0f, 0.6f, 0.6f, 0.6f);

    const Series series[7] = {
        {g_application.userYDatas, &g_application.userYName, 1.0f, 1.0f, 0.0f}, {g_application.userBDatas, &g_application.userBName, 0.3f, 0.5f, 1.0f},
        {g_application.userGDatas, &g_application.userGName, 0.0f, 1.0f, 0.0f}, {g_application.userRDatas, &g_application.userRName, 1.0f, 0.0f, 0.0f},
        {g_application.userPDatas, &g_application.userPName, 1.0f, 0.0f, 1.0f}, {g_application.userWDatas, &g_application.userWName, 1.0f, 1.0f, 1.0f},
        {g_application.userTDatas, &g_application.userTName, 0.0f, 1.0f, 1.0f},
    };
    for (int i = 0; i < 7; ++i)
        drawPerformanceCurve(dc, w, series[i], plotSample, i);

    // The four sticks' traces in a row above the window's right end.
    const float radius = 20.0f;
    const float cy = w.y(100.0f) - 8.0f - radius;
    const ePoint2* rings[4] = {g_application.user2dRDatas, g_application.user2dGDatas, g_application.user2dWDatas, g_application.user2dYDatas};
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        const float cx = w.x(200.0f) - radius - float(3 - i) * (2.0f * radius + 8.0f);
        dc->setSimpleMaterial(0);
        glColor3f(0.3f, 0.3f, 0.3f);
        lineLoop(cx - radius, cy - radius, cx + radius, cy + radius);
        drawRadialCurve(dc, rings[i], plotSample, cx, cy, radius, colours[i][0], colours[i][1], colours[i][2]);
    }
    endOverlay(dc);
}

void eApplication::drawDetailedGeomStatistic()
{
    eDrawContext* dc = eDrawContext::_Current;
    if (!dc || !statisticMode)
        return;
    // The draw context's blocks by category, and the counters shown of each.
    static const char* const rows[eDrawContext::NUM_STAT_BLOCKS + 1] = {
        "hero:", "enemies:", "powerups:", "actors:", "proxy:", "grass:", "ui:", "other:", "total:"};
    static const char* const columns[4] = {"# batches:", "# tris:", "# particles:", "# shadow tris:"};
    int totals[4] = {0, 0, 0, 0};
    for (int b = 0; b < eDrawContext::NUM_STAT_BLOCKS; ++b)
        for (int c = 0; c < 4; ++c)
            totals[c] += dc->statBlocks[b][STAT_COLUMNS[c]];

    beginOverlay(dc);
    const float left = 40.0f, top = 60.0f, rowH = 22.0f, firstCol = 130.0f, colW = 118.0f;
    dc->setSimpleMaterial(1);
    glColor4f(0.0f, 0.0f, 0.2f, 0.6f);
    drawSprite2D(left - 10.0f, top - 10.0f, firstCol + 4.0f * colW, rowH * 12.0f);
    // The font reads "#" as the start of a button tag: the headings show
    // without it.
    for (int c = 0; c < 4; ++c)
        drawText(dc, columns[c] + 2, left + firstCol + colW * float(c), top + rowH, 0.8f, 0.8f, 0.8f);
    for (int r = 0; r <= eDrawContext::NUM_STAT_BLOCKS; ++r)
    {
        const float y = top + rowH * float(r + 2);
        drawText(dc, rows[r], left, y, 0.8f, 0.8f, 0.8f);
        for (int c = 0; c < 4; ++c)
        {
            const int value = r < eDrawContext::NUM_STAT_BLOCKS ? dc->statBlocks[r][STAT_COLUMNS[c]] : totals[c];
            const float share = totals[c] > 0 ? float(value) / float(totals[c]) : 0.0f;
            char text[48];
            if (r < eDrawContext::NUM_STAT_BLOCKS)
                std::snprintf(text, sizeof text, "%i [%.0f %%]", value, 100.0f * share);
            else
                std::snprintf(text, sizeof text, "%i", value);
            // Green for a small share, through yellow, to red for all of it.
            const float red = std::min(1.0f, 2.0f * share), green = std::min(1.0f, 2.0f * (1.0f - share));
            drawText(dc, text, left + firstCol + colW * float(c), y, red, green, 0.2f);
        }
    }
    endOverlay(dc);
}

void eApplication::drawSpeed()
{
    eDrawContext* dc = eDrawContext::_Current;
    if (!dc)
        return;
    const eString speed = animSpeedText(animSpeed);
    const char* lines[3] = {speed.isEmpty() ? nullptr : speed.c_str(),
                            eisKeyToggled('V') ? "WARNING: View Frustum Cull disabled. (press 'V' to deactivate)."
                                               : nullptr,
                            eisKeyToggled('v') ? "WARNING: rendering DISABLED nodes. (press 'v' to deactivate)."
                                               : nullptr};
    if (!lines[0] && !lines[1] && !lines[2])
        return;
    beginOverlay(dc);
    float y = 24.0f;
    for (const char* line : lines)
        if (line)
        {
            drawText(dc, line, 16.0f, y, 1.0f, line == lines[0] ? 1.0f : 0.3f, 0.3f);
            y += 20.0f;
        }
    endOverlay(dc);
}
