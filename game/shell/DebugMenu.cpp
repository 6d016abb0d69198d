/*
 * Prints and draws diagnostic information on request: frame timings, the glyphs of the font, the
 * hero's position and object counts. The two drawing methods share one pattern: they return before
 * touching any render state when there is nothing to draw, then set the depth function and a 2D
 * projection, and put both back at the end. The camera methods work as a pair around a level load,
 * with _cameraSaved telling the second whether the first asked for the pose to be kept.
 */
#include "game/shell/DebugMenu.h"

#include "engine/app/Application.h"
#include "engine/app/FrameGlue.h"
#include "engine/app/Video.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/DebugState.h"
#include "engine/core/Gadget.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/lang.h"
#include "engine/anim/Ctrl.h"
#include "engine/anim/MorpherMod.h"
#include "game/shell/LevelList.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Spline.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/Zone.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/DumpMgr.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

#include <cstdio>
#include <string>

namespace
{
constexpr unsigned DEPTH_ALWAYS = 7;
const char kRule[] = "===========================================================================";
} // namespace

void eDebugMenu::updateStats(eDrawContext*, float, bool, const char*)
{
    finishDumpFrame();
}

void eDebugMenu::printFpsInfo(const char* label, float averageFps)
{
    const float desired = gleGetDesiredFramerate();
    // Multiplying a time in seconds by the desired rate gives its share of one frame, and 100
    // makes it a percentage. At 60 frames per second k is 6000, so an update of 0.005 s prints as
    // 30%. The load adds update, draw and vsync times and can pass 100%.
    const float k = 100.0f * desired;
    const ApplicationState& a = g_application;
    char line[512];
    std::snprintf(line, sizeof line,
                  "FPSINFO: %30s: load:%4.0f%% | gpu_bound:%4.0f%% | average-fps:%4.0f (desired %.1f) | d:%3.0f%% | "
                  "u(w a+k+c):%3.0f%%, a(w k):%3.0f%%, k:%.1f%%, c:%.1f%%\n",
                  label ? label : "", k * (a.lastUpdateTime + a.lastDrawTime + a.lastVSyncTime),
                  k * a.lastVSyncTime, averageFps, desired, k * a.lastDrawTime, k * a.lastUpdateTime,
                  k * a.lastActorsTime, k * a.lastTavikTime, k * g_collisionDebug.lastOdeTime);
    // The finished line is passed as an argument, not as the format, because it contains percent
    // signs of its own.
    dprintf("%s", line);
}

void eDebugMenu::saveDebugCameraPosition(eObserver* observer)
{
    // The toggle alone decides whether restoreDebugCameraPosition will use the pose; the pose
    // itself is copied from any observer given, toggled or not.
    _cameraSaved = eisKeyToggled(KEY_KEEP_CAMERA);
    if (!observer)
        return;
    _savedPos = observer->getLocalPos();
    _savedDir = observer->dir;
    _savedFov = observer->fovY;
}

void eDebugMenu::restoreDebugCameraPosition(eObserver* observer)
{
    if (_cameraSaved && observer)
    {
        // The flag is used up here, so a later load restores the camera only after another save.
        _cameraSaved = false;
        observer->setPos(_savedPos);
        observer->setDir(_savedDir);
        observer->setPersp(_savedFov);
    }
    else
        // A normal load starts with the toggle off.
        esetKeyToggleCount(KEY_KEEP_CAMERA, 0);
}

