/*
 * Draws a node tree in two passes through a temporary view: drawModel saves the view, depth
 * function and cull state, installs its own, runs outerDraw once per pass mask and puts them back,
 * skipping a step whose hook is unset.
 */
#include "engine/render/DrawModel.h"

#include "engine/core/Point.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

eDrawModelHooks _DrawModelHooks = {};

namespace
{
const unsigned int kLEqual = 3;
const ePoint4 kPreviewAmbient(0.7f, 0.7f, 1.0f, 1.0f); // a bluish ambient
} // namespace

void drawModel(eDrawContext* dc, eNode* node, float fov, const ePoint3& eye, const ePoint3& at, float zNear,
               float zFar, bool clearDepth)
{
    const eDrawModelHooks& h = _DrawModelHooks;
    const unsigned int previousDepth = h.getSetDepthFunc ? h.getSetDepthFunc(kLEqual) : 0u;
    // Copied by value, since setView below replaces the view before it is put back.
    const eMatrix4 savedView = dc->modelview.getView().matrix;
    if (h.perspective)
        h.perspective(fov, h.windowAspect ? h.windowAspect() : 4.0f / 3.0f, zNear, zFar);
    if (clearDepth && h.clearDepthBuffer)
        h.clearDepthBuffer();
    dc->modelview.push();
    dc->modelview.loadIdentity();
    dc->modelview.lookAt(eye, at, ePoint3(0.0f, 0.0f, 1.0f));
    dc->modelview.setView(dc->modelview.getTop());
    const int savedCull = dc->cullState;
    dc->setGlobalAmbient(kPreviewAmbient);

    dc->passMask = 0x10000009u; // the opaque pass of visible, enabled nodes
    dc->setCullFace(2);
    node->outerDraw(dc);
    // Transparent surfaces come second so that they blend over the finished opaque ones.
    dc->passMask = 0x20000009u; // the transparent pass
    node->outerDraw(dc);

    dc->cullState = savedCull;
    dc->modelview.pop();
    dc->modelview.setView(savedView);
    // Without a current scene the preview's ambient stays in force.
    if (eScene* scene = eScene::current())
        dc->setGlobalAmbient(scene->globalAmbient);
    if (h.getSetDepthFunc)
        h.getSetDepthFunc(previousDepth);
}
