// How an actor draws: with its own statistics block (the script's misc
// "stat"), faded out beyond its degradation distance, and with back faces
// first while it is translucent, so that see-through bodies close correctly.
#include "engine/script/actor/Actor.h"

#include "engine/collision/CollisionGadgets.h"
#include "engine/core/DebugShapes.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Shader.h"
#include "engine/scene/Observer.h"

#include <cmath>

namespace {

const float FADE_BAND = 512.0f;
const float TWO_SIDED_ALPHA = -1.0f;

// Draws the transform part with the pass mask opened to the actor's whole
// content (both passes' nodes), marked as the alpha pass.
void drawAcrossPasses(Actor* a, eDrawContext* dc)
{
    const unsigned int saved = dc->passMask;
    dc->passMask = (saved & ~unsigned(eNode::D1 | eNode::D2)) | eNode::HAS_DRAW_PASS;
    a->eTransform::outerDraw(dc);
    dc->passMask = saved;
}

} // namespace

void Actor::setDegradationDist(float d)
{
    degradationDist = d;
    notifyChildDrawPassChanged();
}

void Actor::setNoDegradation() { setDegradationDist(0.0f); }
void Actor::enableTwoSidedAlphaDrawing() { setDegradationDist(TWO_SIDED_ALPHA); }

void Actor::outerDraw(eDrawContext* dc)
{
    const int savedBlock = dc->getStatBlockIndex();
    if (lightEnvIndex >= 0 && lightEnvIndex < eDrawContext::NUM_STAT_BLOCKS)
        dc->selectStatBlock(lightEnvIndex);
    if (degradationDist > 0.0f)
    {
        const ePoint3 eye = dc->observer ? dc->observer->getLocalPos() : ePoint3(0.0f);
        const ePoint3 v = eye - worldSRP.position;
        const float d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (d <= degradationDist)
        {
            setAlpha(1.0f);
            eTransform::outerDraw(dc);
        }
        else if (d < degradationDist + FADE_BAND && (dc->passMask & D2))
        {
            setAlpha((degradationDist + FADE_BAND - d) / FADE_BAND);
            drawAcrossPasses(this, dc);
        }
    }
    else if (degradationDist == TWO_SIDED_ALPHA && getAlpha() < 1.0f)
    {
        // The translucent body is drawn once, in the transparent pass.
        if (dc->passMask & D2)
            drawAcrossPasses(this, dc);
    }
    else
        eTransform::outerDraw(dc);
    dc->selectStatBlock(savedBlock);
}

void Actor::innerDraw(eDrawContext* dc)
{
    const bool highlight = isSelected() && theShaderFactory;
    if (highlight)
        theShaderFactory->setSelected(true);
    if (degradationDist == 0.0f || (dc->passMask & (D1 | D2)))
        ePivot::innerDraw(dc);
    else
    {
        dc->setInvertCullFaceSign(true);
        ePivot::innerDraw(dc);
        dc->setInvertCullFaceSign(false);
        ePivot::innerDraw(dc);
    }
    if (highlight)
        theShaderFactory->setSelected(false);
}

void Actor::notifyChildDrawPassChanged()
{
    if (degradationDist == 0.0f)
        ePivot::notifyChildDrawPassChanged();
    else
        setDrawPassMask(computeChildrenDrawPassSum() | D1 | D2);
}

void Actor::innerDebugDraw(eDrawContext* dc)
{
    ePivot::innerDebugDraw(dc);
    if (!theTrash.isModeEnabled(0))
        return;
    for (int i = 0; i < collisions.length(); ++i)
        if (collisions[i])
            collisions[i]->draw();
}
