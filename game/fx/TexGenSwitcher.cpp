/*
 * Keeps the three planes in force for this subtree alone: outerDraw opens the mode, draws through
 * eNode::outerDraw and closes it again, with a flush of the queued batches on both sides.
 */
#include "game/fx/TexGenSwitcher.h"

#include "engine/core/Cloner.h"
#include "engine/render/DrawContext.h"

E_TYPE_IMPL(eTexGenSwitcher, eGroup, 0x8102217, TYPE_CLASS, &eGroup::handler, nullptr, 0)

eTexGenSwitcher::eTexGenSwitcher()
    : texGen0(0.0f, 0.0f, 0.0f, 0.0f), texGen1(0.0f, 0.0f, 0.0f, 0.0f), texGen2(0.0f, 0.0f, 0.0f, 0.0f)
{
}

eTexGenSwitcher::eTexGenSwitcher(eTexGenSwitcher& source, eCloner& cloner)
    : eGroup(source, cloner), texGen0(source.texGen0), texGen1(source.texGen1), texGen2(source.texGen2)
{
}

eTexGenSwitcher::~eTexGenSwitcher() = default;

eObject* eTexGenSwitcher::clone(eCloner& cloner)
{
    return new eTexGenSwitcher(*this, cloner);
}

void eTexGenSwitcher::setTexGen(const ePoint4& p0, const ePoint4& p1, const ePoint4& p2)
{
    texGen0 = p0;
    texGen1 = p1;
    texGen2 = p2;
}

void eTexGenSwitcher::outerDraw(eDrawContext* dc)
{
    // Batches queued before must not draw with the planes, nor those queued
    // inside without them.
    dc->flushMultiMatrix(dc->currentEnvironment);
    // Begin and end must stay paired: a return between them would leave the mode on for whatever
    // is drawn after this group.
    dc->xformTexGenAndBeginOccMode(texGen0, texGen1, texGen2);
    eNode::outerDraw(dc);
    dc->flushMultiMatrix(dc->currentEnvironment);
    dc->endOccMode();
}