void eDebugMenu::drawAllFonts(eDrawContext* dc)
{
    if (!_drawFonts || !theFont)
        return;
    // With this depth function the glyphs are drawn whatever the scene left in the depth buffer.
    // The old function is kept and set again at the end.
    const unsigned previous = gleGetSetDepthFunc(DEPTH_ALWAYS);
    dc->setMaterial(theFont.get(), 0);
    dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    // The codes are listed on the first drawn frame only; the panel itself is drawn on each call.
    const bool list = !_fontsListed;
    _fontsListed = true;
    if (list)
        dprintf("%s\n", kRule);
    int x = 40, y = 40;
    bool rowEnded = false;
    const eFont& font = *theFont;
    for (int i = 0; i < font.count && i < 255; ++i)
    {
        const char16_t code = char16_t(font.glyphs[i].code & 0xFFFF);
        // A zero code after the first glyph ends the table early; glyph 0 may have code zero
        // itself.
        if (i > 0 && code == 0)
            break;
        eStringW one;
        one += code;
        theFont->drawString(one, float(x), float(y), 0.5f, 1, 1, 1, 1, 0, 1, false, false, false, 0);
        if (list)
            dprintf("0x%X ", unsigned(code));
        rowEnded = false;
        // The step is 0.28 of the glyph's width, cut to a whole number. Glyphs 60 wide advance 16
        // each, so from x = 40 the 34th brings x to 584, past 580, and the row ends.
        x += int(0.28f * font.glyphWidth(i));
        if (x > 580)
        {
            // The row height comes from the glyph that ended the row, not from the tallest one in
            // it.
            y += int(0.28f * font.glyphHeight(i));
            x = 40;
            if (list)
                dprintf("\n");
            rowEnded = true;
        }
    }
    // rowEnded avoids an empty line before the closing rule when the last glyph also finished a
    // row.
    if (list)
        dprintf("%s%s\n", rowEnded ? "" : "\n", kRule);
    theFont->drawString(theLang.convert(eString("text_debug_string")), 40, 350, 0.5f, 1, 1, 1, 1, 0, 1, false,
                        false, false, 0);
    dc->endOrtho2D();
    gleGetSetDepthFunc(previous);
}

void eDebugMenu::showHeroPos(eDrawContext* dc, Actor* hero, const char* label)
{
    if (!hero || !theGame.cheatCode.isEnabled(eCheatCode::SHOW_HERO_POS) || !theTextFont)
        return;
    const unsigned previous = gleGetSetDepthFunc(DEPTH_ALWAYS);
    dc->setMaterial(theTextFont.get(), 0);
    dc->beginOrtho2D(0.0f, 640.0f, 480.0f, 0.0f);
    const ePoint3 p = hero->getPos();
    eString text;
    // The casts cut toward zero, so a coordinate of -3.7 is shown as -3.
    text.printf("Hero at %i, %i, %i   %s", int(p.x), int(p.y), int(p.z), label ? label : "");
    theTextFont->drawString(eStringW(text), 80, 5, 0.6f, 1, 1, 1, 1, 0, 1, false, false, false, 0);
    dc->endOrtho2D();
    gleGetSetDepthFunc(previous);
}

namespace
{
void countLine(const char* name, int count, size_t size)
{
    // Both factors are widened first, so the product does not overflow a 32-bit int. sizeof covers
    // the object itself, not memory it points to.
    dprintf("%20s: instanceCount=%10i, sizeof=%10zu, sizeof*instanceCount=%10lld\n", name, count, size,
            (long long)count * (long long)size);
}
} // namespace

void dumpInstanceCounts()
{
    countLine("Actor", Actor::_InstanceCount, sizeof(Actor));
    countLine("Gadget", Gadget::_InstanceCount, sizeof(Gadget));
    countLine("Script", Script::_InstanceCount, sizeof(Script));
    countLine("State", State::_InstanceCount, sizeof(State));
    countLine("Property", Property::_InstanceCount, sizeof(Property));
    countLine("eALBox", eALBox::_InstanceCount, sizeof(eALBox));
    countLine("eBezierSplineNode", eBezierSplineNode::_InstanceCount, sizeof(eBezierSplineNode));
    countLine("eBitmap", eBitmap::_InstanceCount, sizeof(eBitmap));
    countLine("eCtrlBase", eCtrlBase::_InstanceCount, sizeof(eCtrlBase));
    countLine("eGeoSet", eGeoSet::_InstanceCount, sizeof(eGeoSet));
    countLine("eGroup", eGroup::_InstanceCount, sizeof(eGroup));
    countLine("eMaterial", eMaterial::_InstanceCount, sizeof(eMaterial));
    countLine("eMorpherMod", eMorpherMod::_InstanceCount, sizeof(eMorpherMod));
    countLine("eNode", eNode::_InstanceCount, sizeof(eNode));
    countLine("eObject", eObject::_InstanceCount, sizeof(eObject));
    countLine("eTexture", eTexture::_InstanceCount, sizeof(eTexture));
    countLine("eTransform", eTransform::_InstanceCount, sizeof(eTransform));
    countLine("eTriMesh", eTriMesh::_InstanceCount, sizeof(eTriMesh));
    countLine("eZone", eZone::_InstanceCount, sizeof(eZone));
}
