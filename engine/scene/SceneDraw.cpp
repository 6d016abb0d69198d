// A frame of a scene seen through one camera: the draw context is prepared
// for the observer, the visible sets are evaluated, and the tree is walked
// once for opaque content and once for transparent content; the groups
// test the words set here for every child they draw.
#include "engine/scene/Scene.h"
#include "engine/scene/SceneCover.h"

#include "engine/core/KeyToggles.h"
#include "engine/core/DebugShapes.h"
#include "engine/render/DrawContext.h"

SceneCoverHooks g_sceneCover;

namespace
{
void dumpPassHeader(const char* pass)
{
    if (!eScene::_Hooks.dumpLine)
        return;
    eScene::_Hooks.dumpLine("// ----------------------------------------------------------------------------- // ");
    eScene::_Hooks.dumpLine(pass);
}

bool wantsDebugPass()
{
    return (egetKeyToggleCount('g') & 3) != 0 || (egetKeyToggleCount('O') & 0xFF) % 3 != 0 || eisKeyToggled('?') ||
           eisKeyToggled(':') || eisKeyToggled(';') || eisKeyToggled('J') || theTrash.isModeEnabled(0);
}
} // namespace

void eScene::draw(eDrawContext* dc, eObserver* observer)
{
    dc->setGlobalAmbient(globalAmbient);
    dc->beginFrame(observer);
    dc->modelview.push();
    theVisMask = evalVis(dc);
    draw2Passes(dc, observer);
    dc->modelview.pop();
    dc->endFrame();
}

void eScene::draw2Passes(eDrawContext* dc, eObserver*)
{
    // With 'v' on, disabled but visible nodes are drawn too.
    unsigned int base = VISIBLE;
    if (!eisKeyToggled('v'))
        base |= ENABLED;
    const bool dump = eisKeyToggled('^');
    const bool covered = g_sceneCover.beginPasses && g_sceneCover.beginPasses(this);

    if (dump)
        dumpPassHeader("pass#1");
    dc->passMask = base | D1;
    outerDraw(dc);
    dc->flushMultiMatrix(nullptr);

    if (dump)
        dumpPassHeader("pass#2");
    dc->passMask = base | D2;
    outerDraw(dc);
    dc->flushMultiMatrix(nullptr);
    if (covered && g_sceneCover.endPasses)
        g_sceneCover.endPasses();

    if (wantsDebugPass())
    {
        dc->setCullFace(1);
        dc->passMask = base;
        outerDebugDraw(dc);
        dc->flushMultiMatrix(nullptr);
    }
    dc->setCullFace(1);
}
